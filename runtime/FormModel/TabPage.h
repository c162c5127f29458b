#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// One page of a tab strip object, held in that object's `pages` setting.
struct TabPage {
    // The second part of the page references of the objects on the page.
    QString name;
    QString title;
    std::optional<QString> symbolName;

    bool operator==(const TabPage &) const = default;
    QJsonObject toJson() const;
    static TabPage fromJson(const QJsonValue &json);
    static TabPage read(const JsonReader &reader);
};

} // namespace brevastol
