/*
 * Builds the pieces an application test needs and wires them together: a two-table schema, plain
 * form definitions and a runtime put together from the fixture's own members. Derived tests fill
 * `forms` and `scripts` first and then call makeRuntime, which passes both maps on and routes the
 * runtime's errors into `handedOn` and its log lines into `logged`. The reading helpers open a
 * connection of their own on `path`, so they report what has reached the file and not what a
 * session holds in memory.
 */
#pragma once

// A running application under a QCoreApplication: a real session over a real database
// file and a real script context, with the window system faked.

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Data/DatabaseMetadata.h"
#include "SQLite/SQLiteConnection.h"
#include "SchemaFixtures.h"
#include "Support/BrevastolError.h"
#include "FakeWindowSystem.h"
#include "FormStateTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace brevastol::test {

inline Schema itemSchema(qint64 version)
{
    Schema schema;
    schema.version = version;
    Table item = table(QStringLiteral("Item"), {QStringLiteral("name"), QStringLiteral("price")});
    item.fields[1].type = FieldType::decimal;
    Table note = table(QStringLiteral("Note"), {QStringLiteral("text")});
    // A Note without text is refused by the data model, which is what the tests of failing saves
    // start from.
    note.fields[0].required = true;
    schema.tables = {item, note};
    return schema;
}

inline FormDefinition form(const QString &name, WindowType type = WindowType::document,
                           const std::optional<QString> &boundTable = std::nullopt)
{
    FormDefinition definition(name, std::nullopt, type, 400, 300, true);
    definition.boundTable = boundTable;
    return definition;
}

class ApplicationRuntimeTest : public ::testing::Test {
protected:
    ApplicationRuntimeTest()
    {
        forms.insert(QStringLiteral("Main"), form(QStringLiteral("Main")));
        forms.insert(QStringLiteral("Dialog"), form(QStringLiteral("Dialog"), WindowType::modal));
        forms.insert(QStringLiteral("Notes"), form(QStringLiteral("Notes"), WindowType::document, QStringLiteral("Note")));
    }

    // A database file whose data is at `dataVersion` while the data model is at `modelVersion`.
    std::shared_ptr<DatabaseSession> openSession(qint64 dataVersion = 1, qint64 modelVersion = 1) const
    {
        {
            // The inner scope ends this session before the file is opened again. With
            // openSession(1, 2) the file is stamped 1 while the returned session works with a
            // schema of version 2.
            const auto first = DatabaseSession::open(path, itemSchema(dataVersion));
            DatabaseMetadata(first->connection()).set(QString::number(dataVersion), DatabaseMetadata::Key::dataVersion);
        }
        return DatabaseSession::open(path, itemSchema(modelVersion));
    }

    std::unique_ptr<ApplicationRuntime> makeRuntime(std::shared_ptr<DatabaseSession> session = {})
    {
        if (!session)
            session = openSession();
        auto runtime = std::make_unique<ApplicationRuntime>(
            std::move(session), forms, scripts, QMap<QString, QByteArray>{{QStringLiteral("logo.png"), "png"}},
            QMap<QString, ReportDefinition>{}, QMap<QString, SavedSearch>{}, MenuBar{}, StyleSheet::empty(),
            folder.filePath(QStringLiteral("Reports")), folder.filePath(QStringLiteral("Searches")),
            QStringLiteral("com.example.RuntimeTests"), QStringLiteral("2.0"), QList<VariableDeclaration>{});
        runtime->setWindowSystem(fakes.windowSystem());
        // Both handlers capture the fixture, so the runtime must not outlive it.
        runtime->errorHandler = [this](const BrevastolError &error) { handedOn.append(error); };
        runtime->logHandler = [this](const QString &line) { logged.append(line); };
        return runtime;
    }

    QString dataVersion() const
    {
        SQLiteConnection connection(path);
        return DatabaseMetadata(connection).string(DatabaseMetadata::Key::dataVersion).value_or(QString());
    }
    QSet<QString> appliedUpdates() const
    {
        SQLiteConnection connection(path);
        return DatabaseMetadata(connection).appliedDataUpdates();
    }
    qint64 itemCount() const
    {
        SQLiteConnection connection(path);
        // A result without an integer gives -1, which cannot be mistaken for the 0 of an empty
        // table.
        return connection.scalar(QStringLiteral("SELECT count(*) FROM \"Item\"")).integerValue().value_or(-1);
    }
    static QString evaluated(ApplicationRuntime &runtime, const QString &source)
    {
        return runtime.evaluateAndDescribe(source, QStringLiteral("test.js"), false).value_or(QStringLiteral("(none)"));
    }

    TemporaryFolder folder;
    // Must stay declared after `folder`: members are initialised in order of declaration, and this
    // one calls into it.
    QString path = folder.filePath(QStringLiteral("app.sqlite"));
    FakeWindowSystem fakes;
    QMap<QString, FormDefinition> forms;
    QMap<QString, QString> scripts;
    QList<BrevastolError> handedOn;
    QStringList logged;
};

} // namespace brevastol::test
