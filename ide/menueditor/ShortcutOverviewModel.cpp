/*
 * Turns a menu bar and a filter text into the sorted, marked rows of the shortcut list, and words
 * the texts around it. The static rows() collects, counts uses, sorts and filters last, so a clash
 * is known even when the filter hides the other entry. The remaining functions work from their
 * arguments alone.
 */
#include "menueditor/ShortcutOverviewModel.h"

#include "Menus/DesktopMenuLayout.h"
#include "Menus/MenuKeySequence.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace brevastol {

namespace {

// By Unicode scalar values, canonically equivalent texts alike, never by the user's
// language: the order must not change with the desktop's locale.
QList<uint> scalars(const QString &text)
{
    // UTF-16 units would sort differently: U+1F600 begins with the unit 0xD83D, below 0xF700,
    // though its scalar value is above it.
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

QList<ShortcutOverviewModel::Row> ShortcutOverviewModel::rows() const
{
    return rows(m_menuBar, m_search);
}

QList<ShortcutOverviewModel::Row> ShortcutOverviewModel::rows(const MenuBar &menuBar, const QString &search)
{
    QList<Row> rows;
    for (const ApplicationMenu &menu : menuBar.menus) {
        for (const MenuItem &item : menu.items) {
            // What the running application leaves out has no shortcut there.
            if (!item.shortcut || !DesktopMenuLayout::isShownHere(item))
                continue;
            Row row;
            row.id = QUuid::createUuid();
            row.shortcut = item.shortcut->displayText();
            row.shownShortcut = shortcutText(*item.shortcut);
            // With the key in front, shortcuts on one key stand together whatever their modifiers,
            // and equal ones end up side by side.
            row.sortKey = item.shortcut->key.toUpper() + row.shortcut;
            row.title = item.title;
            row.menu = menu.title;
            row.isSystem = item.isSystem();
            rows.append(row);
        }
    }

    // Counted before filtering; two entries with the same display text give 2, and both get
    // marked.
    QHash<QString, int> uses;
    for (const Row &row : std::as_const(rows))
        ++uses[row.shortcut];
    for (Row &row : rows)
        row.isClashing = uses.value(row.shortcut) > 1;

    // Holds the sort keys worked out once per row, not anew in each comparison.
    struct Keyed {
        QList<uint> sortKey;
        QList<uint> menu;
        Row row;
    };
    QList<Keyed> keyed;
    keyed.reserve(rows.size());
    // A braced list is evaluated left to right, so both keys are read before the row is moved
    // away.
    for (Row &row : rows)
        keyed.append({scalars(row.sortKey), scalars(row.menu), std::move(row)});
    // Stable, so entries equal in key and menu keep their order in the menu bar.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.menu < b.menu;
    });

    QList<Row> sorted;
    const QString needle = search.toLower();
    for (Keyed &entry : keyed) {
        const Row &row = entry.row;
        if (needle.isEmpty() || row.title.toLower().contains(needle) || row.menu.toLower().contains(needle)
            || row.shortcut.toLower().contains(needle) || row.shownShortcut.toLower().contains(needle))
            sorted.append(std::move(entry.row));
    }
    return sorted;
}

int ShortcutOverviewModel::clashCount(const QList<Row> &rows)
{
    // A set counts shortcuts, not rows: three rows sharing one shortcut give 1.
    QSet<QString> clashing;
    for (const Row &row : rows) {
        if (row.isClashing)
            clashing.insert(row.shortcut);
    }
    return int(clashing.size());
}

QString ShortcutOverviewModel::footer(const QList<Row> &rows)
{
    const int clashes = clashCount(rows);
    if (clashes == 1)
        return QStringLiteral("One shortcut is used twice.");
    if (clashes > 1)
        return QString::number(clashes) + QStringLiteral(" shortcuts are used more than once.");
    return QString::number(rows.size()) + QStringLiteral(" shortcut") + (rows.size() == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(", none of them clashing.");
}

QString ShortcutOverviewModel::emptyTitle(const QString &search)
{
    return search.isEmpty() ? QStringLiteral("No shortcuts yet") : QStringLiteral("Nothing matches");
}

QString ShortcutOverviewModel::emptyDescription(const QString &search)
{
    if (search.isEmpty())
        return QStringLiteral("Give a menu entry a shortcut and it appears here.");
    return QStringLiteral("No shortcut or command matches “") + search + QStringLiteral("”.");
}

} // namespace brevastol
