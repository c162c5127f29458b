/*
 * Moves comma-separated files into a project as new tables and checks the data, the messages and
 * the links offered afterwards. MoveInBench adds two tables with known records that imported rows
 * can refer to. A test writes its lines with source(), which also analyses them, may adjust the
 * analysis as a developer would, and passes it with the path to moveIn. The workspace then holds
 * the relationship offer, whose candidates go to linkImportedTables.
 */
#include "WorkspaceWorkbench.h"

#include "Data/DatabaseSession.h"
#include "Data/Presets/TransferOptions.h"
#include "Transfer/Import/SourceAnalysis.h"
#include "workspace/RelationshipOffer.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Picks the console texts of one kind, in console order, so errors and information can be counted
// apart.
QStringList movedInLines(const ProjectWorkspace &workspace, ConsoleMessage::Kind kind)
{
    QStringList lines;
    for (const ConsoleMessage &message : workspace.console()) {
        if (message.kind == kind)
            lines.append(message.text);
    }
    return lines;
}

// The shop with two tables that imported rows can refer to: Regions by a unique code and
// Owners by a unique number, each with a few development records.
struct MoveInBench : Workbench {
    // The tables are saved before records are added to them through the session. Failures are
    // reported with EXPECT here, because GoogleTest's ASSERT macros can't be used in a
    // constructor. The console is emptied last, so that the tests see no lines from this setup.
    MoveInBench()
    {
        Schema schema = workspace->schema();
        schema.tables.append(keyed(QStringLiteral("t.regions"), QStringLiteral("Regions"), QStringLiteral("code")));
        schema.tables.append(keyed(QStringLiteral("t.owners"), QStringLiteral("Owners"), QStringLiteral("number")));
        workspace->setSchema(schema);
        workspace->save();
        EXPECT_FALSE(workspace->lastError());
        add(QStringLiteral("Regions"), QStringLiteral("code"), {"R1", "R2", "R3"});
        add(QStringLiteral("Owners"), QStringLiteral("number"), {"O1", "O2"});
        workspace->setConsole({});
    }

    static Table keyed(const QString &id, const QString &name, const QString &fieldName)
    {
        Table made = table(id, name, fieldName);
        // The unique mark makes the field fit to be the target of a link: one value leads to one
        // record.
        made.fields.first().unique = true;
        return made;
    }

    void add(const QString &table, const QString &field, const QList<const char *> &values)
    {
        const std::shared_ptr<DatabaseSession> session = workspace->ensureSession();
        // A failure leaves just this method; the test goes on without the records.
        ASSERT_TRUE(session);
        for (const char *value : values) {
            const RecordPointer record = session->create(table);
            record->setStoredValue(SQLiteValue::text(QString::fromUtf8(value)), field);
            session->save(record);
        }
    }

    // A comma-separated file of the lines, analysed as the move-in sheet analyses it.
    std::pair<SourceAnalysis::Result, QString> source(const QStringList &lines)
    {
        const QString path = folder.filePath(QStringLiteral("shops.csv"));
        // Uses the same file name on each call, so a second call on one bench would replace the
        // first file. The last line gets a line break as well.
        folder.writeFile(QStringLiteral("shops.csv"), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return {SourceAnalysis::analyze(path, TransferOptions::make()), path};
    }
};

} // namespace

