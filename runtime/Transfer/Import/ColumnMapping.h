#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// Which source column of an import goes to which field of the table. The transfer engine
// knows it as TransferEngine::ColumnMapping; stored import profiles keep a list of them.
struct ColumnMapping {
    // 0-based position of the column in a row; not used for JSON sources.
    qint64 columnIndex = 0;
    // The column's name as the file gives it (a header cell, "Column 3", a JSON key).
    QString columnName;
    // Absent: the column is not imported.
    std::optional<QString> fieldName;
    // A date pattern by which the column's dates are read before any other way.
    std::optional<QString> sourceDateFormat;

    bool operator==(const ColumnMapping &other) const = default;
    QJsonObject toJson() const;
    // "columnIndex" and "columnName" are required; throws JsonReader::Failure.
    static ColumnMapping read(const JsonReader &reader);
};

} // namespace brevastol
