// Opens a list of 1 000 000 records in a real list view (offscreen), paints it, scrolls
// to the last row and paints again, and counts the pages the list read. In the same run
// the baseline does by hand what the list cannot avoid: the count of the rows, then the
// page of the first rows and the page of the last rows, with raw sqlite3 calls on the
// same file. The aim: at most two pages read for the first paint, and the whole under a
// small multiple of the baseline.
#include "BenchSupport.h"
#include "BenchTables.h"
#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "FormModel/FormDefinition.h"
#include "Forms/Views/Lists/ListContainerView.h"
#include "Forms/Views/Lists/ListRecordTableView.h"
#include "Forms/Views/Lists/ListTableView.h"
#include "Reports/ReportDefinition.h"
#include "SQLite/SQLiteConnection.h"

#include <QApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace brevastol;

namespace {

using bench::field;
using bench::threadSeconds;

// Builds one sales file in a temporary folder and times two readers of it in turn: a list view
// driven by the session and the runtime, and a raw read-only sqlite3 handle. setUp fills the
// global Files that system and baseline both read, so it must run before the benchmark does. An
// observer on the session counts record queries, and system turns that running total into page
// counts for one run. openAndScroll stores times and counts as counters, and main prints them from
// the same globals and turns the first-paint aim into the exit code.
constexpr int rowCount = 1'000'000;
// Only baseline uses this and nothing passes it to the list, so both sides read pages of equal
// length only while the list's own page size is also 200.
constexpr int pageSize = 200;

struct Files {
    QTemporaryDir folder;
    QString path;
    std::shared_ptr<DatabaseSession> session;
    std::unique_ptr<ApplicationRuntime> runtime;
    std::unique_ptr<FormInstance> window;
    FormObject list;
    sqlite3 *raw = nullptr;
    // Grows over the whole process and is not reset between runs, so system works with
    // differences.
    qint64 recordReads = 0;
    ~Files()
    {
        // The window was built with a raw pointer to the runtime, and the runtime was given the
        // session, so the user goes before what it uses. The folder is the first member and is
        // therefore destroyed last, once the file in it is closed.
        window.reset();
        runtime.reset();
        session.reset();
        sqlite3_close_v2(raw);
    }
};

Files *files = nullptr;

Schema schema()
{
    return bench::saleSchema({field("customer"), field("city"), field("quantity", FieldType::integer),
                              field("total", FieldType::amount)});
}

void setUp()
{
    files = new Files;
    files->path = files->folder.filePath(QStringLiteral("sales.sqlite"));
    const Schema sales = schema();
    // The values in the lambda must stand in the same order as the column names. For i = 10000
    // they are Customer 27, City 1, 4 and 70000. The product i * 7 stays below 7 million, well
    // within int.
    auto connection = bench::createSaleFile(files->path, sales, rowCount,
                          {QStringLiteral("customer"), QStringLiteral("city"), QStringLiteral("quantity"),
                           QStringLiteral("total")},
                          [](int i, const QUuid &) {
                              return QList<SQLiteValue>{SQLiteValue::text(QStringLiteral("Customer %1").arg(i % 9973)),
                                                        SQLiteValue::text(QStringLiteral("City %1").arg(i % 101)),
                                                        SQLiteValue::integer(i % 17), SQLiteValue::integer(i * 7 % 100000)};
                          });
    files->session = DatabaseSession::make(std::move(connection), sales);
    // Counts each report of kind "records" as one page, however many rows it covers; reports of
    // another kind do not count.
    files->session->queryObserver = [](const DatabaseSession::QueryReport &report) {
        if (report.kind == QLatin1String("records"))
            ++files->recordReads;
    };

    FormObject list(QStringLiteral("object.sales"), QStringLiteral("sales"), FormObjectKind::list, 0, 0, 900, 600, Anchors{});
    list.settings.listTable = QStringLiteral("Sale");
    list.settings.columns = QList<ListColumn>{
        ListColumn(QStringLiteral("c1"), QStringLiteral("customer"), std::nullopt, 220),
        ListColumn(QStringLiteral("c2"), QStringLiteral("city"), std::nullopt, 160),
        ListColumn(QStringLiteral("c3"), QStringLiteral("quantity"), std::nullopt, 90),
        ListColumn(QStringLiteral("c4"), QStringLiteral("total"), std::nullopt, 120)};
    files->list = list;
    FormDefinition form(QStringLiteral("Sales"), std::nullopt, WindowType::document, 900, 600, true);
    form.objects = {list};
    QMap<QString, FormDefinition> forms{{form.name, form}};
    files->runtime = std::make_unique<ApplicationRuntime>(
        files->session, forms, QMap<QString, QString>{}, QMap<QString, QByteArray>{}, QMap<QString, ReportDefinition>{},
        QMap<QString, SavedSearch>{}, MenuBar{}, StyleSheet::empty(), files->folder.filePath(QStringLiteral("Reports")),
        files->folder.filePath(QStringLiteral("Searches")), QStringLiteral("com.example.ListBench"),
        QStringLiteral("1.0"), QList<VariableDeclaration>{});
    files->runtime->setWindowSystem(WindowSystem{});
    files->window = std::make_unique<FormInstance>(form, RecordPointer(), files->runtime.get());

    if (sqlite3_open_v2(files->path.toUtf8().constData(), &files->raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the file by hand");
}

// What the list cannot avoid, by hand: the count, then the first and the last page.
void baseline()
{
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(files->raw, "SELECT count(*) FROM \"Sale\"", -1, &count, nullptr);
    sqlite3_step(count);
    const sqlite3_int64 rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_stmt *page = nullptr;
    sqlite3_prepare_v2(files->raw, "SELECT * FROM \"Sale\" LIMIT ? OFFSET ?", -1, &page, nullptr);
    // The subtraction keeps the last offset on a page that has rows: 999999 / 200 * 200 = 999800,
    // which leaves 200 rows, whereas 1000000 / 200 * 200 would start past the end. An empty table
    // gives offset 0. SQLite still has to step over the skipped rows, and that is part of the
    // baseline's time.
    for (const sqlite3_int64 offset : {sqlite3_int64(0), (rows - 1) / pageSize * pageSize}) {
        sqlite3_bind_int(page, 1, pageSize);
        sqlite3_bind_int64(page, 2, offset);
        while (sqlite3_step(page) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(page); ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(page, column));
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(page);
    }
    sqlite3_finalize(page);
}

// Both counts are overwritten by each run, so the figures printed at the end are those of the last
// one.
qint64 firstPaintReads = 0;
qint64 wholeReads = 0;

// The list as a window shows it: made, painted, scrolled to the end and painted again.
void system()
{
    const qint64 before = files->recordReads;
    // A new view for each run, destroyed when the function returns, so no run starts with a view
    // that is already painted or scrolled.
    ListTableView view(*files->runtime, *files->window, files->list, false);
    view.resize(900, 600);
    // grab renders the widget into a pixmap at once, without a visible window or an event loop, so
    // the count taken next includes the reads that painting made.
    view.grab();
    firstPaintReads = files->recordReads - before;
    view.container().tableView()->scrollToBottom();
    view.grab();
    // Measured from the same starting value as firstPaintReads, so it includes the pages of the
    // first paint.
    wholeReads = files->recordReads - before;
    if (view.controller().rowCount() != rowCount)
        throw std::runtime_error("the list does not show every row");
}

double systemSeconds = 0;
double baselineSeconds = 0;

void openAndScroll(benchmark::State &state)
{
    const auto [listTime, rawTime] = bench::alternating(state, system, baseline);
    systemSeconds = listTime / double(state.iterations());
    baselineSeconds = rawTime / double(state.iterations());
    state.counters["list_ms"] = systemSeconds * 1e3;
    state.counters["raw_ms"] = baselineSeconds * 1e3;
    state.counters["list/raw"] = baselineSeconds > 0 ? systemSeconds / baselineSeconds : 0;
    state.counters["first_paint_pages"] = double(firstPaintReads);
    state.counters["pages"] = double(wholeReads);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, because that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RegisterBenchmark("List1MOpenPaintScrollToEnd", openAndScroll)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d rows, CPU time of the thread per run:\n", rowCount);
    std::printf("  list: open, paint, scroll to the end, paint  %8.2f ms  (%lld pages for the first paint, %lld in all)\n",
                systemSeconds * 1e3, static_cast<long long>(firstPaintReads), static_cast<long long>(wholeReads));
    std::printf("  raw:  count, first page, last page            %8.2f ms\n", baselineSeconds * 1e3);
    std::printf("  list/raw %.2f\n", baselineSeconds > 0 ? systemSeconds / baselineSeconds : 0);
    // The first two names must match the registered benchmark and the counter key set in
    // openAndScroll.
    const bool withinAim =
        reporter.aim("List1MOpenPaintScrollToEnd", "first_paint_pages", "list of 1M rows, pages read for the first paint",
                     true, 2);
    // Destroys the window while the QApplication still exists.
    delete files;
    benchmark::Shutdown();
    return withinAim ? 0 : 1;
}