TEST(ProjectWorkspaceMoveIn, ACommaSeparatedFileBecomesATableWithItsDataAndOffersItsLinks)
{
    MoveInBench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // North and East share region R1, and East has no owner. Three rows thus have a region but two
    // have an owner, which explains the numbers of linked records further down.
    const auto [analysis, path] = bench.source({QStringLiteral("shop,region,owner"), QStringLiteral("North,R1,O1"),
                                                QStringLiteral("South,R2,O2"), QStringLiteral("East,R1,")});
    const qint64 version = workspace.schema().version;
    ASSERT_TRUE(workspace.moveIn(analysis, path, QStringLiteral("Shops")));
    EXPECT_TRUE(workspace.schema().table(QStringLiteral("Shops")));
    EXPECT_EQ(workspace.recordCounts().value(QStringLiteral("Shops")), 3);
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Shops")));
    EXPECT_EQ(workspace.undoCommandTitle(), QStringLiteral("Undo Import Shops"));
    EXPECT_TRUE(movedInLines(workspace, ConsoleMessage::Kind::information)
                    .contains(QStringLiteral("“Shops” built from Delimited text — 3 fields · 3 records imported.")));

    ASSERT_TRUE(workspace.relationshipOffer());
    const QList<RelationshipFinder::Candidate> candidates = workspace.relationshipOffer()->candidates;
    QStringList offered;
    for (const RelationshipFinder::Candidate &candidate : candidates)
        offered.append(candidate.id());
    // Sorted, so that the comparison doesn't depend on the order in which the candidates were
    // found. The empty owner of East doesn't keep that link from being offered.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Shops.owner→Owners.number"),
                                    QStringLiteral("Shops.region→Regions.code")}));

    // Linking both: one line each, in their order, and the version two above the saved one.
    const qint64 saved = workspace.schema().version;
    EXPECT_GT(saved, version);
    // Clears the lines of the import, so that what follows comes from linking.
    workspace.setConsole({});
    workspace.linkImportedTables(candidates);
    ASSERT_FALSE(workspace.lastError()) << workspace.lastError()->description().toStdString();
    const QStringList linked = movedInLines(workspace, ConsoleMessage::Kind::information).filter(QStringLiteral("records linked"));
    ASSERT_EQ(linked.size(), 2);
    EXPECT_TRUE(linked[0].startsWith(candidates[0].fromTable + u'.')) << linked[0].toStdString();
    // The candidates can come in either order, so the expected number depends on the target: 3 for
    // Regions, 2 for Owners, because the row without an owner links to nothing.
    EXPECT_TRUE(linked[0].endsWith(QStringLiteral(" → ") + candidates[0].toTable
                                   + (candidates[0].toTable == QStringLiteral("Regions") ? QStringLiteral(" · 3 records linked")
                                                                                         : QStringLiteral(" · 2 records linked"))))
        << linked[0].toStdString();
    EXPECT_TRUE(linked[1].contains(QStringLiteral(" → ") + candidates[1].toTable)) << linked[1].toStdString();
    // Each of the two links raises the version by one.
    EXPECT_EQ(workspace.schema().version, saved + 2);
    EXPECT_EQ(workspace.activeTab(), EditorTab::schema());

    // Nothing to link changes nothing and records no undo step.
    const QString title = workspace.undoCommandTitle();
    workspace.linkImportedTables({});
    EXPECT_EQ(workspace.undoCommandTitle(), title);
    EXPECT_EQ(workspace.schema().version, saved + 2);
}

TEST(ProjectWorkspaceMoveIn, RowProblemsAreListedUpToTwentyAndCountedBeyond)
{
    // With 25 bad rows, 20 are listed and the line beyond them counts 25 - 20 = 5. With exactly
    // 20, all are listed and that line must not appear.
    const struct {
        int bad;
        QStringList more;
    } cases[] = {
        {25, {QStringLiteral("…and 5 more rows with problems.")}},
        {20, {}},
    };
    for (const auto &c : cases) {
        MoveInBench bench;
        ProjectWorkspace &workspace = *bench.workspace;
        QStringList lines{QStringLiteral("shop,size")};
        // The first rows, as many as “bad” says, have an empty size; the others have “big”.
        for (int i = 0; i < 30; ++i)
            lines.append(QStringLiteral("Shop %1,%2").arg(i).arg(i < c.bad ? QString() : QStringLiteral("big")));
        auto [analysis, path] = bench.source(lines);
        // The field is made required after the analysis, which turns the empty sizes into row
        // problems. The analysis is therefore not const here.
        for (SourceAnalysis::Column &column : analysis.columns) {
            if (column.field.name == QStringLiteral("size"))
                column.field.required = true;
        }
        // Rows with problems don't make the import fail: it succeeds and leaves those rows out.
        ASSERT_TRUE(workspace.moveIn(analysis, path, QStringLiteral("Shops"))) << c.bad;
        const QStringList errors = movedInLines(workspace, ConsoleMessage::Kind::error);
        EXPECT_EQ(errors.filter(QRegularExpression(QStringLiteral("^Row \\d+: "))).size(), 20) << c.bad;
        EXPECT_EQ(errors.filter(QStringLiteral("more rows with problems")), c.more) << c.bad;
        // Of 30 rows, 5 remain with 25 bad ones and 10 with 20.
        EXPECT_EQ(workspace.recordCounts().value(QStringLiteral("Shops")), 30 - c.bad);
    }
}

