#pragma once

#include "FormModel/Lists/ListColumnSummary.h"
#include "FormModel/Look/ObjectAlignment.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;
struct Field;
class Schema;
struct Table;

// One column of a list object, of a record field's search results and list sheet,
// and of the record table view.
struct ListColumn {
    QString id;
    // Field path relative to the listed table, dotted through to-one relationships.
    QString path;
    QString title;
    double width = 0;
    std::optional<ListColumnSummary> summary;
    // Absent: by the type of the field the path names (automaticAlignment).
    std::optional<ObjectAlignment> alignment;
    std::optional<bool> isEditable;
    // "#" and six hexadecimal digits.
    std::optional<QString> backgroundColor;

    ListColumn() = default;
    // An absent title becomes the default title of the path.
    ListColumn(QString id, QString path, std::optional<QString> title, double width,
               std::optional<ListColumnSummary> summary = std::nullopt,
               std::optional<ObjectAlignment> alignment = std::nullopt, std::optional<bool> isEditable = std::nullopt,
               std::optional<QString> backgroundColor = std::nullopt);

    // The heading for a field path: its last piece, split into lower-case words at
    // its capitals, with the first letter raised (customer.zipCode gives "Zip code").
    static QString defaultTitle(const QString &path);
    // trailing for numbers, centre for yes/no, leading for everything else and for no field.
    static ObjectAlignment automaticAlignment(const std::optional<Field> &field);
    // One column for every stored column of a table, the system columns first, each with a
    // fresh id, its width and alignment by the field's type; system columns are never
    // editable. The columns come from the table alone.
    static QList<ListColumn> everyField(const Table &table, const Schema &schema, bool editable);

    bool operator==(const ListColumn &) const = default;
    QJsonObject toJson() const;
    static ListColumn fromJson(const QJsonValue &json);
    static ListColumn read(const JsonReader &reader);
};

} // namespace brevastol
