/*
 * Turns the bytes of a feed document into an UpdateRelease. parse() walks down to the object
 * "latest" and gives up if version, build or day is unusable. Each helper checks the type and the
 * value of one member and returns an empty result when either is wrong, which parse() treats as
 * fatal for a required member and as absent for an optional one.
 */
#include "preferences/UpdateRelease.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace brevastol {

namespace {

// A JSON number that is a whole number a signed 64-bit integer can hold.
std::optional<qint64> integerMember(const QJsonValue &value)
{
    // A number in quotes is a string and is refused: 1200 passes, "1200" and 12.5 do not.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // 2^63 itself is out of range; every double below it converts exactly.
    if (number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return std::nullopt;
    // Needs the range check above, as casting a double that the integer type cannot hold is
    // undefined behaviour.
    return static_cast<qint64>(number);
}

// Exactly "yyyy-MM-dd", read as the start of that day in GMT.
std::optional<QDateTime> dayMember(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString text = value.toString();
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape, this the calendar: "2025-02-30" passes the first and
    // fails here, while "2025-2-3" already fails the pattern.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

std::optional<QUrl> httpsMember(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Strict mode rejects a malformed address, where QUrl's default mode would try to repair it.
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QStringList highlightsMember(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QStringList highlights;
    for (const QJsonValue &element : value.toArray()) {
        // One element that is no string empties the whole list: ["A", 3] gives no highlights, not
        // just "A".
        if (!element.isString())
            return {};
        highlights.append(element.toString());
    }
    return highlights;
}

} // namespace

std::optional<UpdateRelease> UpdateRelease::parse(const QByteArray &document)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    // A missing member comes back as an undefined value, which fails the type checks here and
    // below like a wrong type.
    const QJsonValue latestValue = json.object().value(QStringLiteral("latest"));
    if (!latestValue.isObject())
        return std::nullopt;
    const QJsonObject latest = latestValue.toObject();

    const QJsonValue version = latest.value(QStringLiteral("version"));
    const std::optional<qint64> build = integerMember(latest.value(QStringLiteral("build")));
    const std::optional<QDateTime> released = dayMember(latest.value(QStringLiteral("released")));
    // `!build` asks whether a number was read, not whether it is zero, so build 0 is accepted.
    if (!version.isString() || !build || !released)
        return std::nullopt;

    UpdateRelease release;
    release.version = version.toString();
    release.build = *build;
    release.released = *released;
    if (const QJsonValue headline = latest.value(QStringLiteral("headline")); headline.isString())
        release.headline = headline.toString();
    if (const QJsonValue summary = latest.value(QStringLiteral("summary")); summary.isString())
        release.summary = summary.toString();
    release.highlights = highlightsMember(latest.value(QStringLiteral("highlights")));
    release.notes = httpsMember(latest.value(QStringLiteral("notes")));
    release.download = httpsMember(latest.value(QStringLiteral("download")));
    release.sizeBytes = integerMember(latest.value(QStringLiteral("sizeBytes")));
    return release;
}

} // namespace brevastol
