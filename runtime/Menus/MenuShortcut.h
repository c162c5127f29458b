#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brevastol {

class JsonReader;

// A menu item's key equivalent: normally one character, with the modifiers held.
struct MenuShortcut {
    QString key;
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;

    // ⌃ ⌥ ⇧ ⌘ in that order for the modifiers held, then the key in upper case: what
    // shortcuts are compared and sorted by. People here read shortcutText() (MenuKeySequence.h).
    QString displayText() const;

    QJsonObject toJson() const;
    // Throws the menu file's error when a key is missing or of the wrong type.
    static MenuShortcut fromJson(const QJsonValue &value, const QString &codingPath = {});
    static MenuShortcut fromJson(const JsonReader &reader);

    bool operator==(const MenuShortcut &) const = default;
};

} // namespace brevastol
