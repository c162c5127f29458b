/*
 * Finds which fields an expression mentions and derives from that the evaluation order within a
 * table and the fields caught in a circle. The helpers cut text into user-perceived characters and
 * words, fieldsRead matches those words with field names, and dependencies reduces the result to
 * links between computed fields. Both order and cycle work on that graph, by taking out fields
 * whose inputs are already worked out. Names are compared in composed form throughout that graph,
 * so both sides of a lookup must go through composed. Links between tables are handled apart, by
 * tablesAffected.
 */
#include "Schema/ComputationOrder.h"

#include "Schema/Schema.h"
#include "Schema/TextComparison.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <unicode/uchar.h>

namespace brevastol {

namespace {

// Letters, underscore and anything with a numeric value, which takes in characters such as ½
// besides the digits.
bool isWordCodePoint(char32_t codePoint)
{
    if (codePoint == U'_')
        return true;
    const auto c = static_cast<UChar32>(codePoint);
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Joins a surrogate pair into one code point, because the character properties are defined for
// code points and not for UTF-16 units. The position must lie inside the text; an unpaired
// surrogate is returned as it is.
char32_t firstCodePoint(const QString &text, qsizetype at)
{
    const QChar first = text.at(at);
    if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(at + 1));
    return first.unicode();
}

// The user-perceived characters of a text, each as its start and length.
QList<std::pair<qsizetype, qsizetype>> graphemes(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> pieces;
    // Plain ASCII is one character per unit (a CR LF pair is two separators either way),
    // which keeps the walk cheap on every save of the usual expressions.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        pieces.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            pieces.append({i, 1});
        return pieces;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        finder.setPosition(start);
        // toNextBoundary gives -1 when there is no further boundary; the check below then steps
        // one unit ahead, so the loop always ends.
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = start + 1;
        pieces.append({start, end - start});
        start = end;
    }
    return pieces;
}

// An accented letter can be one code point or a letter with a combining mark; composing makes both
// spellings equal as keys.
QString composed(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// A name that the word walk can find: one or more word characters and nothing else.
bool isOneWord(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Only the first code point of each character is judged, so a combining mark after a letter
    // does not break the word. fieldsRead cuts its words by the same rule.
    for (const auto &[start, length] : graphemes(name)) {
        Q_UNUSED(length)
        if (!isWordCodePoint(firstCodePoint(name, start)))
            return false;
    }
    return true;
}

// Whether the whole name stands in the text with no word character touching it.
bool standsAlone(const QString &text, const QString &name)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(name, from);
        if (at < 0)
            return false;
        // A hit that touches a word character does not settle the matter, so the search goes on
        // one unit further. For "unit price" in "subunit price + unit price" the hit at 3 follows
        // a "b" and is passed over; the one at 16 counts.
        from = at + 1;
        if (at > 0) {
            qsizetype before = at - 1;
            // Steps back onto the first half of a surrogate pair so that the whole code point
            // before the name is judged.
            if (text.at(before).isLowSurrogate() && before > 0 && text.at(before - 1).isHighSurrogate())
                --before;
            if (isWordCodePoint(firstCodePoint(text, before)))
                continue;
        }
        const qsizetype after = at + name.size();
        if (after < text.size() && isWordCodePoint(firstCodePoint(text, after)))
            continue;
        return true;
    }
}

struct Dependencies {
    QList<Field> computed;
    // By position in `computed`: the computed fields each one reads.
    QList<QSet<QString>> reads;
};

Dependencies dependencies(const Table &table)
{
    Dependencies result;
    QSet<QString> computedNames;
    // All computed names are gathered before any reads are, so a field can depend on one that
    // stands later in the table.
    for (const Field &field : table.fields) {
        if (field.isComputed()) {
            result.computed.append(field);
            computedNames.insert(composed(field.name));
        }
    }
    for (const Field &field : std::as_const(result.computed)) {
        QSet<QString> reads;
        for (const QString &name : ComputationOrder::fieldsRead(*field.computation, table)) {
            // Plain fields are dropped because their values need no working out. A field that
            // reads itself keeps that link and so forms a circle of one.
            if (computedNames.contains(composed(name)))
                reads.insert(composed(name));
        }
        result.reads.append(reads);
    }
    return result;
}

bool isAggregate(const Field &field)
{
    return field.computation && field.computation->sourceKind() == FieldComputation::SourceKind::aggregate;
}

} // namespace

