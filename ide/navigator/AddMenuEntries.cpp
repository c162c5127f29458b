/*
 * Supplies the entries of the add menus and the names for new scripts as plain values, keeping no
 * state between calls.
 */
#include "navigator/AddMenuEntries.h"

namespace brevastol {

QList<AddMenuEntries::Entry> AddMenuEntries::formsOfTable()
{
    return {
        {QStringLiteral("Entry Form Assistant…"), Creation::formFromTable, false},
        {QStringLiteral("List Assistant…"), Creation::listFromTable, false},
        {QStringLiteral("Empty Form…"), Creation::form, true},
    };
}

QList<AddMenuEntries::Entry> AddMenuEntries::reportsOfTable()
{
    return {{QStringLiteral("New Report…"), Creation::report, false}};
}

// An empty list still yields the "Other Script…" entry. All entries create a script, so only the
// title tells a named one from the last.
QList<AddMenuEntries::Entry> AddMenuEntries::applicationScripts(const QStringList &names)
{
    QList<Entry> entries;
    for (const QString &name : names)
        entries.append({name, Creation::script, false});
    entries.append({otherScriptTitle(), Creation::script, false});
    return entries;
}

QStringList AddMenuEntries::standardApplicationScripts()
{
    return {QStringLiteral("app.onStart.js"), QStringLiteral("app.onQuit.js"), QStringLiteral("app.onError.js"),
            QStringLiteral("app.onDatabaseMigration.js")};
}

QStringList AddMenuEntries::missingStandardScripts(const QStringList &existing)
{
    QStringList missing;
    // Walks the standard list, not the given one, which keeps the menu's order and ignores
    // duplicates and other names in existing.
    for (const QString &name : standardApplicationScripts()) {
        if (!existing.contains(name))
            missing.append(name);
    }
    return missing;
}

QString AddMenuEntries::otherScriptName(const QStringList &existing)
{
    // Ends because existing is finite. Gaps are filled first: with "script1.js" and "script3.js"
    // taken, the result is "script2.js".
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("script%1.js").arg(number);
        if (!existing.contains(name))
            return name;
    }
}

QString AddMenuEntries::otherScriptTitle()
{
    return QStringLiteral("Other Script…");
}

} // namespace brevastol
