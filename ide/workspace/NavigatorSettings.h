#pragma once

#include "navigator/NavigatorGrouping.h"
#include "navigator/NavigatorLayout.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// The lasting part of the navigator's state, kept in the project as "navigator.json".
struct NavigatorSettings {
    NavigatorLayout layout = NavigatorLayout::byTable;
    NavigatorGrouping tableGrouping = NavigatorGrouping::flat;
    NavigatorGrouping formGrouping = NavigatorGrouping::flat;
    NavigatorGrouping reportGrouping = NavigatorGrouping::byTable;
    // Folder name by item name.
    QMap<QString, QString> tableFolders;
    QMap<QString, QString> formFolders;
    QMap<QString, QString> reportFolders;
    QStringList collapsedGroups;
    // Absent in files written before groups could be expanded against their default.
    std::optional<QStringList> expandedGroups;

    bool operator==(const NavigatorSettings &) const = default;

    QJsonObject toJson() const;
    // The text of "navigator.json", written by the shared definition writer.
    QString jsonText() const;
    // Every key but "expandedGroups" is required; unknown keys are ignored. Throws
    // BrevastolError with the reason as technical detail.
    static NavigatorSettings fromJSON(const QByteArray &bytes);
};

} // namespace brevastol
