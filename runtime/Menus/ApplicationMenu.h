#pragma once

#include "Menus/MenuItem.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace brevastol {

class JsonReader;

// One menu of the menu bar with its items from top to bottom.
struct ApplicationMenu {
    // One of the well-known ids of MenuBar::WellKnown, or any text for a developer's own menu.
    QString id;
    QString title;
    QList<MenuItem> items;

    // The window and help menus, which the desktop places and names itself.
    bool isFixedByTheSystem() const;

    QJsonObject toJson() const;
    static ApplicationMenu fromJson(const QJsonValue &value, const QString &codingPath = {});
    static ApplicationMenu fromJson(const JsonReader &reader);

    bool operator==(const ApplicationMenu &) const = default;
};

} // namespace brevastol
