/*
 * Works out the rows offered for the word at the cursor of a script. suggestions() cuts the text
 * where that word begins and tries the particular cases before the general one: a quoted argument
 * of a query call, paths known by name, a path that resolve() can type, and at last the names that
 * can begin an expression. The member lists come from the schema, the form and the variables the
 * engine holds, and filtered() narrows and orders them. One Request is passed by reference through
 * the steps of a question, so they all work on the same text.
 */
#include "scripteditor/CompletionEngine.h"

#include "scripteditor/CompletionEngineRequest.h"

#include "Kit/LookColors.h"
#include "Schema/SchemaBuilder.h"
#include "ScriptTooling/ScriptPattern.h"

#include <QHash>
#include <QMap>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace brevastol {

namespace {

using Suggestion = CompletionEngine::Suggestion;
using Kind = CompletionEngine::Suggestion::Kind;

QString fieldDetail(const Field &field)
{
    QString detail = field.type.displayName();
    if (field.note && !field.note->isEmpty())
        detail += QString::fromUtf8(" — ") + *field.note;
    return detail;
}

// Takes whole code points, so a letter that fills two QChars is judged as one letter. This is
// wider than the ASCII test below, which serves the arrow patterns.
bool isNameCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'_' || c == U'$';
}

// Accepts exactly the class `[A-Za-z0-9_$]` of the lone-parameter pattern. A wider test would let
// the walk in arrowPlaces() run left past the place where that pattern can begin, and the match
// would be lost.
bool isPlainNameCharacter(QChar c)
{
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'_' || c == u'$';
}

// Where an arrow function's parameters can begin. Every match of the two arrow patterns
// ends in "=>" with nothing but blanks between it and a ")" (a list in brackets) or a
// name (a lone parameter). The list begins at a "(" after the ")" before that one, which
// it cannot reach past; the lone name begins where the run of name characters in front of
// the blanks begins, since a name character before it fails the look-behind. Blanks are
// read broadly, every space, line break and separator, so no place either pattern could
// begin at is left out: the patterns themselves decide there. Trying them only at these
// places is what keeps a request in a long script within a frame.
QList<qsizetype> arrowPlaces(const QString &text, bool bracketed)
{
    QList<qsizetype> places;
    for (qsizetype arrow = text.indexOf(u"=>"); arrow >= 0; arrow = text.indexOf(u"=>", arrow + 1)) {
        qsizetype end = arrow;
        while (end > 0 && text[end - 1].isSpace())
            --end;
        if (bracketed) {
            if (end == 0 || text[end - 1] != u')')
                continue;
            // Walks left from inside the closing bracket and notes each "(" up to the ")" before
            // it. In `f((a, b) => a)` the list closes at 7, so 2 is noted and then 1.
            for (qsizetype at = end - 2; at >= 0 && text[at] != u')'; --at) {
                if (text[at] == u'(')
                    places.append(at);
            }
        } else {
            // In `list.map(row => row.id)` the arrow is at 13, the blank takes `end` back to 12,
            // and the walk stops at the "(", which gives 9. With a ")" in front of the arrow the
            // run is empty and nothing is noted.
            qsizetype start = end;
            while (start > 0 && isPlainNameCharacter(text[start - 1]))
                --start;
            if (start < end)
                places.append(start);
        }
    }
    // Brackets are noted from right to left, so the places are put in the order of the text before
    // they are handed on, each of them once.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

} // namespace

// --- Values

QJsonObject CompletionEngine::ManualLink::toJson() const
{
    QJsonObject json{{QStringLiteral("group"), group}};
    // Without a command the key is left out, not written as null.
    if (command)
        json.insert(QStringLiteral("command"), *command);
    return json;
}

