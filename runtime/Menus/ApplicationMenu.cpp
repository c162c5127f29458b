/*
 * Turns one menu with its items into JSON and back, and recognises the window and help menus by id
 * alone, whatever their titles say.
 */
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
    // A reader failure in the menu or its items becomes the menu error here; the JsonReader
    // overload lets it through, so an enclosing read can convert it.
    return readMenuPart([&] { return fromJson(JsonReader(value, codingPath)); });
}

ApplicationMenu ApplicationMenu::fromJson(const JsonReader &reader)
{
    ApplicationMenu menu;
    menu.id = reader.string(QStringLiteral("id"));
    menu.items = reader.list<MenuItem>(QStringLiteral("items"), &MenuItem::fromJson);
    menu.title = reader.string(QStringLiteral("title"));
    return menu;
}

} // namespace brevastol
