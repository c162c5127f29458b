#pragma once

#include "Schema/FieldType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace brevastol {

// The key by which lists and reports order one value: numbers and dates by value,
// texts as the file manager orders names (ignoring case, digits as numbers), and no
// value after everything else. Keys of two different kinds (a number and a text) are
// smaller neither way, so this is no strict weak ordering: sort with
// stableMergeSort, never with std::sort.
class ListSortKey {
public:
    enum Kind : unsigned char { number, date, text, empty };

    // A date gives a date key; numbers and yes/no values (as 1 or 0) a number key; a
    // non-empty text a text key; anything else (nothing, null, files) an empty key.
    // The field type is accepted for the callers' convenience and changes nothing.
    explicit ListSortKey(const QVariant &value = QVariant(), std::optional<FieldType> type = std::nullopt);
    static ListSortKey makeNumber(double value);
    static ListSortKey makeText(const QString &value);

    Kind kind() const { return m_kind; }
    // Numbers as such; dates as milliseconds since 1970.
    double numberValue() const { return m_number; }
    const QString &textValue() const { return m_text; }

    // Same kind and equal payload; texts compared exactly.
    bool operator==(const ListSortKey &other) const;
    bool operator<(const ListSortKey &other) const;

private:
    Kind m_kind = empty;
    double m_number = 0;
    QString m_text;
    // The collation key of a text in the user's locale, made once so that sorting
    // many records compares bytes instead of collating again on every comparison.
    QByteArray m_collation;
};

} // namespace brevastol
