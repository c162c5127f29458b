// Reviews a large project (200 windows, 500 scripts of 200 lines, translations into nine
// languages) against the name checks of its scripts alone, the review's biggest part, in
// the same run. The review runs on the main thread at every save, so the whole of it should
// stay under 100 ms, and everything besides the name checks should add under a fifth.
#include "BenchSupport.h"
#include "assistant/ProjectReview.h"

#include "FormModel/FormDefinition.h"
#include "FormModel/FormObject.h"
#include "FormModel/Look/StyleSheet.h"
#include "Menus/MenuBar.h"
#include "Data/Presets/SavedSearch.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"
#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"

#include <QCoreApplication>

#include <cstdio>

using namespace brevastol;

namespace {

// Generates a large project in memory and times ProjectReview::findings on it against the bare
// name check of each script. benchProject assembles tables, windows, scripts and translations by
// numbered names, and the generators must agree on those names, because the scripts refer to
// tables and fields that the other loops create. reviewLargeProject builds the project once,
// outside the timing, and lets the two sides alternate on it. The counters it sets are what main
// prints and holds against the two aims.
constexpr int formCount = 200;
constexpr int scriptCount = 500;
constexpr int linesPerScript = 200;
// Tables are named table0 to table19. The scripts and the windows take their numbers modulo this
// count, so each table they mention exists.
constexpr int tableCount = 20;

Table benchTable(int index)
{
    Table table;
    table.id = QStringLiteral("t%1").arg(index);
    table.name = QStringLiteral("table%1").arg(index);
    for (const QString &name : {QStringLiteral("name"), QStringLiteral("amount"), QStringLiteral("note")}) {
        Field field;
        field.id = table.id + QLatin1Char('.') + name;
        field.name = name;
        table.fields.append(field);
    }
    return table;
}

// A script as projects have them: reads and writes of records, objects of its window,
// messages, the odd marker comment.
QString benchScript(int index)
{
    QString text;
    for (int line = 0; line < linesPerScript; ++line) {
        const int table = (index + line) % tableCount;
        switch (line % 8) {
        case 0:
            text += QStringLiteral("// Step %1 of the work\n").arg(line);
            break;
        case 1:
            text += QStringLiteral("const rows%1 = database.table%2.where(\"amount > 0\");\n").arg(line).arg(table);
            break;
        case 2:
            text += QStringLiteral("for (const row of rows%1) { log(row.name + row.amount); }\n").arg(line - 1);
            break;
        case 3:
            // The remainder stays within field0 to field5, the six objects that benchProject puts
            // on each window.
            text += QStringLiteral("form.field%1.value = \"%2\";\n").arg(line % 6).arg(line);
            break;
        case 4:
            text += QStringLiteral("messages.alert(language.text(\"Saved %1\"));\n").arg(line);
            break;
        case 5:
            text += QStringLiteral("for (const row of rows%1) { if (row.amount > 9) { row.note = \"large\"; row.save(); } }\n")
                        .arg(line - 4);
            break;
        case 6:
            text += line % 50 == 6 ? QStringLiteral("// TODO: look at this again\n")
                                   : QStringLiteral("let total%1 = %1 * 2;\n").arg(line);
            break;
        default:
            text += QStringLiteral("database.table%1.new({name: \"n\", amount: %2});\n").arg(table).arg(line);
            break;
        }
    }
    return text;
}

BrevastolProject benchProject()
{
    ProjectSettings settings;
    settings.name = QStringLiteral("Warehouse");
    settings.bundleIdentifier = QStringLiteral("org.brevastol.warehouse");
    settings.copyright = QStringLiteral("© 2026 Anna Berg");
    Schema schema;
    for (int i = 0; i < tableCount; ++i)
        schema.tables.append(benchTable(i));
    BrevastolProject project(QStringLiteral("/nowhere/Warehouse.brevastol"), settings, schema, {}, {}, {}, {}, {}, {},
                             MenuBar(), StyleSheet::empty(), QString());
    for (int i = 0; i < formCount; ++i) {
        // Padded to three digits, as in Window007. The script loop below builds the same form of
        // name, and the two must stay alike for a script to belong to its window.
        const QString name = QStringLiteral("Window%1").arg(i, 3, 10, QLatin1Char('0'));
        QList<FormObject> objects;
        for (int j = 0; j < 6; ++j)
            objects.append(FormObject(QStringLiteral("o%1").arg(j), QStringLiteral("field%1").arg(j),
                                      FormObjectKind::textField, 20, 20 + 30 * j, 200, 24,
                                      Anchors(true, true, false, false)));
        // Gives each window a text of its own, so the texts to translate grow with the number of
        // windows.
        objects[0].text = QStringLiteral("Title of window %1").arg(i);
        FormDefinition form(name, std::nullopt, WindowType::document, 600, 400, true, objects);
        form.boundTable = QStringLiteral("table%1").arg(i % tableCount);
        project.forms.insert(name, form);
    }
    for (int i = 0; i < scriptCount; ++i) {
        // Script 437 goes to Window037 under the key forms/Window037/script437.js. With 500
        // scripts on 200 windows, the first 100 windows get three each and the others two.
        const QString form = QStringLiteral("Window%1").arg(i % formCount, 3, 10, QLatin1Char('0'));
        project.formScripts.insert(QStringLiteral("forms/%1/script%2.js").arg(form).arg(i), benchScript(i));
    }
    // Collected after the windows and scripts are in place, since the loop below translates just
    // the texts in this list.
    const QList<TranslatableTexts::Text> texts = project.translatableTexts();
    int n = 0;
    for (const RuntimeText::Language language : RuntimeText::allCases()) {
        for (const TranslatableTexts::Text &text : texts) {
            // Leaves out every seventh translation, so the review also meets gaps. The counter
            // runs on across languages: with 10 texts the first language would lack its 7th and
            // the second its 4th, where n is 14.
            if (++n % 7 == 0)
                continue;
            project.translations.set(ProjectTranslations::Entry{text.baseText, text.baseText + QStringLiteral("*"),
                                                                ProjectTranslations::Provenance::manual},
                                     language, text.key);
        }
    }
    return project;
}

// The baseline: the name check of every script with its window's names, nothing else.
qsizetype nameChecks(const BrevastolProject &project)
{
    qsizetype problems = 0;
    for (auto it = project.formScripts.cbegin(); it != project.formScripts.cend(); ++it) {
        // The key of the script is its path, from which the helpers find the window's object
        // names, table and variables. They are looked up again for each script, and that work
        // counts towards the baseline.
        problems += ScriptNameCheck::analyse(it.value(), project.schema,
                                             ProjectReview::formObjectNames(it.key(), project),
                                             ProjectReview::formTable(it.key(), project), {},
                                             ScriptNameCheck::isTopLevelScript(it.key()), {},
                                             ProjectReview::formVariableNames(it.key(), project), QStringList(),
                                             ProjectReview::formVariables(it.key(), project), {})
                        .problems.size();
    }
    return problems;
}

void reviewLargeProject(benchmark::State &state)
{
    const BrevastolProject project = benchProject();
    // Collected once and handed to findings, so gathering the texts is not part of the review's
    // time.
    const QList<TranslatableTexts::Text> texts = project.translatableTexts();
    const auto [review, baseline] = bench::alternating(
        state, [&] { benchmark::DoNotOptimize(ProjectReview::findings(project, texts).size()); },
        [&] { benchmark::DoNotOptimize(nameChecks(project)); });
    const double reviewSeconds = review / double(state.iterations());
    const double baselineSeconds = baseline / double(state.iterations());
    state.counters["review_ms"] = reviewSeconds * 1e3;
    state.counters["namecheck_ms"] = baselineSeconds * 1e3;
    state.counters["ratio"] = baselineSeconds > 0 ? reviewSeconds / baselineSeconds : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ProjectReviewLargeProject", reviewLargeProject)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, counters] : reporter.counters) {
        // at throws when a counter is missing, so these keys must match those set in
        // reviewLargeProject. The number of languages is written into the text and does not follow
        // RuntimeText::allCases.
        std::printf("\n%s (%d windows, %d scripts of %d lines, 9 languages): review %.1f ms (aim: under 100 ms), "
                    "name checks alone %.1f ms, ratio %.2f (aim: under 1.2)\n",
                    name.c_str(), formCount, scriptCount, linesPerScript, counters.at("review_ms"),
                    counters.at("namecheck_ms"), counters.at("ratio"));
    }
    // The outcome of either aim does not reach the exit code, which is 0 in both cases.
    reporter.aim("ProjectReviewLargeProject", "review_ms", "the review, ms", true, 100);
    reporter.aim("ProjectReviewLargeProject", "ratio", "the review against the name checks alone", true, 1.2);
    benchmark::Shutdown();
    return 0;
}
