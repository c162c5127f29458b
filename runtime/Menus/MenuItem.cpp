/*
 * Makes menu items and carries them to and from JSON. system and separator give each item a new
 * id, so two items made for the same action still differ, whereas fromJson keeps the stored id.
 */
#include "Menus/MenuItem.h"

#include "Menus/MenuDecoding.h"

#include <QUuid>

namespace brevastol {

QString MenuItem::freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

MenuItem MenuItem::system(SystemMenuAction action)
{
    // The values are matched to the fields by position, here and in separator, so a field added in
    // the middle of MenuItem shifts those after it.
    return MenuItem{freshId(), defaultTitle(action), MenuItemKind::system(action), defaultShortcut(action), true, false};
}

MenuItem MenuItem::separator()
{
    return MenuItem{freshId(), QString(), MenuItemKind::separator(), std::nullopt, true, false};
}

bool MenuItem::isLockedByBrevastol() const
{
    const std::optional<SystemMenuAction> action = kind.systemAction();
    // The optional is tested before it is read, so separators, forms and scripts come out as not
    // locked.
    return action && *action != SystemMenuAction::settings;
}

QJsonObject MenuItem::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("kind"), kind.toJson()},
                     {QStringLiteral("isEnabled"), isEnabled},
                     {QStringLiteral("isChecked"), isChecked}};
    // Without a shortcut the key is left out, which fromJson reads back as none.
    if (shortcut)
        json.insert(QStringLiteral("shortcut"), shortcut->toJson());
    return json;
}

MenuItem MenuItem::fromJson(const QJsonValue &value, const QString &codingPath)
{
    return readMenuPart([&] { return fromJson(JsonReader(value, codingPath)); });
}

MenuItem MenuItem::fromJson(const JsonReader &reader)
{
    MenuItem item;
    item.id = reader.string(QStringLiteral("id"));
    item.isChecked = reader.boolean(QStringLiteral("isChecked"));
    item.isEnabled = reader.boolean(QStringLiteral("isEnabled"));
    item.kind = MenuItemKind::fromJson(reader.member(QStringLiteral("kind")));
    // Absent and null both mean the item has no shortcut.
    item.shortcut = reader.optional<MenuShortcut>(QStringLiteral("shortcut"), &MenuShortcut::fromJson);
    item.title = reader.string(QStringLiteral("title"));
    return item;
}

} // namespace brevastol
