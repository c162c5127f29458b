/*
 * Rearranges a copy of a stored menu bar for this desktop and, separately, picks access keys for a
 * list of titles. arranged sorts the items of the first menu into groups, drops what is not shown
 * here, adds a File or Help menu where a group would have no home, appends the groups, and last
 * tidies separators and leaves out empty menus. Each step relies on the ones before it, so their
 * order matters. Nothing is kept between calls.
 */
#include "Menus/DesktopMenuLayout.h"

#include "Support/RuntimeText.h"

#include <QSet>
#include <algorithm>

namespace brevastol {

namespace {

using A = SystemMenuAction;

bool is(const MenuItem &item, SystemMenuAction action)
{
    // An item that is no standard command has an empty optional here, which equals no action, so
    // it never matches.
    return item.kind.systemAction() == action;
}

// Separators only between items: none at either end, none twice in a row.
QList<MenuItem> tidied(const QList<MenuItem> &items)
{
    // Separator, A, separator, separator, B, separator leaves this loop as A, separator, B,
    // separator; the loop after it removes the last one.
    QList<MenuItem> kept;
    for (const MenuItem &item : items) {
        if (item.kind.isSeparator() && (kept.isEmpty() || kept.last().kind.isSeparator()))
            continue;
        kept.append(item);
    }
    while (!kept.isEmpty() && kept.last().kind.isSeparator())
        kept.removeLast();
    return kept;
}

// Appends a group of items below what the menu holds, set off by a separator.
void appendGroup(ApplicationMenu &menu, const QList<MenuItem> &group)
{
    if (group.isEmpty())
        return;
    if (!menu.items.isEmpty())
        menu.items.append(MenuItem::separator());
    menu.items.append(group);
}

qsizetype indexOf(const QList<ApplicationMenu> &menus, const QString &id)
{
    const auto found = std::find_if(menus.cbegin(), menus.cend(), [&](const ApplicationMenu &menu) { return menu.id == id; });
    // When two menus share an id, the first one is found.
    return found == menus.cend() ? -1 : found - menus.cbegin();
}

// The position of the mnemonic "&" in a title, or -1; "&&" is a plain ampersand.
qsizetype accessKeyPosition(const QString &title)
{
    // The bound leaves out a "&" in the last place, since no letter follows it.
    for (qsizetype i = 0; i + 1 < title.size(); ++i) {
        if (title.at(i) != QLatin1Char('&'))
            continue;
        // Both halves are stepped over, or the second would pass for a mnemonic: in "A&&B" the
        // scan goes from index 1 to 3 and ends with -1.
        if (title.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

} // namespace

MenuBar DesktopMenuLayout::arranged(const MenuBar &menuBar)
{
    QList<ApplicationMenu> menus = menuBar.menus;
    QList<MenuItem> about;
    QList<MenuItem> settings;
    QList<MenuItem> quit;
    QList<MenuItem> others;
    if (!menus.isEmpty()) {
        // The first menu is taken by position and not by id, so whatever stands first is broken
        // up.
        for (const MenuItem &item : menus.takeFirst().items) {
            if (is(item, A::about))
                about.append(item);
            else if (is(item, A::settings))
                settings.append(item);
            else if (is(item, A::quit))
                quit.append(item);
            else
                others.append(item);
        }
    }
    const auto hides = [](const MenuItem &item) { return !isShownHere(item); };
    // Hiding comes before tidying because a dropped item can leave separators side by side. The
    // standard application menu leaves separator, Hide, Hide Others, Show All, separator here;
    // after both steps nothing remains, so these items alone call for no File menu.
    others.removeIf(hides);
    others = tidied(others);

    for (ApplicationMenu &menu : menus)
        menu.items.removeIf(hides);

    // Settings count only without an Edit menu, since that menu takes them first.
    const bool needsFile = !quit.isEmpty() || !others.isEmpty()
        || (!settings.isEmpty() && indexOf(menus, MenuBar::WellKnown::edit()) < 0);
    if (needsFile && indexOf(menus, MenuBar::WellKnown::file()) < 0)
        menus.prepend(ApplicationMenu{MenuBar::WellKnown::file(), T(QStringLiteral("File")), {}});
    if (!about.isEmpty() && indexOf(menus, MenuBar::WellKnown::help()) < 0)
        menus.append(ApplicationMenu{MenuBar::WellKnown::help(), T(QStringLiteral("Help")), {}});

    // Positions are looked up only now, because a File menu put in front moves each menu after it
    // by one.
    const qsizetype edit = indexOf(menus, MenuBar::WellKnown::edit());
    if (edit >= 0)
        appendGroup(menus[edit], settings);
    const qsizetype file = indexOf(menus, MenuBar::WellKnown::file());
    if (file >= 0) {
        menus[file].items = tidied(menus[file].items);
        if (edit < 0)
            appendGroup(menus[file], settings);
        appendGroup(menus[file], others);
        appendGroup(menus[file], quit);
    }
    const qsizetype help = indexOf(menus, MenuBar::WellKnown::help());
    if (help >= 0) {
        menus[help].items = tidied(menus[help].items);
        appendGroup(menus[help], about);
    }

    MenuBar shown;
    for (ApplicationMenu &menu : menus) {
        menu.items = tidied(menu.items);
        for (MenuItem &item : menu.items) {
            // Only the untouched default title is replaced, so a Zoom item that was renamed keeps
            // its name.
            if (is(item, A::zoom) && item.title == defaultTitle(A::zoom))
                item.title = T(QStringLiteral("Maximize"));
        }
        if (!menu.items.isEmpty())
            shown.menus.append(menu);
    }
    return shown;
}

bool DesktopMenuLayout::isShownHere(const MenuItem &item)
{
    return !is(item, A::hide) && !is(item, A::hideOthers) && !is(item, A::showAll);
}

QStringList DesktopMenuLayout::withAccessKeys(const QStringList &titles)
{
    QSet<QChar> taken;
    // Keys already set are reserved before any are handed out, so an early title cannot take the
    // letter a later one has fixed.
    for (const QString &title : titles) {
        if (const qsizetype at = accessKeyPosition(title); at >= 0)
            taken.insert(title.at(at + 1).toCaseFolded());
    }
    QStringList keyed;
    for (const QString &title : titles) {
        if (accessKeyPosition(title) >= 0) {
            keyed.append(title);
            continue;
        }
        // Candidates in order of preference: the initials of the words, then every letter or digit.
        QList<qsizetype> initials;
        QList<qsizetype> rest;
        bool wordStart = true;
        for (qsizetype i = 0; i < title.size(); ++i) {
            const QChar c = title.at(i);
            // A doubled ampersand also ends a word, so the P of "Cut&&Paste" counts as an initial.
            if (c == QLatin1Char('&') && i + 1 < title.size() && title.at(i + 1) == QLatin1Char('&')) {
                ++i;
                wordStart = true;
                continue;
            }
            if (c.isLetterOrNumber()) {
                (wordStart ? initials : rest).append(i);
                wordStart = false;
            } else {
                wordStart = true;
            }
        }
        QString result = title;
        // Cut, Copy and Paste become "&Cut", "C&opy" and "&Paste": the c is taken by Cut, so Copy
        // moves on to its next letter.
        for (const qsizetype at : initials + rest) {
            const QChar key = title.at(at).toCaseFolded();
            if (taken.contains(key))
                continue;
            taken.insert(key);
            // The insertion shifts the characters after it, so the remaining positions no longer
            // fit result and the loop must end here.
            result.insert(at, QLatin1Char('&'));
            break;
        }
        keyed.append(result);
    }
    return keyed;
}

} // namespace brevastol
