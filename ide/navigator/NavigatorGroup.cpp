/*
 * Deals the names of tables, forms or reports into titled groups for display. The three builders
 * collect and sort the names, then hand bucket() a function that gives each name its key, such as
 * a folder, a bound table or a colour label. Since bucket() appends names in the order they
 * arrive, the order inside a group rests on that earlier sorting. The flat grouping bypasses
 * bucket() and yields a single untitled group.
 */
#include "navigator/NavigatorGroup.h"

#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Table.h"
#include "navigator/NavigatorTree.h"

#include <algorithm>

namespace brevastol {

namespace {

// The list is taken by value, so sorting leaves the caller's copy alone. With no names there is
// still one group, an empty one, whereas bucket() then returns no groups.
QList<NavigatorGroup> flatGroup(QStringList names)
{
    NavigatorTree::sortPlain(names);
    return {NavigatorGroup{QString(), std::nullopt, names, QStringLiteral("folder")}};
}

std::optional<QString> entry(const QMap<QString, QString> &map, const QString &name)
{
    // A name that is not in the map gives nothing rather than an empty string, though bucket()
    // treats both as having no key.
    const auto found = map.constFind(name);
    return found == map.cend() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace

QString NavigatorGroup::groupSymbol(NavigatorGrouping grouping)
{
    switch (grouping) {
    case NavigatorGrouping::byTable: return QStringLiteral("tablecells");
    case NavigatorGrouping::byColor: return QStringLiteral("paintpalette");
    case NavigatorGrouping::flat:
    case NavigatorGrouping::byFolder: break;
    }
    return QStringLiteral("folder");
}

QString NavigatorGroup::capitalised(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // A new word starts after any character that is neither letter nor digit: "dark-red 2nd"
    // becomes "Dark-Red 2nd", the "n" staying small because a digit precedes it.
    bool wordStart = true;
    for (const QChar c : text) {
        result.append(wordStart ? c.toUpper() : c.toLower());
        wordStart = !c.isLetterOrNumber();
    }
    return result;
}

QList<NavigatorGroup> NavigatorGroup::bucket(const QStringList &sortedNames, const QStringList &order,
                                             const QString &otherTitle, NavigatorGrouping grouping,
                                             const std::function<std::optional<QString>(const QString &)> &key)
{
    // With the order Orders, Customers and the names A, B, C, D keyed Customers, Zoo, nothing,
    // Orders, the groups are Orders (D), Customers (A), Zoo (B) and last the catch-all (C).
    QMap<QString, QStringList> buckets;
    QStringList others;
    for (const QString &name : sortedNames) {
        const std::optional<QString> itsKey = key(name);
        if (!itsKey || itsKey->isEmpty())
            others.append(name);
        else
            buckets[*itsKey].append(name);
    }
    QList<NavigatorGroup> groups;
    const auto emitGroup = [&](const QString &title) {
        // Taking the bucket out of the map marks it as done: a title repeated in the order list is
        // emitted once, and what remains afterwards is exactly the keys the list did not mention.
        groups.append({title, grouping == NavigatorGrouping::byTable ? std::optional<QString>(title) : std::nullopt,
                       buckets.take(title), groupSymbol(grouping)});
    };
    for (const QString &title : order) {
        if (buckets.contains(title))
            emitGroup(title);
    }
    // The keys are copied first, because the loop below removes entries from the map.
    QStringList rest = buckets.keys();
    NavigatorTree::sortPlain(rest);
    for (const QString &title : rest)
        emitGroup(title);
    if (!others.isEmpty())
        groups.append({otherTitle, std::nullopt, others, QStringLiteral("questionmark.folder")});
    return groups;
}

QList<NavigatorGroup> NavigatorGroup::tableGroups(const QList<Table> &tables, const QMap<QString, QString> &folders,
                                                  NavigatorGrouping grouping)
{
    QStringList names;
    QMap<QString, std::optional<QString>> labels;
    for (const Table &table : tables) {
        names.append(table.name);
        // The labels are kept by table name, since the key function is given nothing but the name.
        labels.insert(table.name, table.colorLabel);
    }
    // This returns ahead of the sorting below because flatGroup() sorts for itself.
    if (grouping == NavigatorGrouping::flat)
        return flatGroup(names);
    NavigatorTree::sortPlain(names);
    if (grouping == NavigatorGrouping::byColor) {
        // Labels are capitalised before they are compared, so "blue" and "BLUE" share one group
        // and match "Blue" in this list. Other colours follow these six, sorted; unlabelled tables
        // come last.
        return bucket(names,
                      {QStringLiteral("Blue"), QStringLiteral("Green"), QStringLiteral("Orange"),
                       QStringLiteral("Purple"), QStringLiteral("Red"), QStringLiteral("Teal")},
                      QStringLiteral("Unmarked"), grouping, [&](const QString &name) -> std::optional<QString> {
                          const std::optional<QString> label = labels.value(name);
                          return label ? std::optional<QString>(capitalised(*label)) : std::nullopt;
                      });
    }
    return bucket(names, {}, QStringLiteral("Unfiled"), grouping,
                  [&](const QString &name) { return entry(folders, name); });
}

QList<NavigatorGroup> NavigatorGroup::formGroups(const QMap<QString, FormDefinition> &forms,
                                                 const QMap<QString, QString> &folders, const QStringList &tableOrder,
                                                 NavigatorGrouping grouping)
{
    // The keys of a map are unique, so a form comes up once and lands in one group.
    QStringList names = forms.keys();
    if (grouping == NavigatorGrouping::flat)
        return flatGroup(names);
    NavigatorTree::sortPlain(names);
    // Headings follow the given table order. A form bound to a table that is not in that order
    // still gets a group, after the listed ones.
    if (grouping == NavigatorGrouping::byTable)
        return bucket(names, tableOrder, QStringLiteral("Not about a table"), grouping,
                      [&](const QString &name) { return forms.value(name).boundTable; });
    return bucket(names, {}, QStringLiteral("Unfiled"), grouping,
                  [&](const QString &name) { return entry(folders, name); });
}

QList<NavigatorGroup> NavigatorGroup::reportGroups(const QMap<QString, ReportDefinition> &reports,
                                                   const QMap<QString, QString> &folders, const QStringList &tableOrder,
                                                   NavigatorGrouping grouping)
{
    QStringList names = reports.keys();
    if (grouping == NavigatorGrouping::flat)
        return flatGroup(names);
    NavigatorTree::sortPlain(names);
    // A report whose table is an empty string joins the catch-all, because bucket() reads an empty
    // key as none.
    if (grouping == NavigatorGrouping::byTable)
        return bucket(names, tableOrder, QStringLiteral("Not about a table"), grouping,
                      [&](const QString &name) -> std::optional<QString> { return reports.value(name).table; });
    return bucket(names, {}, QStringLiteral("Unfiled"), grouping,
                  [&](const QString &name) { return entry(folders, name); });
}

} // namespace brevastol
