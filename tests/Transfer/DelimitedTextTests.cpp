/*
 * Fixes the rules by which rows of cells become delimited text and bytes, and come back again.
 * Reading goes from bytes through decode to rows, or straight from a file through FileReader;
 * writing goes through text and then encode. A round trip needs the same delimiter, qualifier and
 * encoding in both directions. Further tests cover the guess at a text's delimiter and the
 * sentences shown when bytes or characters do not fit an encoding.
 */
#include "Support/BrevastolError.h"
#include "Transfer/Formats/DelimitedText.h"
#include "Data/Presets/TransferOptions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// The examples' convention: an apostrophe as qualifier, a comma as delimiter.
TransferOptions apostrophes(const QString &delimiter = QStringLiteral(","))
{
    TransferOptions options;
    options.delimiter = delimiter;
    options.textQualifier = QStringLiteral("'");
    return options;
}

QList<QStringList> table(std::initializer_list<std::initializer_list<const char *>> rows)
{
    QList<QStringList> result;
    for (const auto &row : rows) {
        QStringList cells;
        for (const char *cell : row)
            cells.append(QString::fromUtf8(cell));
        result.append(cells);
    }
    return result;
}

// The fixed text for success lets a test check that something was refused without spelling out the
// sentence.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(DelimitedTextTest, ReadsByTheQuotingRules)
{
    // A qualifier opens a quoted part only at the very start of a cell: in “a, 'b,c'” a space
    // comes first, so the quotes are text and the comma splits. What follows a closing quote is
    // appended, so 'a'b gives ab. A quote left open runs to the end of the text, less its last
    // line break. Blank lines at the end vanish, but one between rows is a row with one empty
    // cell, and empty text gives one such row too.
    const struct {
        const char *text;
        QList<QStringList> rows;
        // Of a longer delimiter only the first character counts on reading: with “; ” the text
        // “a;b; c” splits at both semicolons and keeps the space. An emoji is one character here,
        // although it takes two UTF-16 units. An empty qualifier turns quoting off.
        TransferOptions options = apostrophes();
    } cases[] = {
        {"1,'x, y','say ''hi'''", table({{"1", "x, y", "say 'hi'"}})},
        {"a, 'b,c'", table({{"a", " 'b", "c'"}})},
        {"'a'b,c", table({{"ab", "c"}})},
        {"a'b',c", table({{"a'b'", "c"}})},
        // Inside quotes every character stays as written, line breaks of any kind included.
        {"'one\r\ntwo',x", table({{"one\r\ntwo", "x"}})},
        {"'one\rtwo'", table({{"one\rtwo"}})},
        {"'\r\n\r\n','\n\r','\r'\r\nx", table({{"\r\n\r\n", "\n\r", "\r"}, {"x"}})},
        {"a,'open\nstill,open\n", table({{"a", "open\nstill,open"}})},
        {"a,b\n\n\r\n", table({{"a", "b"}})},
        {"a\n\nb", table({{"a"}, {""}, {"b"}})},
        {"", table({{""}})},
        {"\r\n\n", table({{""}})},
        {"a,b,", table({{"a", "b", ""}})},
        {"a,,b", table({{"a", "", "b"}})},
        {"a\rb\r\nc", table({{"a"}, {"b"}, {"c"}})},
        {"''", table({{""}})},
        {"'it''s','x'", table({{"it's", "x"}})},
        {"\"a,b\",'c'", table({{"\"a", "b\"", "c"}})},
        {"é,ß;ü", table({{"é", "ß;ü"}})},
        {"'a,b',c", table({{"'a", "b'", "c"}}), TransferOptions::make(TransferFormat::csv, TransferEncoding::utf8, QStringLiteral(","), QString())},
        {"a;b; c", table({{"a", "b", " c"}}), apostrophes(QStringLiteral("; "))},
        {"a\tb\t'c\td'", table({{"a", "b", "c\td"}}), apostrophes(QStringLiteral("\t"))},
        {"a😀b😀'c😀d'", table({{"a", "b", "c😀d"}}), apostrophes(QStringLiteral("😀"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DelimitedText::rows(QString::fromUtf8(c.text), c.options), c.rows) << c.text;

    // Read from a file in small chunks, so that chunks end inside characters, cells,
    // quotes and line-break pairs, the rows are the same in every encoding that holds them.
    const TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("rows.txt"));
    for (const auto &c : cases) {
        for (const TransferEncoding encoding : {TransferEncoding::utf8, TransferEncoding::utf8WithBOM,
                                                TransferEncoding::utf16, TransferEncoding::windows1252}) {
            // Gives nothing when the encoding lacks a character, such as the emoji in
            // Windows-1252; that pair is skipped.
            const auto bytes = encoding.toBytes(QString::fromUtf8(c.text));
            if (!bytes)
                continue;
            folder.writeFile(QStringLiteral("rows.txt"),
                             encoding == TransferEncoding::utf8WithBOM ? QByteArray("\xEF\xBB\xBF") + *bytes : *bytes);
            TransferOptions options = c.options;
            options.encoding = encoding;
            // In UTF-8 the text starting with “a😀” shows the cut: at 4 the first chunk ends three
            // bytes into the four-byte emoji. The odd sizes also split UTF-16 units, and 4096
            // takes any of these texts in one piece.
            for (const qsizetype chunkSize : {4, 5, 7, 4096}) {
                DelimitedText::FileReader reader(path, options, chunkSize);
                QList<QStringList> rows;
                // One Row serves the whole loop, so next must replace its cells and not add to
                // them.
                DelimitedText::Row row;
                while (reader.next(&row))
                    rows.append(row);
                EXPECT_EQ(rows, c.rows) << c.text << " in " << encoding.rawValue().toStdString() << " by " << chunkSize;
                // Counted by a fresh reader, since the loop has already run the other one to its
                // end.
                EXPECT_EQ(DelimitedText::FileReader(path, options, chunkSize).count(), c.rows.size()) << c.text;
            }
        }
    }
}

TEST(DelimitedTextTest, AFileReaderRefusesWhatIsNotTextInItsEncoding)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("rows.txt"));
    // Writes the bytes to the file and reads them to the end in chunks of 4. A null row moves on
    // without handing over the cells. The reader is built inside the guarded call, so a refusal by
    // its constructor is caught as well.
    const auto readAll = [&](const QByteArray &bytes, TransferEncoding encoding) {
        folder.writeFile(QStringLiteral("rows.txt"), bytes);
        TransferOptions options;
        options.encoding = encoding;
        return failureOf([&] {
            DelimitedText::FileReader reader(path, options, 4);
            while (reader.next(nullptr)) {
            }
        });
    };
    const QString notUtf8 = QStringLiteral("This file is not UTF-8. Choose the encoding it was written in — Windows-1252 is the usual answer for files from older programs.");
    // A character cut by the file's end, an overlong form, an encoded surrogate, and a stray
    // byte far past the first chunk.
    EXPECT_EQ(readAll("abc,d\xC3", TransferEncoding::utf8), notUtf8);
    EXPECT_EQ(readAll("abc\xC0\xAF", TransferEncoding::utf8), notUtf8);
    EXPECT_EQ(readAll("ab\xED\xA0\x80", TransferEncoding::utf8), notUtf8);
    // The forty letters fill ten chunks, so a check of the first chunk alone would let the bad
    // byte pass.
    EXPECT_EQ(readAll(QByteArray(40, 'a') + "\xE9\n", TransferEncoding::utf8), notUtf8);
    // Chunks of 4 cut these characters: the first ends after one byte of the euro sign, the second
    // after two bytes of the emoji. A character cut by a chunk is no error; only one cut by the
    // file's end is.
    EXPECT_EQ(readAll("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", TransferEncoding::utf8), QStringLiteral("(no failure)"));
    // Half a UTF-16 unit at the end.
    EXPECT_NE(readAll("\xFF\xFE" "a\0b", TransferEncoding::utf16), QStringLiteral("(no failure)"));
    // The constructor alone must refuse a missing file; next is not called.
    EXPECT_EQ(failureOf([&] { DelimitedText::FileReader(folder.filePath(QStringLiteral("missing.txt")), TransferOptions()); }),
              QStringLiteral("“") + folder.filePath(QStringLiteral("missing.txt")) + QStringLiteral("” could not be opened."));
}

