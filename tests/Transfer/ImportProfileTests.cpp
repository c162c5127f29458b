/*
 * Checks how an import profile describes itself in one line and how it travels through JSON. The
 * tests start from profile(), which fixes the id, names and three column mappings and leaves
 * format, encoding and key field to the caller. The JSON test turns one good profile into an
 * object and derives the altered and damaged objects from it, so each differs from a readable one
 * in a known way.
 */
#include "Support/BrevastolError.h"
#include "Transfer/Import/ImportProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

ImportProfile profile(TransferFormat format, TransferEncoding encoding, std::optional<QString> keyField)
{
    TransferOptions options = TransferOptions::make(format, encoding);
    options.keyField = std::move(keyField);
    // The third column has no target field, and just the second carries a format, so the mappings
    // cover present and absent optional parts.
    return ImportProfile{QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301")), QStringLiteral("Customers"),
                         QStringLiteral("Customer"), options,
                         {ColumnMapping{0, QStringLiteral("E-mail"), QStringLiteral("email"), std::nullopt},
                          ColumnMapping{1, QStringLiteral("Born"), QStringLiteral("birthday"), QStringLiteral("dd.MM.yyyy")},
                          ColumnMapping{2, QStringLiteral("Ignored"), std::nullopt, std::nullopt}}};
}

} // namespace

TEST(ImportProfileTest, SummaryNamesFormatEncodingAndMatching)
{
    // JSON and SQL leave the encoding out of the summary, although those cases pass Windows-1252
    // and UTF-16. An empty key field counts as none: the XML case ends in "adds every row", just
    // as a missing key does.
    const struct {
        ImportProfile profile;
        const char *summary;
    } cases[] = {
        {profile(TransferFormat::csv, TransferEncoding::utf8, QStringLiteral("email")), "CSV · UTF-8 · matches on email"},
        {profile(TransferFormat::json, TransferEncoding::windows1252, std::nullopt), "JSON · adds every row"},
        {profile(TransferFormat::sql, TransferEncoding::utf16, QStringLiteral("id")), "SQL (INSERT statements) · matches on id"},
        {profile(TransferFormat::xml, TransferEncoding::isoLatin9, QString()), "XML · ISO 8859-15 (Latin-9, with €) · adds every row"},
        {profile(TransferFormat::text, TransferEncoding::macRoman, std::nullopt), "Text (tab-delimited) · Mac OS Roman · adds every row"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.profile.summary(), QString::fromUtf8(c.summary));
}

TEST(ImportProfileTest, JsonRoundTripsAndNeedsEveryKey)
{
    const ImportProfile original = profile(TransferFormat::csv, TransferEncoding::utf8, QStringLiteral("email"));
    const QJsonObject json = original.toJson();
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    // The e-mail mapping has no format, and its object has no key for it: an absent option is left
    // out, not written as null.
    EXPECT_EQ(json.value(QStringLiteral("mapping")).toArray().at(0).toObject(),
              (QJsonObject{{QStringLiteral("columnIndex"), 0}, {QStringLiteral("columnName"), QStringLiteral("E-mail")},
                           {QStringLiteral("fieldName"), QStringLiteral("email")}}));
    EXPECT_EQ(ImportProfile::fromJson(json), original);

    // Reading accepts the id in lower case, though toJson() writes upper case, and ignores a key
    // it doesn't know.
    QJsonObject lowerCase = json;
    lowerCase.insert(QStringLiteral("id"), QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    lowerCase.insert(QStringLiteral("extra"), 1);
    EXPECT_EQ(ImportProfile::fromJson(lowerCase), original);

    ImportProfile reordered = original;
    std::swap(reordered.mapping[0], reordered.mapping[1]);
    EXPECT_NE(reordered, original);
    ImportProfile renamed = original;
    renamed.id = QUuid::createUuid();
    EXPECT_NE(renamed, original);

    QList<QJsonObject> broken;
    for (const char *key : {"id", "name", "table", "options", "mapping"}) {
        QJsonObject without = json;
        without.remove(QString::fromUtf8(key));
        broken.append(without);
    }
    QJsonObject badId = json;
    // QUuid itself can parse an id in braces, so the reader has to be stricter than QUuid to
    // refuse this one.
    badId.insert(QStringLiteral("id"), QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"));
    QJsonObject badMapping = json;
    badMapping.insert(QStringLiteral("mapping"), QJsonArray{QJsonObject{{QStringLiteral("columnName"), QStringLiteral("x")}}});
    QJsonObject badName = json;
    badName.insert(QStringLiteral("name"), 5);
    broken += {badId, badMapping, badName};
    for (const QJsonObject &object : broken) {
        try {
            ImportProfile::fromJson(object);
            // Reached if fromJson() doesn't throw; the object is printed because the loop runs
            // over eight damaged ones.
            ADD_FAILURE() << QJsonDocument(object).toJson().toStdString();
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QStringLiteral("This import profile could not be read."));
        }
    }
}
