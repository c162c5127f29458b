/*
 * Pins down the value types that an import or export is described with: format, encoding, options
 * and the result's summary. The tests do not depend on one another. Most walk a table of inputs
 * and expected results in a loop, so a new case is usually one more row. Options are read in two
 * ways that differ on purpose: the script reader falls back to defaults, while the JSON reader
 * throws on an object it cannot fully read. Everything happens in memory, without a file or a
 * database.
 */
#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"
#include "Transfer/Import/ImportResult.h"
#include "Data/Presets/TransferOptions.h"

#include <QJsonDocument>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Takes unsigned values because a byte above 0x7F, such as 0xEF, would be a narrowing error in a
// braced list of signed char. Zero is appended like any other byte, which the UTF-16 rows rely on.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    for (unsigned char value : values)
        result.append(char(value));
    return result;
}

// Holds every option except the optional keyField. All values but writesFileContents differ from
// the defaults, so a reader that quietly fell back to a default would be noticed. The tests change
// copies of this object to make incomplete ones.
QJsonObject fullOptionsJson()
{
    return QJsonDocument::fromJson(R"({"format":"text","encoding":"windows1252","delimiter":";","textQualifier":"'",
        "hasHeaderRow":false,"lineEnding":"carriageReturnLineFeed","stopsAtFirstProblem":true,
        "writesCreateStatement":true,"writesFileContents":false})")
        .object();
}

} // namespace

TEST(TransferFormatTest, CasesNamesAndFlags)
{
    // The rows must stand in the order of allCases(), because the loop below walks both in step.
    const struct {
        TransferFormat format;
        const char *raw, *display, *extension;
        bool delimited, encodingChoice;
    } cases[] = {
        {TransferFormat::text, "text", "Text (tab-delimited)", "txt", true, true},
        {TransferFormat::csv, "csv", "CSV", "csv", true, true},
        {TransferFormat::json, "json", "JSON", "json", false, false},
        {TransferFormat::xml, "xml", "XML", "xml", false, true},
        {TransferFormat::sql, "sql", "SQL (INSERT statements)", "sql", false, false},
    };
    // An assertion rather than an expectation: it ends the test here if the count differs, before
    // at() could be called with an index past the end.
    ASSERT_EQ(TransferFormat::allCases().size(), 5);
    int index = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(TransferFormat::allCases().at(index++), c.format);
        EXPECT_EQ(c.format.rawValue(), QString::fromUtf8(c.raw));
        EXPECT_EQ(c.format.displayName(), QString::fromUtf8(c.display));
        EXPECT_EQ(c.format.fileExtension(), QString::fromUtf8(c.extension));
        EXPECT_EQ(c.format.isDelimited(), c.delimited);
        EXPECT_EQ(c.format.allowsEncodingChoice(), c.encodingChoice);
        EXPECT_EQ(TransferFormat::fromRawValue(QString::fromUtf8(c.raw)), c.format);
    }
    // Raw values are matched exactly. "tsv" is an extension that guessed() turns into text, but it
    // is no raw value, and "CSV" fails because case counts here.
    EXPECT_FALSE(TransferFormat::fromRawValue(QStringLiteral("tsv")));
    EXPECT_FALSE(TransferFormat::fromRawValue(QStringLiteral("CSV")));
}

TEST(TransferFormatTest, GuessesFromThePathsExtension)
{
    // The extension is compared without regard to case, and a missing one gives text. In the last
    // row the dot belongs to a folder: the file name is "plain", so ".csv" must not be picked up
    // from the middle of the path.
    const struct {
        const char *path;
        TransferFormat format;
    } cases[] = {
        {"/tmp/people.CSV", TransferFormat::csv},   {"data.Json", TransferFormat::json},
        {"dump.sql", TransferFormat::sql},          {"feed.xml", TransferFormat::xml},
        {"sheet.tsv", TransferFormat::text},        {"notes.txt", TransferFormat::text},
        {"/tmp/README", TransferFormat::text},      {"/tmp/folder.csv/plain", TransferFormat::text},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TransferFormat::guessed(QString::fromUtf8(c.path)), c.format) << c.path;
}

