// What the expression in front of a dot stands for: a table that can still be queried,
// one record or a list of records. Read from the text with a backwards scan and a few
// patterns; the script is never run.
#include "scripteditor/CompletionEngine.h"

#include "scripteditor/CompletionEngineRequest.h"

namespace brevastol {

namespace {

using PathType = CompletionEngine::PathType;
using Step = CompletionEngine::Step;

// Works on whole code points, so letters outside the basic plane count too. A digit is accepted in
// first place as well, because this decides where a name ends and does not check that it is a
// valid one. Combining marks are not name characters; steps() takes them in along with their base.
bool isNameCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'_' || c == U'$';
}

// Marks that belong to the character in front of them (accents, joiners, variation
// selectors), so that a character and its marks are read as one.
bool extendsCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return c == 0x200D || c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    }
}

// Reads a text backwards one character (a base and its marks) at a time.
class BackwardReader {
public:
    // The reader keeps a view, so the text must outlive it. m_position is the border between what
    // is still unread in front and what has been read behind it.
    explicit BackwardReader(QStringView text) : m_text(text), m_position(text.size()) {}

    // The next character towards the start, or an empty view when the text is used up.
    QStringView previous()
    {
        // For "e" followed by a combining accent, the first step lands on the accent and goes on,
        // the second lands on "e" and stops. The caller gets both units as one view, with "e" as
        // the base. A mark at the very start of the text has nothing in front of it and is
        // returned by itself.
        const qsizetype end = m_position;
        while (m_position > 0) {
            const char32_t c = stepBack();
            if (!extendsCharacter(c) || m_position == 0)
                break;
        }
        // A zero base goes with the empty view that ends the reading. Zero is no name character,
        // so it cannot be taken for part of a name.
        m_base = m_position < end ? codePointAt(m_position) : 0;
        return m_text.sliced(m_position, end - m_position);
    }
    // The first code point of the character read last.
    char32_t base() const { return m_base; }

private:
    // Must be called with something left to read, as it moves back before it looks. A surrogate
    // pair is crossed in one step; half a pair standing alone is read as a single unit.
    char32_t stepBack()
    {
        --m_position;
        if (m_position > 0 && QChar::isLowSurrogate(m_text[m_position].unicode())
            && QChar::isHighSurrogate(m_text[m_position - 1].unicode()))
            --m_position;
        return codePointAt(m_position);
    }
    // The position must be the first unit of a code point. Pointed at the second half of a pair,
    // it would return that half alone.
    char32_t codePointAt(qsizetype at) const
    {
        const char16_t unit = m_text[at].unicode();
        if (QChar::isHighSurrogate(unit) && at + 1 < m_text.size() && QChar::isLowSurrogate(m_text[at + 1].unicode()))
            return QChar::surrogateToUcs4(unit, m_text[at + 1].unicode());
        return unit;
    }

    // Views returned by previous() point into this same text and are valid as long as it is.
    QStringView m_text;
    qsizetype m_position;
    char32_t m_base = 0;
};

// The same shape as anyDeclaration() with the name filled in, and the two must change together or
// the indexed and the scanning answers drift apart. Here the initialiser is group 1, there it is
// group 2. In "const k = database.kunden.first(); log(k)" it is "database.kunden.first()", cut at
// the semicolon.
QString declarationPattern(const QString &name)
{
    return QStringLiteral("(?:let|var|const)\\s+") + ScriptPattern::escaped(name)
        + QStringLiteral("\\s*=\\s*([^;\\n]+)");
}

// The counterpart of anyLoop(), with the list in group 1 instead of 2. The capture is greedy and
// gives back just enough for the closing bracket and brace, so "for (const k of
// database.kunden.all()) {" yields "database.kunden.all()" with its own brackets intact.
QString loopPattern(const QString &name)
{
    return QStringLiteral("\\bfor\\s*\\(\\s*(?:let|var|const)\\s+") + ScriptPattern::escaped(name)
        + QStringLiteral("\\s+of\\s+(.+)\\)\\s*\\{");
}

