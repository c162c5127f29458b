/*
 * Locates string literals by matching the start of a place that shows text and then scanning its
 * arguments unit by unit, without a full parser. finds runs its patterns over the script with
 * comments blanked, readArguments collects the literals after a match, and the results come back
 * in script order without duplicates. marked then rewrites the real script at those ranges, so the
 * blanking has to keep every offset.
 */
#include "Translations/TranslationMarking.h"

#include "Translations/ScriptLiteral.h"
#include "Translations/TranslatableTexts.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace brevastol::TranslationMarking {

namespace {

// What happens after a literal at the top level of a place's arguments.
enum class AfterLiteral { goesOn, ends };

struct Place {
    QRegularExpression pattern;
    AfterLiteral rule;
};

// Each pattern ends just past the opening parenthesis or the equals sign, because finds starts
// reading at the end of the match. The message calls go on past a literal, so both texts of
// messages.alert("A", "B") are found; the other two places stop after their first top-level
// literal.
const QList<Place> &places()
{
    static const QList<Place> list = {
        {QRegularExpression(QStringLiteral(R"(\bmessages\s*\.\s*(alert|confirm|prompt|showError)\s*\()"),
                            QRegularExpression::UseUnicodePropertiesOption),
         AfterLiteral::goesOn},
        {QRegularExpression(QStringLiteral(R"(\.\s*markAsProblem\s*\()"), QRegularExpression::UseUnicodePropertiesOption),
         AfterLiteral::ends},
        {QRegularExpression(QStringLiteral(R"(\bform\s*\.\s*[A-Za-z_][A-Za-z0-9_]*\s*\.\s*value\s*=)"),
                            QRegularExpression::UseUnicodePropertiesOption),
         AfterLiteral::ends},
    };
    return list;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

struct Literal {
    bool closed = false;
    // Index of the closing quote.
    qsizetype end = 0;
    QString value;
};

// A backslash skips the unit after it, so an escaped quote does not close the literal: in "a\"b"
// read from 0, the backslash at 2 moves on to 4 and the closing quote is found at 5. If a line
// break or the end comes first, closed stays false.
Literal readLiteral(const QString &text, qsizetype from, QChar quote)
{
    const qsizetype size = text.size();
    qsizetype i = from + 1;
    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < size) {
            i += 2;
            continue;
        }
        if (c == quote)
            return {true, i, ScriptLiteral::value(text.mid(from + 1, i - from - 1))};
        if (isLineBreak(c))
            return {};
        ++i;
    }
    return {};
}

// Compares the 14 units right before the quote, so a literal that marked has wrapped is not
// reported by a later run.
bool isAlreadyWrapped(const QString &text, qsizetype quote)
{
    static const QString opening = QStringLiteral("language.text(");
    return quote >= opening.size() && QStringView(text).mid(quote - opening.size(), opening.size()) == opening;
}

bool isFollowedByPlus(const QString &text, qsizetype after, qsizetype until)
{
    for (qsizetype i = after; i < until; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        return c == QLatin1Char('+');
    }
    return false;
}

QList<Find> readArguments(const QString &text, qsizetype start, AfterLiteral rule)
{
    QList<Find> found;
    const qsizetype size = text.size();
    int depth = 0;
    qsizetype i = start;
    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            // The call's own opening parenthesis lies before start and is not counted, so its
            // closing one takes depth to -1 and ends the reading.
            if (--depth < 0)
                break;
        } else if (c == QLatin1Char(';') || isLineBreak(c)) {
            if (depth <= 0)
                break;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const Literal literal = readLiteral(text, i, c);
            if (!literal.closed)
                break;
            if (!isAlreadyWrapped(text, i))
                found.append(Find{{i, literal.end - i + 1}, literal.value, Find::Kind::sentence});
            i = literal.end + 1;
            // A plus sign changes every find of this reading, not just the last:
            // messages.alert("A", "B" + name) gives two concatenations, and marked leaves both
            // alone.
            if (isFollowedByPlus(text, i, size)) {
                for (Find &find : found)
                    find.kind = Find::Kind::concatenation;
                break;
            }
            if (depth <= 0 && rule == AfterLiteral::ends)
                break;
            continue;
        }
        ++i;
    }
    return found;
}

} // namespace

Wrapper wrapper()
{
    return {QStringLiteral("language.text("), QStringLiteral(")")};
}

QList<Find> finds(const QString &script)
{
    const QString text = TranslatableTexts::commentsBlanked(script);
    QList<Find> result;
    QSet<qsizetype> locations;
    for (const Place &place : places()) {
        if (!place.pattern.isValid())
            continue;
        QRegularExpressionMatchIterator matches = place.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const qsizetype start = matches.next().capturedEnd(0);
            if (start >= text.size())
                continue;
            for (const Find &find : readArguments(text, start, place.rule)) {
                // Nested places can reach one literal twice, as with a confirm call inside an
                // alert call. The first reading wins, which keeps marked from wrapping it twice.
                if (!locations.contains(find.range.location)) {
                    locations.insert(find.range.location);
                    result.append(find);
                }
            }
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Find &a, const Find &b) { return a.range.location < b.range.location; });
    return result;
}

QString marked(const QString &script, const QList<Find> &finds)
{
    QList<Find> sentences;
    for (const Find &find : finds) {
        if (find.kind == Find::Kind::sentence)
            sentences.append(find);
    }
    // Each wrapping adds 15 units, so working from the last find to the first keeps the remaining
    // locations valid.
    std::stable_sort(sentences.begin(), sentences.end(),
                     [](const Find &a, const Find &b) { return a.range.location > b.range.location; });
    const Wrapper around = wrapper();
    QString result = script;
    for (const Find &find : sentences) {
        if (find.range.location < 0 || find.range.location + find.range.length > result.size())
            continue;
        const QString literal = result.mid(find.range.location, find.range.length);
        result.replace(find.range.location, find.range.length, around.before + literal + around.after);
    }
    return result;
}

} // namespace brevastol::TranslationMarking
