/*
 * Builds and drives a floating window that lists completion suggestions, optionally with a
 * signature line above and a manual row below. A call to show() stores the suggestions, mirrors
 * them as list rows at the same indexes, adds up the heights of the visible parts and places the
 * window by the caret. The delegate paints each row from the data roles set there. Selection
 * changes update the manual button, and accepting a row looks its full text up in the stored list,
 * so that list and the rows must stay in step. The callbacks are checked before they are called,
 * as either may be empty.
 */
#include "scripteditor/CompletionPanel.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// The title travels under Qt::DisplayRole; these two carry the hint and the kind, stored as an int
// by show() and cast back in paint().
enum Role { detailRole = Qt::UserRole, kindRole };

// A row: the kind's symbol, the title in the editor's kind of font, and the hint, which
// gives way first when the row is short of room.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Must agree with the size hint show() sets on each item, 320 by 22, and with rowHeight in
        // heightFor(), or the rows no longer fill the reserved list height exactly.
        return {CompletionPanel::panelWidth - 20, CompletionPanel::rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const LookColors colors = LookColors::from(option.palette);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // The view hands the same painter to row after row, so pen, brush, font and render hint
        // are put back at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors.accent);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 4, 4);
        }
        const auto kind = CompletionEngine::Suggestion::Kind(index.data(kindRole).toInt());
        QRectF content = QRectF(option.rect).adjusted(13, 0, -13, 0);
        const double symbolSide = 13;
        const QRectF symbol(content.left(), content.center().y() - symbolSide / 2, symbolSide, symbolSide);
        SymbolImage::paint(*painter, symbol, CompletionPanel::symbolName(kind),
                           selected ? colors.onAccent : CompletionEngine::Suggestion::color(kind, colors),
                           FontWeight::medium);
        // The text starts 13 + 13 + 7 = 33 from the row's left edge: margin, symbol, gap.
        content.setLeft(symbol.right() + 7);

        const QFont titleFont = LookFont::monospaced(12).qfont();
        const QFont detailFont = LookFont::system(10.5).qfont();
        const QString title = index.data(Qt::DisplayRole).toString();
        const QString detail = index.data(detailRole).toString();
        // Measured for the painter's device, so the widths match its resolution rather than the
        // default screen's.
        const QFontMetricsF titleMetrics(titleFont, painter->device());
        const QFontMetricsF detailMetrics(detailFont, painter->device());
        // The title takes what it needs; the hint gives way first.
        const double titleWidth = std::min(std::ceil(titleMetrics.horizontalAdvance(title)) + 1, content.width());
        painter->setFont(titleFont);
        painter->setPen(selected ? colors.onAccent : colors.label);
        painter->drawText(QRectF(content.left(), content.top(), titleWidth, content.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(title, Qt::ElideRight, titleWidth));
        // The 12 is the gap between title and hint. In a 320 wide row 274 is left after the
        // symbol: a title of 200 leaves the hint 62, while one of 250 leaves 12 and the hint is
        // dropped, as too narrow to read.
        const double detailWidth = content.width() - titleWidth - 12;
        if (detailWidth > 12 && !detail.isEmpty()) {
            painter->setFont(detailFont);
            painter->setPen(selected ? colors.onAccent : colors.tertiaryLabel);
            painter->drawText(QRectF(content.right() - detailWidth, content.top(), detailWidth, content.height()),
                              Qt::AlignRight | Qt::AlignVCenter,
                              detailMetrics.elidedText(detail, Qt::ElideRight, detailWidth));
        }
        painter->restore();
    }
};

// Shared by the signature row and the manual row. No icon is set here because its colour depends
// on the palette; show() and updateManualButton() supply it. Refusing focus keeps a click from
// taking the keys away from the editor.
QToolButton *bookButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(13, 13));
    button->setToolTip(QStringLiteral("Open in the manual"));
    button->setAccessibleDescription(QStringLiteral("Open in the manual"));
    return button;
}

} // namespace

