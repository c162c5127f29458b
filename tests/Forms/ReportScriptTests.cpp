// The `reports` object of a running application without windows: the report window
// and the printer are faked, the session and the script engine are real.

#include "ApplicationRuntimeFixture.h"
#include "FakePaperPrinter.h"
#include "Reports/ReportStore.h"

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Builds a minimal report whose printed text is easy to predict: a detail band with one field, so
// a record prints one text item, the value of `binding`. The name also serves as the title, so a
// check on a job's title cannot tell which of the two was used.
ReportDefinition listOf(const QString &name, const QString &table, const QString &binding)
{
    ReportObject field;
    field.id = QStringLiteral("f");
    field.name = QStringLiteral("f");
    field.kind = ReportObjectKind::field;
    field.width = 200;
    field.height = 14;
    field.binding = binding;
    ReportDefinition report;
    report.name = name;
    report.table = table;
    report.title = name;
    report.bands = {ReportBand(QStringLiteral("d"), BandKind::detail, 20, {field}, std::nullopt)};
    // The records are sorted by the same value that is printed. With false here, the printing test
    // gets apple, fig, pear, so false means ascending.
    report.sorts = {ReportSort(QStringLiteral("s"), binding, false)};
    return report;
}

// Runs scripts against the `reports` object and then looks at what reached the two fakes: jobs in
// `printer` and calls in `fakes.reportWindows`. SetUp gives each test a new runtime with the same
// two reports and four records, so job indexes count from 0 in every test.
class ReportScriptTest : public ApplicationRuntimeTest {
protected:
    void SetUp() override
    {
        // The reports are keyed by the name a script passes to print() or openEditor(). One is
        // about Item and the other about Note, which lets a test hand a report records of the
        // wrong table.
        runtime = std::make_unique<ApplicationRuntime>(
            openSession(), forms, scripts, QMap<QString, QByteArray>{},
            QMap<QString, ReportDefinition>{{QStringLiteral("Items"), listOf(QStringLiteral("Items"), QStringLiteral("Item"), QStringLiteral("name"))},
                                            {QStringLiteral("Notes"), listOf(QStringLiteral("Notes"), QStringLiteral("Note"), QStringLiteral("text"))}},
            QMap<QString, SavedSearch>{}, MenuBar{}, StyleSheet::empty(), folder.filePath(QStringLiteral("Reports")),
            folder.filePath(QStringLiteral("Searches")), QStringLiteral("com.example.ReportScripts"),
            QStringLiteral("1.0"), QList<VariableDeclaration>{});
        runtime->setWindowSystem(fakes.windowSystem());
        runtime->prepare();
        // The names go in unsorted on purpose: output in report order (apple, fig, pear) differs
        // from insertion order. Other tests rely on pear being the first record that all()
        // returns.
        run("database.Item.insertMany([{name: 'pear'}, {name: 'apple'}, {name: 'fig'}]);"
            "database.Note.insertMany([{text: 'a note'}]);");
    }

    QString run(const QString &source) { return evaluated(*runtime, source); }
    // The message a script receives, or "no error".
    QString failure(const QString &source)
    {
        // The source is pasted in as a statement inside a function, so its own value is dropped
        // and only success or the caught message comes back. It must not end in a line comment,
        // which would swallow the closing part.
        return run(QStringLiteral("(() => { try { ") + source
                   + QStringLiteral("; return 'no error'; } catch (e) { return e.message; } })()"));
    }
    // Flattens the item texts of one job, page by page, into a single list. The job must exist,
    // because at() has no default for an index out of range.
    QStringList printedNames(qsizetype job = 0) const
    {
        QStringList names;
        for (const auto &page : printer->jobs.at(job).pages) {
            for (const auto &item : page.items)
                names.append(item.text);
        }
        return names;
    }

    // Members are destroyed in reverse order, so the runtime goes first, then the printer handle,
    // and `reset` last. Keep it above the other two.
    PaperPrinterReset reset;
    // install() runs while the fixture is being constructed, so the fake is in place before SetUp
    // builds the runtime.
    std::shared_ptr<FakePaperPrinter> printer = FakePaperPrinter::install();
    std::unique_ptr<ApplicationRuntime> runtime;
};

} // namespace

TEST_F(ReportScriptTest, ReportsIsAFrozenObjectOfThreeFunctions)
{
    EXPECT_EQ(run(QStringLiteral("Object.isFrozen(reports) + ' ' + Object.keys(reports).join()")),
              QStringLiteral("true openManager,openEditor,print"));
    // Outside strict mode JavaScript ignores writes to a frozen object without an error, so the
    // test has to look at the properties afterwards instead of expecting a failure.
    run(QStringLiteral("reports.print = null; reports.extra = 1;"));
    EXPECT_EQ(run(QStringLiteral("typeof reports.print + ' ' + typeof reports.extra")),
              QStringLiteral("function undefined"));
}

