#pragma once

#include "SchemaDesignerTestSupport.h"

#include "Data/DatabaseSession.h"
#include "FakeWindowSystem.h"
#include "Transfer/SampleData/SampleData.h"

#include <gtest/gtest.h>

namespace brevastol::test {

// A copy of the shop project whose data model holds Customers and Orders (one customer,
// many orders), with its development database and fake windows.
struct ShopWithOrders {
    TemporaryFolder folder;
    QString path = copyFolder(QStringLiteral(BREVASTOL_SOURCE_DIR) + QStringLiteral("/tests/ide/workspace/data/Shop.brevastol"),
                              folder, QStringLiteral("Shop.brevastol"));
    FakeWindowSystem fakes;
    std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);

    explicit ShopWithOrders(bool circle = false)
    {
        workspace->setWindowSystem(fakes.windowSystem());
        Schema schema = workspace->schema();
        schema.tables.append(designTable(QStringLiteral("Orders"), {QStringLiteral("note")}));
        SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"),
                                    QStringLiteral("customer"), QStringLiteral("orders"),
                                    Relationship::DeleteRule::nullify, false);
        workspace->setSchema(schema);
        // Saved, so that the development database takes the new tables on.
        workspace->save();
        if (workspace->lastError())
            ADD_FAILURE() << workspace->lastError()->description().toStdString();
        // A database cannot hold such a circle, so it stays in the unsaved design only.
        if (circle) {
            SchemaBuilder::addOneToMany(schema, QStringLiteral("Orders"), QStringLiteral("Customers"),
                                        QStringLiteral("favouriteOrder"), QStringLiteral("fans"),
                                        Relationship::DeleteRule::nullify, false);
            workspace->setSchema(schema);
        }
    }

    QMap<QString, qint64> counts() const
    {
        const std::shared_ptr<DatabaseSession> session = workspace->ensureSession();
        return session ? SampleData::rowCounts(*session, workspace->schema()) : QMap<QString, qint64>();
    }

    QStringList console() const { return consoleTexts(*workspace); }
};

} // namespace brevastol::test