// Rows past visibleRows add nothing, since the list scrolls. Three suggestions with a signature
// give 3 * 22 + 8 + 23 = 97. The sum must match the fixed heights the constructor gives the rows,
// or the layout is squeezed or stretched.
int CompletionPanel::heightFor(qsizetype suggestions, bool signature, bool manualRow)
{
    int height = 0;
    if (suggestions > 0)
        height += rowHeight * int(std::min<qsizetype>(suggestions, visibleRows)) + listInsets;
    if (signature)
        height += signatureHeight;
    if (manualRow)
        height += manualRowHeight;
    return height;
}

// For a caret at top 100 and 18 high the panel starts at 122. With the caret at 850, a panel of
// 231 and an area ending at 900, 872 + 231 is too low, so it goes to 850 - 4 - 231 = 615.
QRect CompletionPanel::placement(const QRect &caret, int height, const QRect &available)
{
    // QRect's bottom() is the last row inside; the caret line ends one below it.
    int top = caret.top() + caret.height() + caretGap;
    if (top + height > available.top() + available.height())
        top = caret.top() - caretGap - height;
    return {caret.left(), top, panelWidth, height};
}

QString CompletionPanel::symbolName(CompletionEngine::Suggestion::Kind kind)
{
    using Kind = CompletionEngine::Suggestion::Kind;
    // Without a default branch, compilers can warn when a new kind has no symbol; a value outside
    // the enum falls through to an empty name.
    switch (kind) {
    case Kind::table: return QStringLiteral("tablecells");
    case Kind::field: return QStringLiteral("textformat.abc");
    case Kind::relationship: return QStringLiteral("arrow.triangle.branch");
    case Kind::method: return QStringLiteral("function");
    case Kind::formObject: return QStringLiteral("rectangle.on.rectangle");
    case Kind::keyword: return QStringLiteral("curlybraces");
    case Kind::variable: return QStringLiteral("v.square");
    case Kind::snippet: return QStringLiteral("text.append");
    case Kind::group: return QStringLiteral("square.grid.2x2");
    }
    return {};
}

// Only the row shows this shortened form; acceptSelection() hands over the full text. A snippet
// "if (x) {\n}" is listed as "if (x) { …".
QString CompletionPanel::title(const CompletionEngine::Suggestion &suggestion)
{
    if (suggestion.kind != CompletionEngine::Suggestion::Kind::snippet)
        return suggestion.text;
    const qsizetype lineEnd = suggestion.text.indexOf(u'\n');
    if (lineEnd < 0)
        return suggestion.text;
    return suggestion.text.left(lineEnd) + QStringLiteral(" …");
}