std::optional<ScriptPattern::Match> lastMatch(const QString &pattern, const QString &text, qsizetype cursor)
{
    const ScriptPattern compiled(pattern);
    // The text is cut before it is searched, so an initialiser cannot reach past the cursor.
    // last() has to give the same result from the index.
    const QList<ScriptPattern::Match> matches = compiled.matches(text.left(cursor));
    if (matches.isEmpty())
        return std::nullopt;
    // The nearest declaration in front of the cursor wins; blocks and functions are not taken into
    // account.
    return matches.last();
}

} // namespace

// --- The request's index

const ScriptPattern &CompletionEngine::Request::anyDeclaration()
{
    // Group 1 is the name, taken as everything up to a blank or an equals sign, and group 2 the
    // initialiser. Names of any shape are collected in one pass, and declarations() then picks
    // those of one name.
    static const ScriptPattern pattern(QStringLiteral("(?:let|var|const)\\s+([^\\s=]+)\\s*=\\s*([^;\\n]+)"));
    return pattern;
}

const ScriptPattern &CompletionEngine::Request::anyLoop()
{
    static const ScriptPattern pattern(
        QStringLiteral("\\bfor\\s*\\(\\s*(?:let|var|const)\\s+(\\S+)\\s+of\\s+(.+)\\)\\s*\\{"));
    return pattern;
}

// Tells whether the index can answer for a name. One with a combining mark is not plain, for
// example, and is searched for with a pattern of its own. Code points are tested instead of UTF-16
// units, since half of a pair is no letter.
bool CompletionEngine::Request::isPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    const auto codePoints = name.toUcs4();
    return std::all_of(codePoints.begin(), codePoints.end(), isNameCharacter);
}

// Line ends are kept, because only tabs and space separators count as blanks. The trimming is
// needed before a dot is appended: with "kunde " the scan in steps() would meet the blank first
// and find no path at all.
QString CompletionEngine::Request::trimmedBlanks(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from).toString();
}

void CompletionEngine::Request::index()
{
    if (m_indexed)
        return;
    // The index covers the whole text, whatever the cursor is, so one pass serves each nested
    // typing of the request. last() applies the cursor afterwards.
    m_indexed = true;
    // A declaration can only begin where one of its words stands before a blank, and a
    // loop only where "for" stands before its bracket; none of these words can begin
    // inside another, so finding them one after the other misses none. The patterns are
    // tried only where their words stand.
    static const ScriptPattern declarationWord(QStringLiteral("(?:let|var|const)(?=\\s)"));
    static const ScriptPattern loopWord(QStringLiteral("\\bfor(?=\\s*\\()"));
    // Narrows in two stages: the places of the bare words first, then those where the lookahead
    // holds as well. The costlier full patterns are tried on what remains.
    const auto starts = [&](const ScriptPattern &word, const QStringList &literals) {
        QList<qsizetype> places;
        for (const ScriptPattern::Match &match : word.matchesBeginningAt(text, ScriptPattern::placesOf(text, literals)))
            places.append(match.range().location);
        return places;
    };
    const QStringList declarationWords{QStringLiteral("let"), QStringLiteral("var"), QStringLiteral("const")};
    // Each place is tried by itself, so matches may overlap here, unlike in an ordinary search.
    // last() sorts that out and needs the candidates of a name in text order.
    for (const auto &[start, whole] : anyDeclaration().matchesAtEach(text, starts(declarationWord, declarationWords)))
        m_declarations[whole.captured(text, 1)].append({start, whole});
    for (const auto &[start, whole] : anyLoop().matchesAtEach(text, starts(loopWord, {QStringLiteral("for")})))
        m_loops[whole.captured(text, 1)].append({start, whole});
}