// toJson() writes these strings under "kind", so they are spelled out here and renaming an
// enumerator leaves the output as it was. The switch has no default: a kind added without a case
// comes out as an empty string.
QString CompletionEngine::Suggestion::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::table: return QStringLiteral("table");
    case Kind::field: return QStringLiteral("field");
    case Kind::relationship: return QStringLiteral("relationship");
    case Kind::method: return QStringLiteral("method");
    case Kind::formObject: return QStringLiteral("formObject");
    case Kind::keyword: return QStringLiteral("keyword");
    case Kind::variable: return QStringLiteral("variable");
    case Kind::snippet: return QStringLiteral("snippet");
    case Kind::group: return QStringLiteral("group");
    }
    return {};
}

// A kind without a case gets the plain label colour. Methods and groups share orange, so the
// colour alone does not tell those two apart.
QColor CompletionEngine::Suggestion::color(Kind kind, const LookColors &colors)
{
    using Hue = LookColors::Hue;
    switch (kind) {
    case Kind::table: return colors.hue(Hue::blue);
    case Kind::field: return colors.hue(Hue::teal);
    case Kind::relationship: return colors.hue(Hue::purple);
    case Kind::method: return colors.hue(Hue::orange);
    case Kind::formObject: return colors.hue(Hue::indigo);
    case Kind::keyword: return colors.secondaryLabel;
    case Kind::variable: return colors.hue(Hue::green);
    case Kind::snippet: return colors.hue(Hue::brown);
    case Kind::group: return colors.hue(Hue::orange);
    }
    return colors.label;
}

QJsonObject CompletionEngine::Suggestion::toJson() const
{
    QJsonObject json{{QStringLiteral("text"), text}, {QStringLiteral("detail"), detail},
                     {QStringLiteral("kind"), rawValue(kind)}};
    if (manual)
        json.insert(QStringLiteral("manual"), manual->toJson());
    return json;
}

// --- The request

QList<Suggestion> CompletionEngine::suggestions(const QString &text, qsizetype cursor, const QString &word) const
{
    // A cursor outside the text is brought to the nearer end. The word is taken to end at the
    // cursor, so its length gives its start: in `database.Inv` with the cursor at 12 and the word
    // "Inv", wordStart is 9 and `before` is `database.`.
    cursor = std::clamp<qsizetype>(cursor, 0, text.size());
    const qsizetype wordStart = std::max<qsizetype>(0, cursor - word.size());
    const QString before = text.left(wordStart);
    Request request(text);

    // Asked before the path, because text that ends inside a quote is no chain of names to follow.
    if (const auto table = queriedTable(before))
        return filtered(fieldPathSuggestions(*table), word);

    const auto path = steps(before);
    // With no path in front of it, the word begins an expression of its own.
    if (!path)
        return startSuggestions(request, word);
    QStringList names;
    for (const Step &step : *path)
        names.append(step.name);

    // From here to resolve() the paths are recognised by their names alone, without typing
    // anything in the script. Each case returns at once, so the first that fits decides.
    if (names == QStringList{QStringLiteral("database")})
        return filtered(databaseMembers(), word);
    if (names.size() == 1) {
        if (const Group *found = group(names.first()))
            return filtered(found->members, word);
    }
    // Only when there is a form at hand; without one the path goes on to resolve().
    if (names == QStringList{QStringLiteral("form")} && form)
        return filtered(formMembers(), word);
    // Answers even when there is no form or it declares no variables. The list is then empty,
    // which keeps the general names of startSuggestions() from appearing after the dot.
    if (names == QStringList{QStringLiteral("form"), QStringLiteral("variable")})
        return filtered(variableRows(form ? form->variables.value_or(QList<VariableDeclaration>{})
                                          : QList<VariableDeclaration>{}),
                        word);
    if (names == QStringList{QStringLiteral("application"), QStringLiteral("variable")})
        return filtered(variableRows(applicationVariables), word);
    // A second name that is none of the form's objects is not an error: the path falls through to
    // resolve().
    if (names.size() == 2 && names.first() == QLatin1String("form") && form) {
        if (const auto object = form->object(names[1]))
            return filtered(formObjectMembers(object->kind), word);
    }

    const auto type = resolve(*path, cursor, request);
    if (!type)
        return startSuggestions(request, word);
    switch (type->kind) {
    case PathType::Kind::table: return filtered(tableMembers(type->table), word);
    case PathType::Kind::record: return filtered(recordMembers(type->table), word);
    case PathType::Kind::records: return filtered(recordListMembers(), word);
    }
    return startSuggestions(request, word);
}

