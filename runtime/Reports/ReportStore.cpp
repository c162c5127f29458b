/*
 * Keeps the shipped reports and the user's in two maps keyed by name, and mirrors the user's map
 * in a folder of JSON files. Construction fills the user's map from the folder. Lookups try that
 * map first and fall back to the shipped one. Saving and deleting touch the file first and the map
 * only after that worked, so a failure leaves the map as it was. Duplicating is a lookup, a free
 * name and a save.
 */
#include "Reports/ReportStore.h"

#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "Support/Logbook.h"
#include "Support/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace brevastol {

namespace {

const QString reportExtension = QStringLiteral(".json");

// A name that cannot be a file name directly inside the folder: a "/" would lead
// elsewhere, and a NUL would cut the name short.
bool namesFileElsewhere(const QString &name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0'));
}

// Code point order of the canonically composed names.
bool nameOrder(const ReportStore::Entry &left, const ReportStore::Entry &right)
{
    // Composing first makes an é typed as e plus an accent equal to the single character. Code
    // points are compared because UTF-16 units would put characters beyond U+FFFF ahead of some
    // below it.
    const QList<uint> a = left.name.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> b = right.name.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

QList<ReportStore::Entry> sortedEntries(const QMap<QString, ReportDefinition> &reports, bool isShipped)
{
    QList<ReportStore::Entry> result;
    for (const ReportDefinition &report : reports)
        result.append({report.name, report.table, report.title, isShipped});
    // Stable, so names that differ only in composition keep the order of the map.
    std::stable_sort(result.begin(), result.end(), nameOrder);
    return result;
}

} // namespace

QString ReportStore::defaultUserFolder(const QString &bundleIdentifier)
{
    // The temporary folder stands in when the system names no data folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(bundleIdentifier + QStringLiteral("/Reports"));
}

ReportStore::ReportStore(QMap<QString, ReportDefinition> shipped, QString userFolder)
    : m_shipped(std::move(shipped)), m_userFolder(std::move(userFolder))
{
    reloadUserReports();
}

void ReportStore::reloadUserReports()
{
    // Emptied before the folder is looked at, so a folder that has since gone leaves no stale
    // reports.
    m_userReports.clear();
    const QDir folder(m_userFolder);
    if (!folder.exists())
        return;
    // Hidden files count too: a report may be called anything, even ".draft".
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &fileName : names) {
        // Exact match: "Sales.json" is read, "Sales.JSON" is passed over.
        if (!fileName.endsWith(reportExtension, Qt::CaseSensitive))
            continue;
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Caught inside the loop, so one malformed file does not keep the rest from loading.
        try {
            const ReportDefinition report = ReportDefinition::fromJSON(file.readAll());
            // The key is the name inside the file, not the file's own. If a.json and b.json both
            // hold "Sales", the one read later, b.json, counts; sorting the file names makes that
            // repeatable.
            m_userReports.insert(report.name, report);
        } catch (const BrevastolError &error) {
            Logbook::shared().warning(QStringLiteral("%1 (%2: %3)")
                                          .arg(error.englishMessage(), file.fileName(),
                                               error.technicalDetail().value_or(QString())),
                                      QStringLiteral("Reports"));
        }
    }
}

std::optional<ReportDefinition> ReportStore::report(const QString &name) const
{
    if (const auto found = m_userReports.constFind(name); found != m_userReports.constEnd())
        return *found;
    if (const auto found = m_shipped.constFind(name); found != m_shipped.constEnd())
        return *found;
    return std::nullopt;
}

QList<ReportStore::Entry> ReportStore::entries() const
{
    return sortedEntries(m_shipped, true) + sortedEntries(m_userReports, false);
}

QList<ReportStore::Entry> ReportStore::entries(const QString &forTable) const
{
    QList<Entry> result;
    for (const Entry &entry : entries()) {
        if (entry.table == forTable)
            result.append(entry);
    }
    return result;
}

bool ReportStore::isShipped(const QString &name) const
{
    // False also for a name that no report has.
    return !m_userReports.contains(name) && m_shipped.contains(name);
}

QString ReportStore::filePath(const QString &name) const
{
    // An absolute name would replace the folder altogether, so save and deleteReport rule out
    // names with "/" before they come here.
    return QDir(m_userFolder).filePath(name + reportExtension);
}

void ReportStore::save(const ReportDefinition &report)
{
    // Refuses only while the shipped report is the one in effect. Once the user folder holds a
    // report of that name, it can be saved like any other.
    if (isShipped(report.name)) {
        throw BrevastolError(
            QStringLiteral("“%@” came with the application and cannot be changed. Duplicate it and change the copy."),
            {report.name});
    }
    if (namesFileElsewhere(report.name)) {
        throw BrevastolError(QStringLiteral("“%@” could not be saved."), {report.name},
                             QStringLiteral("A report name cannot contain “/”."));
    }
    PrivateFile::makeFolder(m_userFolder);
    try {
        writeFileAtomically(filePath(report.name), report.jsonData());
    } catch (const BrevastolError &error) {
        throw BrevastolError(QStringLiteral("“%@” could not be saved."), {report.name}, error.description());
    }
    // Comes after the write: if that throws, the map still matches what was there before.
    m_userReports.insert(report.name, report);
}

QString ReportStore::uniqueName(const QString &basedOn) const
{
    QString candidate = basedOn + QStringLiteral(" copy");
    // Asks report, so shipped and user names both count as taken. The first number tried is 2, and
    // copying "Sales copy" begins with "Sales copy copy".
    for (qint64 counter = 2; report(candidate); ++counter)
        candidate = basedOn + QStringLiteral(" copy ") + QString::number(counter);
    return candidate;
}

ReportDefinition ReportStore::duplicate(const QString &name)
{
    const std::optional<ReportDefinition> original = report(name);
    if (!original)
        throw BrevastolError(QStringLiteral("There is no report called “%@”."), {name});
    // Only name and title change. The free name also keeps save from refusing the copy as a
    // shipped report.
    ReportDefinition copy = *original;
    copy.name = uniqueName(name);
    copy.title = original->title + QStringLiteral(" (copy)");
    save(copy);
    return copy;
}

void ReportStore::deleteReport(const QString &name)
{
    if (isShipped(name))
        throw BrevastolError(QStringLiteral("“%@” came with the application and cannot be deleted."), {name});
    if (!m_userReports.contains(name))
        return;
    // A name that cannot be a file in the folder never had a file the store wrote.
    if (!namesFileElsewhere(name)) {
        QFile file(filePath(name));
        // A file left behind would bring the report back at the next start.
        if (file.exists() && !file.remove())
            throw BrevastolError(QStringLiteral("“%@” could not be deleted."), {name}, file.errorString());
    }
    // If a shipped report has the same name, lookups return it again from here on.
    m_userReports.remove(name);
}

} // namespace brevastol