const QList<CompletionEngine::Request::Candidate> &CompletionEngine::Request::declarations(const QString &name)
{
    index();
    // An unknown name needs something to refer to, since the result is a reference. The same holds
    // in loops().
    static const QList<Candidate> none;
    const auto found = m_declarations.constFind(name);
    return found == m_declarations.constEnd() ? none : *found;
}

const QList<CompletionEngine::Request::Candidate> &CompletionEngine::Request::loops(const QString &name)
{
    index();
    static const QList<Candidate> none;
    const auto found = m_loops.constFind(name);
    return found == m_loops.constEnd() ? none : *found;
}

std::optional<CompletionEngine::Request::Found>
CompletionEngine::Request::last(const QList<Candidate> &candidates, const ScriptPattern &pattern, qsizetype cursor) const
{
    // A search of the text up to the cursor finds its matches one after the other, each
    // beginning at or after the end of the one before; only places where a candidate
    // begins can match, and one that ends before the cursor matches there just as it does
    // in the whole script.
    std::optional<Found> result;
    // The end of the last accepted match. In "const x = let x = 5" the second declaration begins
    // at 10, inside the first, which runs from 0 to 19, so it is skipped just as a left-to-right
    // search would skip it.
    qsizetype from = 0;
    for (const Candidate &candidate : candidates) {
        if (candidate.start >= cursor)
            break;
        if (candidate.start < from)
            continue;
        Found found;
        if (candidate.whole.range().end() <= cursor) {
            found = {candidate.whole, true};
        } else {
            // The candidate begins before the cursor but runs past it, as when the cursor stands
            // inside an initialiser. It is matched again with the cursor as the end. If what is
            // left does not match, for instance because the equals sign comes later, an earlier
            // result stands.
            const auto cut = pattern.matchAt(text, candidate.start, cursor);
            if (!cut)
                continue;
            // Marked as not whole because its extent depends on the cursor, which keeps its type
            // out of the request's caches.
            found = {*cut, false};
        }
        from = std::max(found.match.range().end(), candidate.start + 1);
        result = found;
    }
    return result;
}

// --- Cutting the path

std::optional<QList<Step>> CompletionEngine::steps(QStringView before)
{
    if (!before.endsWith(QLatin1Char('.')))
        return std::nullopt;
    // The steps are gathered from right to left. For "x = database.kunden.all()[0]." they come out
    // as database, kunden and all, the last one marked as indexed; the blank before "database"
    // ends the scan.
    BackwardReader reader(before.chopped(1));
    QList<Step> list;
    QString name;
    bool isIndexed = false;
    for (QStringView character = reader.previous(); !character.isEmpty(); character = reader.previous()) {
        if (isNameCharacter(reader.base())) {
            name.prepend(character);
        } else if (character == QLatin1String(".")) {
            // Read backwards, a dot completes the step to its right. Two dots in a row therefore
            // give a step with an empty name.
            list.prepend({name, isIndexed});
            name.clear();
            isIndexed = false;
        } else if (character == QLatin1String(")") || character == QLatin1String("]")) {
            const bool square = character == QLatin1String("]");
            const QLatin1String closing(square ? "]" : ")");
            const QLatin1String opening(square ? "[" : "(");
            int depth = 1;
            // Skips the bracket's contents, counting nested pairs of the same kind only: "(a[0],
            // f(b))" is passed by its round brackets alone. If the opening one is missing, the
            // text runs out and the outer loop ends too, with the steps found so far.
            while (depth > 0) {
                const QStringView inside = reader.previous();
                if (inside.isEmpty())
                    break;
                if (inside == closing)
                    ++depth;
                else if (inside == opening)
                    --depth;
            }
            if (square)
                isIndexed = true;
        } else {
            break;
        }
    }
    // The first step has no dot in front of it, so it is added after the loop.
    if (!name.isEmpty())
        list.prepend({name, isIndexed});
    if (list.isEmpty())
        return std::nullopt;
    return list;
}

