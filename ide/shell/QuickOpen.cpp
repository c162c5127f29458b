/*
 * Gathers a project's schema, tables, forms, reports and scripts into candidates and ranks them
 * against a typed query. candidates() builds the list, currentCandidates() keeps it until a
 * workspace signal drops it, and matches() ranks it anew on each call, so moveHighlight() and
 * openHighlighted() work on fresh rows. Scoring has two routes that must agree: scoreSimple() for
 * plain text and scoreCharacters() for text split into grapheme clusters. A rule changed in one
 * has to change in the other.
 */
#include "shell/QuickOpen.h"

#include "FormModel/FormDefinition.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDefinition.h"
#include "navigator/ColorLabel.h"
#include "workspace/ProjectWorkspace.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <span>

namespace brevastol {

namespace {

// The text's length is taken off every score but the exact one, so shorter names win within a kind
// of match. The gaps keep the kinds apart for names of ordinary length.
constexpr int exactScore = 1000;
constexpr int prefixScore = 800;
constexpr int containsScore = 600;
constexpr int lettersScore = 300;
constexpr int wordStartBonus = 12;

// A text whose every character is one UTF-16 unit that lower-cases to one unit: below
// U+0300 (no combining marks, no surrogates), without "İ", whose lower case is two, and
// without the carriage return that pairs with a line feed. Most names are such texts;
// they are scored without splitting them into grapheme clusters.
bool isSimple(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x300 && c.unicode() != 0x130 && c.unicode() != u'\r'; });
}

bool isWordSeparator(QStringView character)
{
    return character == u"_" || character == u" " || character == u".";
}

// The score of a text against a lower-cased query, over the text's characters as a
// reader sees them. `at(i)` is the i-th character as written, `lowered(i)` its lower case.
template <typename Characters>
int scoreCharacters(const Characters &text, const Characters &query)
{
    const qsizetype length = text.size();
    const qsizetype queryLength = query.size();
    const auto equalAt = [&](qsizetype textIndex, qsizetype queryIndex) {
        return text.lowered(textIndex) == query.lowered(queryIndex);
    };
    const auto matchesAt = [&](qsizetype start) {
        for (qsizetype i = 0; i < queryLength; ++i) {
            if (!equalAt(start + i, i))
                return false;
        }
        return true;
    };
    // For the text "Order", the query "order" scores 1000, "ord" 800 - 5 = 795 and, in the loop
    // below, "der" 600 - 5 = 595.
    if (queryLength <= length && matchesAt(0))
        return queryLength == length ? exactScore : prefixScore - int(length);
    // Position 0 has been tested above. With a query longer than the text the loop does not run,
    // and the letter search below ends in 0.
    for (qsizetype start = 1; start + queryLength <= length; ++start) {
        if (matchesAt(start))
            return containsScore - int(length);
    }
    // Last resort: the query's characters in order, with gaps allowed. "oi" in "order_item" finds
    // "o" at 0 and "i" after the underscore, both word starts, giving 300 + 24 - 10 = 314.
    int sum = lettersScore;
    qsizetype position = 0;
    for (qsizetype i = 0; i < queryLength; ++i) {
        // Takes the first occurrence and does not look for a better one: "od" in "OrderDate" uses
        // the "d" at 2, not the capital at 5, and scores 300 + 12 - 9 = 303.
        qsizetype found = position;
        while (found < length && !equalAt(found, i))
            ++found;
        // A missing character means no match; ranked() drops a score of 0.
        if (found == length)
            return 0;
        if (found == 0 || text.isUpper(found) || isWordSeparator(text.at(found - 1)))
            sum += wordStartBonus;
        position = found + 1;
    }
    return sum - int(length);
}

// The lower case of a character of a simple text (see isSimple).
inline char16_t lowered(QChar c)
{
    const char16_t unit = c.unicode();
    // For ASCII capitals, setting the bit 0x20 gives the small letter: "A" is 0x41 and "a" is
    // 0x61. Other characters go through Qt's case tables.
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit | 0x20) : unit;
    return c.toLower().unicode();
}

