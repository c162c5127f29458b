#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace brevastol {

// The newest release as the update feed describes it: a JSON object whose member "latest"
// holds "version", "build" (an integer), "released" ("yyyy-MM-dd") and, optionally,
// "headline", "summary", "highlights", "notes", "download" and "sizeBytes".
//
// The two addresses are taken only as https addresses: the update window hands them to
// the desktop's browser, and a plain or odd address from a feed is not passed on.
struct UpdateRelease {
    QString version;
    // The only value compared with the installed build.
    qint64 build = 0;
    // Midnight GMT at the start of the day of publication.
    QDateTime released;
    QString headline;
    QString summary;
    QStringList highlights;
    std::optional<QUrl> notes;
    std::optional<QUrl> download;
    std::optional<qint64> sizeBytes;

    bool operator==(const UpdateRelease &) const = default;

    // The release of a feed document; none when the document is not JSON, has no object
    // "latest", or lacks one of the three required members. Optional members that are
    // malformed are left out one by one.
    static std::optional<UpdateRelease> parse(const QByteArray &document);
};

} // namespace brevastol
