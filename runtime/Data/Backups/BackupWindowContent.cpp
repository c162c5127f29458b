/*
 * Keeps the state behind a backup window and carries out its user's operations, with no widgets of
 * its own. An operation asks its question through the prompts, calls the BackupService, and puts
 * the outcome into the message or the problem. Successful changes to the backups, folder or
 * password end in reload(), which reads the list, the settings and the password's presence afresh
 * and then tells the view. The texts and the headline are worked out from that state on request,
 * so a view redraws by asking again. A backup runs in two halves, so that the working state can be
 * drawn before the copying blocks the thread.
 */
#include "Data/Backups/BackupWindowContent.h"

#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/RuntimeText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>

#include <cmath>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace brevastol {

namespace {

// Older than this, the newest backup turns the headline orange.
constexpr double weekInSeconds = 604800;

icu::UnicodeString unicode(const QString &text)
{
    // Both sides hold UTF-16, so the units are copied unconverted; the length counts code units,
    // not characters.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString qtText(const icu::UnicodeString &text)
{
    // ICU's buffer need not end in a null character, so the length must be passed along.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString grouped(std::int64_t number)
{
    return QLocale().toString(qint64(number));
}

} // namespace

BackupWindowContent::BackupWindowContent(std::shared_ptr<BackupService> service, RestoreAction restore)
    : m_service(std::move(service)), m_restore(std::move(restore))
{
    // Queued work can outlive this object. It holds only a weak pointer to the lifetime token,
    // which expires when the object is destroyed.
    const std::weak_ptr<const void> alive = m_lifetime;
    prompts.later = [alive](std::function<void()> work) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, work = std::move(work)] {
                if (alive.lock())
                    work();
            },
            Qt::QueuedConnection);
    };
}

BackupWindowContent::~BackupWindowContent() = default;

void BackupWindowContent::notify()
{
    if (changed)
        changed();
}

QString BackupWindowContent::errorText(const std::exception &error)
{
    if (const auto *brevastolError = dynamic_cast<const BrevastolError *>(&error))
        return brevastolError->message();
    return QString::fromUtf8(error.what());
}

// MARK: What is shown

std::optional<DatabaseBackup::Info> BackupWindowContent::newest() const
{
    if (backups.isEmpty())
        return std::nullopt;
    // DatabaseBackup::list sorts by creation time, newest first, so no search is needed; another
    // order would make the headline wrong.
    return backups.first();
}

BackupWindowContent::Headline BackupWindowContent::state() const
{
    return state(settings, newest(), m_service->environment().now(), m_service->environment().timeZone);
}

BackupWindowContent::Headline BackupWindowContent::state(const BackupService::Settings &settings,
                                                         const std::optional<DatabaseBackup::Info> &newest,
                                                         const QDateTime &now, const QTimeZone &zone)
{
    // Checked before the age: a copy made a minute ago still gives an orange headline when it had
    // to go to the standard folder.
    if (settings.lastFallbackReason) {
        return {QStringLiteral("exclamationmark.triangle.fill"), Tint::orange,
                T(QStringLiteral("The last copies are on this computer")),
                QStringLiteral("The chosen folder could not be reached: ") + *settings.lastFallbackReason};
    }
    if (!newest) {
        return {QStringLiteral("clock.badge.questionmark"), Tint::orange, T(QStringLiteral("No backup yet")),
                settings.isAutomatic ? T(QStringLiteral("One is made automatically once something has changed."))
                                     : T(QStringLiteral("Automatic backups are switched off."))};
    }
    // A package dated in the future gives a negative age, which reads as "just now" and stays
    // green.
    const double age = double(newest->created.msecsTo(now)) / 1000.0;
    const QString headline = T(QStringLiteral("Last backed up %@"), ago(age));
    // Exactly 604800 seconds is still green and reads "7 days ago"; orange starts above that.
    if (age > weekInSeconds)
        return {QStringLiteral("clock.badge.exclamationmark"), Tint::orange, headline, summary(*newest, zone)};
    return {QStringLiteral("checkmark.shield.fill"), Tint::green, headline, summary(*newest, zone)};
}