bool ComputationOrder::nameLess(const QString &a, const QString &b)
{
    // Compares code points and not UTF-16 units, which would sort characters beyond U+FFFF, stored
    // as surrogates, ahead of U+FF01. Case counts: "B" comes before "a".
    const QList<uint> left = composed(a).toUcs4();
    const QList<uint> right = composed(b).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

QSet<QString> ComputationOrder::fieldsRead(const FieldComputation &computation, const Table &table)
{
    QSet<QString> read;
    const std::optional<QString> expression = computation.expression();
    if (!expression)
        return read;
    QHash<QString, QString> wordNames;
    QList<QString> otherNames;
    for (const Field &field : table.fields) {
        // Maps the composed form to the name as the table spells it, which is the form the caller
        // gets back.
        if (isOneWord(field.name))
            wordNames.insert(composed(field.name), field.name);
        else if (!field.name.isEmpty())
            otherNames.append(field.name);
    }

    // The added blank ends the last word. Without it, "price * qty" would leave "qty" in token and
    // never look it up.
    const QString text = *expression + QLatin1Char(' ');
    QString token;
    for (const auto &[start, length] : graphemes(text)) {
        if (isWordCodePoint(firstCodePoint(text, start))) {
            token += text.mid(start, length);
            continue;
        }
        if (!token.isEmpty()) {
            // Only whole words match: with fields price and qty, "price2 * qty" reads qty alone.
            if (const auto found = wordNames.constFind(composed(token)); found != wordNames.constEnd())
                read.insert(*found);
            token.clear();
        }
    }
    if (!otherNames.isEmpty()) {
        // The text is composed as well, since standsAlone searches unit by unit for the composed
        // name.
        const QString composedText = composed(*expression);
        for (const QString &name : std::as_const(otherNames)) {
            if (standsAlone(composedText, composed(name)))
                read.insert(name);
        }
    }
    return read;
}

std::optional<QList<Field>> ComputationOrder::order(const Table &table)
{
    const Dependencies graph = dependencies(table);
    QList<Field> result;
    QSet<QString> done;
    QList<qsizetype> remaining;
    for (qsizetype i = 0; i < graph.computed.size(); ++i)
        remaining.append(i);
    while (!remaining.isEmpty()) {
        QList<qsizetype> ready;
        // Collects one layer before done changes, so fields of the same layer never depend on each
        // other. If tax reads sum and gross reads both, the layers are sum, then tax, then gross.
        for (const qsizetype i : std::as_const(remaining)) {
            if (std::all_of(graph.reads[i].cbegin(), graph.reads[i].cend(),
                            [&](const QString &name) { return done.contains(name); }))
                ready.append(i);
        }
        // Fields remain but each waits for another, which means a circle among them.
        if (ready.isEmpty())
            return std::nullopt;
        // Aggregates read no fields, so they all fall into the first layer, and sorting them ahead
        // there puts them ahead of every expression.
        std::stable_sort(ready.begin(), ready.end(), [&](qsizetype a, qsizetype b) {
            const bool aggregateA = isAggregate(graph.computed[a]);
            const bool aggregateB = isAggregate(graph.computed[b]);
            if (aggregateA != aggregateB)
                return aggregateA;
            return nameLess(graph.computed[a].name, graph.computed[b].name);
        });
        for (const qsizetype i : std::as_const(ready)) {
            result.append(graph.computed[i]);
            done.insert(composed(graph.computed[i].name));
        }
        remaining.removeIf([&](qsizetype i) { return done.contains(composed(graph.computed[i].name)); });
    }
    return result;
}

QStringList ComputationOrder::cycle(const Table &table)
{
    if (order(table))
        return {};
    const Dependencies graph = dependencies(table);
    QSet<QString> resolved;
    QSet<qsizetype> resolvedFields;
    bool added = true;
    // Repeats until a whole pass resolves nothing new, so the fields' positions do not matter. If
    // a and b read each other, c reads a and d reads nothing, only d is resolved and a, b and c
    // are returned.
    while (added) {
        added = false;
        for (qsizetype i = 0; i < graph.computed.size(); ++i) {
            if (resolvedFields.contains(i))
                continue;
            if (std::all_of(graph.reads[i].cbegin(), graph.reads[i].cend(),
                            [&](const QString &name) { return resolved.contains(name); })) {
                resolvedFields.insert(i);
                resolved.insert(composed(graph.computed[i].name));
                added = true;
            }
        }
    }
    QStringList unresolved;
    for (qsizetype i = 0; i < graph.computed.size(); ++i) {
        if (!resolvedFields.contains(i))
            unresolved.append(graph.computed[i].name);
    }
    std::stable_sort(unresolved.begin(), unresolved.end(), nameLess);
    return unresolved;
}

// Looks one step far only: a table that sums up an affected table is not added.
QStringList ComputationOrder::tablesAffected(const QString &savedTable, const Schema &schema)
{
    QStringList affected;
    for (const Table &table : schema.tables) {
        for (const Field &field : table.fields) {
            if (!isAggregate(field))
                continue;
            const QString relationshipName = std::get<FieldComputation::Aggregate>(field.computation->source).relationship;
            std::optional<QString> farTable;
            // Finds the relationship that the aggregate names from this table's side and takes the
            // table at its other end. The first match wins; without one, farTable stays empty and
            // the field adds nothing.
            for (const Relationship &relationship : schema.relationships) {
                const bool fromA = sameText(relationship.tableA, table.name) && sameText(relationship.nameFromA, relationshipName);
                const bool fromB = sameText(relationship.tableB, table.name) && sameText(relationship.nameFromB, relationshipName);
                if (relationship.kind == Relationship::Kind::oneToMany) {
                    if (fromB)
                        farTable = relationship.tableA;
                    else if (fromA)
                        farTable = relationship.tableB;
                } else {
                    if (fromA)
                        farTable = relationship.tableB;
                    else if (fromB)
                        farTable = relationship.tableA;
                }
                if (farTable)
                    break;
            }
            // A table with several aggregates over the saved table is listed once.
            if (farTable && sameText(*farTable, savedTable)
                && std::none_of(affected.cbegin(), affected.cend(),
                                [&](const QString &name) { return sameText(name, table.name); }))
                affected.append(table.name);
        }
    }
    return affected;
}

} // namespace brevastol
