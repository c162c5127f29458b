// The checks for common scripting errors that the name check runs in its pass.

#include "ScriptTooling/ScriptNameCheck.h"

#include "FormModel/Variables/VariableDeclaration.h"
#include "ScriptTooling/ScriptPattern.h"

#include <QLocale>
#include <algorithm>

namespace brevastol {

namespace {

using Problem = ScriptNameCheck::Problem;

// Brings its own capturing group, so every use in a pattern moves the numbers of the groups after
// it up by one.
const QString identifier = QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)");

QString choiceMessage(const QString &object, const QString &text, const QStringList &values)
{
    QStringList quotedValues;
    for (const QString &value : values)
        quotedValues.append(QStringLiteral("“") + value + QStringLiteral("”"));
    return QStringLiteral("“") + object + QStringLiteral("” can never hold “") + text
        + QStringLiteral("”. Its choices are ") + quotedValues.join(QStringLiteral(", "))
        + QStringLiteral(". A script always compares the value, never the translated ")
        + QStringLiteral("label — so this text has to be one of those, exactly.");
}

QString kindTitle(VariableKind kind)
{
    switch (kind) {
    case VariableKind::text: return QStringLiteral("Text");
    case VariableKind::number: return QStringLiteral("Number");
    case VariableKind::yesNo: return QStringLiteral("Yes/No");
    case VariableKind::date: return QStringLiteral("Date");
    case VariableKind::list: return QStringLiteral("List");
    case VariableKind::object: return QStringLiteral("Object");
    }
    return {};
}

} // namespace

// Walks the text once, carrying position and depth from one match to the next, which relies on the
// matches being in text order. In "f(){return 1} return 2" the first return is at depth 1 and
// passes; the second is at depth 0 and is reported.
QList<Problem> ScriptNameCheck::topLevelReturnProblems(const QString &masked)
{
    // Built on the first call and shared by later ones. The look-behind and look-ahead keep out
    // names such as "x.return" and "returned".
    static const ScriptPattern pattern(QStringLiteral("(?<![\\w.$])return(?![\\w$])"), {QStringLiteral("return")});
    const QList<ScriptPattern::Match> matches = pattern.matches(masked);
    QList<Problem> result;
    if (matches.isEmpty())
        return result;
    // Depth before each position; a closing bracket at depth 0 leaves it at 0.
    qsizetype position = 0;
    int depth = 0;
    for (const ScriptPattern::Match &match : matches) {
        const qsizetype start = match.range().location;
        for (; position < start; ++position) {
            const QChar character = masked[position];
            // The three kinds of bracket share one counter and are not paired by kind, so only a
            // return outside all of them counts as top level.
            if (character == u'(' || character == u'[' || character == u'{')
                ++depth;
            else if (character == u')' || character == u']' || character == u'}')
                depth = std::max(0, depth - 1);
        }
        if (depth == 0)
            result.append({start, 6, QStringLiteral("return"),
                           QStringLiteral("“return” needs a function around it. A table event or a menu script is not "
                                          "wrapped in one — refuse with “throw” instead, and the sentence you throw is "
                                          "what the person reads."),
                           false});
    }
    return result;
}

