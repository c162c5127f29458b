#pragma once

#include "Menus/MenuBar.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace brevastol {

// Every shortcut of a menu bar in one list, sorted by key so that items sharing one stand
// together, with the shared ones marked. Read only: it changes nothing, and its rows are
// derived anew from the menu bar and the filter text each time they are asked for. Items a
// running application here leaves out (Hide and its kin) are not listed, and the filter
// finds a shortcut by either of its texts ("ctrl+q" as well as the stored symbols).
class ShortcutOverviewModel {
public:
    struct Row {
        // New for every derivation: only the row's identity in the list.
        QUuid id;
        // MenuShortcut::displayText(): what is compared, sorted and searched.
        QString shortcut;
        // As this desktop writes it (shortcutText): what the row shows.
        QString shownShortcut;
        // The key upper-cased, then the display text.
        QString sortKey;
        QString title;
        QString menu;
        bool isSystem = false;
        // Another item of the whole bar, filtered or not, has the same display text.
        bool isClashing = false;
    };

    explicit ShortcutOverviewModel(MenuBar menuBar = {}) : m_menuBar(std::move(menuBar)) {}

    const MenuBar &menuBar() const { return m_menuBar; }
    void setMenuBar(MenuBar menuBar) { m_menuBar = std::move(menuBar); }
    // Not trimmed: a space is searched for like any other character.
    const QString &search() const { return m_search; }
    void setSearch(QString search) { m_search = std::move(search); }

    QList<Row> rows() const;
    static QList<Row> rows(const MenuBar &menuBar, const QString &search);
    // How many different shortcuts among the rows are marked as clashing.
    static int clashCount(const QList<Row> &rows);

    // The line under the list.
    static QString footer(const QList<Row> &rows);
    // The placard's title and sentence when there are no rows.
    static QString emptyTitle(const QString &search);
    static QString emptyDescription(const QString &search);

private:
    MenuBar m_menuBar;
    QString m_search;
};

} // namespace brevastol
