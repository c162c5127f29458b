/*
 * Turns a script's text and the names around it into coloured runs, underlines and an error band,
 * then flattens runs and underlines to one byte per character for painting. colour() collects the
 * runs in rising priority: words, numbers, comments and strings, then the names ScriptNameCheck
 * recognised, so the order of the list decides what shows. layers() replays that list over a byte
 * array, and the colour functions map a role or a mark to a hue of the given look. Nothing is kept
 * between calls but the word set and the number pattern, each built on first use.
 */
#include "scripteditor/ScriptColouring.h"

#include "Kit/LookColors.h"
#include "ScriptTooling/ScriptPattern.h"
#include "ScriptTooling/ScriptWordSet.h"

#include <QHash>
#include <algorithm>

namespace brevastol {

namespace {

using Role = ScriptColouring::Role;

// The words of the first three rules (keywords, literals, script objects) are found in one
// pass: a match is a whole word, and no word is in two lists, so one set with a group per
// list finds the same words the three patterns would, and reading the text once is what
// keeps a long script within a frame. Numbers come after them, so they show over them.
const ScriptWordSet &words()
{
    // The order of the lists sets the group numbers colour() asks for: 1 for keywords, 2 for
    // literals, 3 for script objects. Moving a list changes the colour of its words.
    static const ScriptWordSet set({
        {QStringLiteral("let"), QStringLiteral("var"), QStringLiteral("const"), QStringLiteral("function"),
         QStringLiteral("return"), QStringLiteral("if"), QStringLiteral("else"), QStringLiteral("for"),
         QStringLiteral("while"), QStringLiteral("of"), QStringLiteral("in"), QStringLiteral("new"),
         QStringLiteral("throw"), QStringLiteral("try"), QStringLiteral("catch"), QStringLiteral("finally"),
         QStringLiteral("break"), QStringLiteral("continue"), QStringLiteral("typeof"), QStringLiteral("delete"),
         QStringLiteral("switch"), QStringLiteral("case"), QStringLiteral("default")},
        {QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("null"), QStringLiteral("undefined"),
         QStringLiteral("this")},
        {QStringLiteral("database"), QStringLiteral("form"), QStringLiteral("event"), QStringLiteral("record"),
         QStringLiteral("application"), QStringLiteral("messages"), QStringLiteral("security"),
         QStringLiteral("reports"), QStringLiteral("files"), QStringLiteral("xml"), QStringLiteral("language"),
         QStringLiteral("ai"), QStringLiteral("log")},
    });
    return set;
}

const ScriptPattern &numbers()
{
    // The fraction needs a digit after the point, so 12.5 is one match while "12." gives just 12.
    // The word boundaries keep out digits that belong to a longer word: x1 and 1e5 have no match.
    static const ScriptPattern pattern(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"));
    return pattern;
}

// An empty range passes, and so does one that ends exactly at the end of the text. colour() drops
// a range that fails as a whole, whereas layers() cuts it to fit.
bool liesWithin(const TextRange &range, qsizetype length)
{
    return range.location >= 0 && range.length >= 0 && range.end() <= length;
}

} // namespace

ScriptColouring::Colouring ScriptColouring::colour(const QString &text, const Inputs &inputs)
{
    Colouring colouring;
    const qsizetype length = text.size();
    // Match positions in the masked text are used as positions in the original, so the two must
    // agree unit for unit.
    const QString masked = ScriptNameCheck::masked(text);
    // Matched over the masked text, so nothing in a comment or a string is taken for a word.
    for (const ScriptPattern::Match &match : words().matches(masked)) {
        // Group 3 is not tested: what is neither 1 nor 2 falls to scriptObject, so a fourth list
        // in words() would need its own case here.
        const Role role = match.took(1) ? Role::keyword : match.took(2) ? Role::literal : Role::scriptObject;
        colouring.runs.append({match.range(), role});
    }
    for (const ScriptPattern::Match &match : numbers().matches(masked))
        colouring.runs.append({match.range(), Role::number});
    for (const ScriptNameCheck::Span &span : ScriptNameCheck::spans(text)) {
        if (liesWithin(span.range, length))
            colouring.runs.append({span.range, span.isComment ? Role::comment : Role::string});
    }

    // The editor's text is never top-level code, so the checks of top-level scripts stay quiet.
    std::optional<QStringList> formObjects;
    std::optional<QString> formTable;
    ScriptNameCheck::ObjectChoices objectChoices;
    std::optional<QStringList> formVariables;
    QList<VariableDeclaration> declaredForm;
    if (inputs.form) {
        // An empty list differs from none: a form without objects hands the check an empty list, a
        // script without a form hands it std::nullopt.
        formObjects = QStringList();
        for (const FormObject &object : inputs.form->objects) {
            formObjects->append(object.name);
            // Only choices written into the form itself are passed on. An object that takes them
            // from a table, or has an empty list, gets no entry.
            if (!object.settings.choicesFromTable && object.settings.choices && !object.settings.choices->isEmpty())
                objectChoices.insert(object.name, *object.settings.choices);
        }
        formTable = inputs.form->boundTable;
        declaredForm = inputs.form->variables.value_or(QList<VariableDeclaration>{});
        formVariables = QStringList();
        for (const VariableDeclaration &declaration : declaredForm)
            formVariables->append(declaration.name);
    }
    QStringList applicationVariables;
    for (const VariableDeclaration &declaration : inputs.applicationVariables)
        applicationVariables.append(declaration.name);
    const ScriptNameCheck::Analysis analysis =
        ScriptNameCheck::analyse(text, inputs.schema, formObjects, formTable, objectChoices, false, inputs.rowCounts,
                                 formVariables, applicationVariables, declaredForm, inputs.applicationVariables);
    // Problems are kept even when their range fails the check below, so this list can be longer
    // than the underlines and the two must not be paired by index.
    colouring.problems = analysis.problems;
    for (const ScriptNameCheck::Known &known : analysis.known) {
        const TextRange range{known.location, known.length};
        if (!liesWithin(range, length))
            continue;
        switch (known.kind) {
        case ScriptNameCheck::Known::Kind::table: colouring.runs.append({range, Role::table}); break;
        case ScriptNameCheck::Known::Kind::field: colouring.runs.append({range, Role::field}); break;
        case ScriptNameCheck::Known::Kind::formObject: colouring.runs.append({range, Role::formObject}); break;
        }
    }
    for (const ScriptNameCheck::Problem &problem : analysis.problems) {
        if (liesWithin(problem.range(), length))
            colouring.underlines.append({problem.range(), problem.isWarning});
    }
    // lineRange() answers nothing for a line the text does not have, which leaves the band off
    // when the script has become shorter than the error's line.
    if (inputs.errorLine)
        colouring.errorLine = lineRange(text, *inputs.errorLine);
    return colouring;
}

// Roles fill the low four bits and underlines the two above, so neither wipes out the other. A
// field (role 8) under a warning (2) becomes 8 + (2 << 4) = 40, from which role() reads 8 and
// underline() reads 2.
QByteArray ScriptColouring::layers(const Colouring &colouring, qsizetype length)
{
    QByteArray layers(length, char(Role::plain));
    for (const Run &run : colouring.runs) {
        // Both ends are clamped, so a colouring worked out for a longer text is cut at the given
        // length instead of writing past the array.
        const qsizetype end = std::min(run.range.end(), length);
        for (qsizetype at = std::max<qsizetype>(run.range.location, 0); at < end; ++at)
            layers[at] = char((layers[at] & ~0x0F) | char(run.role));
    }
    for (const Underline &underline : colouring.underlines) {
        const char mark = char((underline.isWarning ? 2 : 1) << underlineShift);
        const qsizetype end = std::min(underline.range.end(), length);
        // The old mark is cleared before the new one goes in, because 2 laid over 1 would read as
        // 3, neither an error nor a warning. Where underlines overlap, the later one shows.
        for (qsizetype at = std::max<qsizetype>(underline.range.location, 0); at < end; ++at)
            layers[at] = char((layers[at] & 0x0F) | mark);
    }
    return layers;
}

std::optional<TextRange> ScriptColouring::lineRange(const QString &text, int line)
{
    if (line < 1 || text.isEmpty())
        return std::nullopt;
    qsizetype start = 0;
    for (int current = 1; current < line; ++current) {
        const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), start);
        if (lineFeed < 0 || lineFeed + 1 >= text.size())
            return std::nullopt;
        start = lineFeed + 1;
    }
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), start);
    const qsizetype end = lineFeed < 0 ? text.size() : lineFeed + 1;
    return TextRange{start, end - start};
}