// Works in three steps: learn which variables hold the value of an object with known choices,
// build comparison patterns for the objects and for those variables, then judge each quoted text
// found. Ranges found in masked are used to cut raw, so the two must line up unit for unit.
// Problems come out grouped by pattern, with the switch cases last, and not sorted by their place
// in the text.
QList<Problem> ScriptNameCheck::impossibleChoiceComparisons(const QString &masked, const QString &raw,
                                                            const ObjectChoices &objectChoices)
{
    QList<Problem> result;
    if (objectChoices.isEmpty())
        return result;

    static const ScriptPattern variables(QStringLiteral("\\b(?:const|let|var)\\s+") + identifier
                                         + QStringLiteral("\\s*=\\s*form\\.") + identifier
                                         + QStringLiteral("\\.value\\b"),
                                         {QStringLiteral("const"), QStringLiteral("let"), QStringLiteral("var")});
    QHash<QString, QString> switchOfVariable;
    for (const ScriptPattern::Match &match : variables.matches(masked)) {
        const QString variable = match.captured(masked, 1);
        const QString object = match.captured(masked, 2);
        // Only objects with known choices are remembered, and the first such declaration of a
        // variable name wins. Scope is not considered: a name stands for the same object
        // throughout the script.
        if (objectChoices.contains(object) && !switchOfVariable.contains(variable))
            switchOfVariable.insert(variable, object);
    }

    // A pattern, the group of the object (0: the variable's object) and of the text.
    // A pattern, the literal each of its matches begins with, the group of the object (0:
    // the variable's object) and of the text.
    struct Comparison {
        QString pattern;
        QString anchor;
        int objectGroup;
        int textGroup;
        QString object;
    };
    const QString quote = QStringLiteral("\"");
    // Both ways of writing a comparison are covered, so the group numbers swap: with the object on
    // the left it is group 1 and the text group 2, with the text on the left the reverse. The
    // operator part accepts ==, ===, != and !==.
    QList<Comparison> comparisons{
        {QStringLiteral("\\bform\\.") + identifier + QStringLiteral("\\.value\\s*[=!]==?\\s*\"([^\"]*)\""),
         QStringLiteral("form."), 1, 2, {}},
        {QStringLiteral("\"([^\"]*)\"\\s*[=!]==?\\s*form\\.") + identifier + QStringLiteral("\\.value\\b"), quote, 2, 1,
         {}},
    };
    // QHash gives its keys in no fixed order. Sorting them keeps the order of the reported
    // problems the same from run to run.
    QStringList mapped = switchOfVariable.keys();
    std::sort(mapped.begin(), mapped.end());
    for (const QString &variable : mapped) {
        const QString escaped = ScriptPattern::escaped(variable);
        const QString object = switchOfVariable.value(variable);
        // Group 0 as the object group means the object's name is not in the matched text and comes
        // from the comparison itself. The only group here is the quoted text.
        comparisons.append(
            {QStringLiteral("\\b") + escaped + QStringLiteral("\\s*[=!]==?\\s*\"([^\"]*)\""), variable, 0, 1, object});
        comparisons.append(
            {QStringLiteral("\"([^\"]*)\"\\s*[=!]==?\\s*") + escaped + QStringLiteral("\\b"), quote, 0, 1, object});
    }

    for (const Comparison &comparison : comparisons) {
        // Not static like the other patterns, because the variable names differ from script to
        // script.
        const ScriptPattern pattern(comparison.pattern, {comparison.anchor});
        for (const ScriptPattern::Match &match : pattern.matches(masked)) {
            const QString object =
                comparison.objectGroup == 0 ? comparison.object : match.captured(masked, comparison.objectGroup);
            const QStringList values = objectChoices.value(object);
            // An object without a list of choices cannot be judged, so its comparisons are passed
            // over.
            if (values.isEmpty())
                continue;
            const TextRange range = match.range(comparison.textGroup);
            // The pattern ran over masked, but the text to judge is what raw holds at the same
            // range. In form.Status.value === "Opne" at the start of a script, the range is 23
            // with length 4, inside the quotes.
            const QString text = raw.mid(range.location, range.length);
            // The comparison is exact and minds case: with "Open" as a choice, "open" is reported.
            if (values.contains(text))
                continue;
            result.append({range.location, range.length, text, choiceMessage(object, text, values), true});
        }
    }
    result += impossibleSwitchCases(masked, raw, objectChoices, switchOfVariable);
    return result;
}

