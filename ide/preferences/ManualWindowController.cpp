#include "preferences/ManualWindowController.h"

#include "Support/DesktopHost.h"
#include "preferences/ManualPages.h"
#include "shell/ProgramMark.h"
#include "workspace/UserDefaults.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

// The manual's pages are compiled into the program from the generated resource list.
static void initialiseManualResources()
{
    Q_INIT_RESOURCE(brevastol_manual);
}

namespace brevastol {

namespace {

QPointer<ManualWindowController> sharedInstance;

// The application's routines run first thing as it ends, while its widget machinery still
// stands. Left to the application's children, the browser would go after that machinery
// (the gestures its scroll area took) is gone, and free memory twice on the way out.
void deleteSharedInstance()
{
    delete sharedInstance.data();
}

} // namespace

ManualWindowController &ManualWindowController::shared()
{
    if (!sharedInstance) {
        sharedInstance = new ManualWindowController(qApp);
        qAddPostRoutine(deleteSharedInstance);
    }
    return *sharedInstance;
}

ManualWindowController::ManualWindowController(QObject *parent) : QObject(parent)
{
    initialiseManualResources();
}

ManualWindowController::~ManualWindowController()
{
    delete m_window;
}

QString ManualWindowController::slug(const QString &text)
{
    return ManualPages::slug(text);
}

std::optional<QUrl> ManualWindowController::pageAddress(const QString &page)
{
    initialiseManualResources();
    for (const QString &folder : {QStringLiteral(":/ide/Manual/"), QStringLiteral(":/ide/")}) {
        if (!page.isEmpty() && QFileInfo(folder + page).isFile())
            return QUrl(QStringLiteral("qrc") + folder + page);
    }
    return std::nullopt;
}

QWidget *ManualWindowController::window() const
{
    return m_window;
}

void ManualWindowController::showGroup(const QString &group, const std::optional<QString> &command)
{
    show(ManualPages::pageName(group), command ? std::optional<QString>(slug(*command)) : std::nullopt);
}

void ManualWindowController::show(const QString &page, const std::optional<QString> &anchor)
{
    const std::optional<QUrl> address = pageAddress(page);
    if (!address) {
        desktopHost()->beep();
        return;
    }
    if (!m_window)
        makeWindow();
    m_pendingAnchor = anchor;
    if (m_browser->source().adjusted(QUrl::RemoveFragment) == *address) {
        if (anchor)
            m_browser->scrollToAnchor(*anchor);
    } else {
        m_browser->setSource(*address);
        // The browser reads a resource at once, but tells of the very first page it shows
        // without a change of source; either way the page has loaded now.
        pageLoaded();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ManualWindowController::makeWindow()
{
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("manual"));
    m_window->setWindowTitle(QStringLiteral("Manual"));
    m_window->setWindowIcon(ProgramMark::icon());
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(m_window);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setOpenLinks(true);
    // Addresses outside the manual go to the desktop's browser, never into this window.
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDocumentMargin(24);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { pageLoaded(); });

    const QByteArray kept = UserDefaults::standard()->value(geometryKey).toByteArray();
    if (kept.isEmpty() || !m_window->restoreGeometry(kept)) {
        m_window->resize(860, 720);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    }
    m_window->installEventFilter(this);
}

void ManualWindowController::pageLoaded()
{
    // A link to a place in the same page moves within it and is not a new page.
    const QUrl page = m_browser->source().adjusted(QUrl::RemoveFragment);
    if (page == m_loadedPage)
        return;
    m_loadedPage = page;
    ++m_loadCount;
    if (m_pendingAnchor)
        m_browser->scrollToAnchor(*m_pendingAnchor);
}

bool ManualWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing only hides the window; its size and place are kept for the next run then.
    if (watched == m_window && (event->type() == QEvent::Close || event->type() == QEvent::Hide))
        keepGeometry();
    return QObject::eventFilter(watched, event);
}

void ManualWindowController::keepGeometry() const
{
    if (m_window)
        UserDefaults::standard()->setValue(geometryKey, m_window->saveGeometry());
}

} // namespace brevastol
