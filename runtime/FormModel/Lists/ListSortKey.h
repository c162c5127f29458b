#pragma once

#include "Schema/FieldType.h"

#include <QByteArray>
#include <QString>
#include <QList>
#include <QVariant>
#include <optional>
#include <vector>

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
    // Each the negation or mirror of <, so that keys of different kinds answer yes to
    // both <= and >=.
    bool operator<=(const ListSortKey &other) const { return !(other < *this); }
    bool operator>(const ListSortKey &other) const { return other < *this; }
    bool operator>=(const ListSortKey &other) const { return !(*this < other); }

    // The order of rows sorted by several fields: row numbers from 0. `keys` holds one
    // key per field for each row, row after row (a key missing at the end counts as
    // empty); `descending` says per field whether it is reversed. Equal
    // keys move on to the next field; keys that differ without either coming first end
    // the comparison undecided, and such rows keep their input order. Every in-memory
    // sort of records goes through here.
    static std::vector<qsizetype> sortedPositions(qsizetype rowCount, const std::vector<ListSortKey> &keys,
                                                  const QList<bool> &descending);
    // The items in the order sortedPositions() gives for their keys.
    template <typename Item>
    static QList<Item> sorted(const QList<Item> &items, const std::vector<ListSortKey> &keys,
                              const QList<bool> &descending)
    {
        QList<Item> result;
        result.reserve(items.size());
        for (const qsizetype position : sortedPositions(items.size(), keys, descending))
            result.append(items.at(position));
        return result;
    }

private:
    // What sortedPositions() compares: a number, a date, or for a text its rank in
    // collation order, with the text's exact spelling numbered for equality. The same
    // answers as the keys it stands for.
    struct CompactKey {
        double value = 0;
        quint32 spelling = 0;
        Kind kind = empty;

        bool operator==(const CompactKey &other) const
        {
            if (kind != other.kind)
                return false;
            switch (kind) {
            case text: return spelling == other.spelling;
            case empty: return true;
            default: return value == other.value;
            }
        }
        bool operator<(const CompactKey &other) const
        {
            if (kind == empty)
                return false;
            if (other.kind == empty)
                return true;
            return kind == other.kind && value < other.value;
        }
    };

    static bool collationLess(const ListSortKey &a, const ListSortKey &b);

    Kind m_kind = empty;
    double m_number = 0;
    QString m_text;
    // The collation key of a text in the user's locale, made once so that sorting
    // many records compares bytes instead of collating again on every comparison.
    QByteArray m_collation;
};

} // namespace brevastol