// The score of a simple text against a simple, lower-cased query: the same rules as
// scoreCharacters, one UTF-16 unit per character, without splitting or allocating.
int scoreSimple(QStringView text, QStringView query)
{
    const qsizetype length = text.size();
    const qsizetype queryLength = query.size();
    // Every rule needs each character of the query somewhere in the text.
    if (queryLength > length)
        return 0;
    constexpr qsizetype stackLength = 256;
    char16_t stack[stackLength];
    // Declared outside the branch because `lower` may point into it until the function returns.
    QString heap;
    char16_t *lower = stack;
    if (length > stackLength) {
        heap.resize(length);
        lower = reinterpret_cast<char16_t *>(heap.data());
    }
    for (qsizetype i = 0; i < length; ++i)
        lower[i] = lowered(text[i]);
    const QStringView lowerText(lower, length);
    // indexOf() finds the leftmost occurrence, so a position above 0 means the text contains the
    // query but does not begin with it. One search thus covers the exact, prefix and contained
    // cases.
    if (const qsizetype at = lowerText.indexOf(query); at >= 0) {
        if (at > 0)
            return containsScore - int(length);
        return queryLength == length ? exactScore : prefixScore - int(length);
    }
    int sum = lettersScore;
    qsizetype position = 0;
    for (qsizetype i = 0; i < queryLength; ++i) {
        const char16_t wanted = query[i].unicode();
        qsizetype found = position;
        while (found < length && lower[found] != wanted)
            ++found;
        if (found == length)
            return 0;
        // Capitals are looked up in the text as written, since the lowered copy has lost them.
        if (found == 0 || text[found].isUpper()) {
            sum += wordStartBonus;
        } else {
            const char16_t before = text[found - 1].unicode();
            if (before == u'_' || before == u' ' || before == u'.')
                sum += wordStartBonus;
        }
        position = found + 1;
    }
    return sum - int(length);
}

// Any text, split into grapheme clusters, each lower-cased with the full case mapping.
class ClusterCharacters {
public:
    // The clusters are views into m_text, the object's own string, so a temporary can be passed
    // in.
    explicit ClusterCharacters(const QString &text) : m_text(text)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
        qsizetype start = 0;
        // The finder answers -1 after the last boundary. A letter followed by a combining accent
        // comes out as one cluster, so it counts and matches as one character.
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            if (end > start) {
                m_clusters.append(QStringView(m_text).mid(start, end - start));
                m_lowered.append(m_clusters.last().toString().toLower());
            }
            start = end;
        }
    }
    qsizetype size() const { return m_clusters.size(); }
    QStringView at(qsizetype i) const { return m_clusters.at(i); }
    const QString &lowered(qsizetype i) const { return m_lowered.at(i); }
    bool isUpper(qsizetype i) const
    {
        // A character beyond U+FFFF takes two units, which are joined to one code point before its
        // case is tested. A cluster holds at least one unit, since empty ones are not stored.
        const QStringView cluster = m_clusters.at(i);
        const char32_t first = cluster.size() > 1 && cluster[0].isHighSurrogate()
                                   ? QChar::surrogateToUcs4(cluster[0], cluster[1])
                                   : cluster[0].unicode();
        return QChar::isUpper(first);
    }

private:
    QString m_text;
    QList<QStringView> m_clusters;
    QStringList m_lowered;
};

// Measures titles in the same characters as the scores, for the tie rule in ranked().
qsizetype characterCount(const QString &text)
{
    return isSimple(text) ? text.size() : ClusterCharacters(text).size();
}

// The query lower-cased, and whether the quick path applies to it.
struct LoweredQuery {
    QString text;
    bool isSimple = false;

    // `text` is declared first and so is ready when it is tested here. The lowered text is what
    // gets compared, so that is the one that must be simple. The qualified name is needed because
    // the member hides the function.
    explicit LoweredQuery(const QString &query) : text(query.toLower()), isSimple(brevastol::isSimple(text)) {}
};

int scoreAgainst(const QString &text, const LoweredQuery &query)
{
    if (query.isSimple && isSimple(text))
        return scoreSimple(text, query.text);
    // The query is lower case already; lowering it again changes nothing.
    return scoreCharacters(ClusterCharacters(text), ClusterCharacters(query.text));
}

// Gives the same order in every locale. Comparing UTF-16 units instead would place characters
// beyond U+FFFF before those from U+E000 to U+FFFF.
bool byCodePoint(const QString &a, const QString &b)
{
    return a.toUcs4() < b.toUcs4();
}

} // namespace

