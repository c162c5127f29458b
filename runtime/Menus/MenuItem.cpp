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
    return MenuItem{freshId(), defaultTitle(action), MenuItemKind::system(action), defaultShortcut(action), true, false};
}

MenuItem MenuItem::separator()
{
    return MenuItem{freshId(), QString(), MenuItemKind::separator(), std::nullopt, true, false};
}

bool MenuItem::isLockedByBrevastol() const
{
    const std::optional<SystemMenuAction> action = kind.systemAction();
    return action && *action != SystemMenuAction::settings;
}

QJsonObject MenuItem::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("kind"), kind.toJson()},
                     {QStringLiteral("isEnabled"), isEnabled},
                     {QStringLiteral("isChecked"), isChecked}};
    if (shortcut)
        json.insert(QStringLiteral("shortcut"), shortcut->toJson());
    return json;
}

MenuItem MenuItem::fromJson(const QJsonValue &value, const QString &codingPath)
{
    using namespace MenuDecoding;
    const QJsonObject json = object(value, codingPath);
    MenuItem item;
    item.id = requiredString(json, QStringLiteral("id"), codingPath);
    item.isChecked = requiredBool(json, QStringLiteral("isChecked"), codingPath);
    item.isEnabled = requiredBool(json, QStringLiteral("isEnabled"), codingPath);
    item.kind = MenuItemKind::fromJson(required(json, QStringLiteral("kind"), codingPath),
                                       member(codingPath, QStringLiteral("kind")));
    // Absent and null both mean the item has no shortcut.
    const QJsonValue shortcut = json.value(QStringLiteral("shortcut"));
    if (!shortcut.isUndefined() && !shortcut.isNull())
        item.shortcut = MenuShortcut::fromJson(shortcut, member(codingPath, QStringLiteral("shortcut")));
    item.title = requiredString(json, QStringLiteral("title"), codingPath);
    return item;
}

} // namespace brevastol
