/*
 * Compiles a pattern once with ICU and runs it over a script's text, returning the ranges of the
 * match and its groups. Work goes one of two ways: search() lets the engine hunt forward through
 * the whole text, while tryPlaces() and matchAt() ask only whether a match begins at a given
 * position. matches() takes the second way when the pattern has anchors, with placesOf() finding
 * the candidate positions first. Both ways open a Search, a private clone of the compiled pattern,
 * so the shared one is never matched against directly. groupsOf() then turns the engine's state
 * into a Match before the next attempt overwrites it.
 */
#include "ScriptTooling/ScriptPattern.h"

#include <unicode/uregex.h>

#include <algorithm>
#include <limits>

namespace brevastol {

struct ScriptPattern::Compiled {
    // Null when the pattern did not compile; matching methods test for that before they clone.
    URegularExpression *expression = nullptr;
    ~Compiled()
    {
        if (expression)
            uregex_close(expression);
    }
};

namespace {

// One search's own copy of the compiled pattern (a compiled pattern is not to be matched
// from two threads), and the start position the engine was trying last.
struct Search {
    URegularExpression *expression = nullptr;
    int64_t lastStart = 0;

    // Takes a copy of the compiled pattern over the first `length` units of the text, with
    // the step limit; whether that worked.
    bool open(const URegularExpression *compiled, const QString &text, qsizetype length)
    {
        UErrorCode status = U_ZERO_ERROR;
        expression = uregex_clone(compiled, &status);
        if (U_FAILURE(status))
            return false;
        // ICU keeps a pointer to these units and does not copy them, so the text must outlive this
        // Search and stay unchanged while it is in use.
        uregex_setText(expression, reinterpret_cast<const UChar *>(text.utf16()), int32_t(length), &status);
        uregex_setTimeLimit(expression, ScriptPattern::stepLimit, &status);
        return U_SUCCESS(status);
    }
    ~Search()
    {
        if (expression)
            uregex_close(expression);
    }
};

// ICU calls this as a find moves on to a new start position. Returning true lets the find
// continue; false would abort it.
UBool noteStart(const void *context, int64_t matchIndex)
{
    static_cast<Search *>(const_cast<void *>(context))->lastStart = matchIndex;
    return true;
}

} // namespace

QString ScriptPattern::Match::captured(const QString &text, int group) const
{
    if (!took(group))
        return {};
    return text.mid(groups[group].location, groups[group].length);
}

ScriptPattern::ScriptPattern(const QString &pattern) : m_compiled(std::make_unique<Compiled>())
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    URegularExpression *expression = uregex_open(reinterpret_cast<const UChar *>(pattern.utf16()),
                                                 int32_t(pattern.size()), 0, &parseError, &status);
    if (U_SUCCESS(status))
        m_compiled->expression = expression;
    else if (expression)
        uregex_close(expression);
}

ScriptPattern::ScriptPattern(const QString &pattern, QStringList anchors) : ScriptPattern(pattern)
{
    m_anchors = std::move(anchors);
}

// Defined here because destroying the unique_ptr needs the complete Compiled type, which the
// header only declares.
ScriptPattern::~ScriptPattern() = default;

bool ScriptPattern::isValid() const
{
    return m_compiled->expression != nullptr;
}

QList<ScriptPattern::Match> ScriptPattern::matches(const QString &text) const
{
    if (!m_anchors.isEmpty())
        return matchesBeginningAt(text, placesOf(text, m_anchors));
    return search(text, false);
}

bool ScriptPattern::matchesAnywhere(const QString &text) const
{
    // With anchors the full list of matches is gathered first; only the path without anchors stops
    // at the first one.
    if (!m_anchors.isEmpty())
        return !matches(text).isEmpty();
    return !search(text, true).isEmpty();
}

QList<ScriptPattern::Match> ScriptPattern::matchesTryingEverywhere(const QString &text) const
{
    return search(text, false);
}

