#pragma once

#include "Data/DatabaseSession.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "scripteditor/DebugPane.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// The texts and list rules of the debug bar and the breakpoint condition sheet, apart from
// their widgets.
namespace DebugBarText {

QList<DebugPane> panes();
QString title(DebugPane pane);
// None for any text that is no pane's title.
std::optional<DebugPane> pane(const QString &title);
// "Queries (3)" while the run has read the database.
QString paneTitle(DebugPane pane, qsizetype queryCount);

// "Stopped at line 12 · reason", or "Stopped · reason" where no line is known.
QString headline(const ScriptDebugger::Pause &pause);
// "hit 2×" from the second arrival on; empty before.
QString hitText(int hitCount);
QString durationText(double seconds);
// A read slower than this is drawn in orange.
inline constexpr double slowQuerySeconds = 0.05;
// Where the script stands ("file:line", the line at least 1), then its callers.
QStringList stackRows(const ScriptDebugger::Pause &pause);
QString breakHereTip(int line);

// The watch list after adding the typed text; none when nothing is added (the field then
// keeps its text). Only spaces and tabs are trimmed.
std::optional<QStringList> addingWatch(const QStringList &watches, const QString &typed);
QStringList removingWatch(QStringList watches, const QString &expression);

// Spaces and tabs off both ends; line feeds stay.
QString trimmedCondition(const QString &condition);
// The skip count typed in the user's locale; none when it does not read as a whole number.
std::optional<int> readSkip(const QString &typed);
QString skipText(int skip);

} // namespace DebugBarText

} // namespace brevastol
