/*
 * Keeps a scrolling strip of tab buttons in step with the workspace. A change of the open tabs
 * runs rebuild(), which reuses buttons by tab id and ends in refreshActive(); a change of the
 * active tab alone runs only refreshActive(). Clicks go the other way: a button calls its select
 * or close function, which asks the workspace, and the strip itself changes when the workspace
 * signals back. Painting and mouse handling both take the close button's place from closeRect(),
 * so what is drawn is what can be hit.
 */
#include "shell/EditorTabBar.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/SymbolImage.h"
#include "workspace/ProjectWorkspace.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace brevastol {

namespace {

constexpr int sidePadding = 12;
constexpr int itemSpacing = 6;
constexpr int symbolSide = 12;
constexpr int closeSide = 16;
constexpr int closeGlyph = 8;
constexpr int dividerHeight = 18;
constexpr int accentLine = 2;

// Used both to measure and to draw the title; with two different fonts the width from sizeHint()
// would no longer fit the text.
QFont titleFont()
{
    return LookFont::style(LookFont::TextStyle::callout).qfont();
}

// The short line between two tab buttons.
class TabDivider : public QWidget {
public:
    TabDivider() { setFixedSize(1, EditorTabBar::barHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Centres the line in the bar: (32 - 18) / 2 leaves 7 pixels above and below.
        const int top = (height() - dividerHeight) / 2;
        painter.fillRect(QRect(0, top, 1, dividerHeight), LookColors::from(palette()).separator);
    }
};

} // namespace

// --- One tab

EditorTabBar::TabButton::TabButton(EditorTab tab, bool isActive, std::function<void()> select,
                                   std::function<void()> close, QWidget *parent)
    : QAbstractButton(parent), m_tab(std::move(tab)), m_isActive(isActive), m_select(std::move(select)),
      m_close(std::move(close))
{
    setText(m_tab.title());
    setToolTip(m_tab.title());
    setAccessibleName(m_tab.title());
    // A click on a tab leaves the keyboard focus where it was, for instance in the editor below.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_select)
            m_select();
    });
}

void EditorTabBar::TabButton::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    update();
}

QSize EditorTabBar::TabButton::sizeHint() const
{
    const int title = QFontMetrics(titleFont()).horizontalAdvance(m_tab.title());
    // Room for the close button is kept whether it shows or not, so hovering moves nothing.
    const int close = canClose() ? itemSpacing + closeSide : 0;
    // With a close button this is the title's width plus 64 (12 + 12 + 6 + title + 6 + 16 + 12);
    // the Schema tab, which has none, takes the title plus 42.
    return {sidePadding + symbolSide + itemSpacing + title + close + sidePadding, barHeight};
}

QRect EditorTabBar::TabButton::closeRect() const
{
    if (!showsCloseButton())
        return {};
    // Measured from the right edge: a button 164 wide and 32 high has its close button at x 136, y
    // 8.
    return {width() - sidePadding - closeSide, (height() - closeSide) / 2, closeSide, closeSide};
}

void EditorTabBar::TabButton::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The active ground wins over the hover ground, so hovering the active tab changes only its
    // close button.
    if (m_isActive) {
        painter.fillRect(rect(), colors.textBackground);
    } else if (m_isHovering) {
        QColor hover = colors.quaternaryLabel;
        hover.setAlphaF(hover.alphaF() * 0.4f);
        painter.fillRect(rect(), hover);
    }

    const int middle = height() / 2;
    const QRectF symbol(sidePadding, middle - symbolSide / 2.0, symbolSide, symbolSide);
    SymbolImage::paint(painter, symbol, m_tab.symbol(), m_isActive ? colors.accent : colors.secondaryLabel);

    painter.setFont(titleFont());
    painter.setPen(colors.label);
    const int titleLeft = sidePadding + symbolSide + itemSpacing;
    // Follows canClose(), not showsCloseButton(), to match the room sizeHint() keeps; otherwise
    // the title's space would change on hover.
    const int titleRight = canClose() ? width() - sidePadding - closeSide - itemSpacing : width() - sidePadding;
    painter.drawText(QRect(titleLeft, 0, titleRight - titleLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_tab.title());

    if (const QRect close = closeRect(); !close.isEmpty()) {
        // The pointer is asked for at paint time, as the button keeps no state for hovering the
        // close button alone.
        if (close.contains(mapFromGlobal(QCursor::pos())) && underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.quaternaryLabel);
            painter.drawRoundedRect(close, 4, 4);
        }
        const QRectF glyph(close.center().x() - closeGlyph / 2.0 + 0.5, close.center().y() - closeGlyph / 2.0 + 0.5,
                           closeGlyph, closeGlyph);
        SymbolImage::paint(painter, glyph, QStringLiteral("xmark"), colors.secondaryLabel, FontWeight::bold);
    }

    // Painted last so that it lies over the ground, on the bottom two pixels.
    if (m_isActive)
        painter.fillRect(QRect(0, height() - accentLine, width(), accentLine), colors.accent);
}