TEST(DelimitedTextTest, WritesByTheQuotingRules)
{
    TransferOptions crlf = apostrophes();
    crlf.lineEnding = TransferOptions::LineEnding::carriageReturnLineFeed;
    TransferOptions unquoted = apostrophes();
    unquoted.textQualifier.clear();
    // A cell is quoted when it holds the qualifier, the delimiter or a line break, and a qualifier
    // inside it is doubled. With “; ” the whole delimiter is written between cells, yet a bare
    // semicolon is enough for quotes, because reading splits there. The last row gets no line
    // ending. Without a qualifier cells go out as they are, so “x, y” would read back as two
    // cells.
    const struct {
        QList<QStringList> rows;
        const char *text;
        TransferOptions options = apostrophes();
    } cases[] = {
        {table({{"ab'c"}}), "'ab''c'"},
        {table({{"x, y"}}), "'x, y'"},
        {table({{"a\nb", "c\rd", "plain"}}), "'a\nb','c\rd',plain"},
        {table({{"a", "b"}, {"c", "d"}}), "a,b\r\nc,d", crlf},
        {{}, ""},
        {table({{"x, y", "it's"}}), "x, y,it's", unquoted},
        {table({{"a", "b;c"}, {"d"}}), "a; 'b;c'\nd", apostrophes(QStringLiteral("; "))},
        {table({{"", ""}}), ","},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DelimitedText::text(c.rows, c.options), QString::fromUtf8(c.text));
}

