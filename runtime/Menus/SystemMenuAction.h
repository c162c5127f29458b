#pragma once

#include "Menus/MenuShortcut.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The twenty standard commands a menu bar can hold, in their fixed order.
enum class SystemMenuAction {
    about,
    settings,
    hide,
    hideOthers,
    showAll,
    quit,
    close,
    pageSetup,
    print,
    backups,
    undo,
    redo,
    cut,
    copy,
    paste,
    delete_, // raw value "delete", which C++ keeps for itself
    selectAll,
    minimise,
    zoom,
    bringAllToFront,
};

// Every case, in declaration order.
QList<SystemMenuAction> allSystemMenuActions();

// The name written in "menus/menubar.json": the case name.
QString rawValue(SystemMenuAction action);
// The case whose raw value is exactly `rawValue` (case-sensitive), or nothing.
std::optional<SystemMenuAction> systemMenuActionFromRawValue(const QString &rawValue);

// English on purpose: a project's menu bar is translated as a whole before the application starts.
QString defaultTitle(SystemMenuAction action);
std::optional<MenuShortcut> defaultShortcut(SystemMenuAction action);
// The name of the standard action message the command stands for; the menu builder maps it
// to the matching behaviour of the platform.
QString selectorName(SystemMenuAction action);

inline size_t qHash(SystemMenuAction action, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(action), seed);
}

} // namespace brevastol
