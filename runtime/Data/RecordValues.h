#pragma once

#include "SQLite/SQLiteValue.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace brevastol {

// The stored values of one record by column name. A record read from the database keeps
// its row as the statement handed it over, beside the statement's own list of column
// names, both shared rather than copied: a page of records then costs one small list per
// record instead of a hash table each. Names are looked up along the list, which suits
// the tens of columns a table has. Reads like the map it replaces.
class RecordValues {
public:
    class const_iterator {
    public:
        const QString &key() const { return m_owner->m_names.at(m_index); }
        const SQLiteValue &value() const { return m_owner->m_values.at(m_index); }
        const SQLiteValue &operator*() const { return value(); }
        const SQLiteValue *operator->() const { return &value(); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }

    private:
        friend class RecordValues;
        const_iterator(const RecordValues *owner, qsizetype index) : m_owner(owner), m_index(index) {}
        const RecordValues *m_owner;
        qsizetype m_index;
    };

    RecordValues() = default;
    // A value per name, in the same order; names beyond the values (or values beyond the
    // names) are left out. The last of two equal names counts, as it would in a map filled
    // in that order.
    RecordValues(QStringList names, SQLiteRow values);
    // Every entry of the map, for callers that assemble values by hand.
    RecordValues(const QHash<QString, SQLiteValue> &values);
    RecordValues(std::initializer_list<std::pair<QString, SQLiteValue>> values);

    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    // The value of that column; `otherwise` when the record holds none.
    SQLiteValue value(const QString &name, const SQLiteValue &otherwise = SQLiteValue()) const;
    // Replaces the column's value, or adds the column.
    void insert(const QString &name, const SQLiteValue &value);

    const_iterator constFind(const QString &name) const;
    const_iterator cbegin() const { return const_iterator(this, 0); }
    const_iterator cend() const { return const_iterator(this, size()); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }

    // The values in the order of `names` when this holds exactly that list of names (the
    // very list, shared, not an equal copy); none otherwise.
    const SQLiteRow *valuesNamedBy(const QStringList &names) const
    {
        return m_names.constData() == names.constData() && m_names.size() == names.size() ? &m_values : nullptr;
    }

    // The same columns with equal values, in whatever order.
    bool operator==(const RecordValues &other) const;

private:
    qsizetype indexOf(const QString &name) const;

    QStringList m_names;
    SQLiteRow m_values;
};

} // namespace brevastol
