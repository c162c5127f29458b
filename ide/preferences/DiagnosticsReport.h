#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class AISettings;

// The plain-text report of what the development environment knows about its surroundings,
// made when the developer asks for it from the Help menu: version, system, machine,
// language, signing, how the assistant is set up and the end of the log. An assistant key
// is only ever reported as present or not; its text never enters the report.
namespace DiagnosticsReport {

inline constexpr int logLineLimit = 400;

// What the report says about this computer and the log; read afresh for every report.
struct Surroundings {
    QString version;
    QString system;
    QString machine;
    QString language;
    bool isSandboxed = false;
    std::optional<QString> logFolder;

    static Surroundings current();
    bool operator==(const Surroundings &) const = default;
};

// The report's text for these settings and surroundings at that moment.
QString text(const AISettings &ai, const Surroundings &surroundings, const QDateTime &moment);
QString text(const AISettings &ai);
// The last lines of the two newest ".log" files in the folder, each file after a "--- name"
// line; cut to the limit with a note in front; "(nothing written yet)" when nothing was read.
QStringList logTail(const QString &folder, int limit);
// "Brevastol-diagnostics-‹moment›.txt" with the colons of the moment made hyphens.
QString fileName(const QDateTime &moment);
// The Desktop when there is one, else the home folder.
QString folder();
// Writes the report into the folder, replacing a file of the same name all at once, and
// returns its path. A folder that cannot be written fails with a BrevastolError and leaves
// nothing behind.
QString save(const AISettings &ai, const QString &folder);
QString saveToDesktop(const AISettings &ai);

} // namespace DiagnosticsReport

} // namespace brevastol
