/*
 * Writes containers of named entries to a temporary folder, reads them back, and checks that a
 * container differing from what was written is refused. Helpers take a finished file apart by its
 * byte offsets, so single fields and whole records can be changed, dropped or moved before
 * reading. Reading needs the bundle identifier used for writing, because the key comes from it and
 * the salt in the header. Two messages separate the outcomes: code that cannot be read from disk
 * is missing, and a file that does not open properly is altered. The key derivation and the
 * bounded byte reader underneath have short tests of their own at the end.
 */
#include "ScriptingTestSupport.h"
#include "TestSupport.h"

#include "Scripting/Engine/ByteReader.h"
#include "Scripting/Engine/ProtectedPayload.h"
#include "Scripting/Engine/ScriptProtectionKey.h"
#include "Support/RuntimeText.h"

#include <QRandomGenerator>
#include <QtEndian>

using namespace brevastol;
using brevastol::test::TemporaryFolder;
using brevastol::test::thrownError;
using Entry = ProtectedPayload::Entry;

namespace {

const QString bundle = QStringLiteral("com.example.invoices");
// Expected for each kind of damage alike, so the message does not tell which check failed.
const QString altered = QStringLiteral("This application's program code has been altered and cannot be run. The application needs to be downloaded again.");
const QString missing = QStringLiteral("This application's program code is missing. The application needs to be downloaded again.");
// 17 bytes of magic, 4 of version at offset 17, 32 of salt at offset 21 and 4 of record count at
// offset 53 make 57. The plain offsets in the tests below follow from this sum.
constexpr qsizetype headerLength = 57;

// Does not check the length, so the caller has to make sure that four bytes follow the offset. The
// offsets need no alignment.
quint32 bigEndianAt(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

void setBigEndianAt(QByteArray &bytes, qsizetype offset, quint32 value)
{
    // data() detaches a shared byte array first, so writing into a copy leaves the original file
    // bytes as they were.
    qToBigEndian(value, bytes.data() + offset);
}

// Where each record (length field and box) starts and how long it is.
QList<std::pair<qsizetype, qsizetype>> records(const QByteArray &file)
{
    // Believes the count and the lengths it finds, so it suits files that were just written and
    // not changed ones. A record with the name "a.js" and the data "alpha" has a box of 12 + 4 + 4
    // + 5 + 16 = 41 bytes, is 45 long with its length field, and puts the next record at 57 + 45 =
    // 102.
    QList<std::pair<qsizetype, qsizetype>> result;
    qsizetype offset = headerLength;
    for (quint32 index = 0; index < bigEndianAt(file, 53); ++index) {
        const qsizetype length = 4 + bigEndianAt(file, offset);
        result.append({offset, length});
        offset += length;
    }
    return result;
}

class ProtectedPayloadTest : public ::testing::Test {
protected:
    void TearDown() override { RuntimeText::use(RuntimeText::Language::english); }

    TemporaryFolder folder;
    // Uses `folder` in its initializer, so it has to stay declared after it: members are
    // initialised in the order of declaration.
    QString path = folder.filePath(QStringLiteral("application.brevastolpayload"));

    QByteArray written(const ProtectedPayload &payload)
    {
        payload.write(path, bundle);
        QFile file(path);
        // A fatal ASSERT is not possible here, because it returns without a value and this
        // function has to return bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Reads bytes as a container, through a file of their own.
    ProtectedPayload readBytes(const QByteArray &bytes, const QString &bundleIdentifier = bundle)
    {
        // A separate name keeps the container that written() left at `path` from being
        // overwritten.
        const QString other = folder.filePath(QStringLiteral("changed.brevastolpayload"));
        QFile file(other);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the buffered bytes; without it the read below could meet a shorter file.
        file.close();
        return ProtectedPayload::read(other, bundleIdentifier);
    }
    void expectAltered(const QByteArray &bytes, const std::string &what)
    {
        const BrevastolError error = thrownError([&] { readBytes(bytes); });
        EXPECT_EQ(error.englishMessage(), altered) << what;
        // The refusal must not carry details of what did not match, in contrast to a file that
        // cannot be opened.
        EXPECT_FALSE(error.technicalDetail().has_value()) << what;
    }

    // The names are deliberately out of order: sorted they run app, forms, tables. A test that
    // compares positions has to use the sorted order.
    static ProtectedPayload sample()
    {
        return ProtectedPayload({Entry::withSource(QStringLiteral("tables/Customer/onSaved.js"), QStringLiteral("log('saved');")),
                                 Entry::withSource(QStringLiteral("app/app.onStart.js"), QStringLiteral("log('start');")),
                                 Entry::withSource(QStringLiteral("forms/Start/form.json"), QStringLiteral("{}"))});
    }
};

QByteArray everyByte()
{
    QByteArray bytes;
    // The counter is an int because an eight-bit one could never reach 256 and the loop would not
    // end.
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

QByteArray randomBytes(qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated. The loop
    // fills the whole uninitialised array.
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

TEST_F(ProtectedPayloadTest, EntriesComeBackSortedByName)
{
    struct Case {
        const char *what;
        QList<Entry> entries;
    };
    QList<Entry> many;
    // Padding to three digits makes the order by name the order by number: "file010" comes after
    // "file009", whereas "file10" would come before "file9".
    for (int index = 0; index < 300; ++index)
        many.append(Entry(QStringLiteral("app/file%1.js").arg(index, 3, 10, QLatin1Char('0')), QByteArray::number(index)));
    // The binary case holds each byte value once and then 3 MiB of noise, so zeros, line ends and
    // invalid UTF-8 have to survive along with the size. Empty data is a valid entry and must not
    // vanish.
    const Case cases[] = {
        {"one", {Entry::withSource(QStringLiteral("schema/schema.json"), QStringLiteral("{\"tables\" : []}"))}},
        {"many", many},
        {"binary data", {Entry(QStringLiteral("assets/logo.png"), everyByte() + randomBytes(3 << 20))}},
        {"empty data", {Entry(QStringLiteral("app/empty.js"), QByteArray())}},
        {"non-ASCII names",
         {Entry(QStringLiteral("forms/Übersicht/form.json"), "{}"), Entry(QStringLiteral("tables/Straße/onSaved.js"), "1"),
          Entry(QStringLiteral("assets/写真/猫.png"), "cat"), Entry(QStringLiteral("app/🚀.js"), "go"),
          Entry(QStringLiteral("translations/Ölçüm.json"), "tr")}},
    };
    for (const Case &testCase : cases) {
        const QByteArray file = written(ProtectedPayload(testCase.entries));
        const ProtectedPayload read = ProtectedPayload::read(path, bundle);
        QList<Entry> expected = testCase.entries;
        // Sorts by the UTF-8 bytes, as the container does. Comparing QStrings goes by UTF-16 units
        // and can order characters outside the basic plane differently.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Entry &a, const Entry &b) { return a.name.toUtf8() < b.name.toUtf8(); });
        EXPECT_EQ(read.entries, expected) << testCase.what;
        EXPECT_EQ(bigEndianAt(file, 53), quint32(expected.size())) << testCase.what;
    }
}

// Nothing in a container without records is sealed, so nothing would prove it was written
// for this application: such a container is neither written nor read.
TEST_F(ProtectedPayloadTest, AContainerWithoutRecordsIsRefused)
{
    const BrevastolError writing = thrownError([&] { ProtectedPayload().write(path, bundle); });
    EXPECT_EQ(writing.englishMessage(), QStringLiteral("“application.brevastolpayload” could not be protected."));
    // The refusal has to come before a file is created, or an unusable container would be left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(path));

    // Put together by hand, since write() refuses to produce it: magic, version, salt and a count
    // of zero. The version bytes are appended as zeros first and then set in place.
    QByteArray empty = ProtectedPayload::magic();
    empty.append(QByteArray(4, '\0'));
    setBigEndianAt(empty, 17, ProtectedPayload::version);
    empty.append(randomBytes(32));
    empty.append(QByteArray(4, '\0'));
    ASSERT_EQ(empty.size(), headerLength);
    // Even the right bundle identifier is refused, because with no record there is nothing that a
    // key could confirm.
    for (const QString &anyone : {bundle, QStringLiteral("com.example.other"), QString()}) {
        const BrevastolError error = thrownError([&] { readBytes(empty, anyone); });
        EXPECT_EQ(error.englishMessage(), altered) << anyone.toStdString();
    }
    expectAltered(empty + QByteArrayLiteral("trailing bytes"), "no records, then bytes");
}

TEST_F(ProtectedPayloadTest, TheFileShowsOnlyTheHeaderAndTheSizesOfTheRecords)
{
    // The name has 17 characters and the data 23, so the box takes 12 + 4 + 17 + 23 + 16 = 72
    // bytes and the file 57 + 4 + 72 = 133. Counting characters works because both are plain
    // ASCII, with one byte each.
    const QString name = QStringLiteral("app/secretName.js");
    const QByteArray data = "const secretValue = 42;";
    const QByteArray file = written(ProtectedPayload({Entry(name, data)}));
    EXPECT_EQ(file.left(17), QByteArrayLiteral("BREVASTOL-PAYLOAD"));
    EXPECT_EQ(bigEndianAt(file, 17), 2u);
    EXPECT_EQ(bigEndianAt(file, 53), 1u);
    // Nonce, name length, name, data, tag.
    EXPECT_EQ(bigEndianAt(file, headerLength), quint32(12 + 4 + name.size() + data.size() + 16));
    EXPECT_EQ(file.size(), headerLength + 4 + 12 + 4 + name.size() + data.size() + 16);
    EXPECT_FALSE(file.contains("secretName")) << "names are inside the encryption";
    EXPECT_FALSE(file.contains("secretValue"));
}

TEST_F(ProtectedPayloadTest, EveryWriteUsesANewSaltAndNewNonces)
{
    const QByteArray first = written(sample());
    const QByteArray second = written(sample());
    // The 32 bytes from offset 21 are the salt. A new one gives a new key, so equal entries
    // produce different records each time.
    EXPECT_NE(first.mid(21, 32), second.mid(21, 32));
    EXPECT_NE(first.mid(headerLength), second.mid(headerLength));
    // Different bytes on disk, equal content after reading.
    EXPECT_EQ(readBytes(first).entries, readBytes(second).entries);
    const QStringList names = [&] {
        QStringList result;
        for (const Entry &entry : readBytes(first).entries)
            result.append(entry.name);
        return result;
    }();
    EXPECT_EQ(names, (QStringList{QStringLiteral("app/app.onStart.js"), QStringLiteral("forms/Start/form.json"),
                                  QStringLiteral("tables/Customer/onSaved.js")}));
}

TEST_F(ProtectedPayloadTest, EntriesWithEqualNamesKeepTheirOrderAndTheFirstIsFound)
{
    // After sorting the order is "first", "second", "second name". The two entries called a.js
    // keep the order they were given in, so position 1 holds "second" while a lookup by name stops
    // at "first".
    const ProtectedPayload payload({Entry(QStringLiteral("b.js"), "second name"), Entry(QStringLiteral("a.js"), "first"),
                                    Entry(QStringLiteral("a.js"), "second")});
    written(payload);
    const ProtectedPayload read = ProtectedPayload::read(path, bundle);
    ASSERT_EQ(read.entries.size(), 3);
    EXPECT_EQ(read.entries.at(1).data, QByteArrayLiteral("second"));
    EXPECT_EQ(read.data(QStringLiteral("a.js")), QByteArrayLiteral("first"));
    EXPECT_EQ(read.source(QStringLiteral("b.js")), QStringLiteral("second name"));
    // An unknown name gives an empty optional, which keeps it apart from an entry whose data is
    // empty.
    EXPECT_FALSE(read.data(QStringLiteral("c.js")).has_value());
    EXPECT_FALSE(read.source(QStringLiteral("A.js")).has_value()) << "names match exactly";
}

TEST_F(ProtectedPayloadTest, SourcesOfDataThatIsNotUtf8HaveReplacementCharacters)
{
    const Entry entry(QStringLiteral("app/broken.js"), QByteArray("ok \xff\xfe end"));
    // Each of the two invalid bytes becomes one replacement character, and the text around them is
    // kept. Reading source therefore does not fail on such data, but it cannot be turned back into
    // the same bytes.
    EXPECT_EQ(entry.source(), QStringLiteral("ok \uFFFD\uFFFD end"));
    EXPECT_EQ(ProtectedPayload({entry}).source(QStringLiteral("app/broken.js")), entry.source());
    // In the other direction text is stored as UTF-8, with ü and ß taking two bytes each.
    EXPECT_EQ(Entry::withSource(QStringLiteral("x"), QStringLiteral("grüß")).data, QByteArrayLiteral("gr\xc3\xbc\xc3\x9f"));
}

TEST_F(ProtectedPayloadTest, AContainerOpensOnlyForItsBundleIdentifier)
{
    const QByteArray file = written(sample());
    // A change of one letter's case is enough to make the identifier a different one, and an empty
    // identifier opens nothing either.
    for (const QString &other : {QStringLiteral("com.example.other"), QStringLiteral("com.example.Invoices"), QString()}) {
        const BrevastolError error = thrownError([&] { readBytes(file, other); });
        EXPECT_EQ(error.englishMessage(), altered) << other.toStdString();
    }
    EXPECT_EQ(readBytes(file, bundle).entries.size(), 3);
}

TEST_F(ProtectedPayloadTest, ChangingAnyByteIsRefused)
{
    // Small on purpose, since the loop reads the container twice for each byte: 57 + 45 + 40 = 142
    // bytes make 284 reads. The second entry has no data, so its box consists of nonce, name and
    // tag.
    const QByteArray file = written(ProtectedPayload({Entry(QStringLiteral("a.js"), "alpha"), Entry(QStringLiteral("b.js"), "")}));
    for (qsizetype offset = 0; offset < file.size(); ++offset) {
        // Flipping the lowest bit makes a small change, flipping the highest a large one. At
        // offset 53 the second mask turns a count of 2 into 0x80000002, which has to be refused
        // like the rest.
        for (const char mask : {char(0x01), char(0x80)}) {
            QByteArray changed = file;
            changed[offset] = char(changed[offset] ^ mask);
            expectAltered(changed, "byte " + std::to_string(offset));
        }
    }
    // Older, newer and zero versions are refused. The last value is version 2 with its bytes in
    // the opposite order, so a reader that took the field as little-endian would be noticed.
    for (const quint32 version : {0u, 1u, 3u, 0x02000000u}) {
        QByteArray changed = file;
        setBigEndianAt(changed, 17, version);
        expectAltered(changed, "version " + std::to_string(version));
    }
}

TEST_F(ProtectedPayloadTest, ACutFileIsRefusedWhereverItIsCut)
{
    const QByteArray file = written(sample());
    // Starts with the empty file and stops one byte short of the whole. Cuts between two records
    // are included, where what remains is made of complete records.
    for (qsizetype length = 0; length < file.size(); ++length)
        expectAltered(file.left(length), "cut to " + std::to_string(length));
}

TEST_F(ProtectedPayloadTest, RemovedReorderedOrCountedWrongRecordsAreRefused)
{
    const QByteArray file = written(sample());
    const auto parts = records(file);
    ASSERT_EQ(parts.size(), 3);
    const QByteArray header = file.left(headerLength);
    // Slices out a record together with its length field, so the pieces can be joined in another
    // order and still parse.
    auto record = [&](int index) { return file.mid(parts.at(index).first, parts.at(index).second); };
    auto withCount = [&](quint32 count) {
        QByteArray changed = header;
        setBigEndianAt(changed, 53, count);
        return changed;
    };

    expectAltered(header + record(0) + record(1), "last record removed, count kept");
    // The count agrees with the records here, so comparing the two would find nothing wrong. The
    // refusal shows that the records are bound to the original count.
    expectAltered(withCount(2) + record(0) + record(1), "last record removed, count lowered");
    expectAltered(withCount(2) + record(1) + record(2), "first record removed, count lowered");
    expectAltered(withCount(2) + record(0) + record(2), "middle record removed, count lowered");
    // Bytes after the last record are ignored when reading, so the spare third record is not the
    // reason for the refusal; the changed count is.
    expectAltered(withCount(2) + file.mid(headerLength), "count lowered, records kept");
    expectAltered(withCount(0) + file.mid(headerLength), "count zero, records kept");
    expectAltered(withCount(4) + file.mid(headerLength), "count raised");
    // Here a fourth record really is present, so running out of bytes cannot be the reason for
    // refusing.
    expectAltered(withCount(4) + file.mid(headerLength) + record(2), "count raised, a record repeated");
    // The count promises over four billion records where three exist, and this has to end in the
    // same refusal.
    expectAltered(withCount(0xFFFFFFFFu) + file.mid(headerLength), "count far too large");
    // Each record is intact and the count is right, so it is the position that no longer fits.
    expectAltered(header + record(1) + record(0) + record(2), "two records swapped");
    expectAltered(header + record(0) + record(0) + record(2), "a record repeated in place of another");

    // A record of another container with the same bundle identifier does not fit in.
    const QByteArray other = written(sample());
    // The record has the same entry, place and bundle identifier, but it was sealed under the
    // other file's salt and so under another key.
    expectAltered(header + record(0) + other.mid(records(other).at(1).first, records(other).at(1).second) + record(2),
                  "a record of another container");
}

TEST_F(ProtectedPayloadTest, BytesAfterTheLastRecordAreNotRead)
{
    const QByteArray file = written(sample());
    // Accepted because the records before the extra bytes still prove themselves. In a container
    // without records the same addition is refused.
    EXPECT_EQ(readBytes(file + QByteArrayLiteral("trailing bytes")).entries, readBytes(file).entries);
}

TEST_F(ProtectedPayloadTest, AFileThatCannotBeReadIsMissingCode)
{
    // German is switched on to show that the translated message is filled in as well as the
    // English one.
    RuntimeText::use(RuntimeText::Language::german);
    const QString absent = folder.filePath(QStringLiteral("nothing.brevastolpayload"));
    const BrevastolError error = thrownError([&] { ProtectedPayload::read(absent, bundle); });
    EXPECT_EQ(error.englishMessage(), missing);
    EXPECT_EQ(error.message(), QStringLiteral("Der Programmcode dieser Anwendung fehlt. Die Anwendung muss erneut heruntergeladen werden."));
    ASSERT_TRUE(error.technicalDetail().has_value());
    // The detail begins with the path; what follows the colon is left open here.
    EXPECT_TRUE(error.technicalDetail()->startsWith(absent + QStringLiteral(": "))) << error.technicalDetail()->toStdString();

    // A folder exists but cannot be read as a file, so it counts as missing code and not as
    // altered code.
    const BrevastolError folderError = thrownError([&] { ProtectedPayload::read(folder.path(), bundle); });
    EXPECT_EQ(folderError.englishMessage(), missing);

    const BrevastolError emptyError = thrownError([&] { readBytes(QByteArray()); });
    EXPECT_EQ(emptyError.englishMessage(), altered) << "an empty file is there, but it is no container";
}

TEST_F(ProtectedPayloadTest, AFailedWriteReportsTheFileAndLeavesWhatWasThere)
{
    const QString intoMissingFolder = folder.filePath(QStringLiteral("no/such/folder/application.brevastolpayload"));
    // Writing does not create the missing folders.
    const BrevastolError error = thrownError([&] { sample().write(intoMissingFolder, bundle); });
    // Compares the wording with its placeholder still in it, so the temporary path does not
    // matter.
    EXPECT_EQ(error.englishFormat(), QStringLiteral("The file “%@” could not be written."));
    // A folder in the container's place cannot be replaced; what was there stays.
    QDir(folder.path()).mkpath(QStringLiteral("taken.brevastolpayload/inside"));
    const QString taken = folder.filePath(QStringLiteral("taken.brevastolpayload"));
    // The message is not compared here; what matters is that the folder and its content are still
    // there afterwards.
    thrownError([&] { sample().write(taken, bundle); });
    EXPECT_TRUE(QFileInfo(taken + QStringLiteral("/inside")).isDir());
}

TEST(ScriptProtectionKeyTest, TheKeyDependsOnSaltAndBundleIdentifier)
{
    EXPECT_EQ(ScriptProtectionKey::runtimeSecret().size(), 32);
    const QByteArray salt(32, 'a');
    // The same inputs have to give the same key, since a reader derives it again from the salt in
    // the header. Changing either input alone has to change it.
    const QByteArray key = ScriptProtectionKey::derive(bundle, salt);
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(ScriptProtectionKey::derive(bundle, salt), key);
    EXPECT_NE(ScriptProtectionKey::derive(bundle, QByteArray(32, 'b')), key);
    EXPECT_NE(ScriptProtectionKey::derive(QStringLiteral("com.example.other"), salt), key);
}

TEST(ByteReaderTest, TakesOnlyWhatIsThere)
{
    // The literal keeps its leading zero bytes, which a conversion from a plain C string would
    // take for the end. The first four bytes read as 0x00000102, which is 256 + 2 = 258.
    const QByteArray bytes = QByteArrayLiteral("\x00\x00\x01\x02xyz");
    ByteReader reader(bytes);
    EXPECT_EQ(reader.takeBigEndianUInt32(), 258u);
    EXPECT_EQ(reader.position(), 4);
    // Three bytes are left and four are needed, so nothing is taken and the position stays put. A
    // caller can still read the rest after a failed attempt.
    EXPECT_FALSE(reader.takeBigEndianUInt32().has_value());
    EXPECT_EQ(reader.position(), 4) << "a failed take does not move";
    EXPECT_FALSE(reader.take(4).has_value());
    // A negative length is refused rather than moving the position backwards.
    EXPECT_FALSE(reader.take(-1).has_value());
    // Taking nothing succeeds with an empty view, which is different from the empty optional of a
    // failed take. Entries without data depend on this kind of distinction.
    EXPECT_EQ(reader.take(0), QByteArrayView());
    EXPECT_EQ(reader.take(3), QByteArrayView("xyz"));
    EXPECT_EQ(reader.remaining(), 0);
}
