// The menu bar a window carries: titles, shortcuts, enabled and checked states as stored,
// the application's own items and About and Backups going to the handler, Quit to the
// quit request, and the standard editing and window commands reaching the focus widget
// or the window.

#include "Menus/MenuBar.h"
#include "Menus/Views/MenuBuilder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// A shown title without its access key: "&" alone marks the key, "&&" stays.
QString plain(const QString &text)
{
    // Not the text as stored: "&Copy && Paste" becomes "Copy && Paste", with both signs of the
    // pair kept.
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The first sign of a pair is added here and i moves to the second, which the last line of
        // the loop adds, so the second is never taken for a lone access key mark.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            result += text.at(i++);
        else if (text.at(i) == QLatin1Char('&'))
            continue;
        result += text.at(i);
    }
    return result;
}

MenuItem item(const QString &title, MenuItemKind kind)
{
    // Shortcut, enabled and checked state are left at the defaults of MenuItem; tests that need
    // others set them afterwards.
    MenuItem made;
    made.id = MenuItem::freshId();
    made.title = title;
    made.kind = std::move(kind);
    return made;
}

ApplicationMenu menu(const QString &id, const QString &title, QList<MenuItem> items)
{
    return ApplicationMenu{id, title, std::move(items)};
}

class MenuBuilderTest : public ::testing::Test {
protected:
    // The two callbacks only record: chosen items are appended in order and quit requests counted.
    // this-> is needed because the parameter hides the member of the same name.
    MenuBuilderTest()
        : builder([this](const MenuItem &chosen) { this->chosen.append(chosen); }, [this] { ++quitRequests; })
    {
    }

    // A window with the menu bar over a line edit, shown and active.
    QMenuBar *show(const MenuBar &bar, const QString &name = QStringLiteral("Notes"))
    {
        // The window owns the layout, the line edit and the menu bar, so edit is valid only as
        // long as window lives.
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Main"));
        auto *layout = new QVBoxLayout(window.get());
        edit = new QLineEdit;
        layout->addWidget(edit);
        QMenuBar *built = builder.build(bar, name, window.get());
        layout->setMenuBar(built);
        window->show();
        // Editing commands go to the focus widget, and Qt reports one only for an active window,
        // so activation has to finish before a test triggers anything.
        window->activateWindow();
        edit->setFocus();
        // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return built;
    }

    static QAction *find(QMenuBar *bar, const QString &text)
    {
        for (QAction *top : bar->actions()) {
            for (QAction *entry : top->menu()->actions()) {
                if (plain(entry->text()) == text)
                    return entry;
            }
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }

    // Declared before window, so it is destroyed after it: the menu bar goes before the builder
    // that its actions report to.
    MenuBuilder builder;
    QList<MenuItem> chosen;
    int quitRequests = 0;
    std::unique_ptr<QWidget> window;
    QLineEdit *edit = nullptr;
};

} // namespace

TEST_F(MenuBuilderTest, AnEmptyMenuBarHasNoMenus)
{
    // Without a parent the built bar belongs to the caller, hence the unique_ptr. No Help menu
    // appears here, as there is no About to put in it.
    std::unique_ptr<QMenuBar> bar(builder.build(MenuBar{}, QStringLiteral("Notes"), nullptr));
    EXPECT_TRUE(bar->actions().isEmpty());
}

TEST_F(MenuBuilderTest, TheMenusAreLaidOutAsThisDesktopsWithAnAccessKeyOnEach)
{
    // About leaves the first menu for a Help menu that the builder adds at the end, and its title
    // gains the application name. Hide, Hide Others and Show All are not shown at all. The "&"
    // stored in a title is doubled so that it shows as a sign and does not mark a second access
    // key.
    const MenuBar bar{{menu(QStringLiteral("menu.file"), QStringLiteral("File"),
                            {MenuItem::system(SystemMenuAction::about), MenuItem::system(SystemMenuAction::settings),
                             MenuItem::separator(), MenuItem::system(SystemMenuAction::hide),
                             MenuItem::system(SystemMenuAction::hideOthers), MenuItem::system(SystemMenuAction::showAll),
                             MenuItem::system(SystemMenuAction::quit)}),
                       menu(QStringLiteral("own"), QStringLiteral("Tools & Extras"),
                            {item(QStringLiteral("Copy & Paste"), MenuItemKind::script(QStringLiteral("copy.onSelect.js")))})}};
    std::unique_ptr<QMenuBar> built(builder.build(bar, QStringLiteral("Notes"), nullptr));
    QStringList menus;
    QStringList items;
    for (QAction *top : built->actions()) {
        menus.append(top->text());
        for (QAction *entry : top->menu()->actions())
            items.append(entry->isSeparator() ? QStringLiteral("—") : entry->text());
    }
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Tools && Extras"), QStringLiteral("&Help")}));
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Settings…"), QStringLiteral("—"), QStringLiteral("&Quit"),
                                  QStringLiteral("&Copy && Paste"), QStringLiteral("&About Notes")}));
}