QuickOpen::QuickOpen(ProjectWorkspace &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
    // The list is dropped before the signal goes out, so a receiver that asks for matches gets a
    // rebuilt one. Rebuilding waits for that request; the query and the highlight stay as they
    // are.
    const auto forget = [this] {
        m_candidates.reset();
        emit candidatesChanged();
    };
    connect(&workspace, &ProjectWorkspace::schemaChanged, this, forget);
    connect(&workspace, &ProjectWorkspace::formsChanged, this, forget);
    connect(&workspace, &ProjectWorkspace::reportsChanged, this, forget);
    connect(&workspace, &ProjectWorkspace::applicationScriptsChanged, this, forget);
    connect(&workspace, &ProjectWorkspace::formScriptsChanged, this, forget);
}

// The order built here is visible: it is the list shown for a blank query, and it settles ties in
// ranked().
QList<QuickOpenItem> QuickOpen::candidates(const ProjectWorkspace &in)
{
    QList<QuickOpenItem> items;
    items.append({QStringLiteral("Schema"), QStringLiteral("Tables and relationships"),
                  QStringLiteral("square.grid.3x3.topleft.filled"), std::nullopt, EditorTab::schema(), {}, 0});

    QList<Table> tables = in.schema().visibleTables();
    std::stable_sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) { return byCodePoint(a.name, b.name); });
    for (const Table &table : std::as_const(tables)) {
        const QList<Field> fields = table.visibleFields();
        QStringList fieldNames;
        fieldNames.reserve(fields.size());
        for (const Field &field : fields)
            fieldNames.append(field.name);
        // The field names go in as alternate terms, so typing a field's name finds its table.
        // Forms do the same with the names of their objects.
        items.append({table.name,
                      QStringLiteral("Table · ") + QString::number(fields.size())
                          + (fields.size() == 1 ? QStringLiteral(" field") : QStringLiteral(" fields")),
                      QStringLiteral("tablecells"),
                      colorHue(table.colorLabel), EditorTab::data(table.name), fieldNames, 0});
    }

    QStringList forms = in.forms().keys();
    std::sort(forms.begin(), forms.end(), byCodePoint);
    for (const QString &name : std::as_const(forms)) {
        const FormDefinition &form = in.forms()[name];
        QStringList objectNames;
        objectNames.reserve(form.objects.size());
        for (const FormObject &object : form.objects)
            objectNames.append(object.name);
        const QString subtitle = form.boundTable ? QStringLiteral("Form · ") + *form.boundTable : QStringLiteral("Form");
        items.append({name, subtitle, QStringLiteral("macwindow"), std::nullopt, EditorTab::form(name), objectNames, 0});
    }

    QStringList reports = in.reports().keys();
    std::sort(reports.begin(), reports.end(), byCodePoint);
    for (const QString &name : std::as_const(reports))
        items.append({name, QStringLiteral("Report · ") + in.reports()[name].table, QStringLiteral("doc.text"),
                      std::nullopt, EditorTab::report(name), {}, 0});

    QStringList scripts = in.applicationScripts().keys();
    std::sort(scripts.begin(), scripts.end(), byCodePoint);
    for (const QString &name : std::as_const(scripts))
        items.append({name, QStringLiteral("App script"), QStringLiteral("curlybraces"), std::nullopt,
                      EditorTab::script(name), {}, 0});

    QStringList formScripts = in.formScripts().keys();
    std::sort(formScripts.begin(), formScripts.end(), byCodePoint);
    for (const QString &path : std::as_const(formScripts)) {
        // "forms/Orders/load" becomes the title "load" with the subtitle "Script · Orders". Paths
        // that do not have three parts beginning with "forms" are skipped.
        const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pieces.size() != 3 || pieces.first() != QLatin1String("forms"))
            continue;
        // A form script without code gets no row.
        if (!in.scriptHasCode(pieces.at(1), pieces.at(2)))
            continue;
        items.append({pieces.at(2), QStringLiteral("Script · ") + pieces.at(1), QStringLiteral("curlybraces"),
                      std::nullopt, EditorTab::formScript(pieces.at(1), pieces.at(2)), {}, 0});
    }
    return items;
}