std::optional<QString> CompletionEngine::queriedTable(const QString &before) const
{
    // Looks only at the last double quote before the word. In `where("da` the text in front of
    // that quote ends in `where(`, so the first argument is being typed. In `where("date", ` the
    // last quote is the closing one, the text in front of it ends in `date`, and no call fits.
    const qsizetype quote = before.lastIndexOf(QLatin1Char('"'));
    if (quote < 0)
        return std::nullopt;
    const QString inFront = before.left(quote);
    static const QStringList calls = {QStringLiteral("where("),   QStringLiteral("orderBy("),
                                      QStringLiteral("sum("),     QStringLiteral("average("),
                                      QStringLiteral("minimum("), QStringLiteral("maximum(")};
    for (const QString &call : calls) {
        if (!inFront.endsWith(call))
            continue;
        const auto path = steps(QString(inFront.chopped(call.size()) + QLatin1Char('.')));
        if (!path || path->size() < 2 || path->first().name != QLatin1String("database"))
            return std::nullopt;
        // A table the schema does not know gives no answer, and suggestions() goes on with its
        // other cases.
        if (!schema.table(path->at(1).name))
            return std::nullopt;
        return path->at(1).name;
    }
    return std::nullopt;
}

QList<Suggestion> CompletionEngine::fieldPathSuggestions(const QString &tableName) const
{
    // Offers the table's own fields and, one relationship away, those of the record it leads to,
    // joined with a dot: a relationship named `customer` gives `customer` itself and rows such as
    // `customer.name`. Longer chains are not built.
    QList<Suggestion> rows;
    if (const auto table = schema.table(tableName)) {
        for (const Field &field : table->visibleFields())
            rows.append({field.name, fieldDetail(field), Kind::field, std::nullopt});
    }
    for (const Relationship &relationship : schema.relationshipsInvolving(tableName)) {
        // A relationship carries a name for each of its two sides. Both are tried, and a name for
        // which relationshipStep() gives no step from this table is passed over.
        for (const QString &property : {relationship.nameFromA, relationship.nameFromB}) {
            const auto step = schema.relationshipStep(tableName, property);
            // A step to many records is left out as well, since it leads to a list and not to one
            // record whose field could be named.
            if (!step || !step->isToOne)
                continue;
            const auto target = schema.table(step->targetTable);
            if (!target)
                continue;
            rows.append({property, QStringLiteral("the ") + SchemaBuilder::singular(target->name), Kind::relationship,
                         std::nullopt});
            for (const Field &field : target->visibleFields())
                rows.append({property + QLatin1Char('.') + field.name,
                             target->name + QString::fromUtf8(" · ") + fieldDetail(field), Kind::field, std::nullopt});
        }
    }
    return rows;
}

QList<Suggestion> CompletionEngine::startSuggestions(const QString &text, const QString &word) const
{
    // For a caller that holds only the text; inside a request the overload below is used, so that
    // its Request is shared.
    Request request(text);
    return startSuggestions(request, word);
}

QList<Suggestion> CompletionEngine::startSuggestions(Request &request, const QString &word) const
{
    // Names from the script come first, then `record` if the engine has a record table, then the
    // fixed list. An empty word shows them in this order; otherwise filtered() sorts them by
    // length.
    QList<Suggestion> rows = scriptNames(request);
    if (recordTable)
        rows.append({QStringLiteral("record"), QStringLiteral("this ") + *recordTable + QStringLiteral(" record"),
                     Kind::keyword, std::nullopt});
    rows.append(startList());
    rows = filtered(rows, word);
    // Added after the filtering, because snippets() is given the word itself. Its rows so stay at
    // the end and are not sorted in by length.
    rows.append(snippets(word));
    // A group row that brings no link gets one made from its own text; a link already set is kept.
    for (Suggestion &row : rows) {
        if (row.kind == Kind::group && !row.manual)
            row.manual = ManualLink{row.text, std::nullopt};
    }
    return rows;
}

