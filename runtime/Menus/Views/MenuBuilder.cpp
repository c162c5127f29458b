/*
 * Builds the Qt menu bar of one window from the stored menu bar and carries out the commands
 * chosen in it. build arranges the menus, buildMenu fills each one and buildItem wires each item
 * to one of two routes. Items meant for the application carry a copy of themselves to the shared
 * target, whose handler receives it. The other standard commands go to perform, which acts on the
 * application's windows or offers a method to the focus widget and its parents. Those actions call
 * back into the builder, so it has to outlive the menus.
 */
#include "Menus/Views/MenuBuilder.h"

#include "Menus/DesktopMenuLayout.h"
#include "Menus/MenuBar.h"
#include "Menus/MenuKeySequence.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace brevastol {

namespace {

// Marks the entries the window menu lists below its own items, so they can be made anew.
const char windowEntryProperty[] = "brevastolWindowEntry";

// The application's windows a person would switch between: shown, titled, ordinary
// windows and dialogs (no palettes, panels, menus or tool tips).
QList<QWidget *> applicationWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        // Qt counts a minimised window as visible, so windows put away by Hide still appear in the
        // window list and can be brought back from there.
        if (widget->isVisible() && !widget->windowTitle().isEmpty() && (type == Qt::Window || type == Qt::Dialog))
            windows.append(widget);
    }
    return windows;
}

bool answers(QObject *object, const QByteArray &method)
{
    // The signature is looked up without arguments, as in "copy()", and checking first spares Qt's
    // warning about an unknown method. A true result means that the method was called, not that it
    // changed anything.
    if (object->metaObject()->indexOfMethod(method + "()") < 0)
        return false;
    return QMetaObject::invokeMethod(object, method.constData());
}

// The focus widget, then each widget above it up to the window, is offered the command;
// a widget whose typing goes to a line edit of its own (a spin box, an editable combo
// box) offers it that line edit too.
bool respond(QWidget *window, const QByteArray &method)
{
    // The window's own focus widget is remembered while a menu is open or another window is
    // active. The application's focus widget serves only when no window is given.
    QWidget *focus = window ? window->focusWidget() : QApplication::focusWidget();
    // The walk ends after the window itself, so a dialog never passes a command on to the window
    // that owns it.
    for (QWidget *widget = focus; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (answers(widget, method))
            return true;
        for (QLineEdit *edit : widget->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly)) {
            if ((edit->focusProxy() == widget || widget->focusProxy() == edit) && answers(edit, method))
                return true;
        }
    }
    return false;
}

void pressKey(QWidget *target, Qt::Key key)
{
    // sendEvent delivers at once and takes no ownership, so both events can live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

} // namespace

void MenuActionTarget::choose(QAction *sender) const
{
    if (!sender || !handler)
        return;
    const QVariant carried = sender->data();
    // Without this check, value() would turn foreign or empty data into a default-made MenuItem
    // and the handler would run on it.
    if (carried.metaType() != QMetaType::fromType<MenuItem>())
        return;
    handler(carried.value<MenuItem>());
}

MenuBuilder::MenuBuilder(std::function<void(const MenuItem &item)> handler, std::function<void()> quit)
    : m_target(std::make_unique<MenuActionTarget>()), m_quit(std::move(quit))
{
    m_target->handler = std::move(handler);
}

MenuBuilder::~MenuBuilder() = default;