QColor ScriptColouring::color(Role role, const LookColors &colors)
{
    using Hue = LookColors::Hue;
    switch (role) {
    case Role::plain: return colors.label;
    case Role::keyword:
    case Role::literal: return colors.hue(Hue::purple);
    case Role::scriptObject: return colors.hue(Hue::teal);
    case Role::number: return colors.hue(Hue::orange);
    case Role::comment: return colors.hue(Hue::green);
    // A warm brown that reads as text rather than as one of the marks around it.
    case Role::string: return colors.isDark ? QColor::fromRgbF(0.78f, 0.68f, 0.51f) : QColor::fromRgbF(0.42f, 0.33f, 0.16f);
    case Role::table: return colors.hue(Hue::indigo);
    case Role::field: return colors.hue(Hue::blue);
    case Role::formObject: return colors.hue(Hue::mint);
    }
    // Reached only by a value outside the enumerators, such as the 10 to 15 that role() can read
    // from four bits.
    return colors.label;
}

QColor ScriptColouring::underlineColor(bool isWarning, const LookColors &colors)
{
    return colors.hue(isWarning ? LookColors::Hue::yellow : LookColors::Hue::orange);
}

QColor ScriptColouring::errorLineColor(const LookColors &colors)
{
    QColor band = colors.hue(LookColors::Hue::red);
    band.setAlphaF(0.18f);
    return band;
}

} // namespace brevastol