TEST(TransferEncodingTest, CasesNamesAndDetection)
{
    // raws and names are parallel arrays in the order of allCases(). A new encoding needs an entry
    // at the same place in both, and a higher count below.
    const char *raws[] = {"utf8", "utf8WithBOM", "utf16", "isoLatin1", "isoLatin9", "windows1252", "windows1250", "macRoman"};
    const char *names[] = {"UTF-8", "UTF-8 with BOM (for Excel)", "UTF-16", "ISO 8859-1 (Latin-1)",
                           "ISO 8859-15 (Latin-9, with €)", "Windows-1252 (Windows ANSI)",
                           "Windows-1250 (Central European)", "Mac OS Roman"};
    ASSERT_EQ(TransferEncoding::allCases().size(), 8);
    for (int i = 0; i < 8; ++i) {
        const TransferEncoding encoding = TransferEncoding::allCases().at(i);
        EXPECT_EQ(encoding.rawValue(), QString::fromUtf8(raws[i]));
        EXPECT_EQ(encoding.displayName(), QString::fromUtf8(names[i]));
        EXPECT_EQ(TransferEncoding::fromRawValue(encoding.rawValue()), encoding);
    }
    EXPECT_FALSE(TransferEncoding::fromRawValue(QStringLiteral("latin1")));

    // A byte order mark decides first: EF BB BF 41 is also valid UTF-8, yet the answer is
    // utf8WithBOM. Without a mark the bytes must be strictly valid UTF-8, otherwise the answer is
    // windows1252. So 41 C3 A9 is utf8, while in 41 E9 the E9 announces continuation bytes that
    // never come. Empty input counts as valid UTF-8.
    const struct {
        QByteArray bytes;
        TransferEncoding expected;
    } cases[] = {
        {bytes({0xEF, 0xBB, 0xBF, 0x41}), TransferEncoding::utf8WithBOM},
        {bytes({0xFE, 0xFF, 0x00, 0x41}), TransferEncoding::utf16},
        {bytes({0xFF, 0xFE, 0x41, 0x00}), TransferEncoding::utf16},
        {bytes({0x41, 0xC3, 0xA9}), TransferEncoding::utf8},
        {bytes({0x41, 0xE9}), TransferEncoding::windows1252},
        {QByteArray(), TransferEncoding::utf8},
        {bytes({0xC0, 0xAF}), TransferEncoding::windows1252},       // overlong
        {bytes({0xED, 0xA0, 0x80}), TransferEncoding::windows1252}, // an encoded surrogate
        {bytes({0xF0, 0x9F, 0x98, 0x80}), TransferEncoding::utf8},
        {bytes({0xE2, 0x82}), TransferEncoding::windows1252},       // cut short
    };
    // The hex form of the bytes is printed on failure, since most of these rows are not readable
    // as text.
    for (const auto &c : cases)
        EXPECT_EQ(TransferEncoding::detected(c.bytes), c.expected) << c.bytes.toHex().toStdString();
}

