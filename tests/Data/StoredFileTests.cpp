/*
 * Pins down the byte format of StoredFile and its behaviour at the edges. The format is the four
 * characters KXTF, a four-byte little-endian header length, a JSON header and then the file's
 * bytes. The tests build such data by hand with formatted() and compare it with what storage()
 * writes and read() returns. Data that does not fit the format must come back whole as a nameless
 * file, which expectNameless() checks. The later tests open real files from a temporary folder, up
 * to the size limit, and check image types and readable sizes.
 */
#include "Data/StoredFile.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Takes ints so that values above 127, such as 0x89, can be listed without a narrowing error. Zero
// bytes are kept too, where a plain C string would end.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

// The three bytes are not a real picture. With its 29-byte header this file is the worked example
// for the exact format below.
StoredFile smallPng()
{
    StoredFile file;
    file.name = QStringLiteral("a.png");
    file.type = QStringLiteral("png");
    file.bytes = bytesOf({1, 2, 3});
    return file;
}

// Assembles the format without using StoredFile, so a mistake in storage() cannot hide in the
// expected value. The length counts the header alone and goes lowest byte first: 29 is written as
// 1d 00 00 00.
QByteArray formatted(const QByteArray &header, const QByteArray &rest = {})
{
    QByteArray data("KXTF");
    const quint32 length = quint32(header.size());
    data.append(char(length & 0xff)).append(char((length >> 8) & 0xff));
    data.append(char((length >> 16) & 0xff)).append(char((length >> 24) & 0xff));
    return data + header + rest;
}

// Reading must neither throw nor drop anything: the whole input, prefix included, becomes the
// bytes and the other fields stay unset.
void expectNameless(const QByteArray &data)
{
    const StoredFile file = StoredFile::read(data);
    EXPECT_EQ(file.name, QString());
    EXPECT_EQ(file.type, QString());
    EXPECT_EQ(file.created, std::nullopt);
    EXPECT_EQ(file.blobIdentifier, std::nullopt);
    EXPECT_EQ(file.storedSize, std::nullopt);
    EXPECT_EQ(file.bytes, data) << "all of the data is kept, magic included";
}

} // namespace

TEST(StoredFileTest, WritesTheExactByteFormatAndReadsItBack)
{
    // The header is 29 bytes long, which is 0x1d, so the total is 4 + 4 + 29 + 3 = 40. Fields
    // without a value leave no key in the header.
    const QByteArray expected = QByteArray("KXTF") + bytesOf({0x1d, 0, 0, 0})
        + QByteArray(R"({"name":"a.png","type":"png"})") + bytesOf({1, 2, 3});
    EXPECT_EQ(smallPng().storage(), expected);
    EXPECT_EQ(expected.size(), 40);
    EXPECT_EQ(StoredFile::read(expected), smallPng());
}

// The first date is 1,700,000,000,250 ms, written as 1700000000.25; a quarter is exact in binary,
// so the comparison after reading can be strict. The second lies one day before 1970 and checks
// negative, whole seconds.
TEST(StoredFileTest, DatesTravelAsSecondsSince1970WithTheirFraction)
{
    StoredFile file = smallPng();
    file.created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, QTimeZone::utc());
    file.modified = QDateTime::fromMSecsSinceEpoch(-86'400'000, QTimeZone::utc());
    const QByteArray storage = file.storage();
    EXPECT_TRUE(storage.contains(R"("created":1700000000.25)")) << storage.constData();
    EXPECT_TRUE(storage.contains(R"("modified":-86400)")) << storage.constData();
    EXPECT_EQ(StoredFile::read(storage), file);
}

TEST(StoredFileTest, ReferenceFormCarriesIdAndSizeButNoBytes)
{
    StoredFile reference;
    reference.name = QStringLiteral("scan.pdf");
    reference.type = QStringLiteral("pdf");
    reference.blobIdentifier = QUuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    reference.storedSize = 5000;
    const QByteArray storage = reference.storage();
    // The id is written in lower case and without the braces QUuid adds by default, and the keys
    // are in alphabetical order. A changed order would change the stored bytes even though the
    // JSON means the same.
    const QByteArray header = R"({"blob":"6f9619ff-8b86-d011-b42d-00c04fc964ff","name":"scan.pdf","size":5000,"type":"pdf"})";
    EXPECT_EQ(storage, formatted(header));

    const StoredFile back = StoredFile::read(storage);
    EXPECT_EQ(back, reference);
    EXPECT_TRUE(back.bytes.isEmpty());
    // For a reference, byteCount() reports the stored 5000, while size() counts the bytes really
    // held, which are none.
    EXPECT_EQ(back.byteCount(), 5000);
    EXPECT_EQ(back.size(), 0);

    // Bytes that are still there are not written; without a stored size they give "size".
    StoredFile stray = reference;
    stray.bytes = QByteArray(7, 'x');
    EXPECT_EQ(stray.storage(), formatted(header)) << "storedSize wins over the bytes carried";
    // With the stored size gone, the seven bytes carried supply the "size" value, but they are
    // still not written after the header.
    stray.storedSize.reset();
    EXPECT_TRUE(stray.storage().endsWith(R"("size":7,"type":"pdf"})"));
}