// The tool-tip flag makes this a window of its own although it has a parent; the parent still owns
// and deletes it.
CompletionPanel::CompletionPanel(QWidget *textView)
    : QWidget(textView, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(panelWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_signatureRow = new QWidget(this);
    m_signatureRow->setFixedHeight(signatureHeight);
    auto *signatureLayout = new QHBoxLayout(m_signatureRow);
    signatureLayout->setContentsMargins(10, 0, 6, 0);
    signatureLayout->setSpacing(6);
    m_signatureLabel = new QLabel(m_signatureRow);
    m_signatureLabel->setTextFormat(Qt::RichText);
    m_signatureLabel->setFont(LookFont::monospaced(11).qfont());
    // Ignoring the label's own width lets a long signature be cut off instead of demanding more
    // than the panel's fixed width.
    m_signatureLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_signatureBook = bookButton(m_signatureRow);
    // The link is read at the click, not captured here, so the button follows whatever signature
    // show() set last.
    connect(m_signatureBook, &QToolButton::clicked, this, [this] {
        if (m_signatureManual && openManual)
            openManual(*m_signatureManual);
    });
    signatureLayout->addWidget(m_signatureLabel, 1);
    signatureLayout->addWidget(m_signatureBook);
    m_signatureRow->hide();
    layout->addWidget(m_signatureRow);

    // The list's insets above and below, as room around it.
    m_listArea = new QWidget(this);
    auto *listLayout = new QVBoxLayout(m_listArea);
    // Half of listInsets goes above and half below, which together make up the 8 that heightFor()
    // adds to the rows.
    listLayout->setContentsMargins(0, listInsets / 2, 0, listInsets / 2);
    m_list = new QListWidget(m_listArea);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // With the list and its viewport unfilled, the background drawn in paintEvent() shows through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // The view does not take ownership of a delegate, so the list is passed as its parent to have
    // it deleted.
    m_list->setItemDelegate(new SuggestionDelegate(m_list));
    listLayout->addWidget(m_list);
    m_listArea->hide();
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { acceptSelection(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { updateManualButton(); });
    layout->addWidget(m_listArea);

    m_manualRow = new QWidget(this);
    m_manualRow->setFixedHeight(manualRowHeight);
    auto *manualLayout = new QHBoxLayout(m_manualRow);
    manualLayout->setContentsMargins(8, 0, 10, 1);
    m_manualButton = bookButton(m_manualRow);
    m_manualButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_manualButton->setText(QStringLiteral("Open in Manual  Alt+↩"));
    m_manualButton->setFont(LookFont::system(10.5).qfont());
    connect(m_manualButton, &QToolButton::clicked, this, [this] {
        if (const std::optional<CompletionEngine::ManualLink> link = selectedManualLink(); link && openManual)
            openManual(*link);
        else
            QApplication::beep();
    });
    manualLayout->addWidget(m_manualButton);
    manualLayout->addStretch(1);
    m_manualRow->hide();
    layout->addWidget(m_manualRow);

    // A floating panel has no business over another program.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            hidePanel();
    });
}

void CompletionPanel::show(const QList<CompletionEngine::Suggestion> &suggestions,
                           const std::optional<ScriptSignature::Signature> &signature, QWidget *view,
                           const QRect &caret)
{
    // Settled before the check that may hide the panel, so the manual link matches the latest
    // signature even when nothing is shown.
    if (signature) {
        m_signatureLabel->setText(signatureText(*signature, palette()));
        m_signatureManual = CompletionEngine::manualLink(signature->name);
    } else {
        m_signatureManual.reset();
    }
    m_signatureRow->setVisible(signature.has_value());
    m_signatureBook->setVisible(m_signatureManual && openManual);
    m_signatureBook->setIcon(SymbolImage::icon(QStringLiteral("book.closed"),
                                               LookColors::from(palette()).secondaryLabel));

    if ((suggestions.isEmpty() && !signature) || !view || !view->isVisible()) {
        hidePanel();
        return;
    }
    // Stored before the rows change, because changing the current row runs updateManualButton(),
    // which indexes this list.
    m_suggestions = suggestions;
    m_list->clear();
    for (const CompletionEngine::Suggestion &suggestion : suggestions) {
        // Passing the list to the constructor appends the item and gives the list ownership;
        // clear() deletes it.
        auto *item = new QListWidgetItem(title(suggestion), m_list);
        item->setData(detailRole, suggestion.detail);
        item->setData(kindRole, int(suggestion.kind));
        item->setSizeHint(QSize(panelWidth - 20, rowHeight));
    }
    bool manualRow = false;
    if (!suggestions.isEmpty()) {
        m_list->setCurrentRow(0);
        m_list->scrollToItem(m_list->item(0));
        m_listArea->setFixedHeight(heightFor(suggestions.size(), false, false));
        m_listArea->show();
        // One linked suggestion anywhere is enough for the row, so the panel keeps its height
        // while the selection moves; only the button is enabled or disabled.
        if (openManual) {
            manualRow = std::any_of(suggestions.cbegin(), suggestions.cend(),
                                    [](const CompletionEngine::Suggestion &row) { return row.manual.has_value(); });
        }
    } else {
        m_listArea->hide();
    }
    m_manualRow->setVisible(manualRow);
    updateManualButton();

    const int height = heightFor(suggestions.size(), signature.has_value(), manualRow);
    const QRect caretOnScreen(view->mapToGlobal(caret.topLeft()), caret.size());
    QScreen *screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    // Comes before setGeometry(), which is bound by the widget's minimum and maximum size: the
    // fixed height of the previous call would otherwise win.
    setFixedHeight(height);
    setGeometry(placement(caretOnScreen, height, available));
    // Qualified because the show() with arguments hides the inherited one.
    QWidget::show();
    raise();
}

