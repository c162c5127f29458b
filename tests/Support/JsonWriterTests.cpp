/*
 * Fixes the exact bytes of the JSON output, so that equal data gives equal files, and the way
 * files are replaced on disk. The encoders turn a Qt JSON value into indented or compact text and
 * throw when a number has no JSON form. writeFileAtomically either puts the whole new contents in
 * place or throws an error naming the file.
 */
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "TestSupport.h"

#include <limits>

using namespace brevastol;

TEST(JsonWriter, WritesSortedIndentedMembersWithUnescapedSlashes)
{
    // The members are given out of order. Capitals sort before small letters, so "Alpha" comes
    // ahead of "empty".
    const QJsonObject object{
        {QStringLiteral("name"), QStringLiteral("a/b “c”\n")},
        {QStringLiteral("empty"), QJsonObject{}},
        {QStringLiteral("list"), QJsonArray{1, 2.5, true, QJsonValue()}},
        {QStringLiteral("Alpha"), QJsonArray{}},
        {QStringLiteral("nested"), QJsonObject{{QStringLiteral("z"), 1}, {QStringLiteral("a"), -0.125}}},
    };
    // Empty lists and objects stay on one line, a space stands on both sides of the colon, and no
    // newline ends the text. Quotation marks outside ASCII stay as UTF-8.
    const QByteArray expected = "{\n"
                                "  \"Alpha\" : [],\n"
                                "  \"empty\" : {},\n"
                                "  \"list\" : [\n"
                                "    1,\n"
                                "    2.5,\n"
                                "    true,\n"
                                "    null\n"
                                "  ],\n"
                                "  \"name\" : \"a/b “c”\\n\",\n"
                                "  \"nested\" : {\n"
                                "    \"a\" : -0.125,\n"
                                "    \"z\" : 1\n"
                                "  }\n"
                                "}";
    EXPECT_EQ(JsonWriter::encode(object), expected);
    EXPECT_EQ(QJsonDocument::fromJson(JsonWriter::encode(object)).object(), object);
    EXPECT_EQ(JsonWriter::encodeCompact(QJsonObject{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QStringLiteral("x")}}),
              QByteArray(R"({"a":"x","b":1})"));
}

TEST(JsonWriter, NumbersKeepTheirValue)
{
    struct Case {
        QJsonValue value;
        const char *expected;
    } cases[] = {
        {QJsonValue(0.1), "0.1"},
        {QJsonValue(1e21), "1e+21"},
        {QJsonValue(qint64(9007199254740993LL)), "9007199254740993"},
        {QJsonValue(-3.0), "-3"},
        {QJsonValue(QStringLiteral("\x01")), "\"\\u0001\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonWriter::encode(c.value), QByteArray(c.expected));
    // JSON has no infinity, so the encoder must refuse it, even inside a list.
    EXPECT_THROW(JsonWriter::encode(QJsonArray{std::numeric_limits<double>::infinity()}), BrevastolError);
}

TEST(JsonWriter, AtomicWriteReplacesWholeOrFailsClearly)
{
    test::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("a.json"));
    writeFileAtomically(path, "first");
    writeFileAtomically(path, "second");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));
    try {
        // Parent folders are not created, so this write has nowhere to go.
        writeFileAtomically(folder.filePath(QStringLiteral("missing/folder/b.json")), "x");
        FAIL() << "expected a failure";
    } catch (const BrevastolError &error) {
        // The format is compared, not the message, because the temporary path differs from run to
        // run.
        EXPECT_EQ(error.englishFormat(), QStringLiteral("The file “%@” could not be written."));
    }
}