TEST(StoredFileTest, ForeignOrDamagedDataReadsAsANamelessFile)
{
    const QByteArray png = bytesOf({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d});
    // Each case breaks one rule. The seven bytes need an explicit length because they contain
    // zeros, and they fall one short of the 8-byte prefix. The cut header keeps 12 of its 29
    // bytes. The length ff ff ff ff guards the range check: adding 8 to it in 32 bits would wrap
    // to 7, which would seem to fit in the 10 bytes given.
    const struct {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"plain picture bytes", png},
        {"seven bytes", QByteArray("KXTF\x01\x00\x00", 7)},
        {"empty", QByteArray()},
        {"wrong magic", QByteArray("KXTG") + formatted(R"({"name":"a","type":""})").mid(4)},
        {"header longer than the data", formatted(R"({"name":"a.png","type":"png"})").left(20)},
        {"length beyond all data", QByteArray("KXTF") + bytesOf({0xff, 0xff, 0xff, 0xff}) + "{}"},
        {"header without a name", formatted(R"({"type":"png"})", "abc")},
        {"name is not a text", formatted(R"({"name":5,"type":"png"})")},
        {"created is not a number", formatted(R"({"name":"a","type":"","created":"yesterday"})")},
        {"size is not whole", formatted(R"({"name":"a","type":"","blob":"6f9619ff-8b86-d011-b42d-00c04fc964ff","size":2.5})")},
        {"header is not JSON", formatted("{name:a}")},
        {"header is a list", formatted("[]")},
        {"trailing garbage in the header", formatted(R"({"name":"a","type":""}x)")},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.what);
        expectNameless(example.data);
    }
    // Writing a nameless file wraps its bytes in the format.
    const StoredFile plain = StoredFile::read(png);
    // Reading foreign data and writing it again is therefore not byte for byte the same: the
    // picture gains a prefix and a header with empty texts.
    EXPECT_EQ(plain.storage(), formatted(R"({"name":"","type":""})", png));
}