// --- Typing the path

std::optional<PathType> CompletionEngine::resolve(const QList<Step> &path, const QString &text, qsizetype cursor) const
{
    // A fresh Request serves this one call. The clamp lets a cursor outside the text count as its
    // start or end.
    Request request(text);
    return resolve(path, std::clamp<qsizetype>(cursor, 0, text.size()), request);
}

std::optional<PathType> CompletionEngine::resolve(const QList<Step> &path, qsizetype cursor, Request &request) const
{
    // The start of the path decides the first type, and the remaining steps follow relationships.
    // For a declared name this calls typeOfDeclaredName(), which comes back here with the
    // initialiser and an earlier cursor.
    if (path.isEmpty())
        return std::nullopt;
    const Step &first = path.first();
    const qsizetype count = path.size();
    std::optional<PathType> type;
    qsizetype next = 1;

    if (first.name == QLatin1String("database") && count >= 2) {
        if (!schema.table(path[1].name))
            return std::nullopt;
        type = PathType::ofTable(path[1].name);
        next = 2;
        // Walks the query calls while the value is still a table. In
        // database.kunden.where(…).all() the first call leaves it a table and the second makes it
        // records, which ends the loop. Any other name on a table gives nothing.
        while (next < count && type->kind == PathType::Kind::table) {
            const Step &step = path[next];
            if (step.name == QLatin1String("create") || step.name == QLatin1String("find")
                || step.name == QLatin1String("first"))
                type->kind = PathType::Kind::record;
            else if (step.name == QLatin1String("all"))
                type->kind = step.isIndexed ? PathType::Kind::record : PathType::Kind::records;
            else if (step.name != QLatin1String("where") && step.name != QLatin1String("orderBy")
                     && step.name != QLatin1String("limit") && step.name != QLatin1String("whereAny"))
                return std::nullopt;
            ++next;
        }
    } else if (first.name == QLatin1String("form") && count >= 2 && path[1].name == QLatin1String("record") && form
               && form->boundTable) {
        type = PathType::record(*form->boundTable);
        next = 2;
    } else if (first.name == QLatin1String("record") && recordTable && schema.table(*recordTable)) {
        type = PathType::record(*recordTable);
    } else {
        // Also reached by "database" or "form" when the conditions above do not hold; they are
        // then looked up like any other declared name.
        type = typeOfDeclaredName(first.name, cursor, request);
        if (!type)
            return std::nullopt;
        // With "treffer" declared as a list, "treffer[0]" is one of its records. An index on a
        // single record changes nothing.
        if (type->kind == PathType::Kind::records && first.isIndexed)
            type->kind = PathType::Kind::record;
    }

    for (; next < count; ++next) {
        // Relationships start from one record, so a further step after a list or a query has no
        // type.
        if (type->kind != PathType::Kind::record)
            return std::nullopt;
        const auto step = schema.relationshipStep(type->table, path[next].name);
        if (!step)
            return std::nullopt;
        // A to-many relationship gives a list unless an index picks one record: kunde.rechnungen
        // is records, kunde.rechnungen[0] a record.
        type = path[next].isIndexed || step->isToOne ? PathType::record(step->targetTable)
                                                     : PathType::records(step->targetTable);
    }
    return type;
}

std::optional<PathType> CompletionEngine::typeOfDeclaredName(const QString &name, const QString &text,
                                                             qsizetype cursor) const
{
    Request request(text);
    return typeOfDeclaredName(name, std::clamp<qsizetype>(cursor, 0, text.size()), request);
}

std::optional<PathType> CompletionEngine::typeOfDeclaredNameByScanning(const QString &name, const QString &text,
                                                                       qsizetype cursor) const
{
    // The flag travels with the request, so nested names are searched for the slow way too.
    Request request(text, true);
    return typeOfDeclaredName(name, std::clamp<qsizetype>(cursor, 0, text.size()), request);
}