void EditorTabBar::TabButton::enterEvent(QEnterEvent *event)
{
    m_isHovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EditorTabBar::TabButton::leaveEvent(QEvent *event)
{
    m_isHovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EditorTabBar::TabButton::mousePressEvent(QMouseEvent *event)
{
    // Remembers where the press began. A press on the close button is kept from QAbstractButton,
    // so it never becomes a click that would also select the tab.
    m_pressedOnClose = closeRect().contains(event->position().toPoint());
    if (m_pressedOnClose) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void EditorTabBar::TabButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedOnClose) {
        // Cleared before closing, so the next press starts afresh. The tab closes only if the
        // pointer is still on the close button at release; dragging off it first cancels.
        m_pressedOnClose = false;
        event->accept();
        // Closing rebuilds the strip; this button goes only after the event.
        if (closeRect().contains(event->position().toPoint()) && m_close)
            m_close();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

bool EditorTabBar::TabButton::hitButton(const QPoint &position) const
{
    return rect().contains(position);
}

// --- The strip

EditorTabBar::EditorTabBar(ProjectWorkspace &workspace, QWidget *parent) : QScrollArea(parent), m_workspace(workspace)
{
    setFixedHeight(barHeight);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch keeps the tabs to the left and stays the last item of the row; rebuild() relies
    // on it being there.
    m_layout->addStretch(1);
    setWidget(m_row);
    viewport()->setAutoFillBackground(false);
    connect(&workspace, &ProjectWorkspace::openTabsChanged, this, &EditorTabBar::rebuild);
    connect(&workspace, &ProjectWorkspace::activeTabChanged, this, &EditorTabBar::refreshActive);
    rebuild();
}

QList<EditorTabBar::TabButton *> EditorTabBar::buttons() const
{
    QList<TabButton *> result;
    for (int i = 0; i < m_layout->count(); ++i) {
        // TabButton has no Q_OBJECT, so a dynamic_cast tells it from the dividers. The stretch has
        // no widget and is passed over as well.
        if (auto *button = dynamic_cast<TabButton *>(m_layout->itemAt(i)->widget()))
            result.append(button);
    }
    return result;
}

EditorTabBar::TabButton *EditorTabBar::button(const EditorTab &tab) const
{
    for (TabButton *button : buttons()) {
        if (button->tab() == tab)
            return button;
    }
    return nullptr;
}

void EditorTabBar::rebuild()
{
    // Buttons keep their identity (and their hover) while their tab stays open.
    QHash<QString, TabButton *> kept;
    // Empties the row from the front down to the closing stretch. Dividers are thrown away and
    // made anew, while buttons are set aside by tab id.
    while (m_layout->count() > 1) {
        QLayoutItem *item = m_layout->takeAt(0);
        if (auto *button = dynamic_cast<TabButton *>(item->widget()))
            kept.insert(button->tab().id(), button);
        else
            item->widget()->deleteLater();
        // Frees only the layout's item; the widget in it remains a child of the row.
        delete item;
    }
    int at = 0;
    for (const EditorTab &tab : m_workspace.openTabs()) {
        // take() also removes the button from the hash, so after the loop the hash holds just the
        // buttons whose tabs have closed.
        TabButton *button = kept.take(tab.id());
        if (!button) {
            // The functions hold their own copy of the tab, since the loop's reference does not
            // outlive this call.
            button = new TabButton(
                tab, false, [this, tab] { m_workspace.setActiveTab(tab); }, [this, tab] { m_workspace.closeTab(tab); });
        }
        // Two places per tab: the first button goes to 0 and its divider to 1, the second button
        // to 2, each pushing the stretch further right.
        m_layout->insertWidget(at++, button);
        m_layout->insertWidget(at++, new TabDivider);
    }
    for (TabButton *gone : std::as_const(kept)) {
        // Hidden at once because deleteLater() waits for the event loop, and until then the button
        // would still be drawn in the row. It may also be the very button whose release event led
        // here.
        gone->hide();
        gone->deleteLater();
    }
    refreshActive();
}

void EditorTabBar::refreshActive()
{
    const std::optional<EditorTab> &active = m_workspace.activeTab();
    for (TabButton *button : buttons()) {
        button->setActive(active && *active == button->tab());
        // Scrolls the active tab into view, which matters when it was chosen elsewhere and lies
        // outside the visible part.
        if (button->isActive())
            ensureWidgetVisible(button, 0, 0);
    }
}

void EditorTabBar::paintEvent(QPaintEvent *)
{
    // A scroll area's paint event belongs to its viewport, so the painter has to be opened there
    // and not on the bar itself.
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), EditorShell::material(palette()));
}

} // namespace brevastol

#include "moc_EditorTabBar.cpp"
