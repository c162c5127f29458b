/*
 * Builds the start window from a hero column and a list of recent projects, then keeps it in step
 * with the controller. The constructor lays out the widgets, connects to the controller's change
 * signals and pulls the current state once. Buttons and shortcuts write to the controller or ask
 * it for a folder, and its signals lead back into the refresh methods. Recent rows, the
 * new-project sheet, the folder chooser and the assistant's result all end in openProjectWindow,
 * which dismisses this window only after the workspace has opened.
 */
#include "shell/WelcomeWindow.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ProminentButton.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "assistant/NewProjectSheet.h"
#include "shell/ApplicationController.h"
#include "shell/BrevastolCommands.h"
#include "shell/ProgramMark.h"
#include "shell/RecentProjectRow.h"
#include "shell/WindowScenes.h"

#include <QAction>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr int heroMargin = 40;
constexpr int heroGroupSpacing = 26;
constexpr int titleSpacing = 12;
constexpr int markSide = 92;
constexpr int buttonSpacing = 14;
constexpr int buttonWidth = 170;
constexpr int buttonHeight = 36;
constexpr int taglineWidth = 460;

// The hero column's ground: the window colour under a soft glow of the accent colour.
class HeroBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Colours are derived from the palette at each paint instead of being stored, so a changed
        // palette shows at the next repaint.
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.fillRect(rect(), colors.windowBackground);
        // The glow is at full strength up to 20 pixels from its centre (20 / 460 is about 0.04 of
        // the radius) and fades out at 460. Gradient stops are fractions of the outer radius,
        // hence the division.
        constexpr double inner = 20, outer = 460;
        QRadialGradient glow(QPointF(width() * 0.5, height() * 0.3), outer);
        QColor strong = colors.accent;
        strong.setAlphaF(0.22f);
        QColor clear = colors.accent;
        clear.setAlphaF(0);
        glow.setColorAt(inner / outer, strong);
        glow.setColorAt(1, clear);
        painter.fillRect(rect(), glow);
    }
};

// The button has no parent when it is returned; it gets one once the layout it is put into belongs
// to a widget.
QPushButton *largeButton(const QString &title, const QString &symbol, bool prominent)
{
    auto *button = new QPushButton(title);
    button->setFixedSize(buttonWidth, buttonHeight);
    button->setFont(LookFont::system(14).qfont());
    button->setIconSize(QSize(16, 16));
    // The icon colour is read from the button's palette after apply() has run, so the order
    // matters if the style touches that palette.
    if (prominent) {
        ProminentButton::apply(button);
        button->setIcon(SymbolImage::icon(symbol, LookColors::from(button->palette()).onAccent));
        button->setDefault(true);
    } else {
        button->setIcon(SymbolImage::icon(symbol));
    }
    return button;
}

} // namespace

WelcomeWindow::WelcomeWindow(ApplicationController &controller, WindowScenes &scenes, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_scenes(scenes)
{
    setWindowTitle(QStringLiteral("Welcome to Brevastol"));
    setWindowIcon(ProgramMark::icon());
    resize(defaultSize);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Only the hero has a stretch factor and the recent column has a fixed width, so the hero
    // takes the whole window when the column and divider are hidden.
    row->addWidget(makeHero(), 1);
    m_divider = ReportViewKit::divider(Qt::Vertical);
    row->addWidget(m_divider);
    m_recentColumn = makeRecentColumn();
    row->addWidget(m_recentColumn);

    // The keys of the menu commands that make sense without a project.
    const auto addCommand = [this](BrevastolCommands::ID id, const std::function<void()> &work) {
        // The action must be added to the window and not just created: a shortcut with window
        // context works only through a widget the action belongs to.
        auto *action = new QAction(BrevastolCommands::command(id).title, this);
        action->setShortcuts(BrevastolCommands::command(id).shortcuts);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, work);
        addAction(action);
    };
    addCommand(BrevastolCommands::ID::newProject,
               [this] { m_controller.setNewProjectRequest(NewProjectRequest::standard()); });
    // Goes through the button so that key and click share one handler.
    addCommand(BrevastolCommands::ID::openProject, [this] { m_openProject->click(); });
    addCommand(BrevastolCommands::ID::quit, [this] { m_scenes.quit(); });
    addCommand(BrevastolCommands::ID::preferences, [this] { m_scenes.openPreferences(); });

    connect(&m_controller, &ApplicationController::recentProjectsChanged, this, &WelcomeWindow::refreshRecentProjects);
    connect(&m_controller, &ApplicationController::newProjectRequestChanged, this,
            &WelcomeWindow::refreshNewProjectSheet);
    connect(&m_controller, &ApplicationController::assistantResultChanged, this, &WelcomeWindow::openAssistantResult);
    // The signals report only later changes. A request or a list that existed before this window
    // did is picked up here, after the widgets both methods touch have been made.
    refreshRecentProjects();
    refreshNewProjectSheet();
}

