/*
 * Puts together a plain-text report about the program, the computer, the assistant's settings and
 * the end of the log, and writes it to a file. Saving renders the text, which in turn gathers the
 * surroundings and reads the log tail. The fuller text() takes surroundings and time as arguments,
 * so a fixed moment can be rendered; the shorter one fills in the present. The assistant's key is
 * reported only as present or absent.
 */
#include "preferences/DiagnosticsReport.h"

#include "Schema/CanonicalFormat.h"
#include "Support/BrevastolError.h"
#include "Support/BrevastolVersion.h"
#include "Support/Logbook.h"
#include "preferences/AISettings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <algorithm>

namespace brevastol::DiagnosticsReport {

DiagnosticsReport::Surroundings Surroundings::current()
{
    Surroundings facts;
    facts.version = brevastolVersionOfThisProgram();
    facts.system = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType()
        + QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');
    facts.machine = QSysInfo::machineHostName();
    // A host name can be empty; the question mark keeps the report's line from looking cut off.
    if (facts.machine.isEmpty())
        facts.machine = QStringLiteral("?");
    facts.language = QLocale().name();
    // The variable a sandbox container sets, and Flatpak's, which is how a sandbox shows here.
    facts.isSandboxed = qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID") || qEnvironmentVariableIsSet("FLATPAK_ID");
    facts.logFolder = Logbook::shared().folder();
    return facts;
}

// Takes the last two ".log" files in name order, so they are the newest only if the names sort by
// age. A file that cannot be opened is passed over, and the result is never empty.
QStringList logTail(const QString &folder, int limit)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    names.removeIf([](const QString &name) { return !name.endsWith(QLatin1String(".log")); });
    std::sort(names.begin(), names.end());
    if (names.size() > 2)
        names = names.mid(names.size() - 2);
    QStringList lines;
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // Stateless decoding treats the bytes as complete, so a character cut off at the end
        // counts as an error instead of waiting for more input. The error can be asked for only
        // after the decoding.
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(bytes);
        // A file that is not UTF-8 is left out rather than shown garbled.
        if (decoder.hasError())
            continue;
        lines.append(QStringLiteral("--- ") + name);
        lines.append(text.split(QLatin1Char('\n')));
    }
    if (lines.isEmpty())
        return {QStringLiteral("(nothing written yet)")};
    if (lines.size() > limit) {
        QStringList tail{QStringLiteral("(the last %1 lines)").arg(limit)};
        tail.append(lines.mid(lines.size() - limit));
        return tail;
    }
    return lines;
}

QString text(const AISettings &ai, const Surroundings &surroundings, const QDateTime &moment)
{
    QStringList lines{
        QStringLiteral("Brevastol diagnostics — ") + CanonicalFormat::timestampText(moment),
        QString(60, QLatin1Char('=')),
        QString(),
        QStringLiteral("This computer"),
        QStringLiteral("  Brevastol       ") + surroundings.version,
        QStringLiteral("  System          ") + surroundings.system,
        QStringLiteral("  Machine         ") + surroundings.machine,
        QStringLiteral("  Language        ") + surroundings.language,
        QStringLiteral("  Sandboxed       ") + (surroundings.isSandboxed ? QStringLiteral("true") : QStringLiteral("false")),
        QString(),
        QStringLiteral("Signing"),
        // Builds here are not signed, so there is no identity to list.
        QStringLiteral("  No Developer ID certificate in this computer's keyring."),
        QString(),
        QStringLiteral("Assistant"),
        QStringLiteral("  Provider        ") + AISettings::rawValue(ai.provider()),
        QStringLiteral("  Model           ") + ai.model(),
        QStringLiteral("  Key present     ") + (ai.key().isEmpty() ? QStringLiteral("false") : QStringLiteral("true")),
        QString(),
        QStringLiteral("The log"),
    };
    // A log without a folder is a different case from a folder without logs, which logTail()
    // answers with its own line.
    if (!surroundings.logFolder) {
        lines.append(QStringLiteral("  The log has no folder — nothing was written this run."));
    } else {
        lines.append(QStringLiteral("  ") + QDir::toNativeSeparators(*surroundings.logFolder));
        lines.append(QString());
        lines.append(logTail(*surroundings.logFolder, logLineLimit));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString text(const AISettings &ai)
{
    return text(ai, Surroundings::current(), QDateTime::currentDateTimeUtc());
}

// The timestamp's colons become hyphens because Windows does not allow them in file names.
QString fileName(const QDateTime &moment)
{
    return QStringLiteral("Brevastol-diagnostics-")
        + CanonicalFormat::timestampText(moment).replace(QLatin1Char(':'), QLatin1Char('-')) + QStringLiteral(".txt");
}

QString folder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt names the home folder itself when no desktop folder is configured; either way the
    // folder has to be there, since making a Desktop is not this report's business.
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return desktop;
    return QDir::homePath();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves an existing file as it was. Returns the full path written, or throws.
QString save(const AISettings &ai, const QString &folder)
{
    const QString path = QDir(folder).filePath(fileName(QDateTime::currentDateTimeUtc()));
    const QByteArray bytes = text(ai).toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The reason is taken before the writing is cancelled, so that it describes the step that
        // failed.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw BrevastolError(QStringLiteral("The diagnostics report could not be saved as “%@”."),
                             {QDir::toNativeSeparators(path)}, reason);
    }
    return path;
}

QString saveToDesktop(const AISettings &ai)
{
    return save(ai, folder());
}

} // namespace brevastol::DiagnosticsReport
