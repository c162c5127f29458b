#pragma once

#include "Menus/ApplicationMenu.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class JsonReader;

// An application's menu bar, stored in the project and the payload as "menus/menubar.json".
// The first menu is the application menu, shown under the application's name.
struct MenuBar {
    QList<ApplicationMenu> menus;

    // Ids of the standard menus.
    struct WellKnown {
        static QString application() { return QStringLiteral("menu.application"); }
        static QString file() { return QStringLiteral("menu.file"); }
        static QString edit() { return QStringLiteral("menu.edit"); }
        static QString window() { return QStringLiteral("menu.window"); }
        static QString help() { return QStringLiteral("menu.help"); }
    };

    // A keyboard shortcut that more than one item uses.
    struct DuplicateShortcut {
        // As stored on the first item that uses it.
        MenuShortcut shortcut;
        // "‹menu title› ▸ ‹item title›" for each item that uses it, in menu order.
        QStringList items;
        bool operator==(const DuplicateShortcut &) const = default;
    };

    // A new menu goes before the window or help menu, so those two stay at the end.
    qsizetype indexForNewMenu() const;

    // The menu bar a new project starts with, and the one that stands in for a missing or
    // unreadable menu file. Every call gives fresh item ids.
    static MenuBar standard();
    // A copy with every required standard command that is missing put back where the standard
    // menu bar has it; the bar comes back unchanged when nothing is missing.
    MenuBar ensuringSystemItems() const;
    // The shortcuts that two or more items share, ordered by their display text.
    QList<DuplicateShortcut> duplicateShortcuts() const;
    // The twelve commands without which basic window, clipboard and quit handling would be gone.
    static QList<SystemMenuAction> requiredSystemActions();

    QJsonObject toJson() const;
    static MenuBar fromJson(const QJsonValue &value, const QString &codingPath = {});
    static MenuBar fromJson(const JsonReader &reader);

    // The content of "menus/menubar.json", written with the shared definition writer.
    QByteArray jsonData() const;
    // Reads "menus/menubar.json"; any problem is one BrevastolError whose technical detail
    // says where and what, and nothing partly read is returned.
    static MenuBar fromJSON(const QByteArray &data);
    // What a project or payload reader uses for its "menus/menubar.json": the standard menu
    // bar when the file is missing or unreadable, since a bad menu file must never stop an
    // application from opening; otherwise the file's menu bar with its required commands
    // put back.
    static MenuBar fromStoredFile(const std::optional<QByteArray> &data);

    bool operator==(const MenuBar &) const = default;
};

} // namespace brevastol