QList<Suggestion> CompletionEngine::scriptNames(const QString &text) const
{
    Request request(text);
    return scriptNames(request);
}

QList<Suggestion> CompletionEngine::scriptNamesByScanning(const QString &text) const
{
    // `true` sets request.scanning. Both ways share all the code except the choice of places, so a
    // difference between their results points to a place that was left out.
    Request request(text, true);
    return scriptNames(request);
}

QList<Suggestion> CompletionEngine::scriptNames(Request &request) const
{
    const QString &text = request.text;
    // Holds one row for each name, and values() at the end gives them sorted by name. insert()
    // overwrites, so among several declarations of a name the last match sets the row.
    QMap<QString, Suggestion> byName;
    // Every declaration of a name is typed as of the end of the text, so all of them give
    // the same type: a name declared in every loop of a long script is typed once, not
    // once per loop (each typing reads every declaration of the name before it).
    QHash<QString, std::optional<PathType>> typeOfName;
    // Each pattern is tried only where a match can begin, unless the request reads the
    // text the plain way, as the yardstick of those places.
    const auto matches = [&](const ScriptPattern &pattern, const auto &places) {
        // `places` is passed as a function, so the search for places runs only when its result is
        // used.
        return request.scanning ? pattern.matchesTryingEverywhere(text) : places();
    };
    static const ScriptPattern declarations(
        QStringLiteral("\\b(let|const|var|function)\\s+([A-Za-z_$][A-Za-z0-9_$]*)"),
        {QStringLiteral("let"), QStringLiteral("const"), QStringLiteral("var"), QStringLiteral("function")});
    for (const ScriptPattern::Match &match : matches(declarations, [&] { return declarations.matches(text); })) {
        const QString word = match.captured(text, 1);
        const QString name = match.captured(text, 2);
        if (word == QLatin1String("function")) {
            byName.insert(name, {name, QStringLiteral("function in this script"), Kind::method, std::nullopt});
            continue;
        }
        QString detail = word;
        // A name that could not be typed is remembered too, as an empty optional, so it is not
        // tried again either.
        auto known = typeOfName.constFind(name);
        if (known == typeOfName.cend())
            known = typeOfName.insert(name, typeOfDeclaredName(name, text.size(), request));
        // A `const` holding records of Invoices reads "const · Invoices". A name that stands for a
        // table, or has no type, keeps the bare keyword.
        if (const std::optional<PathType> &type = *known) {
            if (type->kind == PathType::Kind::record)
                detail += QString::fromUtf8(" · a ") + SchemaBuilder::singular(type->table);
            else if (type->kind == PathType::Kind::records)
                detail += QString::fromUtf8(" · ") + type->table;
        }
        byName.insert(name, {name, detail, Kind::variable, std::nullopt});
    }

    // The name between `function` and the bracket may be missing, so the parameters of an
    // anonymous function are found too.
    static const ScriptPattern functionParameters(QStringLiteral("\\bfunction\\s*[A-Za-z0-9_$]*\\s*\\(([^)]*)\\)"),
                                                  {QStringLiteral("function")});
    static const ScriptPattern arrowParameters(QStringLiteral("\\(([^)]*)\\)\\s*=>"));
    static const ScriptPattern arrowParameter(QStringLiteral("(?<![\\w.$])([A-Za-z_$][A-Za-z0-9_$]*)\\s*=>"));
    const QList<ScriptPattern::Match> parameters[] = {
        matches(functionParameters, [&] { return functionParameters.matches(text); }),
        matches(arrowParameters, [&] { return arrowParameters.matchesBeginningAt(text, arrowPlaces(text, true)); }),
        matches(arrowParameter, [&] { return arrowParameter.matchesBeginningAt(text, arrowPlaces(text, false)); })};
    for (const QList<ScriptPattern::Match> &found : parameters) {
        for (const ScriptPattern::Match &match : found) {
            // Capture 1 is a whole list in the first two patterns and a single name in the third,
            // so splitting at commas serves all three. `(a, b)` gives "a" and " b", whose blank is
            // trimmed next; an empty list gives no pieces.
            const QStringList pieces = match.captured(text, 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &piece : pieces) {
                const QString name = Request::trimmedBlanks(piece);
                // A declared name keeps its row, and with it the type in its detail, when a
                // parameter has the same name.
                if (name.isEmpty() || byName.contains(name))
                    continue;
                // Checked by code point and not by QChar, as isNameCharacter() expects. A piece
                // that is more than a name, such as `n = 1` or `{ id }`, is passed over whole.
                const auto codePoints = name.toUcs4();
                if (!std::all_of(codePoints.begin(), codePoints.end(), isNameCharacter))
                    continue;
                byName.insert(name, {name, QStringLiteral("parameter"), Kind::variable, std::nullopt});
            }
        }
    }
    return byName.values();
}

