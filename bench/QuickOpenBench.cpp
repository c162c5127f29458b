// Ranks quick open's candidates of a large project, one keystroke at a time, for the rows
// the panel shows, against a
// plain case-insensitive "contains" filter over the same titles and names in the same
// run. Quick open scores every title and every field name letter by letter, so it does
// more per candidate; what counts is that a keystroke stays well under 5 ms.
#include "BenchSupport.h"
#include "shell/QuickOpen.h"

#include <QCoreApplication>

#include <cstdio>

using namespace brevastol;

namespace {

constexpr int tableCount = 10000;

// The schema and 10 000 tables with five fields each, named as projects name them.
QList<QuickOpenItem> candidates()
{
    static const QStringList words{QStringLiteral("Customer"), QStringLiteral("Order"), QStringLiteral("Invoice"),
                                   QStringLiteral("Product"), QStringLiteral("Supplier"), QStringLiteral("Shipment"),
                                   QStringLiteral("Payment"), QStringLiteral("Employee")};
    QList<QuickOpenItem> items;
    items.append({QStringLiteral("Schema"), QStringLiteral("Tables and relationships"),
                  QStringLiteral("square.grid.3x3.topleft.filled"), std::nullopt, EditorTab::schema(), {}, 0});
    for (int i = 0; i < tableCount; ++i) {
        const QString name = words.at(i % words.size()) + words.at((i / 8) % words.size()) + QString::number(i);
        const QStringList fields{QStringLiteral("name"), QStringLiteral("created_at"), QStringLiteral("notes"),
                                 words.at((i + 3) % words.size()).toLower() + QStringLiteral("_id"),
                                 QStringLiteral("total") + QString::number(i % 17)};
        items.append({name, QStringLiteral("Table · 5 fields"), QStringLiteral("tablecells"), std::nullopt,
                      EditorTab::data(name), fields, 0});
    }
    return items;
}

// What a developer types, one keystroke after another.
const QStringList keystrokes{QStringLiteral("c"),      QStringLiteral("cu"),      QStringLiteral("cus"),
                             QStringLiteral("cust"),   QStringLiteral("custo"),   QStringLiteral("custor"),
                             QStringLiteral("custord"), QStringLiteral("custord1"), QStringLiteral("custord12")};

// The baseline: keep what contains the query in its title or a name, first 60, no ranking.
qsizetype containsFilter(const QList<QuickOpenItem> &items, const QString &query)
{
    qsizetype kept = 0;
    for (const QuickOpenItem &item : items) {
        bool found = item.title.contains(query, Qt::CaseInsensitive);
        for (qsizetype i = 0; !found && i < item.alternateTerms.size(); ++i)
            found = item.alternateTerms.at(i).contains(query, Qt::CaseInsensitive);
        if (found)
            ++kept;
    }
    return std::min<qsizetype>(kept, QuickOpen::shownLimit);
}

void rankPerKeystroke(benchmark::State &state)
{
    const QList<QuickOpenItem> items = candidates();
    const auto [quickOpen, baseline] = bench::alternating(
        state,
        [&] {
            for (const QString &query : keystrokes)
                benchmark::DoNotOptimize(QuickOpen::ranked(items, query, QuickOpen::shownLimit).size());
        },
        [&] {
            for (const QString &query : keystrokes)
                benchmark::DoNotOptimize(containsFilter(items, query));
        });
    const double perKeystroke = quickOpen / double(state.iterations()) / double(keystrokes.size());
    const double baselinePerKeystroke = baseline / double(state.iterations()) / double(keystrokes.size());
    state.counters["quickopen_ms"] = perKeystroke * 1e3;
    state.counters["contains_ms"] = baselinePerKeystroke * 1e3;
    state.counters["ratio"] = baselinePerKeystroke > 0 ? perKeystroke / baselinePerKeystroke : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("QuickOpen10kPerKeystroke", rankPerKeystroke)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, counters] : reporter.counters) {
        std::printf("\n%s over %d candidates: quick open %.2f ms per keystroke (aim: under 5 ms), "
                    "plain contains filter %.2f ms, ratio %.2f\n",
                    name.c_str(), tableCount + 1, counters.at("quickopen_ms"), counters.at("contains_ms"),
                    counters.at("ratio"));
    }
    reporter.aim("QuickOpen10kPerKeystroke", "quickopen_ms", "quick open, ms per keystroke", true, 5);
    benchmark::Shutdown();
    return 0;
}