QWidget *WelcomeWindow::makeHero()
{
    auto *hero = new HeroBackground;
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(heroMargin, heroMargin, heroMargin, heroMargin);
    column->setSpacing(0);
    column->addStretch(1);

    auto *mark = new QLabel;
    mark->setPixmap(ProgramMark::pixmap(QSize(markSide, markSide), devicePixelRatioF()));
    mark->setFixedSize(markSide, markSide);
    auto *glow = new QGraphicsDropShadowEffect(mark);
    QColor shadow = LookColors::from(palette()).accent;
    shadow.setAlphaF(0.35f);
    glow->setColor(shadow);
    glow->setBlurRadius(36);
    glow->setOffset(0, 6);
    mark->setGraphicsEffect(glow);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(titleSpacing);

    QLabel *name = ReportViewKit::label(QStringLiteral("Brevastol"), LookFont::TextStyle::body);
    name->setFont(LookFont::system(40, FontWeight::semibold).qfont());
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(titleSpacing);

    QLabel *tagline = ReportViewKit::label(
        QStringLiteral("Design a database, draw the forms, write a little JavaScript — ship a desktop app."),
        LookFont::TextStyle::title3, ReportViewKit::Tone::secondary, FontWeight::regular, hero);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    // A wrapped label in a centring layout gets its narrowest width and cuts its lines:
    // it is given its width and the height that width needs.
    tagline->setFixedWidth(taglineWidth);
    tagline->setMinimumHeight(tagline->heightForWidth(taglineWidth));
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addSpacing(heroGroupSpacing);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    buttons->addStretch(1);
    m_newProject = largeButton(QStringLiteral("New Project"), QStringLiteral("plus"), true);
    m_openProject = largeButton(QStringLiteral("Open Project"), QStringLiteral("folder"), false);
    buttons->addWidget(m_newProject);
    buttons->addWidget(m_openProject);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_newProject, &QPushButton::clicked, this,
            [this] { m_controller.setNewProjectRequest(NewProjectRequest::standard()); });
    // An empty result means no folder was chosen, and the window stays as it is.
    connect(m_openProject, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> folder = m_controller.chooseProjectFolder())
            openProjectWindow(*folder);
    });
    return hero;
}

