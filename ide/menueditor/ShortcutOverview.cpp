/*
 * Builds the page that lists a menu bar's shortcuts: a header with the filter field, a scrolled
 * list that gives way to a placard when it has no rows, and a footer that sums up clashes. Typing
 * in the filter and a change of the document take the same path: the new value goes into the
 * model, then refresh() runs. refresh() deletes the row widgets and builds new ones from the
 * model's rows, so a row never has to be kept in step with later changes. The small widget classes
 * above the page draw what one model row holds and keep no link back to the model.
 */
#include "menueditor/ShortcutOverview.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "workspace/MenuBarDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using Style = LookFont::TextStyle;

// The narrowest the shortcut column gets; it widens to the longest shortcut of the bar,
// since this desktop writes them out ("Ctrl+Shift+P").
constexpr int shortcutColumn = 78;

// The shortcut labels are drawn in this font and refresh() measures the column with it, so a
// change made in one of the two places alone would cut texts off.
QFont shortcutFont()
{
    return LookFont::monospaced(LookFont::style(Style::body).size).qfont();
}

// The ratio goes into the drawing and is then set on the pixmap, so that Qt lays it out in logical
// pixels: 28 real pixels at ratio 2 take up 14. The colour is fixed at the time of the call.
QPixmap warningPixmap(const QWidget *widget, int side)
{
    const QColor red = LookColors::from(widget->palette()).hue(LookColors::Hue::red);
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        SymbolImage::image(QStringLiteral("exclamationmark.triangle.fill"), QSize(side, side), red, ratio));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// "standard" on a small capsule.
class StandardBadge : public QLabel {
public:
    explicit StandardBadge(QWidget *parent) : QLabel(QStringLiteral("standard"), parent)
    {
        setFont(LookFont::style(Style::caption2).qfont());
        ReportViewKit::setTextColor(this, ReportViewKit::color(parent, Tone::secondary));
        // The margins count towards the label's size hint, which leaves room around the text for
        // the round ends of the capsule.
        setContentsMargins(6, 2, 6, 2);
        // Without the fixed policy the row's layout could stretch the badge, and the capsule with
        // it, since the capsule fills the whole rectangle.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = LookColors::from(palette()).quaternaryLabel;
        QPainterPath capsule;
        // Half the height as the radius makes both ends full half circles: a badge 18 high gets a
        // radius of 9.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, fill);
        // The painter has to end before the base class opens its own on the same widget. The text
        // is painted second and so lies on top of the capsule.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// One listed shortcut, tinted red when another item uses it too.
class OverviewRow : public QWidget {
public:
    // The row is copied into labels and one flag, so it need not outlive the constructor. The
    // caller passes the same columnWidth for each row, which makes the titles start at the same
    // place.
    OverviewRow(const ShortcutOverviewModel::Row &row, int columnWidth, QWidget *parent)
        : QWidget(parent), m_clashing(row.isClashing)
    {
        // rowWidgets() finds the rows by this name, and the property carries the stored display
        // text rather than the text shown.
        setObjectName(QStringLiteral("shortcutRow"));
        setProperty("shortcut", row.shortcut);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(20, 6, 20, 6);
        line->setSpacing(12);
        QLabel *shortcut = ReportViewKit::label(row.shownShortcut, Style::body, Tone::primary, FontWeight::regular, this);
        shortcut->setFont(shortcutFont());
        shortcut->setFixedWidth(columnWidth);
        if (row.isClashing)
            ReportViewKit::setTextColor(shortcut, LookColors::from(palette()).hue(LookColors::Hue::red));
        line->addWidget(shortcut);
        auto *names = new QVBoxLayout;
        names->setSpacing(1);
        QLabel *title = ReportViewKit::label(row.title, Style::body, Tone::primary, FontWeight::regular, this);
        // Titles come from the edited menu bar; as plain text, a title such as "<b>New</b>" shows
        // as typed instead of being read as markup.
        title->setTextFormat(Qt::PlainText);
        names->addWidget(title);
        QLabel *menu = ReportViewKit::label(row.menu, Style::caption, Tone::secondary, FontWeight::regular, this);
        menu->setTextFormat(Qt::PlainText);
        names->addWidget(menu);
        line->addLayout(names);
        line->addStretch(1);
        if (row.isSystem)
            line->addWidget(new StandardBadge(this));
        if (row.isClashing) {
            auto *warning = new QLabel(this);
            warning->setPixmap(warningPixmap(this, 14));
            warning->setToolTip(QStringLiteral("More than one entry uses this shortcut. Only one of them will ever fire."));
            line->addWidget(warning);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_clashing)
            return;
        QColor tint = LookColors::from(palette()).hue(LookColors::Hue::red);
        tint.setAlphaF(0.06);
        // Child widgets paint after their parent, so the tint lies beneath the labels. The unnamed
        // painter ends with this statement.
        QPainter(this).fillRect(rect(), tint);
    }

private:
    bool m_clashing;
};

// The line under each row, set in from the leading edge.
QWidget *indentedDivider(QWidget *parent)
{
    // The 20 on the left equals the row's own margin, so the line starts where the shortcut does.
    // The holder lacks the rows' object name, and rowWidgets() therefore skips it.
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, holder));
    return holder;
}

} // namespace

