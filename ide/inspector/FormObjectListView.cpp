/*
 * Shows a form's objects as clickable rows and reports the id of the one clicked. setEntries() is
 * the way in: it decides whether the present rows can stay, then hands each row its entry and
 * selected state through setEntry(). A click travels back from the row's clicked() to the view's
 * chosen(); the view does not change the selection itself but waits for the next setEntries().
 * Fonts and colours are set on the labels by hand, so view and row both renew them when their
 * palette or font changes.
 */
#include "inspector/FormObjectListView.h"

#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "inspector/InspectorLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Starts from the label's present palette so that its other roles stay. The change goes to the
// label and not up to its parent, so calling this from a parent's changeEvent() does not set off
// another one there.
void colour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    // Inside a button a label draws in the button's text role.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    label->setPalette(palette);
}

} // namespace

FormObjectListView::FormObjectListView(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 2);
    m_title = new QLabel(T(QStringLiteral("OBJECTS")), this);
    m_count = new QLabel(this);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_count);
    column->addLayout(header);
    m_empty = new QLabel(T(QStringLiteral("Nothing on this form yet. Add an object above.")), this);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    // Stays empty until setEntries() adds rows. The count has no text until then either.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(2);
    column->addLayout(m_rowsLayout);
    // Comes last because it styles the labels created above.
    showLook();
}

void FormObjectListView::setEntries(const QList<Entry> &entries, const std::optional<QString> &selectedID)
{
    m_count->setText(QString::number(entries.size()));
    m_empty->setVisible(entries.isEmpty());
    // Ids are compared position by position. For rows a, b a renamed b keeps both widgets, while
    // b, a or a, c makes the whole list afresh. The size is compared first, which keeps at()
    // within m_rows.
    bool sameIDs = entries.size() == m_rows.size();
    for (qsizetype index = 0; sameIDs && index < entries.size(); ++index)
        sameIDs = entries.at(index).id == m_rows.at(index)->entry().id;
    if (!sameIDs) {
        for (FormObjectListRow *row : std::as_const(m_rows)) {
            // Hidden at once because deleteLater() leaves the row alive until control returns to
            // the event loop. Deleting it directly would be wrong when setEntries() is called in
            // answer to chosen(), while that row is still handling its mouse release.
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        for (qsizetype index = 0; index < entries.size(); ++index) {
            auto *row = new FormObjectListRow(this);
            // Aligned left, a row is as wide as its content, so the selection mark ends with the
            // text and does not fill the column.
            m_rowsLayout->addWidget(row, 0, Qt::AlignLeft);
            m_rows.append(row);
            // The row's id, not its position: the rows may be made afresh meanwhile.
            connect(row, &FormObjectListRow::clicked, this, [this, row] { emit chosen(row->entry().id); });
        }
    }
    // Runs for kept and new rows alike, as a new row has no content of its own yet. Here m_rows
    // and entries have equal length. Without a selected id the comparison is false for each row.
    for (qsizetype index = 0; index < entries.size(); ++index)
        m_rows.at(index)->setEntry(entries.at(index), selectedID == entries.at(index).id);
}

void FormObjectListView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        showLook();
}

void FormObjectListView::showLook()
{
    const QColor tertiary = InspectorLook::tertiary(*this);
    m_title->setFont(InspectorLook::font(*this, 10, QFont::DemiBold));
    m_count->setFont(InspectorLook::numberFont(*this, 10));
    m_empty->setFont(InspectorLook::font(*this, 11));
    colour(m_title, tertiary);
    colour(m_count, tertiary);
    colour(m_empty, tertiary);
}

FormObjectListRow::FormObjectListRow(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);
    m_symbol = new QLabel(this);
    // A fixed width lets the names start at the same place whatever the symbol's width.
    m_symbol->setFixedWidth(14);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_name = new QLabel(this);
    // Keeps a name such as "<b>Total</b>" literal; by default a QLabel would detect it as rich
    // text.
    m_name->setTextFormat(Qt::PlainText);
    m_binding = new QLabel(this);
    m_binding->setTextFormat(Qt::PlainText);
    row->addWidget(m_symbol);
    row->addWidget(m_name);
    row->addWidget(m_binding);
    setCursor(Qt::PointingHandCursor);
}

void FormObjectListRow::setEntry(const FormObjectListView::Entry &entry, bool selected)
{
    // Entry and state are kept so that changeEvent() can apply them again without the view.
    m_entry = entry;
    m_selected = selected;
    const QColor symbolColour = selected ? InspectorLook::accent(*this) : InspectorLook::secondary(*this);
    // The symbol's square follows the height of the small font, and the pixel ratio is passed
    // along so that it is drawn for the screen's density.
    const int size = QFontMetrics(InspectorLook::font(*this, 10)).height();
    m_symbol->setPixmap(QPixmap::fromImage(
        SymbolImage::image(entry.symbol, QSize(size, size), symbolColour, devicePixelRatioF())));
    m_name->setFont(InspectorLook::font(*this, 11));
    m_name->setText(entry.name);
    m_binding->setFont(InspectorLook::font(*this, 10));
    colour(m_binding, InspectorLook::tertiary(*this));
    m_binding->setText(entry.binding.value_or(QString()));
    // A hidden label takes no room in the row. A binding that is present but empty still counts as
    // shown.
    m_binding->setVisible(entry.binding.has_value());
    setAccessibleName(entry.name);
    // The selection mark is painted by paintEvent(), so a changed state needs a repaint even when
    // no label changed.
    update();
}

void FormObjectListRow::paintEvent(QPaintEvent *)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark is the palette's highlight colour at 40 percent opacity, drawn beneath the labels,
    // which are child widgets and paint after their parent.
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.4f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(path, fill);
}

void FormObjectListRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The symbol is drawn in the palette's colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        setEntry(m_entry, m_selected);
}

void FormObjectListRow::mousePressEvent(QMouseEvent *event)
{
    // QWidget ignores a press by default and it would go on to the parent; accepting it keeps the
    // click with the row.
    event->accept();
}

void FormObjectListRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it.
    // Checking the position lets the user drag off the row to cancel the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace brevastol

#include "moc_FormObjectListView.cpp"
