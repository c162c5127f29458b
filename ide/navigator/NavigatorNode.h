#pragma once

#include "Kit/LookColors.h"
#include "workspace/NavigatorItem.h"
#include "workspace/NavigatorSection.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// One row of the navigator tree as the builder describes it, and the rows under it. The
// view draws it and acts on it; nothing in it refers back to the workspace.
struct NavigatorNode {
    // What the row is, which decides its context menu and how it is drawn.
    enum class Role {
        project, table, tableData, form, report, applicationScript, tableEvent, menu, menuItem, translations,
        heading, naming,
        // The separate lists: a section's header, and a button row such as "New Form…".
        section, command,
    };
    enum class Tone { primary, secondary, tertiary };
    enum class SymbolStyle { standard, secondary, tertiary, tint, hue };

    // A small symbol at the trailing end of the row.
    struct Mark {
        enum class Kind {
            plain,
            // Red; pressing it opens the list of everything left to do.
            problemButton,
            // Red, but only a mark.
            problem,
        };
        Kind kind = Kind::plain;
        QString symbol;
        QString help;
        bool operator==(const Mark &) const = default;
    };

    Role role = Role::project;
    QString title;
    // A caption after the title (the form a menu item opens).
    QString detail;
    QString symbol;
    SymbolStyle symbolStyle = SymbolStyle::standard;
    // For `SymbolStyle::hue`.
    std::optional<LookColors::Hue> hue;
    Tone tone = Tone::primary;
    bool isMedium = false;
    // Present: the row keeps a place for the change dot, shown when true.
    std::optional<bool> changed;
    // A number at the trailing end.
    std::optional<qint64> count;
    // A caption at the trailing end, after the marks, where a count would stand.
    QString trailing;
    QList<Mark> marks;
    // What choosing the row selects; none for rows that cannot be chosen.
    std::optional<NavigatorItem> tag;
    // The key of the group the row heads, empty for a row without rows under it.
    QString expansionKey;
    bool expandedByDefault = false;
    QString help;
    // The form, report, script or table the row's menu acts on.
    QString name;
    // The table a heading or a naming row belongs to.
    std::optional<QString> table;
    // A heading's "+" button: its object name, empty for none, and its help.
    QString addButton;
    QString addHelp;
    // The section a section header stands for.
    std::optional<NavigatorSection> section;
    // A command row's button can be pressed.
    bool isEnabled = true;
    QList<NavigatorNode> children;

    bool operator==(const NavigatorNode &) const = default;

    // The first node, depth first, whose expansion key or tag matches; none without one.
    const NavigatorNode *findGroup(const QString &key) const;
    const NavigatorNode *find(const NavigatorItem &tag) const;
};

} // namespace brevastol