TEST(TransferEncodingTest, EveryEncodingConvertsBothWaysAndRefusesWhatItCannotHold)
{
    // The bytes are the exact output, so the utf16 row shows that writing puts the mark FF FE
    // first and then little-endian units, and that reading takes the mark off again. The euro sign
    // tells the single-byte tables apart: A4 in Latin-9, 80 in Windows-1252, DB in Mac OS Roman.
    const struct {
        TransferEncoding encoding;
        const char *text;
        QByteArray bytes;
    } cases[] = {
        {TransferEncoding::utf8, "é€", bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC})},
        {TransferEncoding::utf16, "Aé", bytes({0xFF, 0xFE, 0x41, 0x00, 0xE9, 0x00})},
        {TransferEncoding::isoLatin1, "é", bytes({0xE9})},
        {TransferEncoding::isoLatin9, "€é", bytes({0xA4, 0xE9})},
        {TransferEncoding::windows1252, "€é", bytes({0x80, 0xE9})},
        {TransferEncoding::windows1250, "čł", bytes({0xE8, 0xB3})},
        {TransferEncoding::macRoman, "é€", bytes({0x8E, 0xDB})},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(c.encoding.toBytes(text), c.bytes) << c.encoding.rawValue().toStdString();
        EXPECT_EQ(c.encoding.toText(c.bytes), text) << c.encoding.rawValue().toStdString();
    }
    // Reading follows the mark, not the byte order used for writing: after FE FF the pair 00 41 is
    // big-endian and gives "A".
    EXPECT_EQ(TransferEncoding(TransferEncoding::utf16).toText(bytes({0xFE, 0xFF, 0x00, 0x41})), QStringLiteral("A"));
    // One character without a place in the encoding refuses the whole text, instead of being
    // replaced by a question mark. Reading is as strict: 41 E9 is no UTF-8 and gives no text.
    EXPECT_FALSE(TransferEncoding(TransferEncoding::isoLatin1).toBytes(QStringLiteral("€")));
    EXPECT_FALSE(TransferEncoding(TransferEncoding::windows1250).toBytes(QStringLiteral("æ")));
    EXPECT_FALSE(TransferEncoding(TransferEncoding::macRoman).toBytes(QString::fromUtf8("😀")));
    EXPECT_FALSE(TransferEncoding(TransferEncoding::utf8).toText(bytes({0x41, 0xE9})));
    // Invisible characters are characters too: none is dropped on the way.
    for (char16_t invisible : {u'\uFEFF', u'\u200D', u'\u00AD'}) {
        // The soft hyphen has a place in Windows-1252, byte AD, so it converts. The other two have
        // none and must lead to a refusal, as a visible character would.
        if (invisible == u'\u00AD')
            EXPECT_TRUE(TransferEncoding(TransferEncoding::windows1252).toBytes(QString(QChar(invisible))));
        else
            EXPECT_FALSE(TransferEncoding(TransferEncoding::windows1252).toBytes(QString(QChar(invisible))));
    }
}

TEST(TransferOptionsTest, DefaultsChooseTheDelimiterByFormat)
{
    const TransferOptions defaults = TransferOptions::make();
    EXPECT_EQ(defaults.format, TransferFormat::csv);
    EXPECT_EQ(defaults.encoding, TransferEncoding::utf8);
    EXPECT_EQ(defaults.delimiter, QStringLiteral(","));
    EXPECT_EQ(defaults.textQualifier, QStringLiteral("\""));
    EXPECT_TRUE(defaults.hasHeaderRow);
    EXPECT_EQ(defaults.lineEnding, TransferOptions::LineEnding::lineFeed);
    EXPECT_FALSE(defaults.stopsAtFirstProblem || defaults.writesCreateStatement || defaults.writesFileContents);
    EXPECT_FALSE(defaults.keyField);
    // Ties the two ways to get defaults together: make() without arguments and the plain
    // constructor must agree in every compared field.
    EXPECT_EQ(defaults, TransferOptions());

    // The default delimiter follows the format: a tab for text and a comma for the rest, even for
    // the formats that are not delimited. A delimiter passed explicitly wins over both.
    EXPECT_EQ(TransferOptions::make(TransferFormat::text).delimiter, QStringLiteral("\t"));
    for (TransferFormat format : {TransferFormat::csv, TransferFormat::json, TransferFormat::xml, TransferFormat::sql})
        EXPECT_EQ(TransferOptions::make(format).delimiter, QStringLiteral(","));
    EXPECT_EQ(TransferOptions::make(TransferFormat::text, TransferEncoding::utf8, QStringLiteral("|")).delimiter,
              QStringLiteral("|"));

    EXPECT_EQ(TransferOptions::LineEnding(TransferOptions::LineEnding::lineFeed).displayName(), QStringLiteral("LF (macOS, Linux)"));
    EXPECT_EQ(TransferOptions::LineEnding(TransferOptions::LineEnding::carriageReturnLineFeed).text(), QStringLiteral("\r\n"));
    EXPECT_EQ(TransferOptions::LineEnding::fromRawValue(QStringLiteral("carriageReturnLineFeed")),
              TransferOptions::LineEnding::carriageReturnLineFeed);
}

