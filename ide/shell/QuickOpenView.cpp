/*
 * Shows a modal panel in which typed text filters a list of rows, one of them highlighted and
 * ready to open. The QuickOpen member holds the query, the candidates and the highlight, and the
 * widgets mirror it. A changed text or changed candidates lead to rebuild(), which replaces the
 * row widgets and ends in refreshHighlight(); the arrow keys move the highlight without a rebuild.
 * Return and clicks meet in openRow(), which closes the panel only when a tab was opened.
 */
#include "shell/QuickOpenView.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "workspace/ProjectWorkspace.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr int searchRowHeight = 52;
constexpr int rowGap = 10;
constexpr int symbolColumn = 24;
constexpr int symbolSide = 15;
constexpr int rowSidePadding = 10;
constexpr int rowVerticalPadding = 7;
constexpr double rowRadius = 7;

QFont titleFont()
{
    return LookFont::style(LookFont::TextStyle::body).qfont();
}

QFont captionFont()
{
    return LookFont::style(LookFont::TextStyle::caption).qfont();
}

// One match: its symbol, its title above its subtitle, and on the highlighted row the
// return glyph, all on the accent colour.
class QuickOpenRow : public QAbstractButton {
public:
    // The item is moved into m_item, so the body reads the member and not the emptied parameter.
    // Without focus of its own, a clicked row leaves the typing focus in the search field.
    QuickOpenRow(QuickOpenItem item, QWidget *parent = nullptr) : QAbstractButton(parent), m_item(std::move(item))
    {
        setText(m_item.title);
        setAccessibleName(m_item.title);
        setAccessibleDescription(m_item.subtitle);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // These are the same parts paintEvent() stacks, so a change here needs one there. With a
        // title line of 16 and a caption line of 13 the row is 7 + 16 + 1 + 13 + 7 = 44 high.
        setFixedHeight(rowVerticalPadding + QFontMetrics(titleFont()).height() + 1 + QFontMetrics(captionFont()).height()
                       + rowVerticalPadding);
    }

    void setHighlighted(bool highlighted)
    {
        // refreshHighlight() calls this on every row, so the check limits repainting to the rows
        // whose state changed.
        if (m_highlighted == highlighted)
            return;
        m_highlighted = highlighted;
        update();
    }
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_highlighted) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), rowRadius, rowRadius);
            painter.fillPath(shape, colors.accent);
        }
        QColor faded = colors.onAccent;
        faded.setAlphaF(0.75f);
        const QColor text = m_highlighted ? colors.onAccent : colors.label;
        const QColor subtitle = m_highlighted ? faded : colors.secondaryLabel;
        // An item's own tint wins even on the highlighted row. Without one the symbol switches to
        // the on-accent colour there, since accent on accent would be invisible.
        const QColor symbol = m_item.tint ? colors.hue(*m_item.tint) : m_highlighted ? colors.onAccent : colors.accent;

        const int left = rowSidePadding;
        // The symbol is centred in its column: 10 + (24 - 15) / 2 puts its left edge at 14.5, and
        // the text starts at 10 + 24 + 10 = 44.
        SymbolImage::paint(painter,
                           QRectF(left + (symbolColumn - symbolSide) / 2.0, (height() - symbolSide) / 2.0, symbolSide, symbolSide),
                           m_item.symbol, symbol);
        const int textLeft = left + symbolColumn + rowGap;
        const QFontMetrics title(titleFont());
        const QFontMetrics caption(captionFont());
        const QString glyph = QStringLiteral("↩");
        // The width includes a gap that keeps the title clear of the glyph, which is drawn at the
        // right end of this space. Other rows reserve nothing and give the text the full width.
        const int glyphWidth = m_highlighted ? caption.horizontalAdvance(glyph) + rowGap : 0;
        // A row 300 wide without a glyph leaves 300 - 10 - 0 - 44 = 246 for the text; a row
        // narrower than its margins gets 0 instead of a negative width.
        const int textWidth = std::max(0, width() - rowSidePadding - glyphWidth - textLeft);
        painter.setFont(titleFont());
        painter.setPen(text);
        painter.drawText(QRect(textLeft, rowVerticalPadding, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         title.elidedText(m_item.title, Qt::ElideRight, textWidth));
        painter.setFont(captionFont());
        painter.setPen(subtitle);
        painter.drawText(QRect(textLeft, rowVerticalPadding + title.height() + 1, textWidth, caption.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, caption.elidedText(m_item.subtitle, Qt::ElideRight, textWidth));
        if (m_highlighted) {
            painter.setPen(faded);
            painter.drawText(QRect(width() - rowSidePadding - glyphWidth, 0, glyphWidth, height()),
                             Qt::AlignRight | Qt::AlignVCenter, glyph);
        }
    }

private:
    QuickOpenItem m_item;
    bool m_highlighted = false;
};

} // namespace

