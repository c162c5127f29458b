#pragma once

#include <QJsonObject>
#include <QString>

namespace brevastol {

class JsonReader;

// One sort key of a report: a field path and its direction.
struct ReportSort {
    QString id;
    QString path;
    bool descending = false;

    ReportSort() = default;
    ReportSort(QString id, QString path, bool descending)
        : id(std::move(id)), path(std::move(path)), descending(descending)
    {
    }

    bool operator==(const ReportSort &) const = default;
    QJsonObject toJson() const;
    static ReportSort read(const JsonReader &reader);
};

} // namespace brevastol
