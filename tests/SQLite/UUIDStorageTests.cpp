#include "SQLite/UUIDStorage.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(UUIDStorageTest, StoresSixteenBytesInNetworkOrder)
{
    const QUuid id = QUuid::fromString(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
    const SQLiteValue stored = UUIDStorage::value(id);
    ASSERT_EQ(stored.kind(), SQLiteValue::Kind::blob);
    EXPECT_EQ(stored.asBlob(), QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(UUIDStorage::uuid(stored), id);
    EXPECT_EQ(UUIDStorage::data(id), stored.asBlob());
    EXPECT_EQ(UUIDStorage::text(id), QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
}

TEST(UUIDStorageTest, ReadsTextInEitherCaseAndWritesLowerCase)
{
    const QUuid id = QUuid::createUuid();
    const QString upper = UUIDStorage::text(id).toUpper();
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::text(upper)), id);
    EXPECT_EQ(UUIDStorage::text(id), UUIDStorage::text(id).toLower());
    EXPECT_EQ(UUIDStorage::uuidFromText(UUIDStorage::text(id)), id);
}

TEST(UUIDStorageTest, RefusesEverythingElse)
{
    const QStringList badTexts{QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"),
                               QStringLiteral("00112233445566778899aabbccddeeff"),
                               QStringLiteral("00112233-4455-6677-8899-aabbccddeeg0"),
                               QStringLiteral("00112233-4455-6677-8899_aabbccddeeff"),
                               QStringLiteral(" 0112233-4455-6677-8899-aabbccddeeff"), QString()};
    for (const QString &bad : badTexts)
        EXPECT_EQ(UUIDStorage::uuidFromText(bad), std::nullopt) << bad.toStdString();
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::blob(QByteArray(15, 'a'))), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::blob(QByteArray(17, 'a'))), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::integer(16)), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::real(1.0)), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::null()), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(QByteArray(16, '\0')), QUuid());
}