std::optional<ScriptPattern::Match> ScriptPattern::matchAt(const QString &text, qsizetype position, qsizetype limit) const
{
    // A limit past the end is cut back to the text. Position may equal the limit, where only an
    // empty match is possible. ICU takes the length as 32 bits, hence the upper bound.
    limit = std::min(limit, text.size());
    if (!m_compiled->expression || position < 0 || position > limit || limit > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    Search search;
    if (!search.open(m_compiled->expression, text, limit))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    uregex_setRegion64(search.expression, position, limit, &status);
    // Transparent bounds let look-behinds and word boundaries see the text before the position.
    // Nothing behind the limit is visible even so, because the text was opened with the limit as
    // its length.
    uregex_useTransparentBounds(search.expression, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    if (!uregex_lookingAt64(search.expression, -1, &status) || U_FAILURE(status))
        return std::nullopt;
    return groupsOf(search.expression, uregex_groupCount(search.expression, &status));
}

QList<std::pair<qsizetype, ScriptPattern::Match>> ScriptPattern::matchesAtEach(const QString &text,
                                                                               const QList<qsizetype> &places) const
{
    return tryPlaces(text, places, false);
}

QList<std::pair<qsizetype, ScriptPattern::Match>> ScriptPattern::tryPlaces(const QString &text,
                                                                           const QList<qsizetype> &places,
                                                                           bool passOverlapped) const
{
    QList<std::pair<qsizetype, Match>> result;
    if (!m_compiled->expression || places.isEmpty() || text.size() > std::numeric_limits<int32_t>::max())
        return result;
    // One copy of the compiled pattern for all the places: making one per place cost more
    // than most tries.
    Search search;
    if (!search.open(m_compiled->expression, text, text.size()))
        return result;
    UErrorCode status = U_ZERO_ERROR;
    uregex_useTransparentBounds(search.expression, true, &status);
    if (U_FAILURE(status))
        return result;
    const int32_t groupCount = uregex_groupCount(search.expression, &status);
    qsizetype next = 0;
    for (const qsizetype place : places) {
        // The place is compared with the end of the last match, so the places must ascend when
        // passOverlapped is set. Without it the order does not matter.
        if (place < 0 || place > text.size() || (passOverlapped && place < next))
            continue;
        // ICU calls do nothing when handed a failed status. Without this reset, one place that ran
        // out of steps would make the later ones fail too.
        status = U_ZERO_ERROR;
        uregex_setRegion64(search.expression, place, text.size(), &status);
        if (U_FAILURE(status) || !uregex_lookingAt64(search.expression, -1, &status) || U_FAILURE(status))
            continue;
        const Match match = groupsOf(search.expression, groupCount);
        const TextRange whole = match.groups.first();
        // After a match at 4 of length 3, next is 7: places 5 and 6 are passed over and 7 is
        // tried. After an empty match at 4, next is 5.
        next = whole.length > 0 ? whole.end() : whole.end() + 1;
        result.append({place, match});
    }
    return result;
}

// The expression comes as void * so that the header needs no ICU types. ICU's group count leaves
// out group 0, so the loop runs up to and including it. A group that took no part still gets an
// entry, which keeps list indexes equal to group numbers.
ScriptPattern::Match ScriptPattern::groupsOf(void *expression, int groupCount)
{
    auto *matched = static_cast<URegularExpression *>(expression);
    Match match;
    for (int32_t group = 0; group <= groupCount; ++group) {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t from = uregex_start64(matched, group, &status);
        const int64_t to = uregex_end64(matched, group, &status);
        if (U_FAILURE(status) || from < 0)
            match.groups.append(TextRange{-1, 0});
        else
            match.groups.append(TextRange{qsizetype(from), qsizetype(to - from)});
    }
    return match;
}

QList<ScriptPattern::Match> ScriptPattern::matchesBeginningAt(const QString &text, const QList<qsizetype> &places) const
{
    QList<Match> result;
    for (auto &[place, match] : tryPlaces(text, places, true))
        result.append(std::move(match));
    return result;
}

QList<qsizetype> ScriptPattern::placesOf(const QString &text, const QStringList &literals)
{
    // The text is searched once for each first character the literals begin with (a
    // search the library runs many units at a time), and a literal is compared only where
    // its first character stands.
    QList<QChar> firsts;
    for (const QString &literal : literals) {
        if (!literal.isEmpty() && !firsts.contains(literal.front()))
            firsts.append(literal.front());
    }
    const QStringView whole(text);
    QList<qsizetype> places;
    for (const QChar first : std::as_const(firsts)) {
        for (qsizetype at = whole.indexOf(first); at >= 0; at = whole.indexOf(first, at + 1)) {
            const QStringView rest = whole.sliced(at);
            for (const QString &literal : literals) {
                if (!literal.isEmpty() && literal.front() == first && rest.startsWith(literal)) {
                    // Leaving the loop at the first literal that fits records a place once, even
                    // when one literal is the beginning of another.
                    places.append(at);
                    break;
                }
            }
        }
    }
    // Each first character gives an ascending run, but the runs follow one another. In "var a; let
    // b" with the literals let and var, the runs give 7, then 0, and sorting makes that 0, 7. A
    // single run is in order already.
    if (firsts.size() > 1)
        std::sort(places.begin(), places.end());
    return places;
}

QList<ScriptPattern::Match> ScriptPattern::search(const QString &text, bool firstOnly) const
{
    QList<Match> result;
    if (!m_compiled->expression || text.size() > std::numeric_limits<int32_t>::max())
        return result;
    Search search;
    if (!search.open(m_compiled->expression, text, text.size()))
        return result;
    UErrorCode status = U_ZERO_ERROR;
    // The engine holds the address of this Search from here on, so the object must stay where it
    // is until the searching is done.
    uregex_setFindProgressCallback(search.expression, noteStart, &search, &status);
    if (U_FAILURE(status))
        return result;
    const int32_t groupCount = uregex_groupCount(search.expression, &status);

    int64_t start = 0;
    // The end of the text is itself a valid start, since an empty match can stand there. Every way
    // round the loop raises start, so it ends.
    while (start <= text.size()) {
        status = U_ZERO_ERROR;
        search.lastStart = start;
        // Searching from a position resets the engine, so each search has its own steps.
        const bool found = uregex_find64(search.expression, start, &status);
        if (status == U_REGEX_TIME_OUT) {
            // The steps may have gone on scanning many harmless positions; then the one
            // reached is tried again with fresh steps. A position that uses them all up
            // alone is given up.
            start = search.lastStart > start ? search.lastStart : search.lastStart + 1;
            continue;
        }
        if (U_FAILURE(status) || !found)
            break;
        const Match match = groupsOf(search.expression, groupCount);
        result.append(match);
        if (firstOnly)
            break;
        const TextRange whole = match.groups.first();
        start = whole.length > 0 ? whole.end() : whole.end() + 1;
    }
    return result;
}

// Quoting with \Q and \E would end early at a \E inside the literal. Such a pair is therefore
// taken out of the quotes and written as an escaped backslash and an E: a\Eb becomes
// \Qa\E\\E\Qb\E.
QString ScriptPattern::escaped(const QString &literal)
{
    QString inside = literal;
    inside.replace(QStringLiteral("\\E"), QStringLiteral("\\E\\\\E\\Q"));
    return QStringLiteral("\\Q") + inside + QStringLiteral("\\E");
}

} // namespace brevastol
