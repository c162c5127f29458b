#pragma once

// A user at the keyboard and pointer of the real program. The program loads this library
// through Qt's testability hook (QT_LOAD_TESTABILITY), so it runs inside the real
// Brevastol, started as users start it; it knows nothing of the program's code and acts
// only through QTest's pointer and keyboard events on the windows the program shows, and
// reads what those windows show.
//
// A plan is a list of actions run one after the other from the event loop. A wait polls
// until what it waits for is there, within its deadline; a deed sends events once. A deed
// may open a modal dialog and so not return until the dialog closes: the runner has moved
// on before it starts, so the next actions run inside the dialog's own event loop and can
// answer it.

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <unistd.h>
#include <vector>

namespace newcomer {

// The text a user reads on a control: without the access-key marks.
inline QString shownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Every visible widget of a kind, in every visible window.
template <class T>
std::vector<T *> visibleWidgets(const std::function<bool(T *)> &accept = {})
{
    std::vector<T *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        auto consider = [&](QWidget *widget) {
            T *typed = qobject_cast<T *>(widget);
            if (typed && widget->isVisible() && (!accept || accept(typed)))
                found.push_back(typed);
        };
        consider(window);
        for (QWidget *child : window->findChildren<QWidget *>())
            consider(child);
    }
    return found;
}

template <class T>
T *visibleWidget(const std::function<bool(T *)> &accept = {})
{
    const std::vector<T *> found = visibleWidgets<T>(accept);
    return found.empty() ? nullptr : found.front();
}

// The visible window whose title starts with the text.
inline QWidget *windowTitled(const QString &title)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle().startsWith(title))
            return window;
    return nullptr;
}

// A visible, enabled button of a window (or of any window) reading the text.
inline QAbstractButton *buttonReading(const QString &text, QWidget *within = nullptr)
{
    return visibleWidget<QAbstractButton>([&](QAbstractButton *button) {
        return button->isEnabled() && shownText(button->text()) == text && (!within || within->isAncestorOf(button) || within == button);
    });
}

// The visible control a label names (its buddy, as forms pair them), or the one that gives
// assistive technology that name.
template <class T = QWidget>
T *controlLabelled(const QString &label, QWidget *within = nullptr)
{
    auto inside = [within](QWidget *widget) { return !within || within == widget || within->isAncestorOf(widget); };
    for (QLabel *text : visibleWidgets<QLabel>([&](QLabel *text) { return inside(text) && text->buddy(); })) {
        QString shown = shownText(text->text()).trimmed();
        if (shown.endsWith(QLatin1Char(':')))
            shown.chop(1);
        if (shown == label)
            if (T *typed = qobject_cast<T *>(text->buddy()); typed && typed->isVisible())
                return typed;
    }
    return visibleWidget<T>([&](T *widget) { return inside(widget) && widget->accessibleName() == label; });
}

// Ends the run with a sentence: a deed found nothing to act on.
[[noreturn]] void failDeed(const QString &reason);

// A click brings its window to the front first, as the desktop does for a click.
inline void bringToFront(QWidget *widget)
{
    if (!widget)
        failDeed(QStringLiteral("the control to act on is not there"));
    QWidget *window = widget->window();
    if (window->isActiveWindow())
        return;
    window->activateWindow();
    QTest::qWaitFor([window] { return window->isActiveWindow(); }, 1000);
}

inline void click(QWidget *widget, QPoint at = {})
{
    bringToFront(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

// A right click, as the desktop delivers it: the button, then the request for a context menu.
inline void rightClick(QWidget *widget, QPoint at)
{
    bringToFront(widget);
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &request);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, at);
}

// The enabled item of a popup menu on show, by its text.
inline QAction *popupItem(const QString &text, QMenu **in = nullptr)
{
    for (QMenu *menu : visibleWidgets<QMenu>())
        for (QAction *action : menu->actions())
            if (shownText(action->text()) == text && action->isVisible() && action->isEnabled()) {
                if (in)
                    *in = menu;
                return action;
            }
    return nullptr;
}

