/*
 * Builds navigator rows through factories that fill just the members their kind uses, and hashes
 * rows over the same members that equality compares.
 */
#include "workspace/NavigatorItem.h"

#include <QHashFunctions>

namespace brevastol {

NavigatorItem NavigatorItem::named(Kind kind, const QString &name)
{
    NavigatorItem item(kind);
    item.m_name = name;
    return item;
}

NavigatorItem NavigatorItem::tableScript(const QString &table, const QString &file)
{
    NavigatorItem item(Kind::tableScript);
    item.m_table = table;
    item.m_file = file;
    return item;
}

NavigatorItem NavigatorItem::menuScript(const QString &file)
{
    NavigatorItem item(Kind::menuScript);
    item.m_file = file;
    return item;
}

NavigatorItem NavigatorItem::translations(const std::optional<QString> &table)
{
    NavigatorItem item(Kind::translations);
    item.m_table = table;
    return item;
}

size_t qHash(const NavigatorItem &item, size_t seed)
{
    // value_or turns a missing table into an empty string, so has_value is hashed as well to keep
    // it apart from a table with an empty name.
    return qHashMulti(seed, static_cast<int>(item.kind()), item.name(), item.table().value_or(QString()),
                      item.table().has_value(), item.file());
}

} // namespace brevastol
