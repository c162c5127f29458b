/*
 * Builds, repairs, inspects and stores a whole menu bar, working on values so that a repair leaves
 * the bar it started from unchanged. Stored bytes pass through fromStoredFile, which parses them
 * with fromJSON and lets ensuringSystemItems put missing commands back. The standard bar serves as
 * the fallback when there is nothing readable, and as the map that tells the repair which menu a
 * command belongs in. Overloads that take raw JSON or bytes convert reader failures to the menu
 * error, while the JsonReader overload leaves them to its caller.
 */
#include "Menus/MenuBar.h"

#include "Menus/MenuDecoding.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace brevastol {

namespace {

ApplicationMenu standardMenu(const QString &id, const QString &title,
                             std::initializer_list<std::optional<SystemMenuAction>> entries)
{
    ApplicationMenu menu{id, title, {}};
    // An entry without a value stands for a separator, so one list describes a menu from top to
    // bottom.
    for (const std::optional<SystemMenuAction> &entry : entries)
        menu.items.append(entry ? MenuItem::system(*entry) : MenuItem::separator());
    return menu;
}

// Texts ordered by Unicode scalar values; UTF-8 bytes compare in that order, UTF-16 units do not.
bool scalarLess(const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); }

} // namespace

qsizetype MenuBar::indexForNewMenu() const
{
    // The search stops at whichever of the two menus comes first: for file, window, help the
    // result is 1. With neither present the result is the size, which means at the end.
    for (qsizetype i = 0; i < menus.size(); ++i) {
        if (menus.at(i).id == WellKnown::window() || menus.at(i).id == WellKnown::help())
            return i;
    }
    return menus.size();
}

MenuBar MenuBar::standard()
{
    using A = SystemMenuAction;
    constexpr std::optional<A> separator;
    // Each action in requiredSystemActions must stand in one of these menus, because
    // ensuringSystemItems looks here for its home and skips an action it cannot find.
    return MenuBar{{
        standardMenu(WellKnown::application(), QStringLiteral("Application"),
                     {A::about, separator, A::hide, A::hideOthers, A::showAll, separator, A::quit}),
        standardMenu(WellKnown::file(), QStringLiteral("File"),
                     {A::close, separator, A::backups, separator, A::pageSetup, A::print}),
        standardMenu(WellKnown::edit(), QStringLiteral("Edit"),
                     {A::undo, A::redo, separator, A::cut, A::copy, A::paste, A::delete_, A::selectAll}),
        standardMenu(WellKnown::window(), QStringLiteral("Window"),
                     {A::minimise, A::zoom, separator, A::bringAllToFront}),
        standardMenu(WellKnown::help(), QStringLiteral("Help"), {}),
    }};
}

QList<SystemMenuAction> MenuBar::requiredSystemActions()
{
    using A = SystemMenuAction;
    // Missing commands are put back in this order, so when undo and redo are both gone, undo lands
    // above redo.
    return {A::quit, A::close, A::undo, A::redo, A::cut, A::copy,
            A::paste, A::selectAll, A::minimise, A::zoom, A::bringAllToFront, A::hide};
}

MenuBar MenuBar::ensuringSystemItems() const
{
    // Commands are collected from the whole bar, so one that was moved to another menu counts as
    // present and is not added again.
    QSet<SystemMenuAction> present;
    for (const ApplicationMenu &menu : menus) {
        for (const MenuItem &item : menu.items) {
            if (const auto action = item.kind.systemAction())
                present.insert(*action);
        }
    }
    QList<SystemMenuAction> missing;
    for (SystemMenuAction action : requiredSystemActions()) {
        if (!present.contains(action))
            missing.append(action);
    }
    if (missing.isEmpty())
        return *this;

    // Only the ids and titles of its menus are used; the items put back are newly made.
    const MenuBar reference = standard();
    MenuBar repaired = *this;
    for (SystemMenuAction action : missing) {
        const auto home = std::find_if(reference.menus.begin(), reference.menus.end(), [&](const ApplicationMenu &menu) {
            return std::any_of(menu.items.begin(), menu.items.end(),
                               [&](const MenuItem &item) { return item.kind.systemAction() == action; });
        });
        if (home == reference.menus.end())
            continue; // every required command has a home in the standard bar
        // The search is repeated for each command because an earlier one may have added the menu:
        // without an Edit menu, undo creates it and redo then joins it. Appending can also move
        // the list's storage, so an iterator must not be kept across rounds.
        auto target = std::find_if(repaired.menus.begin(), repaired.menus.end(),
                                   [&](const ApplicationMenu &menu) { return menu.id == home->id; });
        if (target != repaired.menus.end())
            target->items.append(MenuItem::system(action));
        else
            repaired.menus.append(ApplicationMenu{home->id, home->title, {MenuItem::system(action)}});
    }
    return repaired;
}

QList<MenuBar::DuplicateShortcut> MenuBar::duplicateShortcuts() const
{
    struct Group {
        QString displayText;
        DuplicateShortcut use;
    };
    // Groups stand in order of first use and the hash finds them by display text, so two shortcuts
    // count as the same when they display alike.
    QList<Group> groups;
    QHash<QString, qsizetype> groupIndex;
    const QString pointer = QStringLiteral(" \u25B8 ");
    for (const ApplicationMenu &menu : menus) {
        for (const MenuItem &item : menu.items) {
            if (!item.shortcut)
                continue;
            const QString display = item.shortcut->displayText();
            auto found = groupIndex.constFind(display);
            if (found == groupIndex.constEnd()) {
                found = groupIndex.insert(display, groups.size());
                groups.append(Group{display, DuplicateShortcut{*item.shortcut, {}}});
            }
            // The hash holds a position and not a pointer, so it stays right as groups grows.
            groups[*found].use.items.append(menu.title + pointer + item.title);
        }
    }
    // Single uses can be dropped only after the whole bar is read, since the second use may stand
    // in a later menu.
    groups.removeIf([](const Group &group) { return group.use.items.size() < 2; });
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return scalarLess(a.displayText, b.displayText); });
    QList<DuplicateShortcut> result;
    for (const Group &group : groups)
        result.append(group.use);
    return result;
}

QJsonObject MenuBar::toJson() const
{
    QJsonArray menuArray;
    for (const ApplicationMenu &menu : menus)
        menuArray.append(menu.toJson());
    return QJsonObject{{QStringLiteral("menus"), menuArray}};
}

MenuBar MenuBar::fromJson(const QJsonValue &value, const QString &codingPath)
{
    return readMenuPart([&] { return fromJson(JsonReader(value, codingPath)); });
}

MenuBar MenuBar::fromJson(const JsonReader &reader)
{
    MenuBar bar;
    bar.menus = reader.list<ApplicationMenu>(QStringLiteral("menus"), &ApplicationMenu::fromJson);
    return bar;
}

QByteArray MenuBar::jsonData() const { return JsonWriter::encode(toJson()); }

MenuBar MenuBar::fromJSON(const QByteArray &data)
{
    // Parsing runs inside the callable too, so a reader failure over the bytes themselves is
    // converted like one over a field.
    return readMenuPart([&] { return fromJson(JsonReader::parseObject(data)); });
}

MenuBar MenuBar::fromStoredFile(const std::optional<QByteArray> &data)
{
    if (!data)
        return standard();
    try {
        return fromJSON(*data).ensuringSystemItems();
    } catch (const BrevastolError &) {
        // Only a BrevastolError leads to the standard bar; any other exception passes on to the
        // caller.
        return standard();
    }
}

} // namespace brevastol