TEST_F(MenuBuilderTest, ItemsAreEnabledCheckedAndShortcutAsStored)
{
    MenuItem disabled = item(QStringLiteral("Archive"), MenuItemKind::openForm(QStringLiteral("Archive")));
    disabled.isEnabled = false;
    MenuItem checked = item(QStringLiteral("Show Totals"), MenuItemKind::script(QStringLiteral("totals.onSelect.js")));
    checked.isChecked = true;
    MenuItem bare = item(QStringLiteral("Keep"), MenuItemKind::script(QStringLiteral("keep.onSelect.js")));
    bare.shortcut = MenuShortcut{QStringLiteral("k"), false, false, false, false};
    MenuItem all = item(QStringLiteral("Everything"), MenuItemKind::script(QStringLiteral("all.onSelect.js")));
    all.shortcut = MenuShortcut{QStringLiteral("e"), true, true, true, true};
    const MenuBar bar{{menu(QStringLiteral("menu.application"), QStringLiteral("App"), {}),
                       menu(QStringLiteral("menu.edit"), QStringLiteral("Edit"),
                            {MenuItem::system(SystemMenuAction::paste), disabled, checked, bare, all})}};
    std::unique_ptr<QMenuBar> built(builder.build(bar, QStringLiteral("Notes"), nullptr));
    // The empty application menu is not shown.
    ASSERT_EQ(built->actions().size(), 1);
    const QList<QAction *> entries = built->actions().at(0)->menu()->actions();
    ASSERT_EQ(entries.size(), 5);

    // Paste stays enabled though nothing could paste now.
    EXPECT_TRUE(entries.at(0)->isEnabled());
    EXPECT_EQ(entries.at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    EXPECT_FALSE(entries.at(1)->isEnabled());
    EXPECT_TRUE(entries.at(2)->isChecked());
    // Choosing a checked item does not take its mark away: the application sets it.
    entries.at(2)->trigger();
    // Qt flips a checkable action when it is triggered, so the builder has to put the mark back.
    EXPECT_TRUE(entries.at(2)->isChecked());
    // An item stored as unchecked is not made checkable, so choosing it cannot set a mark.
    EXPECT_FALSE(entries.at(3)->isCheckable());
    EXPECT_EQ(entries.at(3)->shortcut(), QKeySequence(Qt::Key_K));
    EXPECT_EQ(entries.at(4)->shortcut(), QKeySequence(QStringLiteral("Meta+Ctrl+Alt+Shift+E")));
}

TEST_F(MenuBuilderTest, OwnItemsAboutAndBackupsGoToTheHandlerAndQuitToTheQuitRequest)
{
    const MenuItem open = item(QStringLiteral("Archive"), MenuItemKind::openForm(QStringLiteral("Archive")));
    const MenuItem script = item(QStringLiteral("Tidy"), MenuItemKind::script(QStringLiteral("tidy.onSelect.js")));
    const MenuItem about = MenuItem::system(SystemMenuAction::about);
    const MenuItem backups = MenuItem::system(SystemMenuAction::backups);
    const MenuBar bar{{menu(QStringLiteral("menu.application"), QStringLiteral("App"),
                            {about, MenuItem::system(SystemMenuAction::quit)}),
                       menu(QStringLiteral("menu.file"), QStringLiteral("File"), {backups, open, script})}};
    QMenuBar *built = show(bar);
    for (const QString &title : {QStringLiteral("About Notes"), backups.title, QStringLiteral("Archive"),
                                 QStringLiteral("Tidy"), QStringLiteral("Quit")})
        find(built, title)->trigger();
    // Whole items are compared, so the handler gets the stored item: About arrives with its own id
    // and title, not as "About Notes". Quit is missing since it goes to the other callback.
    EXPECT_EQ(chosen, (QList<MenuItem>{about, backups, open, script}));
    EXPECT_EQ(quitRequests, 1);

    // An action that carries no menu item does nothing.
    QAction stray;
    // Neither a foreign action nor a null pointer may reach the handler, so the count stays at the
    // four from above.
    builder.target().choose(&stray);
    builder.target().choose(nullptr);
    EXPECT_EQ(chosen.size(), 4);
}

TEST_F(MenuBuilderTest, EditingCommandsGoToTheFocusWidget)
{
    const MenuBar bar{{menu(QStringLiteral("menu.application"), QStringLiteral("App"), {}),
                       menu(QStringLiteral("menu.edit"), QStringLiteral("Edit"),
                            {MenuItem::system(SystemMenuAction::undo), MenuItem::system(SystemMenuAction::cut),
                             MenuItem::system(SystemMenuAction::paste), MenuItem::system(SystemMenuAction::selectAll),
                             MenuItem::system(SystemMenuAction::delete_)})}};
    QMenuBar *built = show(bar);
    // Each step from here on builds on the text, selection or clipboard left by the one before.
    QTest::keyClicks(edit, QStringLiteral("hello"));
    find(built, defaultTitle(SystemMenuAction::selectAll))->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("hello"));
    find(built, defaultTitle(SystemMenuAction::cut))->trigger();
    EXPECT_EQ(edit->text(), QString());
    // Cut has put "hello" on the clipboard, so two pastes give "hellohello" and one undo takes
    // back the second only.
    find(built, defaultTitle(SystemMenuAction::paste))->trigger();
    find(built, defaultTitle(SystemMenuAction::paste))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("hellohello"));
    find(built, defaultTitle(SystemMenuAction::undo))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("hello"));
    // Delete removes the character after the cursor; at the end of the text it would remove
    // nothing. At 0 it takes the h.
    edit->setCursorPosition(0);
    find(built, defaultTitle(SystemMenuAction::delete_))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("ello"));
}