QString BackupWindowContent::ago(double seconds)
{
    const auto count = [](double value) { return QString::number(qint64(std::round(value))); };
    if (seconds < 90)
        return T(QStringLiteral("just now"));
    if (seconds < 5400)
        return T(QStringLiteral("%@ minutes ago"), count(seconds / 60));
    if (seconds < 172800)
        return T(QStringLiteral("%@ hours ago"), count(seconds / 3600));
    return T(QStringLiteral("%@ days ago"), count(seconds / 86400));
}

QString BackupWindowContent::dateText(const QDateTime &moment, bool longDate, const QTimeZone &zone)
{
    QString localeName = QLocale().name();
    // Qt's "C" locale names no language or region, so ICU is given American English instead.
    if (localeName == QLatin1String("C"))
        localeName = QStringLiteral("en_US");
    const icu::Locale locale(localeName.toLatin1().constData());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        longDate ? icu::DateFormat::kLong : icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    if (!format)
        return QLocale().toString(moment.toTimeZone(zone), QLocale::ShortFormat);
    // The format takes ownership of the zone, so it is not deleted here. ICU answers an id it does
    // not know with GMT, not with null.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(unicode(QString::fromUtf8(zone.id()))));
    icu::UnicodeString result;
    // ICU's UDate counts milliseconds since 1970, the same unit Qt gives, so nothing is scaled.
    format->format(UDate(moment.toMSecsSinceEpoch()), result);
    return qtText(result);
}

namespace {

QString recordCountText(qint64 count)
{
    return (count == 1 ? QStringLiteral("%1 record") : QStringLiteral("%1 records")).arg(grouped(count));
}

} // namespace

QString BackupWindowContent::summary(const DatabaseBackup::Info &backup, const QTimeZone &zone)
{
    // A package listed by placeholder() has no record count read from it, so its protection is
    // shown in place of a number.
    return dateText(backup.created, true, zone) + QStringLiteral(" · ")
           + (backup.needsPassword ? QStringLiteral("protected") : recordCountText(backup.recordCount));
}

QString BackupWindowContent::rowTitle(const DatabaseBackup::Info &backup, const QTimeZone &zone)
{
    return dateText(backup.created, false, zone);
}

QStringList BackupWindowContent::rowFacts(const DatabaseBackup::Info &backup)
{
    // SI units count in thousands: 1500000 bytes show as 1.5 MB in English.
    QStringList facts{backup.needsPassword ? QStringLiteral("Password protected") : recordCountText(backup.recordCount),
                      QLocale().formattedDataSize(backup.byteSize, 1, QLocale::DataSizeSIFormat)};
    if (!backup.applicationVersion.isEmpty())
        facts.append(T(QStringLiteral("Version %@"), backup.applicationVersion));
    return facts;
}

std::optional<std::pair<QString, bool>> BackupWindowContent::status() const
{
    if (problem)
        return std::pair(*problem, true);
    if (message)
        return std::pair(*message, false);
    return std::nullopt;
}

QString BackupWindowContent::folderName() const
{
    return QFileInfo(m_service->chosenFolder()).fileName();
}

QString BackupWindowContent::folderParent() const
{
    return QFileInfo(m_service->chosenFolder()).path();
}

// MARK: What the user does

void BackupWindowContent::reload()
{
    // The selection is left as it is and may name a package that is gone; restoreSelected() looks
    // it up again.
    backups = m_service->list();
    settings = m_service->settings();
    hasOwnPassword = m_service->ownPassword().has_value();
    notify();
}

void BackupWindowContent::backUpNow()
{
    problem.reset();
    isWorking = true;
    notify();
    const std::weak_ptr<const void> alive = m_lifetime;
    // The check is repeated here because a view may put its own function in prompts.later, one
    // that knows nothing of the lifetime token.
    auto work = [alive, this] {
        if (alive.lock())
            finishBackUp();
    };
    // Without a way to postpone it, the work runs at once and is finished when this method
    // returns.
    if (prompts.later)
        prompts.later(std::move(work));
    else
        work();
}

