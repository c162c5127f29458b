#pragma once

#include "Reports/BandKind.h"
#include "Reports/ReportObject.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

class JsonReader;

// One band of a report: a strip of the page with objects placed in it.
struct ReportBand {
    QString id;
    BandKind kind = BandKind::detail;
    double height = 0;
    // In drawing order: later objects lie over earlier ones.
    QList<ReportObject> objects;
    // The style for those objects that name none of their own.
    std::optional<QUuid> styleID;

    ReportBand() = default;
    ReportBand(QString id, BandKind kind, double height, QList<ReportObject> objects, std::optional<QUuid> styleID)
        : id(std::move(id)), kind(kind), height(height), objects(std::move(objects)), styleID(styleID)
    {
    }

    // An empty band takes no room, whatever height it was given.
    double effectiveHeight() const { return objects.isEmpty() ? 0 : height; }

    bool operator==(const ReportBand &) const = default;
    QJsonObject toJson() const;
    static ReportBand read(const JsonReader &reader);
};

} // namespace brevastol
