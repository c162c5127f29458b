#pragma once

#include "Menus/MenuItemKind.h"
#include "Menus/MenuShortcut.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// One entry of a menu. Items are plain values; `id` is their only identity and nothing here
// checks it for uniqueness.
struct MenuItem {
    QString id;
    // Empty for separators.
    QString title;
    MenuItemKind kind;
    std::optional<MenuShortcut> shortcut;
    // Whether the item can be chosen when the application starts.
    bool isEnabled = true;
    // Whether the item shows a check mark when the application starts.
    bool isChecked = false;

    // A fresh item for a standard command, with its default title and shortcut.
    static MenuItem system(SystemMenuAction action);
    static MenuItem separator();
    // A random UUID in 36 lower-case characters.
    static QString freshId();

    bool isSystem() const { return kind.systemAction().has_value(); }
    // The standard commands the runtime supplies and keeps working: they may be renamed and
    // moved but not removed. Settings is the one standard command a project may drop freely.
    bool isLockedByBrevastol() const;

    QJsonObject toJson() const;
    static MenuItem fromJson(const QJsonValue &value, const QString &codingPath = {});
    static MenuItem fromJson(const JsonReader &reader);

    bool operator==(const MenuItem &) const = default;
};

} // namespace brevastol
