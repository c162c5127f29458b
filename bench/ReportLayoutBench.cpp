// Lays out a grouped report into continuous pages over 10 000 and over 100 000 records
// of the same table, in the same run, and prints how much longer the larger run takes.
// The records are grouped by region and ordered within a region by city and then by
// amount, descending; every detail row shows four resolved texts, every group footer and
// the report footer three totals. The aim: 100 000 records take at most 11 times as
// long as 10 000 (the layout grows linearly, apart from the n log n of its ordering).
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Reports/Layout/ReportLayoutEngine.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <vector>
#include "BenchSupport.h"
#include "BenchTables.h"
#include "Scripting/ComputedFields.h"

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

// Also the number of rows setUp writes; the smaller run takes a prefix of them. The counter names,
// the printed labels and the aim of 11 spell out these two sizes, so they have to change together.
constexpr int largeCount = 100000;
constexpr int smallCount = 10000;

using bench::field;

// Every object sits at y 2 with height 12, so it ends at 14 and fits the lowest band used here,
// the detail band of 16. A null binding or text leaves that member at its default.
ReportObject object(const char *id, ReportObjectKind kind, double x, const char *binding = nullptr,
                    const char *text = nullptr, std::optional<AggregateFunction> function = std::nullopt)
{
    ReportObject result;
    result.id = QLatin1String(id);
    result.name = result.id;
    result.kind = kind;
    result.x = x;
    result.y = 2;
    result.width = 120;
    result.height = 12;
    if (binding)
        result.binding = QLatin1String(binding);
    if (text)
        result.text = QLatin1String(text);
    result.function = function;
    return result;
}

// The kind's raw value is also the first argument, so two bands of one kind would share it;
// salesReport uses each kind once.
ReportBand band(BandKind kind, double height, QList<ReportObject> objects)
{
    return ReportBand(kind.rawValue(), kind, height, std::move(objects), std::nullopt);
}

ReportDefinition salesReport()
{
    ReportDefinition definition;
    definition.name = QStringLiteral("Sales by region");
    definition.table = QStringLiteral("Sale");
    definition.title = definition.name;
    definition.margins = PageMargins(36, 36, 36, 36);
    definition.groupPath = QStringLiteral("region");
    definition.sorts = {ReportSort(QStringLiteral("s1"), QStringLiteral("city"), false),
                        ReportSort(QStringLiteral("s2"), QStringLiteral("amount"), true)};
    // One list serves both the group footer and the report footer, so the same three totals are
    // worked out per region and over all records.
    const QList<ReportObject> totals{object("sum", ReportObjectKind::aggregate, 0, "amount", nullptr, AggregateFunction::sum),
                                     object("count", ReportObjectKind::aggregate, 130, "amount", nullptr, AggregateFunction::count),
                                     object("average", ReportObjectKind::aggregate, 260, "quantity", nullptr,
                                            AggregateFunction::average)};
    definition.bands = {
        band(BandKind::pageHeader, 24, {object("title", ReportObjectKind::label, 0, nullptr, "Sales by region"),
                                        object("pageTop", ReportObjectKind::pageNumber, 400)}),
        band(BandKind::groupHeader, 20, {object("region", ReportObjectKind::field, 0, "region")}),
        band(BandKind::detail, 16, {object("city", ReportObjectKind::field, 0, "city"),
                                    object("amount", ReportObjectKind::field, 130, "amount"),
                                    object("quantity", ReportObjectKind::field, 260, "quantity"),
                                    object("line", ReportObjectKind::mergeText, 390, nullptr, "{quantity} x {note}")}),
        band(BandKind::groupFooter, 20, totals),
        band(BandKind::reportFooter, 20, totals),
        band(BandKind::pageFooter, 20, {object("page", ReportObjectKind::pageNumber, 0)}),
    };
    return definition;
}

// Members are destroyed in reverse order: the record lists go first, then the session, and the
// folder last, so this hold on the database is given up before QTemporaryDir removes the files.
struct Fixture {
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    QList<RecordPointer> large;
    QList<RecordPointer> small;
};

Fixture *fixture = nullptr;

