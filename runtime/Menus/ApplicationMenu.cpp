#include "Menus/ApplicationMenu.h"

#include "Menus/MenuBar.h"
#include "Menus/MenuDecoding.h"

#include <QJsonArray>

namespace brevastol {

bool ApplicationMenu::isFixedByTheSystem() const
{
    return id == MenuBar::WellKnown::window() || id == MenuBar::WellKnown::help();
}

QJsonObject ApplicationMenu::toJson() const
{
    QJsonArray itemArray;
    for (const MenuItem &item : items)
        itemArray.append(item.toJson());
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("items"), itemArray}};
}

ApplicationMenu ApplicationMenu::fromJson(const QJsonValue &value, const QString &codingPath)
{
    using namespace MenuDecoding;
    const QJsonObject json = object(value, codingPath);
    ApplicationMenu menu;
    menu.id = requiredString(json, QStringLiteral("id"), codingPath);
    const QString itemsPath = member(codingPath, QStringLiteral("items"));
    const QJsonArray itemArray = requiredArray(json, QStringLiteral("items"), codingPath);
    for (qsizetype i = 0; i < itemArray.size(); ++i)
        menu.items.append(MenuItem::fromJson(itemArray.at(i), element(itemsPath, i)));
    menu.title = requiredString(json, QStringLiteral("title"), codingPath);
    return menu;
}

} // namespace brevastol