// The list and the no-match page are both added with stretch 1 for the same space; rebuild() shows
// one and hides the other.
QuickOpenView::QuickOpenView(ProjectWorkspace &workspace, QWidget *parent) : QDialog(parent), m_quickOpen(workspace)
{
    setWindowTitle(QStringLiteral("Open Quickly"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(panelSize);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *searchRow = new QWidget;
    searchRow->setFixedHeight(searchRowHeight);
    auto *search = new QHBoxLayout(searchRow);
    search->setContentsMargins(16, 0, 16, 0);
    search->setSpacing(8);
    auto *glass = new QLabel;
    const QColor secondary = LookColors::from(palette()).secondaryLabel;
    glass->setPixmap(QPixmap::fromImage(
        SymbolImage::image(QStringLiteral("magnifyingglass"), QSize(18, 18), secondary, devicePixelRatioF())));
    search->addWidget(glass);
    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setFont(LookFont::style(LookFont::TextStyle::title3).qfont());
    m_search->setPlaceholderText(QStringLiteral("Open a table, form, report or script…"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette transparent = m_search->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(transparent);
    // The field normally has the focus, so the filter must see its key presses first for the
    // arrows and Escape to steer the panel.
    m_search->installEventFilter(this);
    search->addWidget(m_search, 1);
    column->addWidget(searchRow);
    column->addWidget(ReportViewKit::divider());

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(6, 6, 6, 6);
    m_rows->setSpacing(1);
    // The stretch pushes a short list to the top. It must stay the last layout item, because
    // rebuild() clears everything in front of it.
    m_rows->addStretch(1);
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns this property on, so it is turned off only afterwards;
    // otherwise the list would cover the background drawn in paintEvent().
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_noMatch = new QWidget;
    auto *lines = new QVBoxLayout(m_noMatch);
    lines->setSpacing(6);
    lines->addStretch(1);
    m_noMatchTitle = ReportViewKit::label(QString(), LookFont::TextStyle::body, ReportViewKit::Tone::secondary);
    m_noMatchTitle->setAlignment(Qt::AlignCenter);
    lines->addWidget(m_noMatchTitle);
    QLabel *hint = ReportViewKit::label(QStringLiteral("Field and object names are searched too."),
                                       LookFont::TextStyle::caption, ReportViewKit::Tone::tertiary);
    hint->setAlignment(Qt::AlignCenter);
    lines->addWidget(hint);
    lines->addStretch(1);
    column->addWidget(m_noMatch, 1);

    // setQuery() comes first because it also puts the highlight back on the first row, which
    // rebuild() then reads.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &query) {
        m_quickOpen.setQuery(query);
        rebuild();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { openRow(m_quickOpen.highlighted()); });
    connect(&m_quickOpen, &QuickOpen::candidatesChanged, this, &QuickOpenView::rebuild);
    // Neither signal has fired yet, so the rows for the empty query are filled in by hand.
    rebuild();
    m_search->setFocus();
}

// The trailing stretch has no widget and is skipped, so an index in the result is also the row
// number used by QuickOpen.
QList<QWidget *> QuickOpenView::rows() const
{
    QList<QWidget *> result;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget())
            result.append(row);
    }
    return result;
}

void QuickOpenView::rebuild()
{
    // Stops at one item, the stretch. takeAt() hands over the layout item, which is deleted here,
    // but not its widget. The widget is hidden at once and deleted later, because a rebuild can be
    // set off while that row's own click is still being handled.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const QList<QuickOpenItem> matches = m_quickOpen.matches();
    for (int i = 0; i < matches.size(); ++i) {
        auto *row = new QuickOpenRow(matches.at(i));
        // The captured number stays right because the rows are made anew whenever the list
        // changes.
        connect(row, &QAbstractButton::clicked, this, [this, i] { openRow(i); });
        // Inserting at i keeps the match order and leaves the stretch at the end.
        m_rows->insertWidget(i, row);
    }
    m_noMatchTitle->setText(QStringLiteral("Nothing matches “") + m_quickOpen.query() + QStringLiteral("”"));
    m_noMatch->setVisible(matches.isEmpty());
    m_scroll->setVisible(!matches.isEmpty());
    refreshHighlight();
}

void QuickOpenView::refreshHighlight()
{
    // The cast below holds because rebuild() puts no other widget type into the layout.
    const QList<QWidget *> shown = rows();
    for (int i = 0; i < shown.size(); ++i)
        static_cast<QuickOpenRow *>(shown.at(i))->setHighlighted(i == m_quickOpen.highlighted());
    // With no matches, or a highlight outside the rows, there is nothing to scroll to.
    if (m_quickOpen.highlighted() < 0 || m_quickOpen.highlighted() >= shown.size())
        return;
    // The highlighted row stands in the middle of the list.
    m_list->adjustSize();
    const QWidget *row = shown.at(m_quickOpen.highlighted());
    // A row centred at 400 in a viewport 360 high scrolls to 400 - 180 = 220. Near the top the
    // value turns negative and the scroll bar holds it at its minimum.
    const int middle = row->geometry().center().y() - m_scroll->viewport()->height() / 2;
    m_scroll->verticalScrollBar()->setValue(middle);
}

// The highlight is set first because openHighlighted() takes its row from there. When it opens
// nothing, the panel stays up.
void QuickOpenView::openRow(int row)
{
    m_quickOpen.setHighlighted(row);
    if (m_quickOpen.openHighlighted())
        accept();
}

// Return is left out on purpose of the result: the event filter then lets it through to the search
// field, whose returnPressed signal opens the row.
bool QuickOpenView::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        m_quickOpen.moveHighlight(-1);
        refreshHighlight();
        return true;
    case Qt::Key_Down:
        m_quickOpen.moveHighlight(+1);
        refreshHighlight();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

bool QuickOpenView::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the field; other keys go on to it, so typing and moving
    // the cursor work as usual.
    if (watched == m_search && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void QuickOpenView::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event->key())) {
        event->accept();
        return;
    }
    // QDialog answers Return by looking for a default button to click, so the highlighted row is
    // opened before the event gets that far.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openRow(m_quickOpen.highlighted());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The field's transparent base and the unfilled list let this colour show through behind them.
void QuickOpenView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LookColors::from(palette()).windowBackground);
}

} // namespace brevastol

#include "moc_QuickOpenView.cpp"