void setUp()
{
    fixture = new Fixture;
    const Schema schema = bench::saleSchema({field("region"), field("city"), field("amount", FieldType::amount),
                                             field("quantity", FieldType::integer), field("note")});
    // The fixed start gives every run the same data. The lambda captures it by reference, so the
    // sequence carries on from one row to the next.
    unsigned seed = 11;
    auto connection = bench::createSaleFile(
        fixture->folder.filePath(QStringLiteral("sales.sqlite")), schema, largeCount,
        {QStringLiteral("region"), QStringLiteral("city"), QStringLiteral("amount"), QStringLiteral("quantity"),
         QStringLiteral("note")},
        [&seed](int, const QUuid &) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short cycles, so the lowest eight are
            // dropped.
            const unsigned draw = seed >> 8;
            // The values must follow the order of the column names passed above. All five come
            // from the one draw: the first call gets 13862286, which gives Region 6, City 190
            // (1155190 % 300), amount 862286, quantity 6 and item 610. Dividing by 12 before
            // taking the city keeps it from being tied to the region.
            return QList<SQLiteValue>{SQLiteValue::text(QStringLiteral("Region ") + QString::number(draw % 12)),
                                      SQLiteValue::text(QStringLiteral("City ") + QString::number((draw / 12) % 300)),
                                      SQLiteValue::integer(qint64(draw % 1000000)),
                                      SQLiteValue::integer(qint64(draw % 40)),
                                      SQLiteValue::text(QStringLiteral("item ") + QString::number(draw % 977))};
        });
    fixture->session = DatabaseSession::make(std::move(connection), schema);
    // In the order of their ids, which is as good as shuffled.
    fixture->large = fixture->session->records(Query(QStringLiteral("Sale")).ordered(QStringLiteral("id")));
    // A prefix stands for the whole only because the list is not ordered by region or city; both
    // sizes then meet the same mix of groups.
    fixture->small = fixture->large.mid(0, smallCount);
}

// Written by layoutBothSizes and read by main after the run. The library may call the benchmark
// several times while it settles the iteration count; each call overwrites these, so the last one
// counts.
double smallSeconds = 0;
double largeSeconds = 0;
qint64 smallPages = 0;
qint64 largePages = 0;

// The two sizes alternate inside one benchmark and are timed separately, so load on the
// shared machine falls on both alike.
void layoutBothSizes(benchmark::State &state)
{
    // Built once, outside the timed part, and used for both sizes.
    const ReportLayoutEngine engine(salesReport(), fixture->session);
    double small = 0, large = 0;
    bool largeFirst = false;
    for (auto _ : state) {
        // Seconds add up over the iterations, while the page count is just that of the latest
        // layout. The clock is read before the result goes out of scope, so freeing the pages is
        // not counted.
        const auto timed = [&](const QList<RecordPointer> &records, double &seconds, qint64 &pages) {
            const double start = threadSeconds();
            const auto laidOut = engine.layout(records);
            seconds += threadSeconds() - start;
            pages = laidOut.size();
            benchmark::DoNotOptimize(laidOut);
        };
        if (largeFirst) {
            timed(fixture->large, large, largePages);
            timed(fixture->small, small, smallPages);
        } else {
            timed(fixture->small, small, smallPages);
            timed(fixture->large, large, largePages);
        }
        // Swapping the order each time shares out the advantage of running second, with warm
        // caches, between the two sizes.
        largeFirst = !largeFirst;
    }
    const double runs = double(state.iterations());
    smallSeconds = small / runs;
    largeSeconds = large / runs;
    state.counters["10k_ms"] = smallSeconds * 1e3;
    state.counters["100k_ms"] = largeSeconds * 1e3;
    // main passes this counter's name to the reporter's aim, so the two strings must stay equal.
    state.counters["100k/10k"] = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    // Pins the default locale, so text formatted through it does not vary with the machine's
    // settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // One layout of both sizes takes seconds: without a longer least time the figure would
    // come from one iteration, the smaller size always run cold first.
    std::vector<char *> arguments = bench::withLeastTime(argc, argv, "12");
    // Initialize removes the flags it recognises from the array and lowers the count to match, so
    // it gets a variable of its own.
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // Runs before the benchmark starts, so filling the file and loading the records stay out of
    // the timings.
    setUp();
    benchmark::RegisterBenchmark("ReportLayout10kAnd100k", layoutBothSizes)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time of the thread per layout, grouped continuous report:\n");
    // Time per record makes the two rows comparable: 0.25 s for 10 000 records would print as
    // 250.0 ms and 25.00 us.
    std::printf("  %6d records %9.1f ms  %5lld pages  %.2f us per record\n", smallCount, smallSeconds * 1e3,
                static_cast<long long>(smallPages), smallSeconds * 1e6 / smallCount);
    std::printf("  %6d records %9.1f ms  %5lld pages  %.2f us per record\n", largeCount, largeSeconds * 1e3,
                static_cast<long long>(largePages), largeSeconds * 1e6 / largeCount);
    const double ratio = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
    std::printf("  100k/10k %.2f (aim: at most 11)%s\n", ratio, ratio <= 11 ? "" : "  ABOVE THE AIM");
    reporter.aim("ReportLayout10kAnd100k", "100k/10k", "report layout, 100k records / 10k records", true, 11);
    benchmark::Shutdown();
    // A plain global pointer is not freed by itself; without this the temporary folder would stay
    // on disk. It happens while the application object still exists.
    delete fixture;
    return 0;
}