std::optional<PathType> CompletionEngine::typeOfLoopVariable(const QString &name, const QString &text,
                                                             qsizetype cursor) const
{
    Request request(text);
    return typeOfLoopVariable(name, std::clamp<qsizetype>(cursor, 0, text.size()), request);
}

std::optional<PathType> CompletionEngine::typeOfDeclaredName(const QString &name, qsizetype cursor,
                                                             Request &request) const
{
    // A loop variable takes precedence over a declaration of the same name, even one that stands
    // later in the text.
    if (auto loop = typeOfLoopVariable(name, cursor, request))
        return loop;

    // The initialiser, up to a ";" or the end of its line, is typed as a path with only
    // what stands in front of the declaration, so every nested typing ends.
    const auto typeOfInitialiser = [&](const ScriptPattern::Match &match, int group) -> std::optional<PathType> {
        // steps() expects a final dot, so one is added. The string is temporary, but the steps
        // hold copies of their names.
        const auto path = steps(QString(Request::trimmedBlanks(match.captured(request.text, group)) + QLatin1Char('.')));
        if (!path)
            return std::nullopt;
        // Typing continues from where the declaration starts, so "const k = k.rechnungen" looks
        // for an earlier k and never for itself.
        return resolve(*path, match.range().location, request);
    };

    if (request.scanning || !Request::isPlainName(name)) {
        const auto match = lastMatch(declarationPattern(name), request.text, cursor);
        if (!match)
            return std::nullopt;
        return typeOfInitialiser(*match, 1);
    }
    const auto found = request.last(request.declarations(name), Request::anyDeclaration(), cursor);
    if (!found)
        return std::nullopt;
    const qsizetype start = found->match.range().location;
    // A whole match is typed from its own start, whatever the cursor, so the start is enough as a
    // key. An empty answer is stored as well, which saves trying a hopeless initialiser again.
    if (found->whole) {
        if (const auto known = request.declarationTypes.constFind(start); known != request.declarationTypes.constEnd())
            return *known;
    }
    const auto type = typeOfInitialiser(found->match, 2);
    if (found->whole)
        request.declarationTypes.insert(start, type);
    return type;
}

std::optional<PathType> CompletionEngine::typeOfLoopVariable(const QString &name, qsizetype cursor,
                                                             Request &request) const
{
    // Only a loop over a list of records gives its variable a type: one record of it.
    const auto typeOfLoop = [&](const ScriptPattern::Match &match, int group) -> std::optional<PathType> {
        // For "for (const r of kunde.rechnungen) {" the list is typed as a path from in front of
        // the loop. If it is records, r is one record of the same table; a query without all() or
        // a single record leaves r without a type.
        const auto path = steps(QString(Request::trimmedBlanks(match.captured(request.text, group)) + QLatin1Char('.')));
        if (!path)
            return std::nullopt;
        const auto type = resolve(*path, match.range().location, request);
        if (!type || type->kind != PathType::Kind::records)
            return std::nullopt;
        return PathType::record(type->table);
    };

    if (request.scanning || !Request::isPlainName(name)) {
        const auto match = lastMatch(loopPattern(name), request.text, cursor);
        if (!match)
            return std::nullopt;
        return typeOfLoop(*match, 1);
    }
    // The pattern includes the opening brace, so a loop counts once that brace stands in front of
    // the cursor.
    const auto found = request.last(request.loops(name), Request::anyLoop(), cursor);
    if (!found)
        return std::nullopt;
    const qsizetype start = found->match.range().location;
    // Kept apart from the declaration types, but under the same rule: a match cut at the cursor is
    // neither looked up nor stored.
    if (found->whole) {
        if (const auto known = request.loopTypes.constFind(start); known != request.loopTypes.constEnd())
            return *known;
    }
    const auto type = typeOfLoop(found->match, 2);
    if (found->whole)
        request.loopTypes.insert(start, type);
    return type;
}

} // namespace brevastol
