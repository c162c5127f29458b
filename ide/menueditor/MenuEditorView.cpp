/*
 * Lays out the menu bar editor page and keeps its parts in step. The constructor puts the strip of
 * titles and a scrolling canvas on the left of a splitter and the inspector on the right, and
 * gives them one shared MenuBarEditing. A change in the menu bar document or in that editing state
 * arrives as a signal and runs refresh, which updates the parts in turn and ends with placePanel.
 * When the strip reports moved titles, placePanel runs alone, since the open menu is placed by
 * computed coordinates and not by a layout.
 */
#include "menueditor/MenuEditorView.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Project/BrevastolProject.h"
#include "menueditor/MenuBarEditing.h"
#include "menueditor/MenuItemInspector.h"
#include "menueditor/MenuPanel.h"
#include "menueditor/MenuStrip.h"
#include "workspace/FormsDocument.h"
#include "workspace/MenuBarDocument.h"
#include "workspace/ScriptsDocument.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Neither pane can collapse, so the splitter needs at least 460 + 280 pixels, plus 1 for its
// handle: 741.
constexpr int editorMinimumWidth = 460;
constexpr int inspectorMinimumWidth = 280;
constexpr int inspectorIdealWidth = 320;
constexpr int inspectorMaximumWidth = 420;
constexpr int panelTop = 6;
constexpr int panelBottom = 40;
constexpr int panelLeftMinimum = 10;
constexpr int noteGap = 14;

// The ground the open menu hangs over: a shade below the window, as under a page.
class MenuCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        // The factor divides the brightness by a hundredth of itself: a light 240 becomes about
        // 226 with 106, a dark 50 becomes 40 with 125.
        painter.fillRect(rect(), colors.isDark ? colors.windowBackground.darker(125) : colors.windowBackground.darker(106));
    }
};

} // namespace

MenuEditorView::MenuEditorView(const EditorRegistry::Context &context, QWidget *parent)
    : EditorPage(parent),
      m_editing(std::make_unique<MenuBarEditing>(context.document<MenuBarDocument>(), context.document<FormsDocument>(),
                                                 context.document<FormScriptsDocument>(), context.undo))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    outer->addWidget(m_split);

    auto *editorColumn = new QWidget(m_split);
    editorColumn->setMinimumWidth(editorMinimumWidth);
    auto *stack = new QVBoxLayout(editorColumn);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const BrevastolProject &project = context.project;
    // The callback reads the name each time it is called and keeps no copy, so the project must
    // outlive the strip.
    m_strip = new MenuStrip(*m_editing, [&project] { return project.settings.name; }, editorColumn);
    stack->addWidget(m_strip);
    stack->addWidget(ReportViewKit::divider(Qt::Horizontal, editorColumn));
    m_scroll = new QScrollArea(editorColumn);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas fills the viewport but does not shrink below its minimum size, so the minimum set
    // in placePanel is what makes a long menu scroll.
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    m_canvas = new MenuCanvas;
    m_panel = new MenuPanel(*m_editing, m_canvas);
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setColor(QColor(0, 0, 0, int(0.18 * 255)));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    m_panel->setGraphicsEffect(shadow);
    m_desktopNote = ReportViewKit::label({}, LookFont::TextStyle::caption, ReportViewKit::Tone::secondary,
                                           FontWeight::regular, m_canvas);
    m_desktopNote->setTextFormat(Qt::PlainText);
    m_desktopNote->setWordWrap(true);
    m_desktopNote->setFixedWidth(MenuPanel::panelWidth);
    m_scroll->setWidget(m_canvas);
    stack->addWidget(m_scroll, 1);
    m_split->addWidget(editorColumn);

    m_inspector = new MenuItemInspector(
        MenuItemInspectorLogic(context.document<MenuBarDocument>(), context.document<FormsDocument>(),
                               context.document<FormScriptsDocument>(), context.undo, context.run, context.tabs),
        *m_editing, m_split);
    m_inspector->setMinimumWidth(inspectorMinimumWidth);
    m_inspector->setMaximumWidth(inspectorMaximumWidth);
    m_split->addWidget(m_inspector);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    // With stretch on the editor column alone, the inspector starts at its 320 and the column
    // takes whatever is left, so the huge first number only has to exceed any real width.
    m_split->setSizes({100000, inspectorIdealWidth});

    // The editor follows the menu bar whoever changed it: this editor, the inspector, undo.
    connect(&context.document<MenuBarDocument>(), &WorkspaceDocument::changed, this, &MenuEditorView::refresh);
    connect(&context.document<FormsDocument>(), &WorkspaceDocument::changed, m_inspector, &MenuItemInspector::refresh);
    connect(m_editing.get(), &MenuBarEditing::stateChanged, this, &MenuEditorView::refresh);
    connect(m_strip, &MenuStrip::titleFramesChanged, this, &MenuEditorView::placePanel);
    refresh();
}

// Defined here because deleting through the unique_ptr needs the full type of MenuBarEditing,
// which the header only declares.
MenuEditorView::~MenuEditorView() = default;

void MenuEditorView::showTab(const EditorTab &) {}

void MenuEditorView::showEvent(QShowEvent *event)
{
    m_editing->openFirstMenuIfNone();
    refresh();
    EditorPage::showEvent(event);
}

void MenuEditorView::refresh()
{
    m_strip->refresh();
    const std::optional<ApplicationMenu> open = m_editing->openMenu();
    m_panel->setVisible(open.has_value());
    m_panel->refresh();
    const QString note = open ? m_editing->desktopNote(open->id) : QString();
    m_desktopNote->setText(note);
    m_desktopNote->setVisible(!note.isEmpty());
    m_inspector->refresh();
    // Comes last because it reads the height of the panel and the text of the note, both refreshed
    // above.
    placePanel();
}

void MenuEditorView::placePanel()
{
    int left = panelLeftMinimum;
    if (const std::optional<ApplicationMenu> open = m_editing->openMenu()) {
        // A title at 50 puts the menu at 46; one at 8 would give 4 and is held at 10. With no menu
        // open, or no frame known for it yet, the minimum stands.
        if (const auto frame = m_strip->titleFrames().constFind(open->id); frame != m_strip->titleFrames().cend())
            left = std::max(int(frame->left()) - 4, panelLeftMinimum);
    }
    m_panel->move(left, panelTop);
    int bottom = panelTop + m_panel->height();
    // Tests the text and not isVisible, which is false for a child while the page itself is still
    // hidden, as in the refresh from the constructor.
    if (!m_desktopNote->text().isEmpty()) {
        const int height = m_desktopNote->heightForWidth(MenuPanel::panelWidth);
        m_desktopNote->setGeometry(left, bottom + noteGap, MenuPanel::panelWidth, height);
        bottom += noteGap + height;
    }
    // With a panel 200 high and a note of 30, bottom goes from 206 to 250 and the canvas needs
    // 290.
    m_canvas->setMinimumSize(left + MenuPanel::panelWidth + panelLeftMinimum, bottom + panelBottom);
}

} // namespace brevastol

#include "moc_MenuEditorView.cpp"
