/*
 * Gathers facts about the user and the computer from Qt, the account database, the environment and
 * two system files, keeping no state between calls. Language texts pass through namedLanguage,
 * which reduces an entry to a Qt language or to nothing, so that the preferred-language list and
 * the name lookup agree on what counts as a language. Where a source has no answer, most readers
 * fall back to a fixed or second-best value instead of reporting an error.
 */
#include "Scripting/SystemInformation.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QSysInfo>
#include <QThread>
#include <QTimeZone>

#include <pwd.h>
#include <unistd.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <vector>

namespace brevastol::SystemInformation {

namespace {

// The language a locale or preferred-language entry names; none for the C locale
// and for texts that name no language at all.
std::optional<QLocale::Language> namedLanguage(const QString &entry)
{
    // Cuts at the first hyphen and then at the first underscore, so "de-CH" gives "de", "en_GB"
    // gives "en" and "zh_Hant-TW" gives "zh".
    const QString code = entry.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).trimmed().toLower();
    if (code.isEmpty())
        return std::nullopt;
    const QLocale::Language language = QLocale::codeToLanguage(code);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return std::nullopt;
    return language;
}

QString readPrettyHostName()
{
    QFile file(QStringLiteral("/etc/machine-info"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray key = QByteArrayLiteral("PRETTY_HOSTNAME=");
    while (!file.atEnd()) {
        // Trimming also removes the line break, which would otherwise hide the closing quote from
        // the test below.
        const QByteArray line = file.readLine().trimmed();
        if (!line.startsWith(key))
            continue;
        QByteArray value = line.mid(key.size());
        // One matching pair of quotes is removed. The size test comes first because front() and
        // back() need a non-empty value, and because a lone quote would match itself.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value).trimmed();
    }
    return {};
}

} // namespace

// A snapshot: the values are worked out during this call and do not follow later changes. The
// calling thread matters, since appearance() depends on it.
QVariantMap facts()
{
    return {
        {QStringLiteral("language"), language()},
        {QStringLiteral("languages"), languages()},
        {QStringLiteral("region"), region()},
        {QStringLiteral("locale"), localeIdentifier()},
        {QStringLiteral("timeZone"), timeZone()},
        {QStringLiteral("appearance"), appearance()},
        {QStringLiteral("userName"), userName()},
        {QStringLiteral("computerName"), computerName()},
        {QStringLiteral("isSandboxed"), isSandboxed()},
    };
}

QString language()
{
    // This is the application's default locale, whereas languages() asks the system locale, so the
    // two can disagree.
    const QLocale::Language current = QLocale().language();
    if (current == QLocale::AnyLanguage || current == QLocale::C)
        return QStringLiteral("en");
    return QLocale::languageToCode(current);
}

QStringList languages()
{
    return languageCodes(QLocale::system().uiLanguages());
}

QStringList languageCodes(const QStringList &preferredLanguages)
{
    QStringList codes;
    for (const QString &entry : preferredLanguages) {
        if (const std::optional<QLocale::Language> language = namedLanguage(entry)) {
            // Going back from the language to its code gives one spelling to compare: "de-CH",
            // "de", "en_GB" becomes "de", "en".
            const QString code = QLocale::languageToCode(*language);
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    if (codes.isEmpty())
        codes.append(QStringLiteral("en"));
    return codes;
}

QString region()
{
    const QLocale::Territory territory = QLocale().territory();
    return territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
}

QString localeIdentifier()
{
    // The C locale is named "C" here, although language() answers "en" for it.
    return QLocale().name();
}

QString timeZone()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QString appearance()
{
    // The palette belongs to the application's own thread; elsewhere, and without a
    // windowed application, there is no appearance to read.
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return QStringLiteral("light");
    const QPalette palette = QGuiApplication::palette();
    // Compares the two colours with each other, not with a fixed threshold: window 50 and text 230
    // is dark, and equal values count as light.
    const bool dark = palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QString userName()
{
    const uid_t user = getuid();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system states no limit, hence the fallback size. The strings in
    // `entry` point into this buffer, so they must be copied out before it goes.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    // A return of 0 with `found` still null means that the user has no account entry; the
    // environment is asked then.
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        // The first field of the comment is the full name; the others are rooms and telephones.
        const QString fullName = QString::fromUtf8(found->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        if (!fullName.isEmpty())
            return fullName;
        return QString::fromUtf8(found->pw_name);
    }
    return qEnvironmentVariable("USER");
}

QString computerName()
{
    const QString pretty = readPrettyHostName();
    return pretty.isEmpty() ? QSysInfo::machineHostName() : pretty;
}

bool isSandboxed()
{
    for (const char *variable : {"APP_SANDBOX_CONTAINER_ID", "FLATPAK_ID", "SNAP"}) {
        // Being set is enough; an empty value counts too.
        if (qEnvironmentVariableIsSet(variable))
            return true;
    }
    return QFile::exists(QStringLiteral("/.flatpak-info"));
}

std::optional<QString> languageName(const QString &code)
{
    const std::optional<QLocale::Language> language = namedLanguage(code);
    if (!language)
        return std::nullopt;
    // The cleaned code is what ICU is asked for, so "DE-ch" is looked up as "de" and the
    // comparison below uses that form as well.
    const QByteArray asked = QLocale::languageToCode(*language).toLatin1();
    const QLocale current;
    const QByteArray display = current.language() == QLocale::C ? QByteArrayLiteral("en") : current.name().toLatin1();
    icu::UnicodeString name;
    icu::Locale(asked.constData()).getDisplayLanguage(icu::Locale(display.constData()), name);
    // ICU's buffer need not end in a null character, so the length is passed along.
    const QString text = QString(reinterpret_cast<const QChar *>(name.getBuffer()), name.length());
    // The system names a language it does not know by its code.
    if (text.isEmpty() || text.compare(QString::fromLatin1(asked), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

} // namespace brevastol::SystemInformation
