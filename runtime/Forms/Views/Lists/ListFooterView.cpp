/*
 * Draws the summary strip and keeps a row of labels in step with the table's header. show() stores
 * the texts, deals them out by visual position and ends in placeLabels(), which only moves labels;
 * the header signals connected in setTableView() pick whichever of the two the change needs.
 */
#include "Forms/Views/Lists/ListFooterView.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ElidedText.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace brevastol {

ListFooterView::ListFooterView(QWidget *parent) : QWidget(parent)
{
}

void ListFooterView::setTableView(QTableView *table)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (!table)
        return;
    QHeaderView *header = table->horizontalHeader();
    const auto follow = [this] { placeLabels(); };
    connect(header, &QHeaderView::sectionResized, this, follow);
    // A moved section or a new column count changes which path sits at a position, so the texts
    // are dealt out again; a resize or a scroll changes geometry alone.
    connect(header, &QHeaderView::sectionMoved, this, [this] { show(m_texts, m_alignments); });
    connect(header, &QHeaderView::geometriesChanged, this, follow);
    connect(header, &QHeaderView::sectionCountChanged, this, [this] { show(m_texts, m_alignments); });
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
}

void ListFooterView::show(const QHash<QString, QString> &texts, const QHash<QString, Qt::Alignment> &alignments)
{
    // The header signals pass these same members back in, so this may be a self-assignment, which
    // QHash allows.
    m_texts = texts;
    m_alignments = alignments;
    if (!m_table || !m_table->model())
        return;
    const QHeaderView *header = m_table->horizontalHeader();
    const int count = header->count();
    QFont font = LookFont::system(11, FontWeight::semibold).qfont();
    // Labels are added but not deleted here; surplus ones are hidden below and used again when
    // columns return.
    while (m_labels.size() < count) {
        auto *label = new ElidedText(QString(), this);
        label->setFont(font);
        m_labels.append(label);
    }
    const QAbstractItemModel *model = m_table->model();
    for (int position = 0; position < count; ++position) {
        // If the user drags logical column 2 to the front, position 0 yields logical 2, and label
        // 0 takes that column's text.
        const int logical = header->logicalIndex(position);
        const QString path = model->headerData(logical, Qt::Horizontal, Qt::UserRole).toString();
        ElidedText *label = m_labels.at(position);
        label->setText(texts.value(path));
        label->setAlignment(alignments.value(path, Qt::AlignLeft));
        label->QWidget::show();
    }
    for (qsizetype i = count; i < m_labels.size(); ++i)
        m_labels.at(i)->hide();
    placeLabels();
}

void ListFooterView::placeLabels()
{
    if (!m_table)
        return;
    const QHeaderView *header = m_table->horizontalHeader();
    // The header is another widget, so its left edge is brought over through global coordinates;
    // sectionViewportPosition() already accounts for sideways scrolling.
    const int offset = mapFromGlobal(header->mapToGlobal(QPoint(0, 0))).x();
    for (int position = 0; position < header->count() && position < m_labels.size(); ++position) {
        const int logical = header->logicalIndex(position);
        const int x = offset + header->sectionViewportPosition(logical);
        const int width = header->sectionSize(logical);
        // A section 100 wide at x 50 gives a label at 54, 92 wide; sections narrower than 8 give
        // width 0, not a negative one.
        m_labels.at(position)->setGeometry(x + 4, 3, std::max(width - 8, 0), 16);
    }
}

void ListFooterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLabels();
}

void ListFooterView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const LookColors colors = LookColors::from(palette());
    painter.fillRect(rect(), colors.controlBackground);
    painter.setPen(QPen(colors.separator, 1));
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

} // namespace brevastol

#include "moc_ListFooterView.cpp"