// Finds each switch over an object's value, directly or through a remembered variable, then walks
// its body by counting braces and checks the quoted case labels that belong to it.
QList<Problem> ScriptNameCheck::impossibleSwitchCases(const QString &masked, const QString &raw,
                                                      const ObjectChoices &objectChoices,
                                                      const QHash<QString, QString> &switchOfVariable)
{
    static const ScriptPattern switches(QStringLiteral("\\bswitch\\s*\\(\\s*(?:form\\.") + identifier
                                        + QStringLiteral("\\.value|") + identifier + QStringLiteral(")\\s*\\)\\s*\\{"),
                                        {QStringLiteral("switch")});
    QList<Problem> result;
    for (const ScriptPattern::Match &match : switches.matches(masked)) {
        // Group 1 took part for "form.X.value", otherwise group 2 holds a plain variable. A
        // variable not in the map gives an empty object name, and the switch is skipped.
        const QString object = match.took(1) ? match.captured(masked, 1)
                                             : switchOfVariable.value(match.captured(masked, 2));
        if (object.isEmpty())
            continue;
        const QStringList values = objectChoices.value(object);
        if (values.isEmpty())
            continue;
        qsizetype index = match.range().end();
        // The match already took in the opening brace, so the walk starts inside the body at depth
        // 1 and ends when the closing brace brings it to 0.
        int depth = 1;
        while (index < masked.size() && depth > 0) {
            const QChar character = masked[index];
            if (character == u'{') {
                ++depth;
            } else if (character == u'}') {
                --depth;
            } else if (character == u'"' || character == u'\'') {
                // A string is read as a whole so that braces within it do not change the depth. If
                // it has no end on its line, the walk of this switch stops there and the problems
                // found so far are kept.
                const std::optional<Quoted> quoted = readQuoted(masked, index, character);
                if (!quoted)
                    break;
                // Depth 1 means the label belongs to this switch. Labels of a nested switch lie
                // deeper and are judged when the pattern reaches that switch's own head.
                if (depth == 1 && isCaseLabel(masked, index)) {
                    // The quoted range includes both quotes: for "Open" at 10 it is 10 with length
                    // 6, so the label is cut from 11 with length 4.
                    const QString label = raw.mid(quoted->range.location + 1, quoted->range.length - 2);
                    // An empty label has no text to mark, so its problem gets length 1 and covers
                    // the closing quote.
                    if (!values.contains(label))
                        result.append({index + 1, std::max<qsizetype>(1, quoted->range.length - 2), label,
                                       choiceMessage(object, label, values), true});
                }
                // Continues right after the closing quote. The step at the end of the loop must be
                // skipped, or the character following the string, perhaps a brace, would be
                // missed.
                index = quoted->range.end();
                continue;
            }
            ++index;
        }
    }
    return result;
}

// Expects from to be at the opening quote and returns a range that includes both quotes, or
// nothing when a line break or the end of the text comes first. For 'a\'b' at 0 the range is 0
// with length 6. The read text leaves out a backslash and the character after it, so it is "ab"
// here.
std::optional<ScriptNameCheck::Quoted> ScriptNameCheck::readQuoted(const QString &text, qsizetype from, QChar quote)
{
    QString read;
    qsizetype index = from + 1;
    while (index < text.size()) {
        const QChar character = text[index];
        // Steps over the escaped character too, so an escaped quote does not end the string.
        if (character == u'\\' && index + 1 < text.size()) {
            index += 2;
        } else if (character == quote) {
            return Quoted{{from, index + 1 - from}, read};
        } else if (character == u'\n') {
            return std::nullopt;
        } else {
            read += character;
            ++index;
        }
    }
    return std::nullopt;
}

// Steps back from the quote over spaces and tabs and looks for the four letters there. In case
// "Open" the quote is at 5, the walk stops at 3, and units 0 to 3 are compared. A stop below 3
// leaves no room for the word.
bool ScriptNameCheck::isCaseLabel(const QString &text, qsizetype before)
{
    qsizetype position = before - 1;
    while (position >= 0 && (text[position] == u' ' || text[position] == u'\t'))
        --position;
    if (position < 3)
        return false;
    return QStringView(text).mid(position - 3, 4) == QLatin1String("case");
}

