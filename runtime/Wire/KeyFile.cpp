/*
 * Loads and saves JSON objects that hold keys and converts their dates, with unreadable input
 * coming out as none, so a caller must look for the file itself to tell missing from damaged.
 */
#include "Wire/KeyFile.h"

#include "Support/JsonWriter.h"
#include "Support/Logbook.h"
#include "Support/PrivateFile.h"

#include <QFile>
#include <QJsonDocument>

#include <cmath>

namespace brevastol::KeyFile {

namespace {

const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

} // namespace

std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // An empty file and valid JSON with an array at the top are refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void setAside(const QString &path, const QString &subsystem)
{
    const QString aside = PrivateFile::setAside(path);
    Logbook::shared().error(QStringLiteral("“") + path + QStringLiteral("” could not be used and was moved to “")
                                + aside + QStringLiteral("”; a new key was made in its place."),
                            subsystem);
}

void write(const QString &path, const QJsonObject &object)
{
    PrivateFile::write(path, JsonWriter::encode(object));
}

double toJson(const QDateTime &date)
{
    // One minute and half a second into 2001 gives 60.5; dates before 2001 are negative.
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

std::optional<QDateTime> dateFromJson(const QJsonValue &json)
{
    if (!json.isDouble())
        return std::nullopt;
    const double seconds = json.toDouble();
    // Far outside any date a file of this system holds, and outside what a QDateTime can.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return std::nullopt;
    // The limit above keeps the product within 1e16 milliseconds, well inside 64 bits. A fraction
    // such as 0.001 has no exact binary form, so cutting off instead of rounding could lose a
    // millisecond.
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

} // namespace brevastol::KeyFile