// Compare with the damaged cases above: a date of the wrong JSON type rejects the whole header,
// while a null date or an unreadable id costs just that field.
TEST(StoredFileTest, TolerantHeaderReading)
{
    // Nulls count as absent, unknown keys are ignored, a bad id is simply no id.
    const QByteArray data = formatted(
        R"({"name":"n.txt","type":"txt","created":null,"extra":[1,2],"blob":"not-a-uuid","size":12})", "hello");
    const StoredFile file = StoredFile::read(data);
    EXPECT_EQ(file.name, QStringLiteral("n.txt"));
    EXPECT_EQ(file.created, std::nullopt);
    EXPECT_EQ(file.blobIdentifier, std::nullopt);
    // The size is kept as written, even though there is no id and five bytes follow.
    EXPECT_EQ(file.storedSize, 12);
    EXPECT_EQ(file.bytes, QByteArray("hello"));

    // Exactly N bytes after the length: a file without bytes.
    const StoredFile empty = StoredFile::read(formatted(R"({"name":"e","type":""})"));
    EXPECT_EQ(empty.name, QStringLiteral("e"));
    EXPECT_TRUE(empty.bytes.isEmpty());

    // An upper-case id is accepted.
    const StoredFile upper = StoredFile::read(
        formatted(R"({"name":"u","type":"","blob":"6F9619FF-8B86-D011-B42D-00C04FC964FF","size":1})"));
    EXPECT_EQ(upper.blobIdentifier, QUuid(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
}

TEST(StoredFileTest, EqualityCoversEveryFieldAndTheForm)
{
    StoredFile a = smallPng();
    StoredFile b = a;
    EXPECT_EQ(a, b);
    b.bytes.append('x');
    EXPECT_NE(a, b);
    // Starting again from an equal copy makes the id the sole difference in the next check.
    b = a;
    b.blobIdentifier = QUuid::createUuid();
    EXPECT_NE(a, b);
}

TEST(StoredFileTest, ReadsFilesFromDiskUpToTheLimit)
{
    test::TemporaryFolder folder;
    folder.writeFile(QStringLiteral("Report.PDF"), "%PDF-1.4");
    folder.writeFile(QStringLiteral("README"), "plain");

    const StoredFile report = StoredFile::open(folder.filePath(QStringLiteral("Report.PDF")));
    EXPECT_EQ(report.name, QStringLiteral("Report.PDF"));
    // The type is the file name's suffix in lower case, while the name keeps its spelling. README
    // has no suffix and so gets an empty type.
    EXPECT_EQ(report.type, QStringLiteral("pdf"));
    EXPECT_EQ(report.bytes, QByteArray("%PDF-1.4"));
    EXPECT_TRUE(report.modified.has_value());
    EXPECT_FALSE(report.blobIdentifier.has_value());

    const StoredFile readme = StoredFile::open(folder.filePath(QStringLiteral("README")));
    EXPECT_EQ(readme.type, QString());
    EXPECT_FALSE(readme.isImage());

    EXPECT_THROW(StoredFile::open(folder.filePath(QStringLiteral("missing.pdf"))), BrevastolError);
}

TEST(StoredFileTest, TheLimitIsInclusiveAndCheckedBeforeReading)
{
    test::TemporaryFolder folder;
    const QString exact = folder.filePath(QStringLiteral("exact.bin"));
    const QString over = folder.filePath(QStringLiteral("over.bin"));
    for (const auto &[path, size] : {std::pair{exact, StoredFile::largestFile}, std::pair{over, StoredFile::largestFile + 1}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without preparing that much data in the test.
        ASSERT_TRUE(file.resize(size));
    }
    EXPECT_EQ(StoredFile::open(exact).bytes.size(), StoredFile::largestFile);
    // A try block instead of EXPECT_THROW, because the text of the error is checked as well. The
    // two sizes in it read the same since one byte over the limit vanishes in rounding.
    try {
        StoredFile::open(over);
        FAIL() << "a file over the limit was read";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(),
                  QStringLiteral("“over.bin” is 21 MB, and a single file may be 21 MB. Files are kept inside the "
                                 "database, so they travel with every copy and every backup of it."));
        EXPECT_TRUE(error.arguments().isEmpty());
    }
    // A smaller limit given by the caller.
    EXPECT_THROW(StoredFile::open(exact, 1000), BrevastolError);
}

TEST(StoredFileTest, ImageTypesAndReadableSizes)
{
    StoredFile file;
    const struct {
        const char *type;
        bool image;
    } types[] = {{"png", true}, {"jpg", true}, {"jpeg", true}, {"gif", true}, {"PNG", true},
                 {"pdf", false}, {"txt", false}, {"", false}, {"nosuchtypeatall", false}};
    for (const auto &example : types) {
        file.type = QString::fromLatin1(example.type);
        EXPECT_EQ(file.isImage(), example.image) << example.type;
    }

    // Units step by 1000 and the rounded number picks the unit: 999,499 stays at 999 KB, but
    // 999,500 would round to 1000 KB and so becomes 1 MB. KB has no decimals, MB up to one and GB
    // up to two, with trailing zeros dropped: 20,971,520 is 20.97 MB, rounds to 21.0 and shows as
    // 21 MB.
    const struct {
        qint64 bytes;
        const char *text;
    } sizes[] = {{0, "Zero KB"},         {1, "1 byte"},          {999, "999 bytes"},       {1000, "1 KB"},
                 {1499, "1 KB"},         {1500, "2 KB"},         {999'499, "999 KB"},      {999'500, "1 MB"},
                 {1'500'000, "1.5 MB"},  {20'971'520, "21 MB"},  {2'340'000'000, "2.34 GB"}};
    for (const auto &example : sizes)
        EXPECT_EQ(StoredFile::readableByteCount(example.bytes), QString::fromLatin1(example.text)) << example.bytes;

    StoredFile reference;
    reference.blobIdentifier = QUuid::createUuid();
    reference.storedSize = 5000;
    // The reference holds no bytes, so the readable size has to come from the stored 5000.
    EXPECT_EQ(reference.readableSize(), QStringLiteral("5 KB"));
}
