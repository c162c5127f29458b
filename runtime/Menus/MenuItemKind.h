#pragma once

#include "Menus/SystemMenuAction.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

namespace brevastol {

class JsonReader;

// What choosing a menu item does.
struct MenuItemKind {
    // Opens the form of that name in a new window.
    struct OpenForm {
        QString formName;
        bool operator==(const OpenForm &) const = default;
    };
    // Runs the project's script "menus/‹file›".
    struct Script {
        QString file;
        bool operator==(const Script &) const = default;
    };
    // One of the standard commands.
    struct System {
        SystemMenuAction action;
        bool operator==(const System &) const = default;
    };
    // A dividing line.
    struct Separator {
        bool operator==(const Separator &) const = default;
    };

    std::variant<OpenForm, Script, System, Separator> value;

    static MenuItemKind openForm(QString formName) { return {OpenForm{std::move(formName)}}; }
    static MenuItemKind script(QString file) { return {Script{std::move(file)}}; }
    static MenuItemKind system(SystemMenuAction action) { return {System{action}}; }
    static MenuItemKind separator() { return {Separator{}}; }

    bool isSeparator() const { return std::holds_alternative<Separator>(value); }
    std::optional<QString> formName() const;
    std::optional<QString> scriptFile() const;
    std::optional<SystemMenuAction> systemAction() const;

    // An object whose one key is the case name and whose value holds the payload:
    // {"openForm" : {"_0" : …}}, {"script" : {"file" : …}}, {"system" : {"_0" : …}}, {"separator" : {}}.
    QJsonObject toJson() const;
    // Exactly one case key must be present; other keys are ignored.
    static MenuItemKind fromJson(const QJsonValue &value, const QString &codingPath = {});
    static MenuItemKind fromJson(const JsonReader &reader);

    bool operator==(const MenuItemKind &) const = default;
};

} // namespace brevastol