TEST(TransferOptionsTest, ReadsAScriptObjectLeniently)
{
    // Wraps the entries as a QVariant holding a QVariantMap, which is the shape fromJavaScript()
    // reads options from.
    const auto map = [](std::initializer_list<std::pair<QString, QVariant>> entries) {
        QVariantMap result;
        for (const auto &[key, value] : entries)
            result.insert(key, value);
        return QVariant(result);
    };
    const QString f = QStringLiteral("format"), d = QStringLiteral("delimiter"), l = QStringLiteral("lineEnding"),
                  h = QStringLiteral("hasHeaderRow");

    // The second argument is the format to fall back on. "tsv" is unknown, so csv stays and brings
    // its comma.
    TransferOptions o = TransferOptions::fromJavaScript(map({{f, QStringLiteral("tsv")}}), TransferFormat::csv);
    EXPECT_EQ(o.format, TransferFormat::csv);
    EXPECT_EQ(o.delimiter, QStringLiteral(","));
    // The delimiter follows the format finally chosen, not the fallback: "text" replaces csv, and
    // the tab comes with it.
    o = TransferOptions::fromJavaScript(map({{f, QStringLiteral("text")}}), TransferFormat::csv);
    EXPECT_EQ(o.delimiter, QStringLiteral("\t"));

    // The exact word "tab" stands for the tab character, while "TAB" is taken literally as three
    // characters. An empty text or a number leaves the format's default, here the comma. Other
    // text is not trimmed, so "; " keeps its space.
    const struct {
        QVariant delimiter;
        const char *expected;
    } delimiters[] = {
        {QStringLiteral("tab"), "\t"}, {QStringLiteral("TAB"), "TAB"}, {QString(), ","}, {QStringLiteral("; "), "; "}, {3.0, ","},
    };
    for (const auto &c : delimiters)
        EXPECT_EQ(TransferOptions::fromJavaScript(map({{d, c.delimiter}}), TransferFormat::csv).delimiter,
                  QString::fromUtf8(c.expected));

    // The letters crlf are recognised in either case and inside a longer text. The real control
    // characters do not contain those letters, so "\r\n" gives a plain line feed.
    const struct {
        QVariant ending;
        TransferOptions::LineEnding expected;
    } endings[] = {
        {QStringLiteral("CRLF"), TransferOptions::LineEnding::carriageReturnLineFeed},
        {QStringLiteral("windows crlf please"), TransferOptions::LineEnding::carriageReturnLineFeed},
        {QStringLiteral("\r\n"), TransferOptions::LineEnding::lineFeed},
        {QStringLiteral("lf"), TransferOptions::LineEnding::lineFeed},
    };
    for (const auto &c : endings)
        EXPECT_EQ(TransferOptions::fromJavaScript(map({{l, c.ending}}), TransferFormat::csv).lineEnding, c.expected);

    // Zero and false both switch the header row off. The text "false" is not converted, so the
    // default true remains.
    EXPECT_FALSE(TransferOptions::fromJavaScript(map({{h, 0.0}}), TransferFormat::csv).hasHeaderRow);
    EXPECT_FALSE(TransferOptions::fromJavaScript(map({{h, false}}), TransferFormat::csv).hasHeaderRow);
    EXPECT_TRUE(TransferOptions::fromJavaScript(map({{h, QStringLiteral("false")}}), TransferFormat::csv).hasHeaderRow);

    o = TransferOptions::fromJavaScript(map({{QStringLiteral("keyField"), QStringLiteral("email")},
                                              {QStringLiteral("encoding"), QStringLiteral("isoLatin9")},
                                              {QStringLiteral("textQualifier"), QString()},
                                              {QStringLiteral("stopsAtFirstProblem"), true}}),
                                         TransferFormat::csv);
    // keyField and stopsAtFirstProblem were both given above, yet a script cannot set them through
    // this reader: they keep their defaults. The empty text qualifier is accepted, unlike an empty
    // delimiter.
    EXPECT_FALSE(o.keyField);
    EXPECT_FALSE(o.stopsAtFirstProblem);
    EXPECT_EQ(o.encoding, TransferEncoding::isoLatin9);
    EXPECT_EQ(o.textQualifier, QString());

    // Anything but a map gives the fallback format's defaults. Even the text "csv" is not taken as
    // a format name.
    for (const QVariant &value : {QVariant(QVariantList{1, 2}), QVariant(QStringLiteral("csv")), QVariant()})
        EXPECT_EQ(TransferOptions::fromJavaScript(value, TransferFormat::text), TransferOptions::make(TransferFormat::text));
}