TEST(DelimitedTextTest, HostileCellsSurviveTheRoundTripThroughEveryEncoding)
{
    QList<QStringList> rows = table({
        {"id", "name", "note"},
        {"1", "comma, inside", "\"quoted\" and \"\"doubled\"\""},
        {"2", "line\nbreak", "carriage\rreturn"},
        {"3", "", "crlf\r\ninside"},
        {"4", "\uFEFF" "bom first", "tab\there"},
        {"5", "trailing,", "\""},
        {"6", "", ""},
        {"7", "\r\n\r\n\n\r", "ends in a return\r"},
        {"8", "\rstarts with a return", "lf\n\rcr"},
    });
    // Built from UTF-16 directly: reading UTF-8 literals would take the mark away.
    rows[4][1] = QChar(0xFEFF) + QStringLiteral("bom first");
    // Every cell comes back as it was, its line breaks included.
    const QList<QStringList> &expected = rows;
    for (TransferEncoding encoding : TransferEncoding::allCases()) {
        for (const auto &[delimiter, lineEnding] :
             {std::pair{QStringLiteral(","), TransferOptions::LineEnding::carriageReturnLineFeed},
              std::pair{QStringLiteral(","), TransferOptions::LineEnding::lineFeed},
              std::pair{QStringLiteral("\t"), TransferOptions::LineEnding::carriageReturnLineFeed},
              std::pair{QStringLiteral("\t"), TransferOptions::LineEnding::lineFeed},
              std::pair{QStringLiteral(";"), TransferOptions::LineEnding::carriageReturnLineFeed}}) {
            TransferOptions options = TransferOptions::make(TransferFormat::csv, encoding, delimiter);
            options.lineEnding = lineEnding;
            const QString written = DelimitedText::text(rows, options);
            // One cell holds U+FEFF, which only the Unicode encodings have. The others must refuse
            // these rows, so their round trip is tested further down with text they can hold.
            const bool holdsBom = encoding == TransferEncoding::utf8 || encoding == TransferEncoding::utf8WithBOM
                || encoding == TransferEncoding::utf16;
            if (!holdsBom) {
                // A byte-order mark inside a cell is a character these encodings lack.
                EXPECT_NE(failureOf([&] { DelimitedText::encode(written, encoding); }), QStringLiteral("(no failure)"));
                continue;
            }
            const QByteArray bytes = DelimitedText::encode(written, encoding);
            // Decoding may take off a mark only at the very start. The one in the data comes after
            // four other rows, so it has to survive.
            EXPECT_EQ(DelimitedText::rows(DelimitedText::decode(bytes, encoding), options), expected)
                << encoding.rawValue().toStdString() << " " << delimiter.toStdString();
        }
    }

    const QList<QStringList> accented = table({{"Zoë", "€ 12,50"}, {"Łódź", "naïve \"café\""}});
    const QList<QStringList> latinOnly = table({{"Zoë", "€ 12,50"}, {"naïve \"café\""}});
    for (TransferEncoding encoding : TransferEncoding::allCases()) {
        const bool isCentral = encoding == TransferEncoding::windows1250;
        // The conditional gives a temporary list for either branch, which the const reference
        // keeps alive until the end of this pass.
        const QList<QStringList> &rowsHere = isCentral ? table({{"Łódź", "€ 12,50"}}) : latinOnly;
        // ISO 8859-1 has no euro sign, so even latinOnly could not be written in it.
        if (encoding == TransferEncoding::isoLatin1)
            continue;
        const TransferOptions options = TransferOptions::make(TransferFormat::csv, encoding);
        const QByteArray bytes = DelimitedText::encode(DelimitedText::text(rowsHere, options), encoding);
        EXPECT_EQ(DelimitedText::rows(DelimitedText::decode(bytes, encoding), options), rowsHere) << encoding.rawValue().toStdString();
    }
    // Ł beside ï fits neither Windows-1250 nor Windows-1252, so this mix is tested in UTF-16. The
    // empty braces are default options, the same for writing and reading.
    EXPECT_EQ(DelimitedText::rows(DelimitedText::decode(DelimitedText::encode(DelimitedText::text(accented, {}), TransferEncoding::utf16),
                                                        TransferEncoding::utf16),
                                  {}),
              accented);
}

