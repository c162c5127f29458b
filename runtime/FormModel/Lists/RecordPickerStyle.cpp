/*
 * Translates the faces of a record field between enum case, stored name and shown title.
 * fromRawValue() has no table of its own but compares the text with rawValue() for each entry of
 * allCases(), so a new case belongs in that list and in both switches.
 */
#include "FormModel/Lists/RecordPickerStyle.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<RecordPickerStyle> RecordPickerStyle::allCases()
{
    return {automatic, menu, search, list};
}

std::optional<RecordPickerStyle> RecordPickerStyle::fromRawValue(const QString &rawValue)
{
    for (const RecordPickerStyle value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString RecordPickerStyle::rawValue() const
{
    switch (m_case) {
    case automatic: return QStringLiteral("automatic");
    case menu: return QStringLiteral("menu");
    case search: return QStringLiteral("search");
    case list: return QStringLiteral("list");
    }
    // Reached only if m_case holds a value outside the enumerators, as each of them returns above.
    return {};
}

QString RecordPickerStyle::displayName() const
{
    switch (m_case) {
    case automatic: return QStringLiteral("Automatic");
    case menu: return QStringLiteral("Menu");
    case search: return QStringLiteral("Search");
    case list: return QStringLiteral("Choose from a list");
    }
    return {};
}

RecordPickerStyle RecordPickerStyle::read(const JsonReader &reader)
{
    return FormCoding::readCase<RecordPickerStyle>(reader, "record picker style");
}

size_t qHash(RecordPickerStyle value, size_t seed)
{
    // The leading :: is needed because this namespace's own qHash hides the global integer
    // overload.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
