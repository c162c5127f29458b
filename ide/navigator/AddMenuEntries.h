#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

// What the navigator's small "+" menus list: on a table's forms, on a table's reports and
// on the application scripts. The menus themselves are the tree's; these are their entries.
namespace AddMenuEntries {

// What choosing an entry makes; the same kinds, in the same order, as NewNavigatorItem's.
enum class Creation { form, formFromTable, listFromTable, report, script };

struct Entry {
    // Shown unchanged; within one menu it also tells the entries apart.
    QString title;
    Creation creates = Creation::form;
    bool separatorBefore = false;

    bool operator==(const Entry &) const = default;
};

// "Entry Form Assistant…", "List Assistant…", then "Empty Form…" after a separator.
QList<Entry> formsOfTable();
// "New Report…".
QList<Entry> reportsOfTable();
// One entry per name, in the given order, then "Other Script…".
QList<Entry> applicationScripts(const QStringList &names);

// The application's four event scripts, in the order the menu offers them.
QStringList standardApplicationScripts();
// The standard scripts missing from the given names, in the menu's order.
QStringList missingStandardScripts(const QStringList &existing);
// "script1.js", or the first of "script2.js", "script3.js" … that no script has.
QString otherScriptName(const QStringList &existing);
// The title of the entry that names a new script itself.
QString otherScriptTitle();

} // namespace AddMenuEntries

} // namespace brevastol