TEST(DelimitedTextTest, GuessesTheDelimiter)
{
    // A delimiter is taken when it occurs equally often on the lines that count: “a,b,c” over
    // “d,e” has two commas and then one, so there is no guess. Blank lines are left out, and so
    // are separators inside double quotes. Where semicolon and comma both fit, as in the first
    // case, the semicolon wins.
    const struct {
        const char *text;
        std::optional<QString> delimiter;
    } cases[] = {
        {"a;b,c\nd;e,f", QStringLiteral(";")},
        {"a,b,c\nd,e", std::nullopt},
        {"a|b|c", QStringLiteral("|")},
        {"a,b,c\n\nd,e,f", QStringLiteral(",")},
        {"nothing here\nat all", std::nullopt},
        {"", std::nullopt},
        {"a\tb\r\nc\td", QStringLiteral("\t")},
        {"\"x;y\",b\n\"z;w\",c", QStringLiteral(",")},
        {"a;b\u2028c;d\u0085e;f", QStringLiteral(";")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DelimitedText::likelyDelimiter(QString::fromUtf8(c.text)), c.delimiter) << c.text;

    // Only the first twenty lines count.
    QString text;
    // Twenty lines with one comma each; the next has two and would spoil the even count if it were
    // looked at.
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("a,b\n");
    text += QStringLiteral("a,b,c\n");
    EXPECT_EQ(DelimitedText::likelyDelimiter(text), QStringLiteral(","));
}

TEST(DelimitedTextTest, DecodesAndEncodesWithClearSentences)
{
    // The mark wins over the chosen encoding; read as Windows-1252, its three bytes would turn up
    // as text before abc.
    EXPECT_EQ(DelimitedText::decode(QByteArray("\xEF\xBB\xBF" "abc"), TransferEncoding::windows1252), QStringLiteral("abc"));
    EXPECT_EQ(DelimitedText::decode(QByteArray("\xEF\xBB\xBF" "abc"), TransferEncoding::utf8), QStringLiteral("abc"));
    EXPECT_EQ(failureOf([] { DelimitedText::decode(QByteArray("A\xE9"), TransferEncoding::utf8); }),
              QStringLiteral("This file is not UTF-8. Choose the encoding it was written in — Windows-1252 is the usual answer for files from older programs."));
    EXPECT_EQ(failureOf([] { DelimitedText::encode(QStringLiteral("€"), TransferEncoding::isoLatin1); }),
              QStringLiteral("This data cannot be written as ISO 8859-1 (Latin-1) — it contains characters that encoding has no room for. UTF-8 can hold anything."));
    EXPECT_EQ(DelimitedText::encode(QStringLiteral("€"), TransferEncoding::isoLatin9), QByteArray("\xA4"));
    EXPECT_EQ(DelimitedText::encode(QStringLiteral("é"), TransferEncoding::utf8WithBOM), QByteArray("\xEF\xBB\xBF\xC3\xA9"));
    EXPECT_EQ(DelimitedText::encode(QStringLiteral("é"), TransferEncoding::utf8), QByteArray("\xC3\xA9"));
    // A lone surrogate is no character at all, in any encoding.
    EXPECT_NE(failureOf([] { DelimitedText::encode(QString(QChar(0xD800)), TransferEncoding::utf8); }), QStringLiteral("(no failure)"));
    // Windows-1252 leaves five bytes unassigned; a file holding them is not Windows-1252.
    const QString undefinedByte = failureOf([] { DelimitedText::decode(QByteArray("\x81"), TransferEncoding::windows1252); });
    // Either outcome passes: the byte may be decoded without complaint, but a refusal has to name
    // the encoding.
    EXPECT_TRUE(undefinedByte == QStringLiteral("(no failure)") || undefinedByte.contains(QStringLiteral("Windows-1252")));
}