// --- Member lists

QList<Suggestion> CompletionEngine::tableMembers(const QString &table) const
{
    // The literals hold characters beyond ASCII, such as "—" and "→", so they are read as UTF-8.
    const auto method = [](const char *text, const QString &detail) {
        return Suggestion{QString::fromUtf8(text), detail, Kind::method, std::nullopt};
    };
    const auto fixed = [&](const char *text, const char *detail) { return method(text, QString::fromUtf8(detail)); };
    // Only the detail of `create` depends on the table. For an empty word the rows appear in the
    // order written here.
    return {
        method("create", QStringLiteral("a new ") + SchemaBuilder::singular(table)),
        fixed("find", "find(id)"),
        fixed("where", "where(field, \"=\", value)"),
        fixed("whereAny", "conditions combined with OR"),
        fixed("orderBy", "orderBy(field, \"desc\")"),
        fixed("limit", "limit(50)"),
        fixed("all", "every matching record"),
        fixed("first", "the first one, or null"),
        fixed("count", "how many"),
        fixed("sum", "sum(field)"),
        fixed("average", "average(field)"),
        fixed("minimum", "minimum(field)"),
        fixed("maximum", "maximum(field)"),
        fixed("findDialog", "the find window — returns the records"),
        fixed("sortDialog", "the sort window — returns them in order"),
        fixed("savedSearches", "the names of the saved searches"),
        fixed("saved", "saved(\"Unpaid\") → a query, chainable"),
        fixed("importDialog", "the import window, with a preview"),
        fixed("exportDialog", "the export window"),
        fixed("importFrom", "importFrom(path, { keyField })"),
    };
}

QList<Suggestion> CompletionEngine::recordMembers(const QString &tableName) const
{
    // Unlike the quoted field paths, this list offers relationships to many records too, and
    // leaves out the fields on the other side: they belong to the next step of the path, which is
    // a request of its own.
    QList<Suggestion> rows;
    if (const auto table = schema.table(tableName)) {
        for (const Field &field : table->visibleFields())
            rows.append({field.name, fieldDetail(field), Kind::field, std::nullopt});
    }
    for (const Relationship &relationship : schema.relationshipsInvolving(tableName)) {
        for (const QString &property : {relationship.nameFromA, relationship.nameFromB}) {
            const auto step = schema.relationshipStep(tableName, property);
            if (!step)
                continue;
            const QString detail = step->isToOne ? QStringLiteral("one ") + SchemaBuilder::singular(step->targetTable)
                                                 : QStringLiteral("many ") + step->targetTable;
            rows.append({property, detail, Kind::relationship, std::nullopt});
        }
    }
    const auto fixed = [](const char *text, const char *detail, Kind kind) {
        return Suggestion{QString::fromUtf8(text), QString::fromUtf8(detail), kind, std::nullopt};
    };
    // These rows do not depend on the schema, so they are offered even when the table is not found
    // there.
    rows.append({
        fixed("id", "identifier", Kind::field),
        fixed("createdAt", "when it was created", Kind::field),
        fixed("modifiedAt", "when it last changed", Kind::field),
        fixed("revision", "how often it was saved", Kind::field),
        fixed("save", "write it to the database", Kind::method),
        fixed("delete", "remove it", Kind::method),
        fixed("lock", "hold it for editing — true if granted (Client/Server)", Kind::method),
        fixed("unlock", "let a held lock go", Kind::method),
        fixed("lockedBy", "who holds it right now, or null", Kind::method),
    });
    return rows;
}