void CompletionPanel::hidePanel()
{
    if (isVisible())
        hide();
}

// With no current row any step lands on the first one. In a list of five, a step of 3 from row 3
// stops at row 4.
void CompletionPanel::moveSelection(int step)
{
    if (m_suggestions.isEmpty())
        return;
    const int current = m_list->currentRow();
    const int row = current < 0 ? 0 : std::clamp(current + step, 0, int(m_suggestions.size()) - 1);
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->item(row));
    updateManualButton();
}

void CompletionPanel::acceptSelection()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Copied first, as onAccept may lead to another show() that replaces m_suggestions.
    const QString text = m_suggestions[row].text;
    if (onAccept)
        onAccept(text);
    hidePanel();
}

// A row counts only if it is also selected, since a list can have a current row that is not. The
// bounds are tested before item(row) is used; callers can index m_suggestions with any result
// except -1.
int CompletionPanel::selectedRow() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_suggestions.size() && m_list->item(row)->isSelected() ? row : -1;
}

// Also true when only the signature has a page, even if the selected suggestion has none.
bool CompletionPanel::hasManualLink() const
{
    return openManual && selectedManualLink().has_value();
}

std::optional<CompletionEngine::ManualLink> CompletionPanel::selectedManualLink() const
{
    if (const int row = selectedRow(); row >= 0 && m_suggestions[row].manual)
        return m_suggestions[row].manual;
    return m_signatureManual;
}

// Looks at the row's own link alone, without the fallback of selectedManualLink(): the signature
// has its own book button.
void CompletionPanel::updateManualButton()
{
    const int row = selectedRow();
    const bool enabled = row >= 0 && m_suggestions[row].manual.has_value();
    const LookColors colors = LookColors::from(palette());
    m_manualButton->setEnabled(enabled);
    m_manualButton->setIcon(SymbolImage::icon(QStringLiteral("book.closed"),
                                              enabled ? colors.secondaryLabel : colors.tertiaryLabel));
}

// The label reads rich text, so name and parameters are escaped; a "<" would otherwise start a
// tag. For name f, parameters a and b and active 1, the line is f(a, b) with b bold in the accent
// colour. An active index that matches no parameter marks none.
QString CompletionPanel::signatureText(const ScriptSignature::Signature &signature, const QPalette &palette)
{
    const LookColors colors = LookColors::from(palette);
    QString line = QStringLiteral("<span style=\"color:%1\">").arg(colors.tertiaryLabel.name()) +
                   signature.name.toHtmlEscaped() + u'(';
    for (qsizetype at = 0; at < signature.parameters.size(); ++at) {
        if (at > 0)
            line += QStringLiteral(", ");
        const QString parameter = signature.parameters[at].toHtmlEscaped();
        // Both values go into one arg() call, so a "%1" inside the parameter is not taken for a
        // placeholder.
        if (at == signature.active)
            line += QStringLiteral("<span style=\"font-weight:600;color:%1\">%2</span>")
                        .arg(colors.accent.name(), parameter);
        else
            line += parameter;
    }
    return line + QStringLiteral(")</span>");
}

void CompletionPanel::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.fillRect(rect(), colors.controlBackground);
    painter.setPen(colors.separator);
    // An outline one pixel wide reaches one past the rectangle's width and height, so both are
    // reduced by one to keep the right and bottom edges inside the panel.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace brevastol

#include "moc_CompletionPanel.cpp"