QList<Problem> ScriptNameCheck::bareRecordProblems(const QString &masked)
{
    // Recognises a variable declared as record directly after its keyword, or record within the
    // parameter list of a function written with the function keyword.
    static const ScriptPattern ownRecord(
        QStringLiteral("(?:(?:let|const|var)\\s+record\\b|function[^(]*\\([^)]*\\brecord\\b)"),
        {QStringLiteral("let"), QStringLiteral("const"), QStringLiteral("var"), QStringLiteral("function")});
    static const ScriptPattern uses(QStringLiteral("(?<![\\w.$])record\\s*\\."), {QStringLiteral("record")});
    QList<Problem> result;
    // One such declaration anywhere silences the check for the whole script, since scopes are not
    // followed.
    if (ownRecord.matchesAnywhere(masked))
        return result;
    for (const ScriptPattern::Match &match : uses.matches(masked))
        result.append({match.range().location, 6, QStringLiteral("record"),
                       QStringLiteral("“record” is only there in a table event. The record this window shows is "
                                      "“form.record”."),
                       false});
    return result;
}

QList<Problem> ScriptNameCheck::bareFormProblems(const QString &masked)
{
    static const ScriptPattern ownForm(
        QStringLiteral("(?:(?:let|const|var)\\s+form\\b|function[^(]*\\([^)]*\\bform\\b)"),
        {QStringLiteral("let"), QStringLiteral("const"), QStringLiteral("var"), QStringLiteral("function")});
    // The dot has to follow form itself, so "forms.window" does not match, and the look-behind
    // keeps out "x.form." as well.
    static const ScriptPattern uses(QStringLiteral("(?<![\\w.$])form\\s*\\."), {QStringLiteral("form")});
    QList<Problem> result;
    if (ownForm.matchesAnywhere(masked))
        return result;
    for (const ScriptPattern::Match &match : uses.matches(masked))
        result.append({match.range().location, 4, QStringLiteral("form"),
                       QStringLiteral("“form” is the window a script is standing in, and this script stands in none. "
                                      "In a table event it holds whichever window happened to trigger the write — and "
                                      "nothing at all when the write came from an import, a script or the data "
                                      "browser. Reach a window by name instead: forms.window(\"Name\")."),
                       true});
    return result;
}

// Reports names read or written on the receiver that are not among the declared ones. With no
// declarations, or an empty list, there is nothing to compare with and no problem is given.
QList<Problem> ScriptNameCheck::undeclaredVariables(const QString &masked, const QString &receiver,
                                                    const std::optional<QStringList> &declared, const QString &whose)
{
    QList<Problem> result;
    if (!declared || declared->isEmpty())
        return result;
    QStringList sorted = *declared;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype count = declared->size();
    // At most the first four names in sorted order are listed. With five declared, a to e, the
    // message shows "a, b, c, d, …" while the count still says 5.
    const QString listed = sorted.mid(0, 4).join(QStringLiteral(", ")) + (count >= 5 ? QStringLiteral(", …") : QString());
    const QString opening = whose + QStringLiteral(" declares ") + QString::number(count) + QStringLiteral(" variable")
        + (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" — ") + listed + QStringLiteral(" — and “");
    const QSet<QString> names(declared->cbegin(), declared->cend());

    // The receiver goes into the pattern escaped, so a dot in it stands for a dot, but into the
    // anchors as it is, because those are compared as plain text.
    const ScriptPattern pattern(QStringLiteral("(?<![\\w.])") + ScriptPattern::escaped(receiver)
                                    + QStringLiteral("\\.") + identifier,
                                {receiver});
    for (const ScriptPattern::Match &match : pattern.matches(masked)) {
        const TextRange range = match.range(1);
        const QString name = masked.mid(range.location, range.length);
        if (names.contains(name))
            continue;
        result.append({range.location, range.length, name,
                       opening + name + QStringLiteral("” is not one of them. It will still work."), true});
    }
    return result;
}

