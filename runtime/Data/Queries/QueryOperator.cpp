/*
 * Converts comparison operators to and from their raw names. One table, indexed by the enum value,
 * serves both directions, and the lookups build on each other: JSON input goes to the throwing
 * lookup, which relies on the optional one.
 */
#include "Data/Queries/QueryOperator.h"

#include "Support/BrevastolError.h"

#include <QHashFunctions>
#include <QStringList>
#include <array>

namespace brevastol {

namespace {

const std::array<QString, 12> &rawNames()
{
    // The position of a name is the numeric value of its Case, so both lists must change together;
    // a name out of place would silently turn one operator into another.
    static const std::array<QString, 12> names{
        QStringLiteral("="),         QStringLiteral("!="),         QStringLiteral(">"),
        QStringLiteral(">="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral("contains"),  QStringLiteral("beginsWith"), QStringLiteral("matches"),
        QStringLiteral("doesNotMatch"), QStringLiteral("isEmpty"), QStringLiteral("isNotEmpty")};
    return names;
}

} // namespace

const QList<QueryOperator> &QueryOperator::allCases()
{
    static const QList<QueryOperator> all{equals,   notEquals,  greaterThan, greaterThanOrEqual,
                                          lessThan, lessThanOrEqual, contains, beginsWith,
                                          matches,  doesNotMatch, isEmpty,    isNotEmpty};
    return all;
}

QString QueryOperator::rawValue() const
{
    return rawNames()[size_t(m_case)];
}

std::optional<QueryOperator> QueryOperator::fromRawValue(const QString &rawValue)
{
    const auto &names = rawNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // The index is the operator: "contains" is found at 6, and Case(6) is contains.
        if (names[i] == rawValue)
            return QueryOperator(Case(i));
    }
    return std::nullopt;
}

QueryOperator QueryOperator::named(const QString &name)
{
    if (const auto found = fromRawValue(name))
        return *found;
    const auto &names = rawNames();
    const QStringList known(names.begin(), names.end());
    throw BrevastolError(QStringLiteral("“%@” is not a comparison Brevastol knows. Use one of: %@."),
                         {name, known.join(QStringLiteral(", "))});
}

QueryOperator QueryOperator::fromJson(const QJsonValue &json)
{
    if (json.isString())
        return named(json.toString());
    // Other JSON types go through their text form, so the number 5 is looked up as "5" and refused
    // with the same error as an unknown name.
    return named(json.toVariant().toString());
}

size_t qHash(QueryOperator operation, size_t seed)
{
    return ::qHash(int(QueryOperator::Case(operation)), seed);
}

} // namespace brevastol
