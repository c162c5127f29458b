#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// The player's command line as the development environment uses it for a test run.
namespace RunArguments {

// The next argument is the database file to use instead of the one in the data folder.
inline QString database() { return QStringLiteral("--database"); }
// The next argument is the folder for the user's own reports.
inline QString reports() { return QStringLiteral("--reports"); }
// A flag: failures go out as run messages instead of alerts, and data updates run without asking.
inline QString reportToConsole() { return QStringLiteral("--report-to-console"); }

// The argument after the first occurrence of `option` (the program's path included in the
// search). Absent when the option is missing, last, or followed by another option; later
// occurrences are never looked at, so a repeated option cannot override a broken first one.
std::optional<QString> value(const QString &option, const QStringList &arguments);

} // namespace RunArguments

} // namespace brevastol
