// A migration that is cancelled: the file stays exactly as it was, ready for the next attempt.

#include "Data/DatabaseSession.h"
#include "Data/Query.h"
#include "MigrationFixtures.h"
#include "Support/CancelToken.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DamagedDatabase, ACancelledMigrationLeavesTheFileAsItWas)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    const Schema before = model(1, {modelTable(QStringLiteral("Item"), {field({QStringLiteral("Name")})}),
                                    modelTable(QStringLiteral("Other"), {field({QStringLiteral("Title")})})});
    {
        const auto session = DatabaseSession::open(path, before);
        for (int index = 0; index < 20; ++index) {
            const RecordPointer item = session->create(QStringLiteral("Item"));
            item->setStoredValue(SQLiteValue::text(QStringLiteral("n%1").arg(index)), QStringLiteral("Name"));
            session->save(item);
        }
    }
    const QByteArray data = contents(path);
    const Schema after = model(2, {modelTable(QStringLiteral("Item"), {field({QStringLiteral("Name")}),
                                                                       field({QStringLiteral("Count"), FieldType::integer})}),
                                   modelTable(QStringLiteral("Third"), {field({QStringLiteral("Label")})})});

    // Cancelled as the first of its steps begins, when the safety copy is already made.
    const auto token = CancelToken::make();
    token->setProgress([&token](qint64 done, qint64) {
        if (done == 1)
            token->cancel();
    });
    EXPECT_THROW(DatabaseSession::open(path, after, std::nullopt, std::nullopt, {}, {}, token), OperationCancelled);
    EXPECT_EQ(contents(path), data);

    // The next opening migrates it in full.
    const auto session = DatabaseSession::open(path, after);
    EXPECT_EQ(session->count(Query(QStringLiteral("Item"))), 20);
}
