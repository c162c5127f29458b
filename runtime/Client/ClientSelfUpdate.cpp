/*
 * Swaps an application bundle on disk for the one in an archive, by renames within one folder.
 * install() checks and unpacks first, then renames the old bundle out and the new one in, and
 * tries to undo the first rename if the second fails. Until that first rename a failure leaves the
 * running bundle as it was. The path it returns is what relaunch() can start, after executableOf()
 * has turned it into a program file.
 */
#include "Client/ClientSelfUpdate.h"

#include "Player/ApplicationStartup.h"
#include "Wire/ClientArchive.h"
#include "Support/BrevastolError.h"
#include "Support/BrevastolVersion.h"
#include "Support/Logbook.h"
#include "Support/SafeUnpacking.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>

namespace brevastol::ClientSelfUpdate {

namespace {

// Renames without ever replacing what is at the target.
bool moveIfFree(const QString &from, const QString &to, QString &reason)
{
    // The kernel checks the target and renames in one step, so nothing that appears there in
    // between is overwritten. An occupied target fails with EEXIST, and a rename across file
    // systems fails too.
    if (renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                  RENAME_NOREPLACE)
        == 0)
        return true;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Picks the first free name beside the bundle: for Notes.app that is “Notes (previous).app”, then
// “Notes (previous 2).app” and so on. The name is not reserved, so the rename in install() must
// still refuse a target taken meanwhile.
QString asideName(const QFileInfo &running)
{
    const QDir home = running.absoluteDir();
    const QString base = running.completeBaseName();
    QString name = base + QStringLiteral(" (previous).app");
    // A dangling link occupies its name although exists() is false for it.
    for (int number = 2; QFileInfo::exists(home.filePath(name)) || QFileInfo(home.filePath(name)).isSymLink(); ++number)
        name = base + QStringLiteral(" (previous ") + QString::number(number) + QStringLiteral(").app");
    return home.filePath(name);
}

} // namespace

void unpack(const QByteArray &archive, const QString &folder)
{
    // The three callbacks only build the errors. Their order matters: unpacking failed, a path
    // leads outside, an entry is of an unsupported kind.
    SafeUnpacking::unpack(archive, folder,
                          {[](const QString &reason) {
                               return BrevastolError(QStringLiteral("The update from the server could not be unpacked — nothing was touched."),
                                                     {}, reason);
                           },
                           [](const QString &path) {
                               return BrevastolError(QStringLiteral("The update from the server holds “%@”, which leads outside the application — nothing was touched."),
                                                     {path});
                           },
                           [](const QString &path) {
                               return BrevastolError(QStringLiteral("The update from the server holds “%@”, which is neither a file, a folder nor a link — nothing was touched."),
                                                     {path});
                           }});
}

QString install(const QByteArray &archive, const QByteArray &signature, const QString &over, bool verifySignature)
{
    // Checked before a single byte of it is written anywhere.
    if (verifySignature && !ClientArchive::verify(archive, signature))
        throw BrevastolError(QStringLiteral("The update's signature did not verify — nothing was touched."));

    const QFileInfo running(over);
    const QDir home = running.absoluteDir();
    // Beside the running application, so that moving the new one in is a rename on one
    // file system; removed with whatever it still holds.
    QTemporaryDir update(home.filePath(QStringLiteral(".BrevastolUpdate-XXXXXX")));
    if (!update.isValid())
        throw BrevastolError(QStringLiteral("The update could not be unpacked beside the application — nothing was touched."),
                             {}, update.errorString());
    const QString unpacked = update.filePath(QStringLiteral("unpacked"));
    unpack(archive, unpacked);

    QStringList applications;
    // Hidden and System bring dot names and broken links into the listing, so that an odd second
    // .app is counted as well.
    const QStringList names = QDir(unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.endsWith(QStringLiteral(".app")))
            applications.append(name);
    }
    // value(0) gives an empty string for an empty list, where first() must not be called; the
    // count below then rejects it.
    const QFileInfo fresh(QDir(unpacked).filePath(applications.value(0)));
    // isDir() follows links, so a link to a folder needs the separate test.
    if (applications.size() != 1 || !fresh.isDir() || fresh.isSymLink())
        throw BrevastolError(QStringLiteral("The update from the server did not unpack to one application — nothing was touched."));

    const QString aside = asideName(running);
    QString reason;
    if (!moveIfFree(running.absoluteFilePath(), aside, reason))
        throw BrevastolError(QStringLiteral("The running application could not be moved aside — nothing was touched."), {},
                             reason);
    // The name comes from the archive, not from the running bundle: if Notes.app is updated with
    // an archive holding Writer.app, the result is Writer.app in the same folder.
    const QString installed = home.filePath(applications.first());
    // Something else already standing under that name makes this fail instead of being replaced.
    if (!moveIfFree(fresh.absoluteFilePath(), installed, reason)) {
        // A string of its own, so that the error below still tells why the new version could not
        // be moved.
        QString ignored;
        moveIfFree(aside, running.absoluteFilePath(), ignored);
        throw BrevastolError(QStringLiteral("The new version could not be moved into place — the old one is back where it was. %@"),
                             {reason});
    }
    // The new version is in place by now, so a failed move to the trash is not an error: the old
    // bundle keeps its aside name and the log says so.
    const bool trashed = QFile::moveToTrash(aside);
    Logbook::shared().info(QStringLiteral("Updated from the server: ") + applications.first() + QStringLiteral("; ")
                               + (trashed ? QStringLiteral("the previous version was moved to the Trash.")
                                          : QStringLiteral("the previous version stays beside it as “")
                                                + QFileInfo(aside).fileName() + QStringLiteral("”.")),
                           QStringLiteral("connection"));
    return installed;
}

// infoValue() is given the Contents/MacOS folder, not the bundle. With CFBundleExecutable set to
// Notes, /apps/Notes.app gives /apps/Notes.app/Contents/MacOS/Notes.
QString executableOf(const QString &application)
{
    const QString programs = QDir(application).filePath(QStringLiteral("Contents/MacOS"));
    const QString name = ApplicationStartup::infoValue(programs, QStringLiteral("CFBundleExecutable"))
                             .value_or(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    return QDir(programs).filePath(name);
}

// The quit is queued, so the caller can finish and return to the event loop before the program
// ends.
void relaunch(const QString &application)
{
    QProcess::startDetached(application.isEmpty() ? QCoreApplication::applicationFilePath() : executableOf(application), {});
    // The running application ends even when the new one did not start.
    if (QCoreApplication *running = QCoreApplication::instance())
        QMetaObject::invokeMethod(running, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

std::optional<QString> runningBundle(const QString &executableFolder)
{
    return enclosingBundle(executableFolder);
}

} // namespace brevastol::ClientSelfUpdate