TEST(TransferOptionsTest, JsonFormRoundTripsAndRefusesIncompleteObjects)
{
    const TransferOptions options = TransferOptions::fromJson(fullOptionsJson());
    EXPECT_EQ(options.format, TransferFormat::text);
    EXPECT_EQ(options.encoding, TransferEncoding::windows1252);
    EXPECT_EQ(options.delimiter, QStringLiteral(";"));
    EXPECT_FALSE(options.hasHeaderRow);
    EXPECT_TRUE(options.writesCreateStatement);
    EXPECT_FALSE(options.keyField);
    EXPECT_EQ(TransferOptions::fromJson(options.toJson()), options);
    // A key field that is not set is left out of the JSON, not written as null.
    EXPECT_FALSE(options.toJson().contains(QStringLiteral("keyField")));

    TransferOptions keyed = options;
    keyed.keyField = QStringLiteral("email");
    // Shows that comparison includes keyField. Without that, the round trip below would pass even
    // if the key were lost on the way.
    EXPECT_NE(keyed, options);
    EXPECT_EQ(TransferOptions::fromJson(keyed.toJson()), keyed);

    // An explicit null means the same as a missing keyField, and entries with unknown names are
    // ignored.
    QJsonObject withNull = fullOptionsJson();
    withNull.insert(QStringLiteral("keyField"), QJsonValue::Null);
    withNull.insert(QStringLiteral("somethingElse"), 3);
    EXPECT_EQ(TransferOptions::fromJson(withNull), options);

    // Three ways to be unreadable: a required entry missing, an unknown format name, and a number
    // where a boolean is needed. The script reader is lenient with the last two: there "tsv" falls
    // back and 0.0 counts as false.
    QJsonObject missing = fullOptionsJson();
    missing.remove(QStringLiteral("writesFileContents"));
    QJsonObject unknownFormat = fullOptionsJson();
    unknownFormat.insert(QStringLiteral("format"), QStringLiteral("tsv"));
    QJsonObject wrongType = fullOptionsJson();
    wrongType.insert(QStringLiteral("hasHeaderRow"), 1);
    for (const QJsonObject &bad : {missing, unknownFormat, wrongType}) {
        try {
            TransferOptions::fromJson(bad);
            // Reached when fromJson() returns normally, which would otherwise let the test pass
            // without a single check.
            ADD_FAILURE() << "read an incomplete object";
        } catch (const BrevastolError &error) {
            // The message is the same sentence for all three objects. The technical detail only
            // has to be present, its wording is not fixed here.
            EXPECT_EQ(error.englishMessage(), QStringLiteral("These import or export settings could not be read."));
            EXPECT_TRUE(error.technicalDetail());
        }
    }
}

TEST(ImportResultTest, SummarySentences)
{
    // The same problem repeated count times, since the summary depends on how many there are and
    // not on their content.
    const auto problems = [](int count) {
        return QList<ImportResult::RowProblem>(count, ImportResult::RowProblem{2, QStringLiteral("bad"), {}});
    };
    // The numbers are records added, then records updated. With no updates the sentence says
    // "imported"; with at least one it splits into "added" and "updated". Records and rows choose
    // singular or plural separately: 4, 1 and one problem give "4 records added, 1 updated, 1 row
    // could not be read."
    const struct {
        ImportResult result;
        const char *summary;
    } cases[] = {
        {{1, 0, {}}, "1 record imported."},
        {{0, 0, {}}, "0 records imported."},
        {{12, 3, {}}, "12 records added, 3 updated."},
        {{5, 0, problems(2)}, "5 records imported, 2 rows could not be read."},
        {{4, 1, problems(1)}, "4 records added, 1 updated, 1 row could not be read."},
        {{2, 2, problems(1)}, "2 records added, 2 updated, 1 row could not be read."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.result.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(c.result.hasProblems(), !c.result.problems.isEmpty());
    }
}