void BackupWindowContent::finishBackUp()
{
    try {
        const DatabaseBackup::Info made = m_service->backUp();
        isWorking = false;
        message = grouped(made.recordCount) + QStringLiteral(" records copied.");
        // Inside the try, so a failure while listing is shown as a problem as well. The message is
        // set first because reload() notifies the view.
        reload();
    } catch (const std::exception &error) {
        isWorking = false;
        problem = errorText(error);
        notify();
    }
}

void BackupWindowContent::restoreSelected()
{
    if (!selection)
        return;
    const auto chosen = std::find_if(backups.cbegin(), backups.cend(),
                                     [this](const DatabaseBackup::Info &info) { return info.url == *selection; });
    if (chosen == backups.cend())
        return;
    // A copy, since the dialogs below may run an event loop in which a reload replaces the list.
    const DatabaseBackup::Info backup = *chosen;

    std::optional<QString> password;
    if (backup.needsPassword) {
        const std::optional<QString> own = m_service->ownPassword();
        // The stored password is tried first, and the user is asked only when there is none or it
        // does not open this package, as after a password change.
        if (own && m_service->opens(backup.url, *own))
            password = own;
        else if (prompts.askForPassword)
            password = prompts.askForPassword();
        // Only a missing answer cancels; an empty password is passed on as typed.
        if (!password)
            return;
    }
    if (!prompts.confirmRestore || !prompts.confirmRestore(backup))
        return;
    if (m_restore)
        m_restore(backup.url, password);
}

void BackupWindowContent::chooseFolder()
{
    const std::optional<QString> folder = prompts.chooseFolder ? prompts.chooseFolder() : std::nullopt;
    if (!folder)
        return;
    try {
        // Throws when the folder fails its checks; the list and settings shown then stay as they
        // were.
        m_service->useFolder(*folder);
    } catch (const std::exception &error) {
        problem = errorText(error);
        notify();
        return;
    }
    problem.reset();
    message.reset();
    reload();
}

void BackupWindowContent::showFolder()
{
    // Opened by the desktop's file manager; a program without a desktop says so instead.
    try {
        desktopHost()->openFile(m_service->chosenFolder());
    } catch (const std::exception &error) {
        problem = errorText(error);
        notify();
    }
}

void BackupWindowContent::setOwnPassword()
{
    const auto typed = prompts.askNewPassword ? prompts.askNewPassword() : std::nullopt;
    if (!typed)
        return;
    // Compared before the test for emptiness, so one empty field beside a filled one counts as a
    // mismatch. Two empty ones must be stopped here, because the service takes an empty password
    // as an order to remove the stored one.
    if (typed->first != typed->second) {
        problem = QStringLiteral("The two passwords are not the same — nothing was changed.");
    } else if (typed->first.isEmpty()) {
        problem = QStringLiteral("An empty password protects nothing — nothing was changed.");
    } else {
        try {
            m_service->setOwnPassword(typed->first);
        } catch (const std::exception &error) {
            // The keyring's refusal is told, never passed off as protection.
            problem = errorText(error);
            notify();
            return;
        }
        problem.reset();
        message = QStringLiteral("New copies are protected by the password. Existing ones keep what protected them.");
        reload();
        return;
    }
    // Reached only by the two refusals above; the other paths have already notified the view.
    notify();
}

void BackupWindowContent::removeOwnPassword()
{
    try {
        m_service->removeOwnPassword();
    } catch (const std::exception &error) {
        problem = errorText(error);
        notify();
        return;
    }
    problem.reset();
    message = QStringLiteral("New copies use the application's own key again.");
    reload();
}

void BackupWindowContent::setAutomatic(bool isAutomatic)
{
    settings.isAutomatic = isAutomatic;
    m_service->setSettings(settings);
    notify();
}

bool BackupWindowContent::commitKeep(const QString &text)
{
    bool isNumber = false;
    // Read in the user's locale: in English "1,000" gives 1000, while "ten" is refused and leaves
    // the settings untouched.
    const qint64 count = QLocale().toLongLong(text.trimmed(), &isNumber);
    if (!isNumber)
        return false;
    // Both 0 and -5 become 1, the number rotation would use for them, so the window shows what
    // really applies. No package is removed here.
    settings.keep = std::max<qint64>(1, count);
    m_service->setSettings(settings);
    notify();
    return true;
}

} // namespace brevastol