TEST_F(ReportScriptTest, BadCollectionsNamesAndTablesAreTheScriptsErrors)
{
    struct Case {
        const char *source;
        QString message;
    };
    // Together the cases fix the order of the checks: first whether there is a collection, then
    // whether it is empty, then its elements, then the report name, and last the table. 'Nope'
    // therefore gives two different messages, depending on the records. The `__` functions are
    // called directly with a table and ids, past the checks of `reports`, and must refuse
    // malformed input themselves.
    const QList<Case> cases{
        {"reports.print('Items', null)", QStringLiteral("reports.print(\"Items\") needs a collection of records.")},
        {"reports.print('Items')", QStringLiteral("reports.print(\"Items\") needs a collection of records.")},
        {"reports.print('Items', 5)", QStringLiteral("reports.print(\"Items\") needs a collection of records.")},
        // The empty collection is reported before the name nobody knows.
        {"reports.print('Nope', [])",
         QStringLiteral("reports.print(\"Nope\") was given no records, so there would be nothing to print.")},
        {"reports.print('Items', [database.Item.all()[0], 'x'])",
         QStringLiteral("reports.print(\"Items\") needs records, but the collection held something else.")},
        {"reports.print('Nope', database.Item.all())", QStringLiteral("There is no report called “Nope”.")},
        {"reports.print('Notes', database.Item.all())",
         QStringLiteral("“Notes” is a report about Note, but it was given Item.")},
        {"reports.openEditor(undefined)", QStringLiteral("reports.openEditor needs a collection of records.")},
        {"reports.openEditor([null])",
         QStringLiteral("reports.openEditor needs records, but the collection held something else.")},
        {"__printReport('Items', {table: 1, ids: []}, null)",
         QStringLiteral("A collection of records was expected here, for example "
                        "database.invoices.where(\"paid\", \"=\", false).all().")},
        {"__printReport('Items', {table: 'Item', ids: [1]}, null)",
         QStringLiteral("A collection of records was expected here, for example "
                        "database.invoices.where(\"paid\", \"=\", false).all().")},
        {"__printReport('Items', 'Item', null)",
         QStringLiteral("A collection of records was expected here, for example "
                        "database.invoices.where(\"paid\", \"=\", false).all().")},
        {"__openReportEditor({table: 'Item', ids: ['{3f2504e0-4f89-41d3-9a0c-0305e82c3301}']}, null)",
         QStringLiteral("“{3f2504e0-4f89-41d3-9a0c-0305e82c3301}” is not a record identifier. An identifier looks "
                        "like “3f2504e0-4f89-41d3-9a0c-0305e82c3301”.")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(failure(QString::fromUtf8(test.source)), test.message) << test.source;
    // Checked after the whole list: a refused call must leave no trace in either fake, whichever
    // check refused it.
    EXPECT_TRUE(printer->jobs.isEmpty()) << "nothing was printed";
    EXPECT_TRUE(fakes.reportWindows->calls.isEmpty());
}

TEST_F(ReportScriptTest, PrintingLaysOutTheGivenRecordsInReportOrder)
{
    EXPECT_EQ(failure(QStringLiteral("reports.print('Items', database.Item.all())")), QStringLiteral("no error"));
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_EQ(printedNames(), QStringList({"apple", "fig", "pear"}));
    // No options were passed, so these are the defaults: the dialog is shown and one copy is asked
    // for.
    EXPECT_TRUE(printer->jobs.front().showsDialog);
    EXPECT_EQ(printer->jobs.front().info.copies, 1);
    EXPECT_EQ(printer->jobs.front().title, QStringLiteral("Items"));

    // One record instead of a list prints that one.
    failure(QStringLiteral("reports.print('Items', database.Item.all().find(r => r.name === 'fig'))"));
    // The first print is still in the list, so this job has index 1.
    EXPECT_EQ(printedNames(1), QStringList({"fig"}));
}

TEST_F(ReportScriptTest, OptionsOfTheWrongTypeCountAsAbsent)
{
    struct Case {
        const char *options;
        bool showsDialog;
        qint64 copies;
    };
    // A fraction is cut, not rounded, so 2.9 gives 2. Numbers below 1 give 1, and the text '4' is
    // not converted. For showDialog the number 0 counts as false, while the text 'no' is ignored
    // and leaves the default true. A null toPDF still prints on paper.
    const QList<Case> cases{
        {"{showDialog: false, copies: 2.9}", false, 2},
        {"{copies: 0}", true, 1},
        {"{copies: -3}", true, 1},
        {"{copies: '4'}", true, 1},
        {"{showDialog: 'no'}", true, 1},
        {"{showDialog: 0}", false, 1},
        {"{toPDF: null}", true, 1},
        {"null", true, 1},
        {"'sideways'", true, 1},
    };
    for (const Case &test : cases) {
        printer->jobs.clear();
        EXPECT_EQ(failure(QStringLiteral("reports.print('Items', database.Item.all(), ") + QString::fromUtf8(test.options)
                          + QLatin1Char(')')),
                  QStringLiteral("no error"))
            << test.options;
        // An assertion, since front() needs a job to exist. The clear() above makes that job the
        // one of this case.
        ASSERT_EQ(printer->jobs.size(), 1) << test.options;
        EXPECT_EQ(printer->jobs.front().showsDialog, test.showsDialog) << test.options;
        EXPECT_EQ(printer->jobs.front().info.copies, test.copies) << test.options;
    }
}

TEST_F(ReportScriptTest, RecordsThatNoLongerExistAreLeftOut)
{
    // A list mixing tables goes with the first record's table; the note is not an Item.
    failure(QStringLiteral("reports.print('Items', [database.Item.all()[0], database.Note.all()[0]])"));
    EXPECT_EQ(printedNames(), QStringList({"pear"}));

    // Ids of records that are gone: laid out over nothing.
    failure(QStringLiteral("__printReport('Items', {table: 'Item', ids: ['3f2504e0-4f89-41d3-9a0c-0305e82c3301']}, null)"));
    ASSERT_EQ(printer->jobs.size(), 2);
    // A report over no records still gives one page, only without any text on it. This differs
    // from an empty list passed to reports.print, which is refused before any layout.
    EXPECT_EQ(printer->jobs.at(1).pages.size(), 1);
    EXPECT_TRUE(printedNames(1).isEmpty());
}

TEST_F(ReportScriptTest, APdfWithoutFontsReachesTheScriptAsItsSentence)
{
    // A text in toPDF is what turns the job away from the printer; null there, in the options
    // test, still prints.
    const QString path = folder.filePath(QStringLiteral("items.pdf"));
    EXPECT_EQ(failure(QStringLiteral("reports.print('Items', database.Item.all(), {toPDF: '") + path + QStringLiteral("'})")),
              QStringLiteral("The report could not be turned into a PDF."));
    EXPECT_TRUE(printer->jobs.isEmpty()) << "a PDF is never sent to the printer";
}

TEST_F(ReportScriptTest, TheManagerOpensOnceAndThenOnlyComesForward)
{
    run(QStringLiteral("reports.openEditor(database.Item.all(), 'Items')"));
    ASSERT_EQ(fakes.reportWindows->calls, QStringList({"open"}));
    ASSERT_TRUE(fakes.reportWindows->context.has_value());
    EXPECT_EQ(fakes.reportWindows->context->table, QStringLiteral("Item"));
    EXPECT_EQ(fakes.reportWindows->context->records.size(), 3);
    EXPECT_EQ(fakes.reportWindows->editing, QStringLiteral("Items"));

    run(QStringLiteral("reports.openManager()"));
    EXPECT_EQ(fakes.reportWindows->calls, QStringList({"open", "front"}));
    EXPECT_EQ(fakes.reportWindows->context->records.size(), 3) << "the first opening's records stay";

    // stop() closes the window but leaves the runtime able to evaluate scripts, so the next call
    // opens the window afresh and takes its new records, instead of just bringing the old one
    // forward.
    runtime->stop();
    EXPECT_EQ(fakes.reportWindows->calls.last(), QStringLiteral("close"));
    run(QStringLiteral("reports.openEditor(database.Note.all(), 7)"));
    EXPECT_EQ(fakes.reportWindows->context->table, QStringLiteral("Note"));
    EXPECT_FALSE(fakes.reportWindows->editing.has_value()) << "a name that is no text is no name";
    runtime->stop();
    run(QStringLiteral("reports.openManager()"));
    // An opening through openManager() carries no records, and nothing is left over from the Note
    // records of the opening before.
    EXPECT_FALSE(fakes.reportWindows->context.has_value());
}

TEST_F(ReportScriptTest, AProgramWithoutAReportWindowSaysSo)
{
    // The window system is replaced after prepare() has already run, so the report window has to
    // be looked up when the script calls, not remembered from the start.
    WindowSystem windowless = fakes.windowSystem();
    windowless.reportWindows.reset();
    runtime->setWindowSystem(windowless);
    EXPECT_EQ(failure(QStringLiteral("reports.openManager()")),
              QStringLiteral("This program cannot show the report window."));
}
