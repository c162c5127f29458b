// The symbol picker over the whole built-in catalogue: made, shown and painted once (the
// first time with the catalogue's one loading, which is timed apart), against an empty
// dialog of the same size; and one search, which compares words against names split and
// lower-cased once at loading, against a search that splits and lower-cases every name
// on each call.
#include "BenchSupport.h"
#include "databrowser/SymbolLibrary.h"
#include "databrowser/SymbolPicker.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>

#include <cstdio>

using namespace brevastol;

namespace {

const QStringList queries{QStringLiteral("arrow up"), QStringLiteral("person"), QStringLiteral("euro"),
                          QStringLiteral("doc text"), QStringLiteral("c")};

void paintOnce(QWidget &window)
{
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.grab().size());
}

void firstFrame(benchmark::State &state)
{
    const auto [picker, plain] = bench::alternating(
        state,
        [] {
            SymbolPicker dialog(std::nullopt);
            paintOnce(dialog);
        },
        [] {
            QDialog dialog;
            dialog.setFixedSize(720, 520);
            paintOnce(dialog);
        });
    state.counters["picker_ms"] = picker / double(state.iterations()) * 1e3;
    state.counters["dialog_ms"] = plain / double(state.iterations()) * 1e3;
}

// The search as it would be without the library's preparation: every name split and
// lower-cased on each call, with the same rules and order.
struct NaiveSearch {
    QStringList names;
    QHash<QString, QStringList> terms;

    QStringList search(const QString &query) const
    {
        const QStringList words = SymbolLibrary::words(query);
        struct Match {
            int score;
            qsizetype length;
            qsizetype index;
        };
        std::vector<Match> matches;
        for (qsizetype index = 0; index < names.size(); ++index) {
            const QString lowered = names.at(index).toLower();
            const QStringList pieces = lowered.split(QLatin1Char('.'), Qt::SkipEmptyParts);
            const QStringList nameTerms = terms.value(names.at(index));
            int points = 0;
            bool matched = true;
            for (const QString &word : words) {
                const auto begins = [&word](const QString &text) { return text.startsWith(word); };
                if (pieces.contains(word))
                    points += 100;
                else if (std::any_of(nameTerms.cbegin(), nameTerms.cend(), begins))
                    points += 60;
                else if (std::any_of(pieces.cbegin(), pieces.cend(), begins))
                    points += 40;
                else if (lowered.contains(word))
                    points += 10;
                else {
                    matched = false;
                    break;
                }
            }
            if (matched)
                matches.push_back({points - int(pieces.size()), names.at(index).size(), index});
        }
        std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
            return a.score != b.score ? a.score > b.score : a.length < b.length;
        });
        QStringList result;
        for (const Match &match : matches)
            result.append(names.at(match.index));
        return result;
    }
};

void searchWholeCatalogue(benchmark::State &state)
{
    const SymbolLibrary &library = SymbolLibrary::shared();
    NaiveSearch naive{library.names(), {}};
    QFile file(SymbolLibrary::sharedFolder + QStringLiteral("/symbol_search.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            naive.terms.insert(it.key(), it.value().toVariant().toStringList());
    }
    if (naive.search(queries.first()) != library.search(queries.first(), QStringLiteral("all")))
        state.SkipWithError("the two searches disagree");
    const auto [prepared, splitting] = bench::alternating(
        state,
        [&] {
            for (const QString &query : queries)
                benchmark::DoNotOptimize(library.search(query, QStringLiteral("all")).size());
        },
        [&] {
            for (const QString &query : queries)
                benchmark::DoNotOptimize(naive.search(query).size());
        });
    const double perSearch = prepared / double(state.iterations()) / double(queries.size());
    const double perSplitting = splitting / double(state.iterations()) / double(queries.size());
    state.counters["search_ms"] = perSearch * 1e3;
    state.counters["splitting_ms"] = perSplitting * 1e3;
    state.counters["ratio"] = perSplitting > 0 ? perSearch / perSplitting : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The first picker of the process loads the catalogue and the icons. Thread time, as
    // everywhere here: steadier than wall time on a busy machine. A dialog shown before
    // it takes the toolkit's own first-window costs (fonts, style), which a development
    // environment has long paid when a picker opens.
    {
        QDialog warmUp;
        warmUp.setFixedSize(720, 520);
        paintOnce(warmUp);
    }
    const double coldStart = bench::threadSeconds();
    {
        SymbolPicker dialog(std::nullopt);
        paintOnce(dialog);
    }
    const double coldMs = (bench::threadSeconds() - coldStart) * 1e3;
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("SymbolPickerFirstFrame", firstFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SymbolSearchWholeCatalogue", searchWholeCatalogue)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSymbol picker over %lld symbols: first of the process %.1f ms (catalogue loading included)\n",
                static_cast<long long>(SymbolLibrary::shared().names().size()), coldMs);
    for (const auto &[name, counters] : reporter.counters) {
        if (counters.count("picker_ms"))
            std::printf("%s: picker %.1f ms to its first painted frame (aim: under 150 ms), empty dialog %.1f ms\n",
                        name.c_str(), counters.at("picker_ms"), counters.at("dialog_ms"));
        if (counters.count("search_ms"))
            std::printf("%s: %.2f ms per search (aim: under 5 ms), splitting every name per call %.2f ms, "
                        "ratio %.2f\n",
                        name.c_str(), counters.at("search_ms"), counters.at("splitting_ms"), counters.at("ratio"));
    }
    bench::reportAim("symbol picker, first of the process, ms to first painted frame", {coldMs}, true, 150);
    reporter.aim("SymbolPickerFirstFrame", "picker_ms", "symbol picker, ms to first painted frame", true, 150);
    reporter.aim("SymbolSearchWholeCatalogue", "search_ms", "symbol search, ms per search", true, 5);
    benchmark::Shutdown();
    return 0;
}
