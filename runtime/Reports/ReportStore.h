#pragma once

#include "Reports/ReportDefinition.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace brevastol {

// The reports of a running application: those that came with it, which nobody
// changes, and the user's own, one JSON file each in the user's folder. A user
// report of the same name as a shipped one takes its place. Used on the main thread.
class ReportStore {
public:
    // One line of the report list.
    struct Entry {
        QString name;
        QString table;
        QString title;
        bool isShipped = false;
        bool operator==(const Entry &) const = default;
    };

    // The per-user data folder of the application, then "Reports". Creates nothing.
    static QString defaultUserFolder(const QString &bundleIdentifier);

    ReportStore(QMap<QString, ReportDefinition> shipped, QString userFolder);

    const QMap<QString, ReportDefinition> &shipped() const { return m_shipped; }
    const QString &userFolder() const { return m_userFolder; }
    const QMap<QString, ReportDefinition> &userReports() const { return m_userReports; }

    // Rereads the user folder. Unreadable files are left out (and noted in the log
    // book); a missing folder means no user reports. Never fails.
    void reloadUserReports();

    // The user's report of that name, else the shipped one; names match exactly.
    std::optional<ReportDefinition> report(const QString &name) const;
    // Shipped reports, then the user's, each part sorted by name.
    QList<Entry> entries() const;
    QList<Entry> entries(const QString &forTable) const;
    // Shipped and not replaced by a user report.
    bool isShipped(const QString &name) const;

    // Writes the report's file in the user folder, replacing any earlier one.
    void save(const ReportDefinition &report);
    // "‹base› copy", else "‹base› copy 2", "‹base› copy 3" … whichever names no report.
    QString uniqueName(const QString &basedOn) const;
    // Saves a copy under a free name, titled "‹title› (copy)", and returns it.
    ReportDefinition duplicate(const QString &name);
    // Removes a user report and its file; a name the user has no report of is left alone.
    // Throws, keeping the report, when its file cannot be removed.
    void deleteReport(const QString &name);

private:
    QString filePath(const QString &name) const;

    QMap<QString, ReportDefinition> m_shipped;
    QString m_userFolder;
    QMap<QString, ReportDefinition> m_userReports;
};

} // namespace brevastol