// Compares the kind a variable is declared with to the kind of literal assigned to it. Names that
// are not declared are passed over here.
QList<Problem> ScriptNameCheck::wrongShapedValues(const QString &masked, const QString &receiver,
                                                  const QList<VariableDeclaration> &declared)
{
    QList<Problem> result;
    if (declared.isEmpty())
        return result;
    QHash<QString, VariableKind> kinds;
    for (const VariableDeclaration &declaration : declared) {
        // When a name is declared twice, the first declaration decides its kind.
        if (!kinds.contains(declaration.name))
            kinds.insert(declaration.name, declaration.kind);
    }
    // Only literals are recognised on the right, and arrays and objects only when empty. A
    // comparison such as x == 5 does not match, because a second equals sign cannot begin any of
    // the literals.
    const ScriptPattern pattern(
        QStringLiteral("(?<![\\w.])") + ScriptPattern::escaped(receiver) + QStringLiteral("\\.") + identifier
        + QStringLiteral("\\s*=\\s*") + QStringLiteral("(\"[^\"\\n]*\"|'[^'\\n]*'|-?[0-9]+(?:\\.[0-9]+)?|true|false|\\[\\s*\\]|\\{\\s*\\})"),
        {receiver});
    for (const ScriptPattern::Match &match : pattern.matches(masked)) {
        const TextRange range = match.range(1);
        const QString name = masked.mid(range.location, range.length);
        const auto kind = kinds.constFind(name);
        if (kind == kinds.cend())
            continue;
        const QString value = match.captured(masked, 2);
        // The first character, or the whole word for true and false, settles the kind, and what
        // remains of the pattern's alternatives is a number. No literal counts as a date, so a
        // quoted text given to a date variable is reported as text.
        std::optional<VariableKind> shape;
        if (value.startsWith(u'"') || value.startsWith(u'\''))
            shape = VariableKind::text;
        else if (value == QLatin1String("true") || value == QLatin1String("false"))
            shape = VariableKind::yesNo;
        else if (value.startsWith(u'['))
            shape = VariableKind::list;
        else if (value.startsWith(u'{'))
            shape = VariableKind::object;
        else
            shape = VariableKind::number;
        if (*shape == *kind)
            continue;
        result.append({range.location, range.length, name,
                       QStringLiteral("“") + name + QStringLiteral("” is declared as ") + kindTitle(*kind)
                           + QStringLiteral(" and this is ") + kindTitle(*shape).toLower()
                           + QStringLiteral(". It will still work — JavaScript has no ")
                           + QStringLiteral("types — but one of the two is probably not what you meant."),
                       true});
    }
    return result;
}

// Reports a table whose name is followed directly by .all() with no arguments. A call narrowed
// first, as in database.X.where(…).all(), does not match.
QList<Problem> ScriptNameCheck::wholeTableReads(const QString &masked, const RowCounts &rowCounts)
{
    static const ScriptPattern pattern(QStringLiteral("\\bdatabase\\.") + identifier
                                           + QStringLiteral("\\.all\\s*\\(\\s*\\)"),
                                       {QStringLiteral("database.")});
    QList<Problem> result;
    if (rowCounts.isEmpty())
        return result;
    for (const ScriptPattern::Match &match : pattern.matches(masked)) {
        const TextRange range = match.range(1);
        const QString table = masked.mid(range.location, range.length);
        const auto count = rowCounts.constFind(table);
        // A table without a known row count is left alone, and so is one with exactly manyRows
        // rows; only more than that is reported.
        if (count == rowCounts.cend() || *count <= manyRows)
            continue;
        result.append({range.location, range.length, table,
                       QStringLiteral("“") + table + QStringLiteral("” holds ") + QLocale().toString(*count)
                           + QStringLiteral(" rows in the development ")
                           + QStringLiteral("database, and `.all()` reads every one of them into memory. Narrow it ")
                           + QStringLiteral("with `.where(…)`, ask for `.count()` or `.sum(…)` if that is what you ")
                           + QStringLiteral("want, or take them in pieces with `.limit(…)`."),
                       true});
    }
    return result;
}

} // namespace brevastol
