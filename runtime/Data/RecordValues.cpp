/*
 * Keeps a record's values in two parallel lists, where a name and its value share an index.
 * Lookups, insertions and comparisons find that index through indexOf(), so they agree on which of
 * two equal names counts. Both lists must stay the same length, which the constructors and
 * insert() see to.
 */
#include "Data/RecordValues.h"

#include <algorithm>

namespace brevastol {

RecordValues::RecordValues(QStringList names, SQLiteRow values) : m_names(std::move(names)), m_values(std::move(values))
{
    const qsizetype shared = std::min(m_names.size(), m_values.size());
    // Resizing only on a mismatch matters: it would detach a shared list, and valuesNamedBy()
    // recognises the statement's names by their address.
    if (m_names.size() > shared)
        m_names.resize(shared);
    if (m_values.size() > shared)
        m_values.resize(shared);
}

RecordValues::RecordValues(const QHash<QString, SQLiteValue> &values)
{
    m_names.reserve(values.size());
    m_values.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        m_names.append(it.key());
        m_values.append(it.value());
    }
}

RecordValues::RecordValues(std::initializer_list<std::pair<QString, SQLiteValue>> values)
{
    // Going through insert() makes a repeated name replace the earlier value instead of adding a
    // second entry.
    for (const auto &[name, value] : values)
        insert(name, value);
}

qsizetype RecordValues::indexOf(const QString &name) const
{
    // From the end, so that the last of two equal names is the one read and set.
    const QString *names = m_names.constData();
    for (qsizetype i = m_names.size() - 1; i >= 0; --i) {
        if (names[i] == name)
            return i;
    }
    return -1;
}

SQLiteValue RecordValues::value(const QString &name, const SQLiteValue &otherwise) const
{
    const qsizetype index = indexOf(name);
    return index < 0 ? otherwise : m_values.at(index);
}

void RecordValues::insert(const QString &name, const SQLiteValue &value)
{
    const qsizetype index = indexOf(name);
    if (index >= 0) {
        m_values[index] = value;
        return;
    }
    // Appending to a shared name list gives this record its own copy, so valuesNamedBy() stops
    // matching; replacing a value above leaves the names shared.
    m_names.append(name);
    m_values.append(value);
}

RecordValues::const_iterator RecordValues::constFind(const QString &name) const
{
    const qsizetype index = indexOf(name);
    return const_iterator(this, index < 0 ? size() : index);
}

bool RecordValues::operator==(const RecordValues &other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        const qsizetype there = other.indexOf(m_names.at(i));
        if (there < 0 || !(other.m_values.at(there) == m_values.at(i)))
            return false;
    }
    return true;
}

} // namespace brevastol