// The finder reads 20,000 rows; a value after them that finds no partner keeps the link
// from being offered.
TEST(ProjectWorkspaceMoveIn, ALinkIsOfferedOnlyWhenEveryRowFindsItsPartner)
{
    for (const bool strayAtTheEnd : {false, true}) {
        MoveInBench bench;
        ProjectWorkspace &workspace = *bench.workspace;
        QStringList lines{QStringLiteral("shop,region")};
        // i % 3 + 1 runs through 1, 2, 3, so these rows refer to R1, R2 and R3, which all exist in
        // Regions.
        for (int i = 0; i < 20000; ++i)
            lines.append(QStringLiteral("S%1,R%2").arg(i).arg(i % 3 + 1));
        // This is row 20,001, the first beyond what the finder reads. R9 is in no region, R2 is.
        lines.append(strayAtTheEnd ? QStringLiteral("Last,R9") : QStringLiteral("Last,R2"));
        const auto [analysis, path] = bench.source(lines);
        ASSERT_TRUE(workspace.moveIn(analysis, path, QStringLiteral("Shops")));
        // Without a fitting link the offer is absent altogether.
        EXPECT_EQ(workspace.relationshipOffer().has_value(), !strayAtTheEnd) << strayAtTheEnd;
    }
}

TEST(ProjectWorkspaceMoveIn, ANameTheProjectRefusesChangesNothing)
{
    // Each case spoils one name, the table's or the field's, and leaves the other valid, so the
    // refusal can be traced to it.
    const struct {
        const char *what;
        QString table;
        QString field;
    } cases[] = {
        {"a path as the table's name", QStringLiteral("../x"), QStringLiteral("shop")},
        {"a reserved table name", QStringLiteral("transaction"), QStringLiteral("shop")},
        {"a field name with a slash", QStringLiteral("Shops"), QStringLiteral("../shop")},
        {"a reserved field name", QStringLiteral("Shops"), QStringLiteral("save")},
    };
    for (const auto &c : cases) {
        MoveInBench bench;
        ProjectWorkspace &workspace = *bench.workspace;
        auto [analysis, path] = bench.source({QStringLiteral("shop,region"), QStringLiteral("North,R1"),
                                              QStringLiteral("South,R2")});
        // As the developer named it in the move-in sheet.
        analysis.columns.first().field.name = c.field;
        // Taken after the source file was written, so the comparison covers what moveIn itself
        // adds or removes.
        const QMap<QString, QByteArray> before = folderContents(bench.path);
        const Schema schema = workspace.schema();
        const qsizetype undoSteps = workspace.undoStack().size();
        EXPECT_FALSE(workspace.moveIn(analysis, path, c.table)) << c.what;
        ASSERT_TRUE(workspace.lastError()) << c.what;
        EXPECT_EQ(workspace.console().last().kind, ConsoleMessage::Kind::error) << c.what;
        EXPECT_EQ(workspace.schema(), schema) << c.what;
        // In contrast to a refused addForm or renameTable, a refused import records no undo step.
        EXPECT_EQ(workspace.undoStack().size(), undoSteps) << c.what;
        EXPECT_FALSE(workspace.hasUnsavedChanges()) << c.what;
        // The sets of files are compared, not their contents.
        EXPECT_EQ(folderContents(bench.path).keys(), before.keys()) << c.what;
        // Taken as part of a path, “../x” would lead out of the tables folder to “x” directly in
        // the project folder, so nothing may exist there.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(bench.path + QStringLiteral("/tables/../x")).absoluteFilePath()))
            << c.what;
    }
}