QString MenuBuilder::shownTitle(const MenuItem &item, const QString &applicationName)
{
    QString title = item.title;
    if (item.kind.systemAction() == SystemMenuAction::about)
        title += QLatin1Char(' ') + applicationName;
    // Doubling comes after the name is appended, so an ampersand in the name is covered too:
    // "About" with "Salt & Pepper" becomes "About Salt && Pepper".
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QByteArray MenuBuilder::responderMethod(SystemMenuAction action)
{
    // "selectAll:" becomes "selectAll", the name of the slot that QLineEdit and QTextEdit already
    // have.
    QByteArray method = selectorName(action).toLatin1();
    if (method.endsWith(':'))
        method.chop(1);
    return method;
}

QMenuBar *MenuBuilder::build(const MenuBar &menuBar, const QString &applicationName, QWidget *window)
{
    // Has no parent yet, so whoever called build must place it in a window or delete it.
    auto *bar = new QMenuBar;
    // A desktop with a global menu bar would take the menus out of the window: each
    // window here carries its own.
    bar->setNativeMenuBar(false);
    const MenuBar shown = DesktopMenuLayout::arranged(menuBar);
    QStringList titles;
    for (const ApplicationMenu &menu : shown.menus)
        titles.append(QString(menu.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Stored ampersands must be doubled before this call, because a single one marks an access key
    // in Qt. The result is read by position below, so it has to keep the order and length of the
    // list.
    titles = DesktopMenuLayout::withAccessKeys(titles);
    for (qsizetype position = 0; position < shown.menus.size(); ++position)
        bar->addMenu(buildMenu(shown.menus.at(position), titles.at(position), applicationName, window, bar));
    return bar;
}

QMenu *MenuBuilder::buildMenu(const ApplicationMenu &menu, const QString &title, const QString &applicationName,
                              QWidget *window, QMenuBar *bar)
{
    // addMenu does not take ownership. The bar as parent is what deletes the menu along with it.
    auto *built = new QMenu(title, bar);
    QStringList titles;
    for (const MenuItem &item : menu.items) {
        if (!item.kind.isSeparator())
            titles.append(shownTitle(item, applicationName));
    }
    titles = DesktopMenuLayout::withAccessKeys(titles);
    // Counts titled items only, since separators have no entry in titles. For Cut, separator,
    // Paste, the third item takes title 1.
    qsizetype next = 0;
    for (const MenuItem &item : menu.items) {
        if (item.kind.isSeparator())
            built->addSeparator();
        else
            built->addAction(buildItem(item, titles.at(next++), built, window));
    }
    // The list is made afresh at each opening, as windows open, close and change title in between.
    if (menu.id == MenuBar::WellKnown::window())
        QObject::connect(built, &QMenu::aboutToShow, built, [built] { listWindows(built); });
    return built;
}

QAction *MenuBuilder::buildItem(const MenuItem &item, const QString &title, QMenu *menu, QWidget *window)
{
    auto *action = new QAction(title, menu);
    if (item.shortcut)
        action->setShortcut(keySequence(*item.shortcut));
    action->setEnabled(item.isEnabled);
    if (item.isChecked) {
        // A mark the application set, not a switch the person flips by choosing the item.
        action->setCheckable(true);
        action->setChecked(true);
        // Choosing a checkable action unticks it first, and this ticks it again. Setting a state
        // that already holds emits nothing, so the handler does not call itself endlessly.
        QObject::connect(action, &QAction::toggled, action, [action] { action->setChecked(true); });
    }

    const std::optional<SystemMenuAction> system = item.kind.systemAction();
    // About and Backups are standard commands, but perform does not carry them out, so they take
    // the handler's route like forms and scripts.
    const bool goesToApplication =
        !system || *system == SystemMenuAction::about || *system == SystemMenuAction::backups;
    if (goesToApplication) {
        action->setData(QVariant::fromValue(item));
        MenuActionTarget *target = m_target.get();
        // With the target as context object, the connection ends when the target is destroyed.
        QObject::connect(action, &QAction::triggered, target, [target, action] { target->choose(action); });
        return action;
    }
    // Becomes null if the window is deleted before the action is, and perform then falls back to
    // the active window.
    const QPointer<QWidget> owner(window);
    QObject::connect(action, &QAction::triggered, action, [this, owner, command = *system] {
        perform(command, owner);
    });
    return action;
}

bool MenuBuilder::perform(SystemMenuAction action, QWidget *window) const
{
    using A = SystemMenuAction;
    // The given widget may be a child, so its top-level window is used. This can still be null
    // when no window of the application is active.
    QWidget *top = window ? window->window() : QApplication::activeWindow();
    switch (action) {
    case A::quit:
        if (!m_quit)
            return false;
        m_quit();
        return true;
    case A::about:
    case A::backups:
    case A::hideOthers: return false;
    case A::hide:
        for (QWidget *each : applicationWindows())
            each->showMinimized();
        return true;
    case A::showAll:
        // Goes through all top-level widgets rather than applicationWindows(), so a minimised
        // window without a title is restored too.
        for (QWidget *each : QApplication::topLevelWidgets()) {
            if (each->isMinimized()) {
                each->showNormal();
                each->raise();
            }
        }
        return true;
    case A::bringAllToFront:
        for (QWidget *each : applicationWindows())
            each->raise();
        // Raised last, so that the menu's own window ends up above the others.
        if (top) {
            top->raise();
            top->activateWindow();
        }
        return true;
    case A::close:
        if (!top)
            return false;
        // A window can refuse in its closeEvent, and the command still counts as answered.
        top->close();
        return true;
    case A::minimise:
        if (!top)
            return false;
        top->showMinimized();
        return true;
    case A::zoom:
        if (!top)
            return false;
        if (top->isMaximized())
            top->showNormal();
        else
            top->showMaximized();
        return true;
    case A::delete_: {
        // "delete" names no method a widget can have: the Delete key does the same.
        if (respond(top, "deleteSelection"))
            return true;
        QWidget *focus = top ? top->focusWidget() : QApplication::focusWidget();
        if (!focus)
            return false;
        // Reached when no widget in the chain has deleteSelection(). The key goes to the focus
        // widget, which handles it as if it had been typed.
        pressKey(focus, Qt::Key_Delete);
        return true;
    }
    case A::settings:
    case A::pageSetup:
    case A::print:
    case A::undo:
    case A::redo:
    case A::cut:
    case A::copy:
    case A::paste:
    case A::selectAll: return respond(top, responderMethod(action));
    }
    // The switch names every case and has no default, so a compiler can warn when a new command is
    // not handled.
    return false;
}

void MenuBuilder::listWindows(QMenu *menu)
{
    // actions() returns a list of its own, so removing entries from the menu does not disturb the
    // loop.
    for (QAction *action : menu->actions()) {
        if (action->property(windowEntryProperty).toBool()) {
            menu->removeAction(action);
            delete action;
        }
    }
    const QList<QWidget *> windows = applicationWindows();
    if (windows.isEmpty())
        return;
    // The separator carries the mark as well, otherwise one more would stay behind at each
    // opening. A menu without items of its own gets none.
    if (!menu->actions().isEmpty())
        menu->addSeparator()->setProperty(windowEntryProperty, true);
    const QWidget *active = QApplication::activeWindow();
    for (QWidget *window : windows) {
        QString title = window->windowTitle();
        QAction *entry = menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->setProperty(windowEntryProperty, true);
        entry->setCheckable(true);
        entry->setChecked(window == active);
        // The window may be gone by the time its entry is chosen, and the entry then does nothing.
        const QPointer<QWidget> target(window);
        QObject::connect(entry, &QAction::triggered, menu, [target] {
            if (!target)
                return;
            // Only a minimised window is restored, because showNormal would also shrink a
            // maximised one.
            if (target->isMinimized())
                target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}

} // namespace brevastol

#include "moc_MenuBuilder.cpp"