class UserDriver : public QObject {
public:
    // The log goes to ‹out›/steps.log, a failure's pictures beside it; with a screens folder,
    // screen() puts a picture of the active window there.
    UserDriver(const QString &outFolder, const QString &screensFolder)
        : m_out(outFolder), m_screens(screensFolder), m_log(QDir(outFolder).filePath(QStringLiteral("steps.log")))
    {
        m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        current() = this;
        m_timer.setInterval(40);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    // Begins a named step: the log says when each one began and how long it took.
    void step(const QString &name)
    {
        m_actions.push_back({name, QString(), {}, Kind::step, 0});
    }
    // Polls until the condition holds; fails the plan when the deadline passes first.
    void waitFor(const QString &what, std::function<bool()> condition, int timeoutMilliseconds = 20000)
    {
        m_actions.push_back({QString(), what, std::move(condition), Kind::wait, timeoutMilliseconds});
    }
    // Sends events once (it may open a modal dialog).
    void deed(const QString &what, std::function<void()> action)
    {
        m_actions.push_back({QString(), what, [action = std::move(action)] { action(); return true; }, Kind::deed, 0});
    }
    // Lets the program settle for a moment (painting, queued refreshes), then goes on.
    void pause(int milliseconds)
    {
        auto until = std::make_shared<qint64>(0);
        m_actions.push_back({QString(), QStringLiteral("a pause"), [until, milliseconds] {
                                 const qint64 now = QDateTime::currentMSecsSinceEpoch();
                                 if (*until == 0)
                                     *until = now + milliseconds;
                                 return now >= *until;
                             },
                             Kind::wait, milliseconds + 5000});
    }
    // A line in the log, when the plan gets there.
    void note(const QString &line)
    {
        deed(QStringLiteral("a note"), [this, line] { write(line); });
    }
    // A picture of the active window (or the named one) for the screens folder.
    void screen(const QString &fileName, std::function<QWidget *()> window = {})
    {
        deed(QStringLiteral("a picture ") + fileName, [this, fileName, window] {
            if (m_screens.isEmpty())
                return;
            QWidget *shown = window ? window() : QApplication::activeWindow();
            if (!shown)
                shown = visibleWidget<QWidget>([](QWidget *w) { return w->isWindow(); });
            if (shown)
                shown->grab().save(QDir(m_screens).filePath(fileName));
        });
    }
    // Opens a menu of the window's menu bar and chooses an item of it, as a user clicks
    // them. Choosing may open a modal dialog.
    void chooseMenu(std::function<QWidget *()> window, const QString &menu, const QString &item)
    {
        auto bar = [window]() -> QMenuBar * {
            QWidget *shown = window();
            return shown ? shown->findChild<QMenuBar *>() : nullptr;
        };
        auto menuAction = [bar, menu]() -> QAction * {
            QMenuBar *menus = bar();
            if (!menus)
                return nullptr;
            for (QAction *action : menus->actions())
                if (shownText(action->text()) == menu && action->isVisible())
                    return action;
            return nullptr;
        };
        waitFor(QStringLiteral("the menu ") + menu, [menuAction] { return menuAction() != nullptr; });
        deed(QStringLiteral("open the menu ") + menu, [bar, menuAction] {
            QMenuBar *menus = bar();
            click(menus, menus->actionGeometry(menuAction()).center());
        });
        auto openMenu = [menuAction]() -> QMenu * {
            QAction *action = menuAction();
            QMenu *shown = action ? action->menu() : nullptr;
            return shown && shown->isVisible() ? shown : nullptr;
        };
        auto itemAction = [openMenu, item]() -> QAction * {
            QMenu *shown = openMenu();
            if (!shown)
                return nullptr;
            for (QAction *action : shown->actions())
                if (shownText(action->text()) == item && action->isVisible() && action->isEnabled())
                    return action;
            return nullptr;
        };
        waitFor(QStringLiteral("the item ") + item + QStringLiteral(" in ") + menu, [itemAction] { return itemAction() != nullptr; });
        deed(QStringLiteral("choose ") + item, [openMenu, itemAction] {
            QMenu *shown = openMenu();
            click(shown, shown->actionGeometry(itemAction()).center());
        });
    }

    // Chooses an item of the popup menu on show.
    void choosePopupItem(const QString &item)
    {
        waitFor(QStringLiteral("the menu item ") + item, [item] { return popupItem(item) != nullptr; });
        deed(QStringLiteral("choose ") + item, [item] {
            QMenu *menu = nullptr;
            QAction *action = popupItem(item, &menu);
            click(menu, menu->actionGeometry(action).center());
        });
    }

    void start()
    {
        m_clock.start();
        m_stepClock.start();
        write(QStringLiteral("started"));
        m_timer.start();
    }

    // Ends the program at once with a sentence saying where and why, and pictures of every
    // window as it stood.
    [[noreturn]] void fail(const QString &reason)
    {
        write(QStringLiteral("failed %1: %2").arg(m_currentStep, reason));
        int number = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->grab().save(QDir(m_out).filePath(QStringLiteral("failed-%1-%2.png").arg(++number).arg(QString::fromLatin1(window->metaObject()->className()).section(QLatin1Char(':'), -1))));
        m_log.flush();
        ::_exit(3);
    }

    static UserDriver *&current()
    {
        static UserDriver *driver = nullptr;
        return driver;
    }

private:
    enum class Kind { step, wait, deed };
    struct Action {
        QString step;
        QString what;
        std::function<bool()> attempt;
        Kind kind;
        int timeoutMilliseconds;
    };

    void write(const QString &line)
    {
        m_log.write(QStringLiteral("%1 %2\n").arg(m_clock.isValid() ? m_clock.elapsed() : 0, 7).arg(line).toUtf8());
        m_log.flush();
    }

    void tick()
    {
        // A deed that opened a modal dialog is still on the stack below this tick; the
        // runner had moved past it, so this goes on with the actions after it.
        while (m_next < m_actions.size() && !m_deedPending) {
            Action &action = m_actions[m_next];
            if (action.kind == Kind::step) {
                if (!m_currentStep.isEmpty())
                    write(QStringLiteral("step %1 took %2 ms").arg(m_currentStep).arg(m_stepClock.elapsed()));
                m_currentStep = action.step;
                m_stepClock.restart();
                write(QStringLiteral("step ") + m_currentStep);
                ++m_next;
                continue;
            }
            if (action.kind == Kind::deed) {
                // Run from a timer of its own: a timer does not fire again while its last
                // firing is still on the stack, so a deed that opens a modal loop inside
                // the runner's own timer would stop the runner.
                if (m_deedPending)
                    return;
                ++m_next;
                m_waitStarted = -1;
                m_deedPending = true;
                QTimer::singleShot(0, this, [this, attempt = action.attempt] {
                    m_deedPending = false;
                    attempt();
                });
                return;
            }
            if (m_waitStarted < 0)
                m_waitStarted = m_clock.elapsed();
            if (action.attempt()) {
                ++m_next;
                m_waitStarted = -1;
                continue;
            }
            if (m_clock.elapsed() - m_waitStarted > action.timeoutMilliseconds)
                fail(QStringLiteral("waited %1 ms for %2").arg(action.timeoutMilliseconds).arg(action.what));
            return;
        }
        if (!m_finished && !m_deedPending) {
            m_finished = true;
            write(QStringLiteral("step %1 took %2 ms").arg(m_currentStep).arg(m_stepClock.elapsed()));
            write(QStringLiteral("done"));
            m_timer.stop();
        }
    }

    QString m_out;
    QString m_screens;
    QFile m_log;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_stepClock;
    std::vector<Action> m_actions;
    size_t m_next = 0;
    qint64 m_waitStarted = -1;
    QString m_currentStep;
    bool m_finished = false;
    bool m_deedPending = false;
};

inline void failDeed(const QString &reason)
{
    UserDriver::current()->fail(reason);
}

} // namespace newcomer
