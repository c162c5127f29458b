#pragma once

#include "navigator/NavigatorGrouping.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

struct FormDefinition;
struct ReportDefinition;
struct Table;

// One group of the navigator's separate lists: a heading with the names under it. The
// builders below turn one list's items, its folder map and its grouping into groups in
// display order; they read what they are given and change nothing.
struct NavigatorGroup {
    // Also the group's identity within its list; empty for the one group of `flat`.
    QString title;
    // The table the group is about, set only under `byTable`.
    std::optional<QString> table;
    // In plain text order.
    QStringList names;
    QString symbol;

    bool operator==(const NavigatorGroup &) const = default;

    static QList<NavigatorGroup> tableGroups(const QList<Table> &tables, const QMap<QString, QString> &folders,
                                             NavigatorGrouping grouping);
    static QList<NavigatorGroup> formGroups(const QMap<QString, FormDefinition> &forms,
                                            const QMap<QString, QString> &folders, const QStringList &tableOrder,
                                            NavigatorGrouping grouping);
    static QList<NavigatorGroup> reportGroups(const QMap<QString, ReportDefinition> &reports,
                                              const QMap<QString, QString> &folders, const QStringList &tableOrder,
                                              NavigatorGrouping grouping);
    // The rule every grouping but `flat` shares: the keys of the order list first, in its
    // order, then the other keys sorted, then what has no key under the catch-all title.
    static QList<NavigatorGroup> bucket(const QStringList &sortedNames, const QStringList &order,
                                        const QString &otherTitle, NavigatorGrouping grouping,
                                        const std::function<std::optional<QString>(const QString &)> &key);
    // The symbol beside the groups of a grouping.
    static QString groupSymbol(NavigatorGrouping grouping);
    // Each word's first letter in capitals and the others small: "dark red" is "Dark Red".
    static QString capitalised(const QString &text);
};

} // namespace brevastol
