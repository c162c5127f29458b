// The counts the styles tab redraws at every keystroke (objects per kind, objects set by
// hand, objects wearing each style) over a large project of 1,000 forms with 200 objects
// each and 200 reports, against a single walk over the same objects that only counts
// them. The counts read each object's look once more; what counts is that a keystroke
// stays well under 5 ms.
#include "BenchSupport.h"
#include "projecteditors/StyleUsage.h"

#include <QCoreApplication>
#include <QUuid>

#include <cstdio>

using namespace brevastol;

namespace {

constexpr int formCount = 1000;
constexpr int objectsPerForm = 200;
constexpr int reportCount = 200;

struct Project {
    QMap<QString, FormDefinition> forms;
    QMap<QString, ReportDefinition> reports;
};

// Every fifth object chose one of eight styles, every seventh carries its own size.
Project project()
{
    QList<QUuid> styles;
    for (int i = 0; i < 8; ++i)
        styles.append(QUuid::createUuid());
    const QList<FormObjectKind> kinds = FormObjectKind::allCases();
    Project made;
    for (int f = 0; f < formCount; ++f) {
        FormDefinition form;
        for (int o = 0; o < objectsPerForm; ++o) {
            ObjectSettings settings;
            if (o % 5 == 0)
                settings.styleID = styles.at(o % styles.size());
            if (o % 7 == 0)
                settings.fontSize = 15;
            const QString name = QStringLiteral("Object%1").arg(o);
            form.objects.append(FormObject(name, name, kinds.at((f + o) % kinds.size()), 0, 0, 100, 24, Anchors(),
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
                                           true, settings));
        }
        made.forms.insert(QStringLiteral("Form%1").arg(f), form);
    }
    for (int r = 0; r < reportCount; ++r) {
        ReportDefinition report;
        ReportBand band;
        for (int o = 0; o < 20; ++o) {
            ReportObject object;
            if (o % 3 == 0)
                object.styleID = styles.at(o % styles.size());
            band.objects.append(object);
        }
        report.bands = {band};
        made.reports.insert(QStringLiteral("Report%1").arg(r), report);
    }
    return made;
}

// The baseline: one walk over the same objects that reads each one's kind and nothing else.
qsizetype plainWalk(const Project &project)
{
    qsizetype count = 0;
    for (const FormDefinition &form : project.forms) {
        for (const FormObject &object : form.objects)
            count += object.kind == FormObjectKind::label ? 2 : 1;
    }
    for (const ReportDefinition &report : project.reports) {
        for (const ReportBand &band : report.bands)
            count += band.objects.size();
    }
    return count;
}

void countsPerKeystroke(benchmark::State &state)
{
    const Project made = project();
    const auto [counts, baseline] = bench::alternating(
        state, [&] { benchmark::DoNotOptimize(StyleUsage::of(made.forms, made.reports).chosen.size()); },
        [&] { benchmark::DoNotOptimize(plainWalk(made)); });
    const double perKeystroke = counts / double(state.iterations());
    const double baselinePerKeystroke = baseline / double(state.iterations());
    state.counters["counts_ms"] = perKeystroke * 1e3;
    state.counters["walk_ms"] = baselinePerKeystroke * 1e3;
    state.counters["ratio"] = baselinePerKeystroke > 0 ? perKeystroke / baselinePerKeystroke : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("StyleCountsPerKeystroke", countsPerKeystroke)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, counters] : reporter.counters) {
        std::printf("\n%s over %d form objects and %d reports: counts %.2f ms per keystroke (aim: under 5 ms), "
                    "one plain walk %.2f ms, ratio %.2f\n",
                    name.c_str(), formCount * objectsPerForm, reportCount, counters.at("counts_ms"),
                    counters.at("walk_ms"), counters.at("ratio"));
    }
    reporter.aim("StyleCountsPerKeystroke", "counts_ms", "style counts, ms per keystroke", true, 5);
    benchmark::Shutdown();
    return 0;
}
