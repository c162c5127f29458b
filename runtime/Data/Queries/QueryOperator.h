#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The twelve comparisons a query condition can make. Scripts, saved searches and the
// wire name them by their raw names ("=", "contains", …).
class QueryOperator {
public:
    enum Case : unsigned char {
        equals,
        notEquals,
        greaterThan,
        greaterThanOrEqual,
        lessThan,
        lessThanOrEqual,
        contains,
        beginsWith,
        matches,
        doesNotMatch,
        isEmpty,
        isNotEmpty
    };

    constexpr QueryOperator(Case value = equals) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    // Exact, case-sensitive match of the raw names.
    static std::optional<QueryOperator> fromRawValue(const QString &rawValue);
    // In the order above, which is also the order the error sentence lists them in.
    static const QList<QueryOperator> &allCases();
    // The same lookup for names written by people: an unknown name is refused with a
    // sentence that lists every known one.
    static QueryOperator named(const QString &name);

    QString rawValue() const;
    // False only for isEmpty and isNotEmpty.
    bool needsValue() const { return m_case != isEmpty && m_case != isNotEmpty; }

    QJsonValue toJson() const { return rawValue(); }
    // Throws BrevastolError for anything but one of the raw names.
    static QueryOperator fromJson(const QJsonValue &json);

private:
    Case m_case;
};

size_t qHash(QueryOperator operation, size_t seed = 0);

} // namespace brevastol