QList<Suggestion> CompletionEngine::formMembers() const
{
    QList<Suggestion> rows;
    // Everything below reads through the form, so without one the list is empty.
    if (!form)
        return rows;
    for (const FormObject &object : form->objects)
        rows.append({object.name, object.kind.displayName(), Kind::formObject, std::nullopt});
    // A form with no variable list counts as one with none declared. With three declared, the
    // detail ends in "— 3 declared".
    const qsizetype declared = form->variables ? form->variables->size() : 0;
    const QString variableDetail = declared > 0 ? QString::fromUtf8("what this window remembers — ")
                                                      + QString::number(declared) + QStringLiteral(" declared")
                                                : QStringLiteral("what this window remembers while it is open");
    rows.append({QStringLiteral("record"), QStringLiteral("the record this form shows"), Kind::field, std::nullopt});
    rows.append({QStringLiteral("variable"), variableDetail, Kind::field, std::nullopt});
    rows.append({QStringLiteral("close"), QStringLiteral("close(result)"), Kind::method, std::nullopt});
    rows.append({QStringLiteral("load"), QString::fromUtf8("load(record) — show another record, then onRecordLoaded"),
                 Kind::method, std::nullopt});
    rows.append({QStringLiteral("validate"),
                 QString::fromUtf8("validate() — checks the required fields, marks and points at them"), Kind::method,
                 std::nullopt});
    rows.append({QStringLiteral("missingFields"),
                 QString::fromUtf8("missingFields() — the names of what is still empty"), Kind::method, std::nullopt});
    return rows;
}

QList<Suggestion> CompletionEngine::variableRows(const QList<VariableDeclaration> &declarations)
{
    QList<Suggestion> rows;
    for (const VariableDeclaration &declaration : declarations) {
        QString detail = declaration.kind.label();
        if (declaration.note && !declaration.note->isEmpty())
            detail += QString::fromUtf8(" — ") + *declaration.note;
        rows.append({declaration.name, detail, Kind::variable, std::nullopt});
    }
    return rows;
}

// --- Filtering

qsizetype CompletionEngine::characterCount(const QString &text)
{
    // Counts characters as a reader sees them: an "e" followed by a combining accent is one,
    // though it takes two QChars. toNextBoundary() gives -1 at the end of the text, which ends the
    // loop and makes an empty text count 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QList<Suggestion> CompletionEngine::filtered(QList<Suggestion> rows, const QString &word)
{
    // With nothing typed yet, every row stays, in the order the caller built.
    if (word.isEmpty())
        return rows;
    // Both sides are lowered and only the beginning is compared: "INV" finds `Invoices`, "voices"
    // does not.
    const QString lowered = word.toLower();
    QList<std::pair<qsizetype, Suggestion>> kept;
    for (Suggestion &row : rows) {
        if (row.text.toLower().startsWith(lowered))
            kept.append({characterCount(row.text), std::move(row)});
    }
    // Shorter names go first, so a name typed in full leads: "save" puts `save` before `saved` and
    // `savedSearches`. The sort has to be stable to keep the caller's order among equal lengths:
    // for "m", `minimum` stays before `maximum`, both having seven characters.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Suggestion> result;
    result.reserve(kept.size());
    for (auto &entry : kept)
        result.append(std::move(entry.second));
    return result;
}

} // namespace brevastol
