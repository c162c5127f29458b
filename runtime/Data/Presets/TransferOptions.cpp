/*
 * Builds the settings of a transfer from arguments, script objects or stored JSON, and writes them
 * back as JSON. Script objects are read leniently: a value of the wrong type leaves the default in
 * place. Stored JSON is read strictly: the first value that does not fit ends the reading with an
 * exception. The keys and raw values that toJson writes are the ones read expects, so the two have
 * to change together.
 */
#include "Data/Presets/TransferOptions.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"

#include <QVariantMap>

namespace brevastol {

std::optional<TransferOptions::LineEnding> TransferOptions::LineEnding::fromRawValue(const QString &rawValue)
{
    for (LineEnding ending : allCases()) {
        if (ending.rawValue() == rawValue)
            return ending;
    }
    return std::nullopt;
}

QList<TransferOptions::LineEnding> TransferOptions::LineEnding::allCases()
{
    return {lineFeed, carriageReturnLineFeed};
}

QString TransferOptions::LineEnding::rawValue() const
{
    // The choices here, in displayName and in text take whatever is not lineFeed as CRLF, so a
    // third case needs its own branch in all three.
    return m_case == lineFeed ? QStringLiteral("lineFeed") : QStringLiteral("carriageReturnLineFeed");
}

QString TransferOptions::LineEnding::displayName() const
{
    return m_case == lineFeed ? QStringLiteral("LF (macOS, Linux)") : QStringLiteral("CRLF (Windows)");
}

QString TransferOptions::LineEnding::text() const
{
    return m_case == lineFeed ? QStringLiteral("\n") : QStringLiteral("\r\n");
}

QString TransferOptions::defaultDelimiter(TransferFormat format)
{
    return format == TransferFormat::text ? QStringLiteral("\t") : QStringLiteral(",");
}

TransferOptions TransferOptions::make(TransferFormat format, TransferEncoding encoding, std::optional<QString> delimiter,
                                      QString textQualifier, bool hasHeaderRow, LineEnding lineEnding,
                                      bool stopsAtFirstProblem, std::optional<QString> keyField)
{
    TransferOptions options;
    options.format = format;
    options.encoding = encoding;
    // A delimiter that is present but empty is kept; only an absent one takes the format's
    // default.
    options.delimiter = delimiter ? *delimiter : defaultDelimiter(format);
    options.textQualifier = std::move(textQualifier);
    options.hasHeaderRow = hasHeaderRow;
    options.lineEnding = lineEnding;
    options.stopsAtFirstProblem = stopsAtFirstProblem;
    options.keyField = std::move(keyField);
    return options;
}

namespace {

// An exact type test, since QVariant would turn a number into text on request: a delimiter given
// as 5 is ignored rather than read as “5”.
bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

bool isNumberOrBoolean(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

TransferOptions TransferOptions::fromJavaScript(const QVariant &value, TransferFormat defaultFormat)
{
    // A missing key yields an invalid QVariant, which fails both type tests below, so an empty map
    // leads to plain defaults.
    const QVariantMap object = value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();

    TransferFormat format = defaultFormat;
    if (const QVariant given = object.value(QStringLiteral("format")); isText(given)) {
        if (const auto named = TransferFormat::fromRawValue(given.toString()))
            format = *named;
    }
    // The format has to be settled first, because make picks the delimiter by it: a format of
    // “text” alone gives a tab, and a delimiter in the object then replaces it.
    TransferOptions options = make(format);

    if (const QVariant given = object.value(QStringLiteral("encoding")); isText(given)) {
        if (const auto named = TransferEncoding::fromRawValue(given.toString()))
            options.encoding = *named;
    }
    if (const QVariant given = object.value(QStringLiteral("delimiter")); isText(given)) {
        const QString text = given.toString();
        // The word “tab” stands for the tab character, in this spelling only. An empty text is
        // passed over, so the format's delimiter stays.
        if (text == u"tab")
            options.delimiter = QStringLiteral("\t");
        else if (!text.isEmpty())
            options.delimiter = text;
    }
    // Unlike the delimiter, an empty qualifier is accepted and replaces the quotation mark.
    if (const QVariant given = object.value(QStringLiteral("textQualifier")); isText(given))
        options.textQualifier = given.toString();
    // A number counts as yes unless it is zero, so 0 is no and 1 is yes; the text “false” is
    // ignored and the default of true stays.
    if (const QVariant given = object.value(QStringLiteral("hasHeaderRow")); isNumberOrBoolean(given))
        options.hasHeaderRow = given.metaType().id() == QMetaType::Bool ? given.toBool() : given.toDouble() != 0;
    if (const QVariant given = object.value(QStringLiteral("lineEnding")); isText(given)) {
        options.lineEnding = given.toString().toLower().contains(u"crlf") ? LineEnding::carriageReturnLineFeed
                                                                           : LineEnding::lineFeed;
    }
    return options;
}

QJsonObject TransferOptions::toJson() const
{
    QJsonObject json{
        {QStringLiteral("format"), format.rawValue()},
        {QStringLiteral("encoding"), encoding.rawValue()},
        {QStringLiteral("delimiter"), delimiter},
        {QStringLiteral("textQualifier"), textQualifier},
        {QStringLiteral("hasHeaderRow"), hasHeaderRow},
        {QStringLiteral("lineEnding"), lineEnding.rawValue()},
        {QStringLiteral("stopsAtFirstProblem"), stopsAtFirstProblem},
        {QStringLiteral("writesCreateStatement"), writesCreateStatement},
        {QStringLiteral("writesFileContents"), writesFileContents},
    };
    // The key is left out rather than written as null, and read takes its absence as no key field.
    if (keyField)
        json.insert(QStringLiteral("keyField"), *keyField);
    return json;
}

namespace {

template <typename Enumeration>
Enumeration readCase(const JsonReader &reader, const QString &key)
{
    const JsonReader member = reader.member(key);
    const auto value = Enumeration::fromRawValue(member.string());
    // fail has to leave by an exception: the line after it dereferences the value, which is empty
    // here.
    if (!value)
        member.fail(QStringLiteral("“%1” is not one of the known values").arg(member.string()));
    return *value;
}

} // namespace

TransferOptions TransferOptions::read(const JsonReader &reader)
{
    TransferOptions options;
    options.format = readCase<TransferFormat>(reader, QStringLiteral("format"));
    options.encoding = readCase<TransferEncoding>(reader, QStringLiteral("encoding"));
    options.delimiter = reader.string(QStringLiteral("delimiter"));
    options.textQualifier = reader.string(QStringLiteral("textQualifier"));
    options.hasHeaderRow = reader.boolean(QStringLiteral("hasHeaderRow"));
    options.lineEnding = readCase<LineEnding>(reader, QStringLiteral("lineEnding"));
    options.stopsAtFirstProblem = reader.boolean(QStringLiteral("stopsAtFirstProblem"));
    options.writesCreateStatement = reader.boolean(QStringLiteral("writesCreateStatement"));
    options.writesFileContents = reader.boolean(QStringLiteral("writesFileContents"));
    options.keyField = reader.optionalString(QStringLiteral("keyField"));
    return options;
}

TransferOptions TransferOptions::fromJson(const QJsonValue &json)
{
    // Only JsonReader's own failure is translated; other exceptions pass through unchanged.
    try {
        return read(JsonReader(json));
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("These import or export settings could not be read."), {}, failure.description);
    }
}

} // namespace brevastol
