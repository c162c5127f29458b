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

    // As people read it: ⌃ ⌥ ⇧ ⌘ in that order for the modifiers held, then the key in upper case.
    QString displayText() const;

    QJsonObject toJson() const;
    // Throws the menu file's error when a key is missing or of the wrong type.
    static MenuShortcut fromJson(const QJsonValue &value, const QString &codingPath = {});
    static MenuShortcut fromJson(const JsonReader &reader);

    bool operator==(const MenuShortcut &) const = default;
};

} // namespace brevastol