QWidget *WelcomeWindow::makeRecentColumn()
{
    auto *recent = new QWidget;
    recent->setFixedWidth(recentColumnWidth);
    recent->setAutoFillBackground(true);
    // The colour goes into the Window role because that is what automatic background filling
    // paints with. Child widgets inherit it, so the list inside shows the same ground.
    QPalette palette = recent->palette();
    palette.setColor(QPalette::Window, LookColors::from(palette).textBackground);
    recent->setPalette(palette);

    auto *column = new QVBoxLayout(recent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *heading = ReportViewKit::label(QStringLiteral("Recent"), LookFont::TextStyle::headline);
    heading->setContentsMargins(20, 24, 20, 10);
    column->addWidget(heading);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(12, 0, 12, 12);
    m_rows->setSpacing(2);
    // The trailing stretch keeps a short list at the top. It stays the last item, because
    // refreshRecentProjects inserts rows in front of it.
    m_rows->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    return recent;
}

NewProjectSheet *WelcomeWindow::newProjectSheet() const
{
    return m_sheet;
}

QWidget *WelcomeWindow::recentColumn() const
{
    // isHidden() reports an explicit hide, so the answer is right even before the window itself is
    // shown; isVisible() would be false then.
    return m_recentColumn->isHidden() ? nullptr : m_recentColumn;
}

QList<RecentProjectRow *> WelcomeWindow::recentRows() const
{
    QList<RecentProjectRow *> rows;
    for (int i = 0; i < m_rows->count(); ++i) {
        // The trailing stretch is a layout item without a widget, so the cast gives null and it is
        // skipped.
        if (auto *row = qobject_cast<RecentProjectRow *>(m_rows->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

void WelcomeWindow::refreshRecentProjects()
{
    // A row may be rebuilding the list from its own context menu: rows go after the event.
    for (RecentProjectRow *row : recentRows()) {
        // Deletion comes later, but the row must leave the layout now: otherwise the indexes below
        // would count old rows and recentRows() would still return them. The loop runs over a
        // copied list, so removing is harmless to it.
        m_rows->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    const QStringList folders = m_controller.recentProjects();
    for (qsizetype i = 0; i < folders.size(); ++i) {
        auto *row = new RecentProjectRow(m_controller, folders.at(i), [this](const QString &folder) {
            openProjectWindow(folder);
        });
        // With three folders the rows land at 0, 1 and 2 and the stretch moves to 3, which keeps
        // the controller's order.
        m_rows->insertWidget(int(i), row);
    }
    m_divider->setVisible(!folders.isEmpty());
    m_recentColumn->setVisible(!folders.isEmpty());
}

void WelcomeWindow::refreshNewProjectSheet()
{
    const std::optional<NewProjectRequest> &request = m_controller.newProjectRequest();
    // A sheet survives only while the controller holds the very request it was made for; a
    // withdrawn or different request closes it.
    if (m_sheet && (!request || m_sheet->request() != *request)) {
        m_sheet->close();
        m_sheet->deleteLater();
        // The object lives until the event loop deletes it, so the pointer is cleared by hand.
        // Otherwise the check below would take the old sheet for a current one and open none for
        // the new request.
        m_sheet.clear();
    }
    if (!request || m_sheet)
        return;
    m_sheet = new NewProjectSheet(m_controller, m_scenes, *request, this);
    connect(m_sheet, &NewProjectSheet::created, this, &WelcomeWindow::openProjectWindow);
    // The id is kept by value because the controller's request may have changed by the time the
    // sheet finishes. If request B replaces A, closing A's sheet finds B's id and leaves B alone;
    // if the user closes A, the ids match and the request is withdrawn.
    connect(m_sheet, &QDialog::finished, this, [this, id = request->id] {
        if (m_controller.newProjectRequest() && m_controller.newProjectRequest()->id == id)
            m_controller.setNewProjectRequest(std::nullopt);
    });
    m_sheet->open();
}

void WelcomeWindow::openAssistantResult()
{
    const std::optional<QString> folder = m_controller.assistantResult();
    if (!folder)
        return;
    // The result is taken before the project opens, so it is used once: a change signal caused by
    // the clearing comes back here, finds nothing and returns. The folder is a local copy and
    // outlives it.
    m_controller.setAssistantResult(std::nullopt);
    openProjectWindow(*folder);
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    // The base class decides first; closing() is emitted only for an event that stays accepted.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closing();
}

void WelcomeWindow::openProjectWindow(const QString &folder)
{
    // The workspace has to be open before its window is asked for, since WindowScenes shows
    // windows only for folders the controller holds. On failure this window stays, so the user can
    // pick another project.
    if (!m_controller.openWorkspace(folder))
        return;
    // Windows are asked for by the folder's key, not by the path as it was passed in.
    m_scenes.openProjectWindow(ApplicationController::folderKey(folder));
    m_scenes.dismissWelcome();
}

} // namespace brevastol

#include "moc_WelcomeWindow.cpp"
