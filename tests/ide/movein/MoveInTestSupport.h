#pragma once

// The workspace tests' fixture projects serve here too.
#undef BREVASTOL_TEST_DATA_DIR
#define BREVASTOL_TEST_DATA_DIR BREVASTOL_SOURCE_DIR "/tests/ide/workspace/data"
#include "../workspace/WorkspaceWorkbench.h"

#include <QStringList>

namespace brevastol::test {

// The shop with customers whose names are unique, so that an export naming them can be
// linked to them: Ada, Bo and Cy in the development database.
struct MoveInDesk : Workbench {
    MoveInDesk()
    {
        Schema schema = workspace->schema();
        for (Table &table : schema.tables) {
            if (table.name == QStringLiteral("Customers"))
                table.fields.first().unique = true;
        }
        workspace->setSchema(schema);
        workspace->save();
        EXPECT_FALSE(workspace->lastError());
        const std::shared_ptr<DatabaseSession> session = workspace->ensureSession();
        EXPECT_TRUE(session);
        for (const char *name : {"Ada", "Bo", "Cy"}) {
            const RecordPointer record = session->create(QStringLiteral("Customers"));
            record->setStoredValue(SQLiteValue::text(QString::fromUtf8(name)), QStringLiteral("name"));
            session->save(record);
        }
        workspace->setConsole({});
    }

    // Writes the file into the project's temporary folder and answers its path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        folder.writeFile(name, bytes);
        return folder.filePath(name);
    }

    // A comma-separated export of invoices that name their customers.
    QString invoices()
    {
        return file(QStringLiteral("Invoices.csv"), "number,customer,total,paid\n"
                                                    "1,Ada,10,1\n2,Bo,20,0\n3,Ada,30,1\n4,Cy,40,0\n5,Bo,50,1\n");
    }
};

} // namespace brevastol::test