// An empty query counts as a prefix, so "Order" against it scores 795. ranked() returns before
// scoring in that case.
int QuickOpen::score(const QString &text, const QString &query)
{
    return scoreAgainst(text, LoweredQuery(query));
}

QList<QuickOpenItem> QuickOpen::ranked(const QList<QuickOpenItem> &candidates, const QString &query, qsizetype limit)
{
    // Spaces and tabs only: a line break typed into the query stays part of it.
    qsizetype begin = 0, end = query.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(query.at(begin)))
        ++begin;
    while (end > begin && isBlank(query.at(end - 1)))
        --end;
    // A blank query keeps the candidates' own order and scores. A negative limit means no limit,
    // here and below.
    if (begin == end)
        return limit >= 0 ? candidates.first(std::min(limit, candidates.size())) : candidates;
    const LoweredQuery lowered(query.mid(begin, end - begin));

    struct Kept {
        qsizetype index;
        int score;
        qsizetype titleLength;
    };
    std::vector<Kept> kept;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QuickOpenItem &candidate = candidates.at(i);
        int best = scoreAgainst(candidate.title, lowered);
        for (const QString &term : candidate.alternateTerms) {
            // A term can add only when it could beat the best so far.
            if (best >= exactScore - alternatePenalty)
                break;
            // A term loses the penalty even on an exact match, so its best is exactScore -
            // alternatePenalty. A candidate already at that level cannot gain, which is why the
            // loop stops above.
            best = std::max(best, scoreAgainst(term, lowered) - alternatePenalty);
        }
        if (best > 0)
            kept.push_back({i, best, characterCount(candidate.title)});
    }
    // Candidate order settles the rest, so only the rows shown need sorting.
    const auto before = [](const Kept &a, const Kept &b) {
        // Higher score first, then the shorter title, then the original position. Positions are
        // distinct, so the result is fully determined although the partial sort is not stable.
        if (a.score != b.score)
            return a.score > b.score;
        if (a.titleLength != b.titleLength)
            return a.titleLength < b.titleLength;
        return a.index < b.index;
    };
    const size_t count = limit >= 0 ? std::min(kept.size(), size_t(limit)) : kept.size();
    std::partial_sort(kept.begin(), kept.begin() + qsizetype(count), kept.end(), before);
    QList<QuickOpenItem> result;
    result.reserve(qsizetype(count));
    for (const Kept &entry : std::span(kept).first(count)) {
        result.append(candidates.at(entry.index));
        // The score goes into the copy in the result; the candidates passed in stay unchanged.
        result.last().score = entry.score;
    }
    return result;
}

// Builds the list on first use after a change. The reference holds until a workspace signal resets
// the cache, so it should not be kept across changes to the project.
const QList<QuickOpenItem> &QuickOpen::currentCandidates() const
{
    if (!m_candidates)
        m_candidates = candidates(m_workspace);
    return *m_candidates;
}

void QuickOpen::setQuery(const QString &query)
{
    m_query = query;
    // The rows change with the query, so the highlight returns to the best match.
    m_highlighted = 0;
}

QList<QuickOpenItem> QuickOpen::matches() const
{
    return ranked(currentCandidates(), m_query, shownLimit);
}

void QuickOpen::moveHighlight(int step)
{
    const qsizetype count = matches().size();
    if (count == 0)
        return;
    // Stops at both ends without wrapping: with three rows, a step of 1 from row 2 stays at 2, and
    // a step of -1 from row 0 stays at 0.
    m_highlighted = int(std::min<qsizetype>(count - 1, std::max(0, m_highlighted + step)));
}

bool QuickOpen::openHighlighted()
{
    const QList<QuickOpenItem> rows = matches();
    // The project may have changed since the highlight was set, leaving fewer rows or none;
    // nothing is opened then.
    if (m_highlighted < 0 || m_highlighted >= rows.size())
        return false;
    const EditorTab tab = rows.at(m_highlighted).tab;
    // A data tab also selects its table in the workspace before it opens. If the schema has no
    // table of that name, the selection stays and the tab is opened all the same.
    if (tab.kind() == EditorTab::Kind::data) {
        if (const std::optional<Table> table = m_workspace.schema().table(tab.name()))
            m_workspace.setSelectedTableID(table->id);
    }
    m_workspace.openTab(tab);
    return true;
}

} // namespace brevastol

#include "moc_QuickOpen.cpp"
