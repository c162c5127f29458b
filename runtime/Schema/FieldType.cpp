/*
 * Maps field types to their texts and JSON form, and decides which conversions lose data. One
 * table, indexed by the case's integer value, feeds the text getters; the lookups walk the same
 * positions and cast an index back to a case. toJson writes the raw value, and fromJson accepts
 * only such a text.
 */
#include "Schema/FieldType.h"

#include "Schema/DataModelReading.h"
#include "Schema/JsonReader.h"

#include <QHashFunctions>

namespace brevastol {

namespace {

struct Facts {
    const char *rawValue;
    const char *displayName;
    const char *symbol;
    const char *storageClass;
};

// In declaration order, which is also the order of allCases.
constexpr Facts facts[] = {
    {"text", "Text", "textformat", "TEXT"},
    {"integer", "Number (integer)", "number", "INTEGER"},
    {"decimal", "Number (decimal)", "textformat.123", "REAL"},
    {"amount", "Amount", "eurosign", "INTEGER"},
    {"date", "Date", "calendar", "TEXT"},
    {"time", "Time", "clock", "TEXT"},
    {"timestamp", "Timestamp", "calendar.badge.clock", "TEXT"},
    {"boolean", "Yes/No", "checkmark.square", "INTEGER"},
    {"image", "Image", "photo", "BLOB"},
    {"file", "File", "doc", "BLOB"},
    {"uuid", "Unique identifier", "key", "BLOB"},
};
// Counted from the table, so a new case needs its row there: without one, the loops would skip it
// and the getters would read past the end.
constexpr int caseCount = sizeof facts / sizeof facts[0];

} // namespace

std::optional<FieldType> FieldType::fromRawValue(const QString &rawValue)
{
    for (int i = 0; i < caseCount; ++i) {
        if (rawValue == QLatin1String(facts[i].rawValue))
            return FieldType(static_cast<Case>(i));
    }
    return std::nullopt;
}

QList<FieldType> FieldType::allCases()
{
    QList<FieldType> result;
    for (int i = 0; i < caseCount; ++i)
        result.append(FieldType(static_cast<Case>(i)));
    return result;
}

QString FieldType::rawValue() const { return QString::fromLatin1(facts[m_case].rawValue); }
QString FieldType::displayName() const { return QString::fromLatin1(facts[m_case].displayName); }
QString FieldType::symbol() const { return QString::fromLatin1(facts[m_case].symbol); }
QString FieldType::storageClass() const { return QString::fromLatin1(facts[m_case].storageClass); }

// Judges by the two types alone, without looking at stored values. The answer depends on
// direction: integer to amount counts as lossless, amount to integer does not.
bool FieldType::conversionLosesData(FieldType target) const
{
    if (target.m_case == m_case)
        return false;
    switch (m_case) {
    case integer:
        return !(target == text || target == decimal || target == amount);
    case decimal:
    case amount:
    case date:
    case time:
    case timestamp:
    case uuid:
        return target != text;
    case boolean:
        return !(target == text || target == integer);
    case text:
    case image:
    case file:
        return true;
    }
    return true;
}

std::optional<FieldType> FieldType::next(FieldType current, const QString &startingWith)
{
    const QString letter = startingWith.toLower();
    for (int step = 1; step <= caseCount; ++step) {
        // Starting at step 1 and running through caseCount tries the current type last. From
        // timestamp (6), "t" passes over 7 to 10, then (6 + 5) % 11 = 0 gives text.
        const FieldType candidate(static_cast<Case>((current.m_case + step) % caseCount));
        if (candidate.displayName().toLower().startsWith(letter))
            return candidate;
    }
    return std::nullopt;
}

QJsonValue FieldType::toJson() const { return rawValue(); }

FieldType FieldType::fromJson(const QJsonValue &json)
{
    // Both a value that is not a string and an unknown text raise their Failure inside this
    // lambda, so readDataModelPart handles them alike.
    return readDataModelPart([&] {
        const JsonReader reader(json);
        const QString text = reader.string();
        const auto type = fromRawValue(text);
        if (!type)
            reader.fail(QStringLiteral("“%1” is not a field type.").arg(text));
        return *type;
    });
}

// Equal types share a raw value and so hash alike, as QHash and QSet require.
size_t qHash(FieldType type, size_t seed) { return qHash(type.rawValue(), seed); }

} // namespace brevastol
