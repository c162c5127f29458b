/*
 * Examines a file before a table is made from it: tells the kind of file from its first bytes,
 * splits delimited text into columns, and proposes a field name and type for each from its values.
 * For delimited text, shape judges each column and also finds the date pattern, which canonical
 * later uses to rewrite the source text for the stored preview. The result keeps the proposals
 * editable, and problems checks the field names as they then stand. A type is proposed only if
 * every non-blank value in the column fits it.
 */
#include "Transfer/Import/SourceAnalysis.h"

#include "Schema/CanonicalFormat.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/DateParsing.h"
#include "Transfer/Formats/DelimitedText.h"
#include "Support/NumberParsing.h"
#include "Transfer/SafeName.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace brevastol {

namespace {

// A signed 64-bit decimal integer and nothing else.
bool isWholeNumberText(const QString &text)
{
    if (text.isEmpty())
        return false;
    const qsizetype start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    if (start == text.size())
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    }
    // The digits are checked above because toLongLong would also accept surrounding white space.
    // What is left for it to find is overflow: 9223372036854775807 passes, one more does not.
    bool ok = false;
    (void)text.toLongLong(&ok);
    return ok;
}

// A zero before another digit at the start of the number, after an optional sign: 01067,
// 007, -01. A zero on its own or before the decimal mark (0, 0.5) is none.
bool hasLeadingZero(const QString &text)
{
    const QString trimmed = DateParsing::trimmedOfBlanks(text);
    const qsizetype start = trimmed.startsWith(u'+') || trimmed.startsWith(u'-') ? 1 : 0;
    return trimmed.size() > start + 1 && trimmed.at(start) == u'0' && trimmed.at(start + 1).isDigit();
}

// Drops blank values but keeps the others untrimmed, so the tests that follow trim for themselves.
QStringList nonBlank(const QStringList &values)
{
    QStringList kept;
    for (const QString &value : values) {
        if (!DateParsing::trimmedOfBlanks(value).isEmpty())
            kept.append(value);
    }
    return kept;
}

// True for an empty list as well, which is why shape returns early when no value is left.
template <typename Test>
bool every(const QStringList &values, Test &&test)
{
    return std::all_of(values.begin(), values.end(), test);
}

} // namespace

QString SourceAnalysis::rawValue(Source source)
{
    switch (source) {
    case Source::fileMakerXML:
        return QStringLiteral("fileMakerXML");
    case Source::json:
        return QStringLiteral("json");
    case Source::delimited:
        return QStringLiteral("delimited");
    }
    return QString();
}

