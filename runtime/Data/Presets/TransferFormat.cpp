/*
 * Turns the file formats of a transfer into stored text, labels and file extensions and back
 * again, with lookups by raw text going through allCases, so a case left out of that list could
 * not be read back.
 */
#include "Data/Presets/TransferFormat.h"

#include <QFileInfo>

namespace brevastol {

std::optional<TransferFormat> TransferFormat::fromRawValue(const QString &rawValue)
{
    for (TransferFormat format : allCases()) {
        if (format.rawValue() == rawValue)
            return format;
    }
    return std::nullopt;
}

QList<TransferFormat> TransferFormat::allCases()
{
    return {text, csv, json, xml, sql};
}

TransferFormat TransferFormat::guessed(const QString &path)
{
    // Only the file name is searched, so a dot in a folder's name does not count: “a.csv/list” is
    // plain text. The last dot decides: “data.v2.CSV” gives “csv”, and a name that ends in a dot
    // gives an empty extension, hence text.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == u"csv")
        return csv;
    if (extension == u"json")
        return json;
    if (extension == u"xml")
        return xml;
    if (extension == u"sql")
        return sql;
    return text;
}

QString TransferFormat::rawValue() const
{
    switch (m_case) {
    case text: return QStringLiteral("text");
    case csv: return QStringLiteral("csv");
    case json: return QStringLiteral("json");
    case xml: return QStringLiteral("xml");
    case sql: return QStringLiteral("sql");
    }
    return {};
}

QString TransferFormat::displayName() const
{
    switch (m_case) {
    case text: return QStringLiteral("Text (tab-delimited)");
    case csv: return QStringLiteral("CSV");
    case json: return QStringLiteral("JSON");
    case xml: return QStringLiteral("XML");
    case sql: return QStringLiteral("SQL (INSERT statements)");
    }
    return {};
}

QString TransferFormat::fileExtension() const
{
    return m_case == text ? QStringLiteral("txt") : rawValue();
}

} // namespace brevastol
