// One full refresh of a translations tab (the module's texts collected, the rows under a
// filter, every chip's attention count and help, every fillable count, the fill control
// and the placard) over a project of 10,000 texts translated into the eight languages
// besides its base language, against one collection of the project's texts. The tab
// collects once per refresh, so a refresh should cost at most three collections and stay
// under 100 ms.
#include "BenchSupport.h"
#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDefinition.h"
#include "projecteditors/TranslationEditorModel.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/TranslationsDocument.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

using namespace brevastol;

namespace {

using Language = RuntimeText::Language;
using Entry = ProjectTranslations::Entry;
using Provenance = ProjectTranslations::Provenance;

constexpr int formCount = 100;
constexpr int labelsPerForm = 99;

// A hundred forms about Orders, each with its title and 99 labels: 10,000 texts. Each
// language holds every text, a fifth of them machine-made from an older base text, a
// tenth the developer's own, a tenth missing.
std::unique_ptr<ProjectWorkspace> workspace()
{
    QMap<QString, FormDefinition> forms;
    for (int f = 0; f < formCount; ++f) {
        const QString name = QStringLiteral("Form%1").arg(f);
        FormDefinition form(name, name + QStringLiteral(" window"), WindowType::document, 620, 440, true);
        form.boundTable = QStringLiteral("Orders");
        for (int o = 0; o < labelsPerForm; ++o) {
            const QString object = QStringLiteral("label%1").arg(o);
            form.objects.append(FormObject(object, object, FormObjectKind::label, 0, 0, 100, 20, Anchors(),
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           QStringLiteral("Label %1 of form %2").arg(o).arg(f)));
        }
        forms.insert(name, form);
    }
    ProjectSettings settings;
    settings.name = QStringLiteral("Big");
    settings.bundleIdentifier = QStringLiteral("com.example.big");
    settings.setBaseLanguage(Language::english);
    auto made = std::make_unique<ProjectWorkspace>(BrevastolProject(QStringLiteral("/dev/null/Big.brevastol"), settings,
                                                                    Schema(), {}, forms, {}, {}, {}, {},
                                                                    MenuBar::standard(), StyleSheet::empty(), {}));
    ProjectTranslations translations;
    const QList<TranslatableTexts::Text> texts = made->collectTranslatableTexts();
    for (const Language language : RuntimeText::allCases()) {
        if (language == Language::english)
            continue;
        for (qsizetype index = 0; index < texts.size(); ++index) {
            const TranslatableTexts::Text &text = texts.at(index);
            if (index % 10 == 3)
                continue;
            const bool stale = index % 5 == 1;
            translations.set(Entry{stale ? QStringLiteral("older") : text.baseText, QStringLiteral("übersetzt"),
                                   index % 10 == 7 ? Provenance::manual : Provenance::automatic},
                             language, text.key);
        }
    }
    made->translationsDocument().set(translations);
    return made;
}

// What the tab reads in one refresh.
qint64 fullRefresh(TranslationEditorModel &model)
{
    model.refresh();
    qint64 seen = model.rows(model.currentLanguage()).size();
    for (const Language language : model.languages()) {
        seen += model.attentionCount(language) + model.chipHelp(language).size();
        seen += model.fillableCount(language);
    }
    seen += model.fillControl(*model.currentLanguage()).items.size();
    seen += model.placard().has_value();
    return seen;
}

void refreshAgainstCollection(benchmark::State &state)
{
    const std::unique_ptr<ProjectWorkspace> project = workspace();
    TranslationEditorModel model(*project, QStringLiteral("Orders"));
    model.setFilter(TranslationEditorModel::Filter::review);
    model.setProvider(AISettings::Provider::anthropic);
    model.setEngines(TranslationEditorModel::Engines{});
    const auto [refresh, collection] = bench::alternating(
        state, [&] { benchmark::DoNotOptimize(fullRefresh(model)); },
        [&] { benchmark::DoNotOptimize(project->collectTranslatableTexts().size()); });
    const double perRefresh = refresh / double(state.iterations());
    const double perCollection = collection / double(state.iterations());
    state.counters["refresh_ms"] = perRefresh * 1e3;
    state.counters["collect_ms"] = perCollection * 1e3;
    state.counters["ratio"] = perCollection > 0 ? perRefresh / perCollection : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("TranslationTabRefresh", refreshAgainstCollection)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, counters] : reporter.counters) {
        std::printf("\n%s over %d texts in 9 languages: refresh %.2f ms (aim: under 100 ms), one collection %.2f ms, "
                    "ratio %.2f (aim: at most 3)\n",
                    name.c_str(), formCount * (labelsPerForm + 1), counters.at("refresh_ms"), counters.at("collect_ms"),
                    counters.at("ratio"));
    }
    reporter.aim("TranslationTabRefresh", "refresh_ms", "translations tab refresh, ms", true, 100);
    reporter.aim("TranslationTabRefresh", "ratio", "translations tab refresh against one collection", true, 3);
    benchmark::Shutdown();
    return 0;
}
