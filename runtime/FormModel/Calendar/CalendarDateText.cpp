/*
 * Turns a date into text through ICU, using the default Qt locale and a field template. The entry
 * point asks a per-thread cache for a formatter, which is built on a miss from the pattern ICU
 * finds best for the template. If none can be built, the text falls back to the ISO form.
 */
#include "FormModel/Calendar/CalendarDateText.h"

#include <QLocale>
#include <map>
#include <memory>
#include <string>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace brevastol::CalendarDateText {

namespace {

icu::UnicodeString icuText(const QString &text)
{
    // Both string types hold UTF-16, so the units are copied without conversion.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// Making a formatter costs far more than using one, and the grid draws dozens of dates
// per pass: each is kept by locale, template and zone.
icu::SimpleDateFormat *format(const QString &skeleton, const QTimeZone &timeZone)
{
    // Each thread has its own map because an ICU formatter must not be used by two threads at
    // once. The map owns the formatters, so callers must not delete the pointer they get.
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const QByteArray localeTag = QLocale().bcp47Name().toUtf8();
    const QByteArray zoneId = timeZone.isValid() ? timeZone.id() : QByteArray("UTC");
    // The locale is read on each call and is part of the key, so a changed default locale gets a
    // new formatter.
    const std::string key = (localeTag + '|' + skeleton.toUtf8() + '|' + zoneId).toStdString();
    if (const auto found = formats.find(key); found != formats.end())
        return found->second.get();

    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(localeTag.constData(), status);
    if (U_FAILURE(status)) {
        // ICU calls do nothing while the status holds a failure, so it is reset before going on
        // with US English.
        status = U_ZERO_ERROR;
        locale = icu::Locale("en_US");
    }
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icuText(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // The formatter takes ownership of the zone.
    made->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.toStdString())));
    return formats.emplace(key, std::move(made)).first->second.get();
}

} // namespace

QString text(const QDateTime &date, const QString &skeleton, const QTimeZone &timeZone)
{
    if (!date.isValid())
        return QString();
    icu::SimpleDateFormat *formatter = format(skeleton, timeZone);
    if (!formatter)
        return date.toTimeZone(timeZone).toString(Qt::ISODate);
    icu::UnicodeString result;
    formatter->format(UDate(date.toMSecsSinceEpoch()), result);
    // The length is passed because the ICU buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}

} // namespace brevastol::CalendarDateText