std::optional<SourceAnalysis::Source> SourceAnalysis::sourceFromRawValue(const QString &raw)
{
    // Searching through rawValue keeps both directions in agreement. A new source must be added to
    // this list too, or its stored name would not be recognised.
    for (const Source source : {Source::fileMakerXML, Source::json, Source::delimited}) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

QString SourceAnalysis::displayName(Source source)
{
    switch (source) {
    case Source::fileMakerXML:
        return QStringLiteral("FileMaker XML export");
    case Source::json:
        return QStringLiteral("JSON");
    case Source::delimited:
        return QStringLiteral("Delimited text");
    }
    return QString();
}

bool SourceAnalysis::typesAreDeclared(Source source)
{
    return source == Source::fileMakerXML;
}

// Members are initialised in the order the class declares them, whatever the order written here.
// So id must be declared before sourceName, which moves the name away, and field before
// proposedType, which reads it. The index in the id keeps two columns with the same heading apart:
// “0.Name” and “3.Name”.
SourceAnalysis::Column::Column(QString name, qint64 index, Field proposed, bool included,
                               std::optional<QString> dateFormat)
    : id(QString::number(index) + u'.' + name), sourceName(std::move(name)), sourceIndex(index),
      field(std::move(proposed)), isIncluded(included), proposedType(field.type),
      sourceDateFormat(std::move(dateFormat))
{
}

// Passes the field names already given to earlier columns along as taken, so columns must be built
// one after the other, each seeing those before it. Each call creates a new random id, so
// proposing again does not give back the same field.
Field SourceAnalysis::proposedField(const QString &sourceName, FieldType type, const QList<Column> &madeBefore)
{
    QStringList taken;
    for (const Column &column : madeBefore)
        taken.append(column.field.name);
    Field field;
    field.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    field.name = SafeName::field(sourceName, taken);
    field.type = type;
    field.scale = 2;
    return field;
}

// The digits 0 and 1 count as booleans as well, so the order of the tests in shape decides what a
// column of them becomes.
bool SourceAnalysis::isBoolean(const QString &text)
{
    static const QSet<QString> words{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("yes"),
                                     QStringLiteral("no"),   QStringLiteral("ja"),    QStringLiteral("nein"),
                                     QStringLiteral("0"),    QStringLiteral("1")};
    return words.contains(DateParsing::trimmedOfBlanks(text.toLower()));
}

bool SourceAnalysis::isInteger(const QString &text)
{
    return isWholeNumberText(DateParsing::trimmedOfBlanks(text));
}

// Tries the text as it stands, then with a comma read as the decimal mark: “1,5” is tried again as
// “1.5”. Text with two or more commas gets no second try, as at most one of them could be the
// mark.
bool SourceAnalysis::isNumber(const QString &text)
{
    const QString trimmed = DateParsing::trimmedOfBlanks(text);
    if (NumberParsing::wholeNumber(trimmed))
        return true;
    if (trimmed.count(u',') > 1)
        return false;
    return NumberParsing::wholeNumber(QString(trimmed).replace(u',', u'.')).has_value();
}

// The first pattern that reads every value wins, so the order of the patterns is their order of
// preference. The values must not be empty as a list, since every pattern would then fit; shape
// sees to that.
std::optional<SourceAnalysis::Shape> SourceAnalysis::dateShape(const QStringList &values, const QStringList &patterns,
                                                               FieldType type)
{
    QList<QString> fitting;
    QList<QList<QDateTime>> readings;
    for (const QString &pattern : patterns) {
        QList<QDateTime> dates;
        bool fits = true;
        for (const QString &value : values) {
            const auto moment = DateParsing::parse(value, pattern);
            if (!moment) {
                fits = false;
                break;
            }
            dates.append(*moment);
        }
        if (fits) {
            fitting.append(pattern);
            readings.append(dates);
        }
    }
    if (fitting.isEmpty())
        return std::nullopt;
    Shape result{type, fitting.first(), std::nullopt};
    for (qsizetype i = 1; i < fitting.size(); ++i) {
        // Another fitting pattern matters only if it reads some value as a different moment. Where
        // day-first and month-first patterns both fit, 05/05/2024 gives the same date either way
        // and is not ambiguous, while 03/04/2024 is.
        if (readings.at(i) != readings.first()) {
            result.ambiguousWith = fitting.at(i);
            break;
        }
    }
    return result;
}

// Tests from the narrowest type to the widest, and the first that holds for all values decides.
// Only 0 and 1 give a boolean, 0, 1 and 2 an integer, and 1 and 2.5 a decimal. Moving a wider test
// forward would hide the narrower ones, as whole numbers pass the decimal test too.
SourceAnalysis::Shape SourceAnalysis::shape(const QStringList &values)
{
    const QStringList kept = nonBlank(values);
    // A column without any value, as in a file holding only a header row, gets the default shape.
    if (kept.isEmpty())
        return {};
    // Codes such as postal codes write leading zeros that a number would drop: a column
    // holding one is proposed as no number. Dates and times, which write leading zeros
    // as a matter of course, are still recognised below.
    const bool codes = std::any_of(kept.begin(), kept.end(), hasLeadingZero);
    if (!codes) {
        if (every(kept, [](const QString &v) { return isBoolean(v); }))
            return {FieldType::boolean, std::nullopt, std::nullopt};
        if (every(kept, [](const QString &v) { return isInteger(v); }))
            return {FieldType::integer, std::nullopt, std::nullopt};
        if (every(kept, [](const QString &v) { return isNumber(v); }))
            return {FieldType::decimal, std::nullopt, std::nullopt};
    }
    if (auto found = dateShape(kept, DateParsing::timestampPatterns(), FieldType::timestamp))
        return *found;
    if (auto found = dateShape(kept, DateParsing::datePatterns(), FieldType::date))
        return *found;
    // Only the forms the import reads as a time: a column proposed as time must import.
    if (every(kept, [](const QString &v) { return DateParsing::timeOfDay(v).has_value(); }))
        return {FieldType::time, std::nullopt, std::nullopt};
    return {};
}

FieldType SourceAnalysis::inferredType(const QStringList &values)
{
    return shape(values).type;
}

// Gives at most one warning for a column, with an ambiguous form taking precedence over a merely
// unusual one. The year-month-day form with hyphens is passed over in silence unless it is
// ambiguous, which is why that test comes second.
QStringList SourceAnalysis::Shape::warnings(const QString &sourceName) const
{
    if (!dateFormat)
        return {};
    if (ambiguousWith) {
        return {QStringLiteral("“") + sourceName + QStringLiteral("” could be read as “") + *dateFormat
                + QStringLiteral("” or as “") + *ambiguousWith
                + QStringLiteral("” — every value in it fits both, so the file cannot say which. Brevastol reads it as “")
                + *dateFormat
                + QStringLiteral("”. If that is wrong, switch the column to Text and correct it after importing.")};
    }
    if (*dateFormat == QStringLiteral("yyyy-MM-dd"))
        return {};
    return {QStringLiteral("“") + sourceName + QStringLiteral("” is read as a date in the form “") + *dateFormat
            + QStringLiteral("”.")};
}

// Rewrites a source value in the form Brevastol stores. It goes by the field's present type and
// not the proposed one, so a column switched to Text keeps its text exactly as the file had it. A
// value the pattern cannot read is also returned unchanged, not dropped.
QString SourceAnalysis::canonical(const QString &text, const Column &column)
{
    const FieldType type = column.field.type;
    if (type != FieldType::date && type != FieldType::time && type != FieldType::timestamp)
        return text;
    // A column that shape found to be a time carries no pattern, so its values leave here as they
    // came.
    if (!column.sourceDateFormat)
        return text;
    const auto moment = DateParsing::parse(text, *column.sourceDateFormat);
    if (!moment)
        return text;
    if (type == FieldType::timestamp)
        return CanonicalFormat::timestampText(*moment);
    const QString pattern = type == FieldType::date ? CanonicalFormat::date.toString() : CanonicalFormat::time.toString();
    return DateParsing::sharedReader(pattern).write(*moment);
}

QList<Field> SourceAnalysis::Result::fields() const
{
    QList<Field> result;
    for (const Column &column : columns) {
        if (column.isIncluded)
            result.append(column.field);
    }
    return result;
}

// Converts the sample rows afresh on each call, so a changed field type shows at once. Columns
// that are switched off are converted as well, and a cell missing from a short row appears as an
// empty text.
QList<QMap<QString, QString>> SourceAnalysis::Result::storedPreview() const
{
    QList<QMap<QString, QString>> rows;
    for (const auto &row : preview) {
        QMap<QString, QString> stored;
        for (const Column &column : columns)
            stored.insert(column.sourceName, canonical(row.value(column.sourceName), column));
        rows.append(stored);
    }
    return rows;
}

QStringList SourceAnalysis::Result::problems() const
{
    // With no column included, the checks below would find nothing to complain about, so this case
    // is reported by itself.
    if (std::none_of(columns.begin(), columns.end(), [](const Column &column) { return column.isIncluded; }))
        return {QStringLiteral("Every column is switched off.")};
    QStringList found;
    QSet<QString> used;
    for (const Column &column : columns) {
        if (!column.isIncluded)
            continue;
        const QString &name = column.field.name;
        // An empty name is tested first, so two unnamed columns are each reported as unnamed and
        // not as duplicates. Three columns sharing a name give two messages, one for each after
        // the first.
        if (name.isEmpty())
            found.append(QStringLiteral("“") + column.sourceName + QStringLiteral("” has no field name."));
        else if (used.contains(name))
            found.append(QStringLiteral("Two columns would both be called “") + name + QStringLiteral("”."));
        else if (Schema::systemFieldNames().contains(name))
            found.append(QStringLiteral("“") + name + QStringLiteral("” is a name Brevastol keeps for itself."));
        used.insert(name);
    }
    return found;
}

SourceAnalysis::Result SourceAnalysis::analyze(const QString &path, const TransferOptions &options)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("“%@” could not be read."), {info.fileName()}, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so without this check a file cut short by
    // a read error would pass for a complete one.
    if (file.error() != QFileDevice::NoError)
        throw BrevastolError(QStringLiteral("“%@” could not be read."), {info.fileName()}, file.errorString());
    // Only the last extension is removed, so “orders.2024.csv” is passed on as “orders.2024”.
    return analyze(bytes, info.completeBaseName(), options);
}