TEST_F(MenuBuilderTest, TheWindowMenuListsTheOpenWindowsAndCloseClosesTheMenusWindow)
{
    const MenuBar bar{{menu(QStringLiteral("menu.application"), QStringLiteral("App"), {}),
                       menu(QStringLiteral("menu.window"), QStringLiteral("Window"),
                            {MenuItem::system(SystemMenuAction::close), MenuItem::system(SystemMenuAction::minimise)})}};
    QMenuBar *built = show(bar);
    QWidget other;
    other.setWindowTitle(QStringLiteral("Archive"));
    other.show();
    QMenu *windowMenu = built->actions().at(0)->menu();
    // The window list is filled when the menu is about to open, so the signal is emitted by hand
    // and no popup is needed.
    emit windowMenu->aboutToShow();
    QStringList titles;
    for (QAction *entry : windowMenu->actions())
        titles.append(entry->isSeparator() ? QStringLiteral("—") : plain(entry->text()));
    // Stored items stay first, then a separator, then the windows. Those are checked with
    // contains, so their order is left open.
    EXPECT_EQ(titles.mid(0, 3), (QStringList{defaultTitle(SystemMenuAction::close),
                                             defaultTitle(SystemMenuAction::minimise), QStringLiteral("—")}));
    EXPECT_TRUE(titles.contains(QStringLiteral("Main")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Archive")));
    // Listing again replaces the entries rather than adding to them.
    emit windowMenu->aboutToShow();
    EXPECT_EQ(windowMenu->actions().size(), titles.size());

    // Archive was shown last, yet Close must act on the window that carries the menu, whichever
    // one is in front.
    find(built, defaultTitle(SystemMenuAction::close))->trigger();
    // Closing only hides the widget, which window still owns, so asking it is valid.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(other.isVisible());
}
