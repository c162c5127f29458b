/*
 * Keeps everything known about the standard commands in one constant table, with one row per
 * enumeration case. Lookups by command use the enumeration value as the row index, while the
 * lookup by raw value searches the rows. Row order therefore has to match the declaration order,
 * which is checked while compiling. Strings stay UTF-16 literals in the table and become a QString
 * on each request.
 */
#include "Menus/SystemMenuAction.h"

#include <array>

namespace brevastol {

namespace {

struct ActionInfo {
    SystemMenuAction action;
    const char16_t *rawValue;
    const char16_t *title;
    const char16_t *selector;
    // The modifier flags below count only when this is set. There is no flag for the control key,
    // because no default shortcut uses it.
    const char16_t *key; // nullptr: no default shortcut
    bool command;
    bool shift;
    bool option;
};

constexpr std::array<ActionInfo, 20> actions{{
    {SystemMenuAction::about, u"about", u"About", u"orderFrontStandardAboutPanel:", nullptr, false, false, false},
    {SystemMenuAction::settings, u"settings", u"Settings\u2026", u"orderFrontPreferencesPanel:", u",", true, false, false},
    {SystemMenuAction::hide, u"hide", u"Hide", u"hide:", u"h", true, false, false},
    {SystemMenuAction::hideOthers, u"hideOthers", u"Hide Others", u"hideOtherApplications:", u"h", true, false, true},
    {SystemMenuAction::showAll, u"showAll", u"Show All", u"unhideAllApplications:", nullptr, false, false, false},
    {SystemMenuAction::quit, u"quit", u"Quit", u"terminate:", u"q", true, false, false},
    {SystemMenuAction::close, u"close", u"Close", u"performClose:", u"w", true, false, false},
    {SystemMenuAction::pageSetup, u"pageSetup", u"Page Setup\u2026", u"runPageLayout:", u"p", true, true, false},
    {SystemMenuAction::print, u"print", u"Print\u2026", u"printDocument:", u"p", true, false, false},
    {SystemMenuAction::backups, u"backups", u"Backups\u2026", u"brevastolShowBackups:", nullptr, false, false, false},
    {SystemMenuAction::undo, u"undo", u"Undo", u"undo:", u"z", true, false, false},
    {SystemMenuAction::redo, u"redo", u"Redo", u"redo:", u"z", true, true, false},
    {SystemMenuAction::cut, u"cut", u"Cut", u"cut:", u"x", true, false, false},
    {SystemMenuAction::copy, u"copy", u"Copy", u"copy:", u"c", true, false, false},
    {SystemMenuAction::paste, u"paste", u"Paste", u"paste:", u"v", true, false, false},
    {SystemMenuAction::delete_, u"delete", u"Delete", u"delete:", nullptr, false, false, false},
    {SystemMenuAction::selectAll, u"selectAll", u"Select All", u"selectAll:", u"a", true, false, false},
    {SystemMenuAction::minimise, u"minimise", u"Minimise", u"performMiniaturize:", u"m", true, false, false},
    {SystemMenuAction::zoom, u"zoom", u"Zoom", u"performZoom:", nullptr, false, false, false},
    {SystemMenuAction::bringAllToFront, u"bringAllToFront", u"Bring All to Front", u"arrangeInFront:", nullptr, false, false, false},
}};

// Row i must hold the case with value i: quit is the sixth case, so it has to sit at index 5. A
// row left out fails too, since the array's unfilled last element would hold value 0, which is
// about. The loop sees rows only, so a case appended to the enumeration also needs a larger array
// and its own row.
constexpr bool tableFollowsTheEnumeration()
{
    for (size_t i = 0; i < actions.size(); ++i) {
        if (static_cast<size_t>(actions[i].action) != i)
            return false;
    }
    return true;
}
static_assert(tableFollowsTheEnumeration(), "one row per case, in declaration order");

const ActionInfo &info(SystemMenuAction action)
{
    // at() throws std::out_of_range for a value beyond the table instead of reading past its end.
    return actions.at(static_cast<size_t>(action));
}

} // namespace

QList<SystemMenuAction> allSystemMenuActions()
{
    QList<SystemMenuAction> all;
    for (const ActionInfo &entry : actions)
        all.append(entry.action);
    return all;
}

QString rawValue(SystemMenuAction action) { return QString::fromUtf16(info(action).rawValue); }

std::optional<SystemMenuAction> systemMenuActionFromRawValue(const QString &rawValue)
{
    for (const ActionInfo &entry : actions) {
        // Compares whole strings with case, so "delete" finds delete_, while "Delete" and
        // "delete_" find nothing.
        if (rawValue == QStringView(entry.rawValue))
            return entry.action;
    }
    return std::nullopt;
}

QString defaultTitle(SystemMenuAction action) { return QString::fromUtf16(info(action).title); }

std::optional<MenuShortcut> defaultShortcut(SystemMenuAction action)
{
    const ActionInfo &entry = info(action);
    if (!entry.key)
        return std::nullopt;
    // The values follow MenuShortcut's field order: key, command, shift, option, control. Page
    // Setup gives "p" with command and shift, which this desktop reads as Ctrl+Shift+P.
    return MenuShortcut{QString::fromUtf16(entry.key), entry.command, entry.shift, entry.option, false};
}

QString selectorName(SystemMenuAction action) { return QString::fromUtf16(info(action).selector); }

} // namespace brevastol
