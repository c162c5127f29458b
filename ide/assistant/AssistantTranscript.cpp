/*
 * Collects the exchanges of one run in memory and renders them as a Markdown document. The start
 * time is turned into a stamp once, and that stamp names both the file and the heading, so later
 * saves of the run reach the same file. save makes the folders, renders the whole document and
 * writes it, and sends any failure to the log. markdown and summary read the exchanges without
 * changing them.
 */
#include "assistant/AssistantTranscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QtDebug>

namespace brevastol {

namespace {

// Each folder the transcript needs that is not there yet, made readable by its owner only:
// a description of somebody's business is nobody else's to read.
std::optional<QString> makeFolders(const QString &path)
{
    // Walks up from the path to the nearest thing that exists and collects what is missing on the
    // way. Prepending puts the outermost folder first: if only /a exists, /a/b/c gives /a/b, then
    // /a/b/c, the order in which they can be made.
    QStringList missing;
    QString current = QDir::cleanPath(path);
    while (!QFileInfo(current).exists()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        // The root is its own parent, so without this the loop could run forever.
        if (parent == current)
            break;
        current = parent;
    }
    if (QFileInfo(current).exists() && !QFileInfo(current).isDir())
        return QStringLiteral("“%1” is not a folder.").arg(current);
    for (const QString &folder : std::as_const(missing)) {
        // A failed mkdir is no problem if the folder is there by now, for instance because another
        // process made it in between.
        if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
            && !QFileInfo(folder).isDir())
            return QStringLiteral("The folder “%1” could not be made.").arg(folder);
    }
    return std::nullopt;
}

void logFailure(const QString &reason)
{
    qWarning().noquote() << QStringLiteral("Brevastol: could not write the assistant transcript: ") + reason;
}

} // namespace

// The C locale keeps the digits of the stamp the same whatever language the user has set.
AssistantTranscript::AssistantTranscript(const QDateTime &startedAt)
    : m_startedAt(startedAt),
      m_stamp(QLocale::c().toString(startedAt.toLocalTime(), QStringLiteral("yyyy-MM-dd-HHmmss")))
{
}

QString AssistantTranscript::folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Brevastol IDE/AssistantLogs"));
}

QString AssistantTranscript::fileURL() const
{
    return QDir(folder()).filePath(m_stamp + QStringLiteral(".md"));
}

qsizetype AssistantTranscript::characterCount(const QString &text)
{
    // The finder starts at position 0 and each boundary it reaches closes one grapheme, so
    // counting boundaries counts characters. An empty text has none and gives 0.
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString AssistantTranscript::markdown() const
{
    const QString fence = QStringLiteral("```");
    // Each empty string becomes a blank line when the list is joined; Markdown needs these to keep
    // headings, lists and fences apart.
    QStringList lines{
        QStringLiteral("# Project assistant — ") + m_stamp,
        QString(),
        QStringLiteral("Every round of one run: what was sent, what came back, and what was made of it."),
        QStringLiteral("Written so a plan that comes back thin can be argued about with the evidence in"),
        QStringLiteral("front of us rather than from memory."),
        QString(),
    };
    for (const Exchange &exchange : m_exchanges) {
        // Both arguments go to one arg call, so a title that itself contains %1 or %2 is left as
        // it is. Seconds are rounded to one decimal: 12.34 reads as 12.3.
        lines << QStringLiteral("---") << QString()
              << QStringLiteral("## Round %1 — %2").arg(QString::number(exchange.round), exchange.title) << QString()
              << QLatin1Char('*') + QString::asprintf("%.1f", exchange.seconds) + QStringLiteral(" s · ")
                + exchange.outcome + QLatin1Char('*')
              << QString();
        if (!exchange.complaints.isEmpty()) {
            lines << QStringLiteral("**Left out of the plan:**") << QString();
            for (const QString &complaint : exchange.complaints)
                lines << QStringLiteral("- ") + complaint;
            lines << QString();
        }
        // The blank line after the summary lets Markdown inside the HTML block be read as
        // Markdown, so the fence works there.
        lines << QStringLiteral("<details><summary>What was sent (%1 characters)</summary>")
                     .arg(characterCount(exchange.prompt))
              << QString() << fence << exchange.prompt << fence << QString() << QStringLiteral("</details>")
              << QString()
              << QStringLiteral("**What came back, verbatim (%1 characters):**").arg(characterCount(exchange.answer))
              << QString() << fence + QStringLiteral("json") << exchange.answer << fence << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

QString AssistantTranscript::summary() const
{
    if (m_exchanges.isEmpty())
        return QStringLiteral("Nothing asked yet.");
    // Seconds are added up before rounding: exchanges of 1.4 and 2.3 seconds read as "2 rounds · 4
    // s".
    double seconds = 0;
    for (const Exchange &exchange : m_exchanges)
        seconds += exchange.seconds;
    const qsizetype rounds = m_exchanges.size();
    return QString::number(rounds) + QStringLiteral(" round") + (rounds == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" · ") + QString::asprintf("%.0f", seconds) + QStringLiteral(" s · transcript saved");
}

void AssistantTranscript::save() const
{
    if (const std::optional<QString> problem = makeFolders(folder())) {
        logFailure(*problem);
        return;
    }
    QFile file(fileURL());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logFailure(file.errorString());
        return;
    }
    // The size is taken from the UTF-8 bytes, since write counts bytes, not characters. The flush
    // brings out errors that would otherwise wait in the buffer.
    const QByteArray bytes = markdown().toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        logFailure(file.errorString());
        return;
    }
    // Closing can fail too, so the error is looked at once more afterwards.
    file.close();
    if (file.error() != QFileDevice::NoError)
        logFailure(file.errorString());
}

} // namespace brevastol