// The model starts with the document's present value. The connections come last because refresh(),
// which they call, uses the list, the placard and the footer without checking for null.
ShortcutOverview::ShortcutOverview(const EditorRegistry::Context &context, QWidget *parent)
    : EditorPage(parent), m_model(context.document<MenuBarDocument>().value())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerStack = new QVBoxLayout(header);
    headerStack->setContentsMargins(20, 20, 20, 20);
    headerStack->setSpacing(8);
    headerStack->addWidget(ReportViewKit::label(QStringLiteral("Keyboard shortcuts"), Style::title2, Tone::primary,
                                                FontWeight::semibold, header));
    QLabel *explanation = ReportViewKit::label(
        QStringLiteral("Every shortcut in this application, sorted by key so that two entries sharing one stand next to "
                       "each other."),
        Style::callout, Tone::secondary, FontWeight::regular, header);
    explanation->setWordWrap(true);
    headerStack->addWidget(explanation);
    m_filter = new QLineEdit(header);
    m_filter->setPlaceholderText(QStringLiteral("Filter"));
    m_filter->setClearButtonEnabled(true);
    headerStack->addWidget(m_filter);
    column->addWidget(header);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    m_body = new QStackedWidget(this);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width of the rows the same when the filter makes the
    // list short enough to fit.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch(1);
    m_scroll->setWidget(m_list);
    // The scroll area owns m_list from here on; being resizable, the list takes the width of the
    // view instead of its own size hint.
    m_scroll->setWidgetResizable(true);
    m_body->addWidget(m_scroll);
    m_empty = new EmptyStateView;
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    auto *footer = new QWidget(this);
    auto *footerLine = new QHBoxLayout(footer);
    footerLine->setContentsMargins(16, 16, 16, 16);
    footerLine->setSpacing(6);
    m_footerSymbol = new QLabel(footer);
    m_footerSymbol->setPixmap(warningPixmap(this, 13));
    footerLine->addWidget(m_footerSymbol);
    m_footer = ReportViewKit::label({}, Style::callout, Tone::secondary, FontWeight::regular, footer);
    footerLine->addWidget(m_footer);
    footerLine->addStretch(1);
    column->addWidget(footer);

    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.setSearch(text);
        refresh();
    });
    MenuBarDocument &menuBar = context.document<MenuBarDocument>();
    // The captured reference holds whenever the lambda runs, because the document is itself the
    // sender. Having this as the context ends the connection with the page.
    connect(&menuBar, &WorkspaceDocument::changed, this, [this, &menuBar] { setMenuBar(menuBar.value()); });
    refresh();
}

// The list covers the whole menu bar whichever tab is shown, so there is nothing to switch.
void ShortcutOverview::showTab(const EditorTab &) {}

// The search text stays in the model, so the new bar is filtered as the old one was.
void ShortcutOverview::setMenuBar(MenuBar menuBar)
{
    m_model.setMenuBar(std::move(menuBar));
    refresh();
}

QList<QWidget *> ShortcutOverview::rowWidgets() const
{
    QList<QWidget *> rows;
    for (int index = 0; index < m_rows->count(); ++index) {
        // The stretch at the end has no widget and gives null here.
        QWidget *widget = m_rows->itemAt(index)->widget();
        if (widget && widget->objectName() == QStringLiteral("shortcutRow"))
            rows.append(widget);
    }
    return rows;
}

void ShortcutOverview::refresh()
{
    const QList<ShortcutOverviewModel::Row> rows = m_model.rows();
    // takeAt() hands the item over, and deleting an item does not delete its widget, so both are
    // deleted, the widget first while the item can still name it. For the stretch the widget is
    // null, which delete accepts.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Measured over the whole bar, so the column stays put while the filter changes.
    const QFontMetrics metrics(shortcutFont());
    int columnWidth = shortcutColumn;
    // A longest text of 120 pixels makes the column 124 wide; one of 60 comes to 64 and leaves it
    // at 78.
    for (const ShortcutOverviewModel::Row &row : ShortcutOverviewModel::rows(m_model.menuBar(), {}))
        columnWidth = std::max(columnWidth, metrics.horizontalAdvance(row.shownShortcut) + 4);
    for (const ShortcutOverviewModel::Row &row : rows) {
        m_rows->addWidget(new OverviewRow(row, columnWidth, m_list));
        m_rows->addWidget(indentedDivider(m_list));
    }
    // The loop above removed the old stretch as well; without a new one a few rows would spread
    // over the height of the view.
    m_rows->addStretch(1);
    // The cast gives both branches a common type, which two unrelated widget classes lack.
    m_body->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget *>(m_empty) : m_scroll);
    if (rows.isEmpty())
        m_empty->setContent(QStringLiteral("keyboard"), ShortcutOverviewModel::emptyTitle(m_model.search()),
                            ShortcutOverviewModel::emptyDescription(m_model.search()));

    // The count is taken over the filtered rows, but the marks were set over the whole bar: when
    // the filter hides one of two clashing entries, the footer still reports the clash.
    const int clashes = ShortcutOverviewModel::clashCount(rows);
    m_footer->setText(ShortcutOverviewModel::footer(rows));
    m_footerSymbol->setVisible(clashes > 0);
    ReportViewKit::setTextColor(m_footer, clashes > 0 ? LookColors::from(palette()).hue(LookColors::Hue::red)
                                                      : ReportViewKit::color(this, Tone::secondary));
}

} // namespace brevastol

#include "moc_ShortcutOverview.cpp"