SourceAnalysis::Result SourceAnalysis::analyze(const QByteArray &bytes, const QString &fileName,
                                               const TransferOptions &options)
{
    // The beginning is enough to tell the kinds apart, and trimming lets blank lines come before
    // the first bracket. XML is tested first, and whatever matches neither XML nor JSON is taken
    // as delimited text. The transfer options reach only that last kind.
    const QString head = QString::fromUtf8(bytes.left(400)).trimmed();
    if (head.contains(QStringLiteral("FMPXMLRESULT")) || head.contains(QStringLiteral("fmpxmlresult"))
        || head.startsWith(u'<'))
        return fromFileMaker(bytes);
    if (head.startsWith(u'[') || head.startsWith(u'{'))
        return fromJSON(bytes, fileName);
    return fromDelimited(bytes, fileName, options);
}

SourceAnalysis::Result SourceAnalysis::fromDelimited(const QByteArray &bytes, const QString &fileName,
                                                     const TransferOptions &options)
{
    const QString text = DelimitedText::decode(bytes, options.encoding);
    Result result;
    // The delimiter found in the text overrules the one in the options, on a copy, and
    // detectedDelimiter is set only if the two differ, so the caller can tell that a change was
    // made.
    TransferOptions reading = options;
    if (const auto delimiter = DelimitedText::likelyDelimiter(text); delimiter && *delimiter != options.delimiter) {
        reading.delimiter = *delimiter;
        result.detectedDelimiter = *delimiter;
    }
    QList<DelimitedText::Row> rows = DelimitedText::rows(text, reading);
    // Empty input can show up as no rows or as a single row with one empty cell; both are refused.
    // The code below relies on at least one row being there.
    if (rows.isEmpty() || (rows.size() == 1 && rows.first().size() <= 1 && rows.first().value(0).isEmpty()))
        throw BrevastolError(QStringLiteral("There is nothing in this file."));
    QStringList header;
    if (options.hasHeaderRow) {
        // Taking the header out of the rows keeps it away from the type tests, the preview and the
        // row count.
        header = rows.takeFirst();
    } else {
        for (qsizetype i = 1; i <= rows.first().size(); ++i)
            header.append(QStringLiteral("column") + QString::number(i));
    }
    // The header's width fixes the number of columns: cells beyond it in a longer row are left
    // out, and a row too short for a column adds no value to its test.
    for (qsizetype p = 0; p < header.size(); ++p) {
        QStringList values;
        for (const DelimitedText::Row &row : std::as_const(rows)) {
            if (row.size() > p)
                values.append(row.at(p));
        }
        const Shape found = shape(values);
        // A blank heading is named by its place counted from 1, as when there is no header row: an
        // empty third heading becomes column3.
        const QString name = header.at(p).isEmpty() ? QStringLiteral("column") + QString::number(p + 1) : header.at(p);
        // The columns made so far go into proposedField before this one is appended, which is what
        // lets it avoid their names.
        result.columns.append(Column(name, p, proposedField(name, found.type, result.columns), true, found.dateFormat));
        result.warnings += found.warnings(name);
    }
    for (qsizetype r = 0; r < rows.size() && r < 5; ++r) {
        QMap<QString, QString> cells;
        for (const Column &column : std::as_const(result.columns)) {
            // A short row leaves its missing cells out of the map instead of storing empty ones.
            if (column.sourceIndex < rows.at(r).size())
                cells.insert(column.sourceName, rows.at(r).at(column.sourceIndex));
        }
        result.preview.append(cells);
    }
    result.suggestedTableName = SafeName::table(fileName);
    result.rowCount = rows.size();
    result.source = Source::delimited;
    return result;
}

} // namespace brevastol
