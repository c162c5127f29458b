#pragma once

#include "Schema/Field.h"
#include "Schema/FieldType.h"
#include "Data/Presets/TransferOptions.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// A look at another program's export before anything of it is imported: its kind, its
// columns with a proposed field each, a short preview, the row count and warnings.
namespace SourceAnalysis {

enum class Source { fileMakerXML, json, delimited };

QString rawValue(Source source);
std::optional<Source> sourceFromRawValue(const QString &rawValue);
QString displayName(Source source);
// True where the file declares its field types rather than the analysis guessing them.
bool typesAreDeclared(Source source);

struct Column {
    QString id;
    QString sourceName;
    qint64 sourceIndex = 0;
    Field field;
    bool isIncluded = true;
    FieldType proposedType = FieldType::text;
    std::optional<QString> sourceDateFormat;

    Column() = default;
    Column(QString sourceName, qint64 sourceIndex, Field field, bool isIncluded = true,
           std::optional<QString> sourceDateFormat = std::nullopt);

    bool typeWasChanged() const { return field.type != proposedType; }
    bool operator==(const Column &other) const = default;
};

// The outcome of guessing one column's type.
struct Shape {
    FieldType type = FieldType::text;
    std::optional<QString> dateFormat;
    std::optional<QString> ambiguousWith;

    // Plain English: at most one warning about how the column's dates are read.
    QStringList warnings(const QString &sourceName) const;
    bool operator==(const Shape &other) const = default;
};

struct Result {
    QString suggestedTableName;
    QList<Column> columns;
    QList<QMap<QString, QString>> preview;
    qint64 rowCount = 0;
    Source source = Source::delimited;
    QStringList warnings;
    std::optional<QString> detectedDelimiter;

    // The field of every included column, in column order.
    QList<Field> fields() const;
    // The preview as the cells would be stored under the columns' current types.
    QList<QMap<QString, QString>> storedPreview() const;
    // Plain English reasons the set-up cannot be built yet; empty when it can.
    QStringList problems() const;
    bool operator==(const Result &other) const = default;
};

Result analyze(const QString &path, const TransferOptions &options);
Result analyze(const QByteArray &bytes, const QString &fileName, const TransferOptions &options);
Result fromDelimited(const QByteArray &bytes, const QString &fileName, const TransferOptions &options);
Result fromFileMaker(const QByteArray &bytes);
Result fromJSON(const QByteArray &bytes, const QString &fileName);

// The first type every non-blank value fits; a column writing a number with a leading
// zero (01067) is never proposed as a number or yes/no.
Shape shape(const QStringList &values);
FieldType inferredType(const QStringList &values);
FieldType fieldType(const QString &fileMakerType);
// A cell as it would be stored for the column: dates rewritten from the source's pattern.
QString canonical(const QString &text, const Column &column);

bool isInteger(const QString &text);
bool isNumber(const QString &text);
bool isBoolean(const QString &text);
std::optional<Shape> dateShape(const QStringList &values, const QStringList &patterns, FieldType type);

// The proposed field every reader makes for a column: named safely among those made before.
Field proposedField(const QString &sourceName, FieldType type, const QList<Column> &madeBefore);

} // namespace SourceAnalysis

} // namespace brevastol
