// Script text as the editor holds it while the developer types: any bytes read as a
// script and handed to every tool that reads scripts without running them — the
// debugger's rewriting, the name check with its pitfall checks (against a small shop
// schema and an order form), the help card, the jump target and the call signature at a
// position. The first two bytes pick the position. Every tool must answer, and quickly:
// their patterns run under a step limit, so a slow input is a finding (libFuzzer's -timeout).
#include "FuzzSupport.h"

#include "FormModel/FormDefinition.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Schema/Schema.h"
#include "ScriptTooling/ScriptHelp.h"
#include "ScriptTooling/ScriptInstrumentation.h"
#include "ScriptTooling/ScriptNameCheck.h"
#include "ScriptTooling/ScriptSignature.h"

// The same shop schema and order form the tooling's tests use.
#include "../../tests/ScriptTooling/ScriptToolingFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    static const Schema schema = test::tooling::shopSchema();
    static const FormDefinition form = test::tooling::orderForm();
    static const QStringList objects = {QStringLiteral("Button1"), QStringLiteral("Status"),
                                        QStringLiteral("Caption"), QStringLiteral("Frame")};
    static const ScriptNameCheck::ObjectChoices choices = {
        {QStringLiteral("Status"), {QStringLiteral("open"), QStringLiteral("paid"), QStringLiteral("sent")}}};
    static const ScriptNameCheck::RowCounts rows = {{QStringLiteral("Orders"), 12000}, {QStringLiteral("Tags"), 3}};
    static const QList<VariableDeclaration> application = {
        test::tooling::variable(QStringLiteral("userName"), VariableKind::text),
        test::tooling::variable(QStringLiteral("limit"), VariableKind::number, QStringLiteral("10"))};
    static const QStringList applicationNames = {QStringLiteral("userName"), QStringLiteral("limit")};
    static const QStringList formNames = {QStringLiteral("count"), QStringLiteral("total")};

    fuzz::Input input(data, size);
    const size_t high = input.byte();
    const size_t low = input.byte();
    const bool topLevel = (high & 0x80) != 0;
    const QString text = QString::fromUtf8(input.rest());
    const qsizetype position = qsizetype(((high & 0x7F) << 8 | low) % size_t(text.size() + 1));

    fuzz::run([&] {
        const ScriptInstrumentation::Result result =
            ScriptInstrumentation::instrument(text, QStringLiteral("Forms/OrderEntry/Button1.js"));
        fuzz::expect(result.source.count(QLatin1Char('\n')) == text.count(QLatin1Char('\n')),
                     "the rewritten script keeps its lines");
        const QString stopped = ScriptInstrumentation::rewriteStops(text, QStringLiteral("Scripts/Start.js"));
        fuzz::expect(stopped.count(QLatin1Char('\n')) == text.count(QLatin1Char('\n')),
                     "rewriting the stops keeps every line break");

        const QString masked = ScriptNameCheck::masked(text);
        fuzz::expect(masked.size() == text.size(), "the masked text keeps every offset");
        const ScriptNameCheck::Analysis inForm = ScriptNameCheck::analyse(
            text, schema, objects, QStringLiteral("Orders"), choices, topLevel, rows, formNames, applicationNames,
            form.variables.value_or(QList<VariableDeclaration>()), application);
        for (const ScriptNameCheck::Problem &problem : inForm.problems)
            fuzz::expect(problem.location >= 0 && problem.length >= 0 && problem.location + problem.length <= text.size(),
                         "every problem lies within the script");
        for (const ScriptNameCheck::Known &known : inForm.known)
            fuzz::expect(known.location >= 0 && known.length >= 0 && known.location + known.length <= text.size(),
                         "every known name lies within the script");
        (void)ScriptNameCheck::analyse(text, schema);

        (void)ScriptHelp::isProse(text, position);
        (void)ScriptHelp::identifier(text, position);
        if (const auto help = ScriptHelp::help(text, position, schema, &form, application))
            (void)help->asTooltip();
        (void)ScriptHelp::help(text, position, schema, nullptr, {});
        (void)ScriptHelp::target(text, position, schema, &form);

        if (const auto signature = ScriptSignature::signature(text, position))
            (void)signature->display([](const QString &parameter) { return QStringLiteral("[") + parameter + QStringLiteral("]"); });
    });
    return 0;
}
