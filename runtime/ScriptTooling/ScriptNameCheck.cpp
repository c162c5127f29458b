/*
 * Finds wrong names and some common mistakes in a script by matching patterns on its text, without
 * running it. The analysis first blanks the comments and strings that the span scan finds; the
 * blanked text keeps its length, so the offsets of every match hold for the script as written. The
 * checks then add their findings to one list of problems, and the checks for tables, form objects
 * and fields also list the names they recognise. Field checking first infers which variables hold
 * a record of which table, then tests the members used on them. Last, the problems are sorted by
 * position, and a recognised name that starts where a problem starts is dropped.
 */
#include "ScriptTooling/ScriptNameCheck.h"

#include "Data/Queries/EditDistance.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Schema/Schema.h"
#include "ScriptTooling/ScriptPattern.h"
#include "ScriptTooling/ScriptScan.h"

#include <algorithm>

namespace brevastol {

namespace {

QStringList sortedUnique(const QStringList &names)
{
    QStringList result = names;
    // The sort has to come first, because std::unique drops a repeat only when it stands next to
    // its equal. The order is by UTF-16 unit, so capitals come before small letters whatever the
    // locale.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

// A table that is not visible is missing from this list, so its name after "database." is reported
// like a misspelt one, unless it is also a member of the database object.
QStringList visibleTableNames(const Schema &schema)
{
    QStringList names;
    for (const Table &table : schema.visibleTables())
        names.append(table.name);
    return names;
}

// Matches names after a receiver: "database.", "form." and the like.
QList<ScriptNameCheck::Problem> namesAfter(const ScriptPattern &pattern, const QString &masked,
                                           const QStringList &objects, const QSet<QString> &members,
                                           const QString &what, ScriptNameCheck::Known::Kind kind,
                                           QList<ScriptNameCheck::Known> &known)
{
    QList<ScriptNameCheck::Problem> problems;
    const QSet<QString> objectSet(objects.cbegin(), objects.cend());
    // The hint draws on both lists, so a misspelt member is helped as well as a misspelt object:
    // "backupTO" has 8 units, which allows 2 edits, and "backupTo" is near enough to be offered.
    QStringList knownNames = objects;
    knownNames += QStringList(members.cbegin(), members.cend());
    // The pattern must capture the name after the receiver as its group 1. The range is reported
    // as it stands, which is right only because the masked text has the same offsets as the
    // script.
    for (const ScriptPattern::Match &match : pattern.matches(masked)) {
        const TextRange range = match.range(1);
        const QString name = masked.mid(range.location, range.length);
        // There are three outcomes: an object is recorded as known, a built-in member passes
        // without being recorded, and anything else is a problem. Objects are tested first, so one
        // that shares its name with a member still counts as an object.
        if (objectSet.contains(name))
            known.append({range.location, range.length, kind});
        else if (!members.contains(name))
            problems.append({range.location, range.length, name, ScriptNameCheck::message(name, what, knownNames), false});
    }
    return problems;
}

} // namespace

// These names are accepted after "database." but never marked as known tables. The set is built on
// the first call and lives until the program ends, so callers may keep the reference.
const QSet<QString> &ScriptNameCheck::databaseMembers()
{
    static const QSet<QString> members{
        QStringLiteral("transaction"), QStringLiteral("backupTo"),    QStringLiteral("restoreFrom"),
        QStringLiteral("backups"),     QStringLiteral("backupSettings"), QStringLiteral("showBackups"),
        QStringLiteral("encrypt"),     QStringLiteral("decrypt"),     QStringLiteral("isEncrypted")};
    return members;
}

// MARK: - Comments, strings and masking

QList<ScriptNameCheck::Span> ScriptNameCheck::spans(const QString &text)
{
    QList<Span> result;
    const qsizetype size = text.size();
    qsizetype index = 0;
    while (index < size) {
        const QChar character = text[index];
        // At the last character this is a null QChar, which equals neither "/" nor "*", so a lone
        // slash at the end of the text is passed over as code.
        const QChar next = index + 1 < size ? text[index + 1] : QChar();
        if (character == u'/' && next == u'/') {
            // The span stops before the line feed, which is then read as ordinary code. Without a
            // line feed the comment runs to the end of the text.
            const qsizetype lineFeed = text.indexOf(u'\n', index);
            const qsizetype end = lineFeed < 0 ? size : lineFeed;
            result.append({{index, end - index}, true});
            index = end;
        } else if (character == u'/' && next == u'*') {
            const qsizetype closing = text.indexOf(QStringLiteral("*/"), index + 2);
            const qsizetype end = closing < 0 ? size : closing + 2;
            result.append({{index, end - index}, true});
            index = end;
        } else if (character == u'"' || character == u'\'' || character == u'`') {
            qsizetype cursor = index + 1;
            // This stands when no closing quote is found, as for a template literal left open. A
            // quote of another kind inside the literal is plain content, since only the opening
            // character closes it.
            qsizetype end = size;
            while (cursor < size) {
                const QChar unit = text[cursor];
                if (unit == u'\\') {
                    // The escaped character is skipped unseen, so \" does not close the string and
                    // a backslash right before a line feed carries it onto the next line. A
                    // backslash at the very end moves the cursor past the text, which ends the
                    // loop with the end still at the text's size.
                    cursor += 2;
                } else if (unit == character) {
                    end = cursor + 1;
                    break;
                } else if (unit == u'\n' && character != u'`') {
                    // A single- or double-quoted string cannot cross a bare line feed, so an
                    // unclosed one ends here and the following lines are read as code again.
                    // Template literals may span lines and are exempt.
                    end = cursor;
                    break;
                } else {
                    ++cursor;
                }
            }
            end = std::min(end, size);
            result.append({{index, end - index}, false});
            index = end;
        } else {
            ++index;
        }
    }
    return result;
}

QString ScriptNameCheck::masked(const QString &text)
{
    QString result = text;
    // Characters are replaced one for one and never removed. Both kinds of line break are kept, so
    // patterns that must stay on one line still see where it ends.
    const auto blank = [&result](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (result[i] != u'\n' && result[i] != u'\r')
                result[i] = u' ';
        }
    };
    for (const Span &span : spans(text)) {
        if (span.isComment)
            blank(span.range.location, span.range.end());
        else if (span.range.length >= 2)
            blank(span.range.location + 1, span.range.end() - 1);
    }
    return result;
}

bool ScriptNameCheck::isTopLevelScript(const QString &path)
{
    // This test comes before the one on the file name, so "forms/app.onStart.js" is not top-level
    // although its last part would match below.
    if (path.startsWith(QLatin1String("forms/")))
        return false;
    if (path.startsWith(QLatin1String("tables/")) || path.startsWith(QLatin1String("menus/")))
        return true;
    // Outside those folders only the last part of the path counts, so "app.onStart.js" is found at
    // any depth. An empty path has no parts and gives false.
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    const QString last = components.isEmpty() ? path : components.last();
    return last == QLatin1String("app.onStart.js");
}

// MARK: - The hint

QString ScriptNameCheck::message(const QString &name, const QString &what, const QStringList &known)
{
    const qsizetype length = name.size();
    // The number of edits allowed grows with the name: 1 up to five units, 2 for six to eight, 3
    // from nine on. A short name would otherwise be "near" almost anything; "Custmer" has 7 units,
    // so candidates up to 2 edits away are considered.
    const int allowed = length >= 9 ? 3 : length <= 2 ? 1 : int(length / 3);
    std::optional<QString> best;
    int bestDistance = 0;
    // Sorted, so that of equally near names the same one is offered every time.
    for (const QString &candidate : sortedUnique(known)) {
        const int distance = editDistance(candidate, name);
        if (distance > allowed)
            continue;
        // The strict comparison keeps the earlier candidate on a tie, which is what makes the
        // sorted order decide. The stored distance means nothing until a first candidate has been
        // taken.
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    QString sentence = QStringLiteral("There is no ") + what + QStringLiteral(" called “") + name + QStringLiteral("”.");
    if (best)
        sentence += QStringLiteral(" Did you mean “") + *best + QStringLiteral("”?");
    return sentence;
}

// MARK: - Record members

namespace {

// Where "name = database.Table…" can begin: a little before each "database.", over nothing
// but names, spaces and "=". Trying the pattern only there is what keeps colouring a long
// script fast; anywhere else it cannot match, since nothing before its "database." holds a dot.
bool isAsciiWordCharacter(QChar c)
{
    // Below 0x80 this accepts exactly the characters of the patterns' class [A-Za-z0-9_]. Without
    // that bound an accented letter would count as part of a name here but not in the pattern.
    return c == QLatin1Char('_') || (c.unicode() < 0x80 && c.isLetterOrNumber());
}

QList<qsizetype> singleRecordPlaces(const QString &masked)
{
    static const QString anchor = QStringLiteral("database.");
    QList<qsizetype> places;
    for (qsizetype found = masked.indexOf(anchor); found >= 0; found = masked.indexOf(anchor, found + anchor.size())) {
        // In "let c = database.Customer.first()" the anchor is found at 8 and the walk back
        // reaches 0. Names begin at 0 and 4, so both become places: the pattern can start with the
        // "let" or with the variable itself.
        qsizetype start = found;
        while (start > 0) {
            const QChar c = masked.at(start - 1);
            const bool part = c.isSpace() || c == QLatin1Char('=') || c == QLatin1Char('_')
                              || (c.unicode() < 0x80 && c.isLetterOrNumber());
            // A dot stops the walk, so it never gets past an earlier "database.". The stretches
            // therefore do not overlap, the places come out ascending without repeats, and the
            // work stays linear in the text.
            if (!part)
                break;
            --start;
        }
        // Only where a name begins: after a letter, digit or "_" the look-behind fails.
        for (qsizetype at = start; at < found; ++at) {
            const QChar c = masked.at(at);
            const bool begins = at == 0 || !isAsciiWordCharacter(masked.at(at - 1));
            if (begins && (c == QLatin1Char('_') || (c.unicode() < 0x80 && c.isLetter())))
                places.append(at);
        }
    }
    return places;
}

} // namespace

void ScriptNameCheck::fieldProblems(const QString &masked, const Schema &schema, const std::optional<QString> &formTable,
                                    QList<Problem> &problems, QList<Known> &known)
{
    // Ties a loop variable to its table: "for (const c of database.Customer.where(…).all())" gives
    // c and Customer. The chain must end in all, and the arguments of the calls between may hold
    // no semicolon or line feed, which keeps a match from running on into later statements.
    static const ScriptPattern loops(QStringLiteral(
        "\\bfor\\s*\\(\\s*(?:let|const|var)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+of\\s+database\\.([A-Za-z_][A-Za-z0-9_]*)"
        "(?:\\s*\\.\\s*(?:where|whereAny|orderBy|limit|search)\\s*\\([^;\\n]*?\\))*\\s*\\.\\s*all\\s*\\("),
        {QStringLiteral("for")});
    // A receiver begins where a name begins: without the look-behind every letter of every
    // name in the script would start a try that reads the rest of that name again.
    static const ScriptPattern singleRecords(QStringLiteral(
        "(?<![A-Za-z0-9_])(?:(?:let|const|var)\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*database\\.([A-Za-z_][A-Za-z0-9_]*)"
        "(?:\\s*\\.\\s*(?:where|whereAny|orderBy|limit|search)\\s*\\([^;\\n]*?\\))*\\s*\\.\\s*(?:first|find|create)\\s*\\("));
    // Matches a declaration with a value whatever that value is, so that the count can be held
    // against the declarations known to yield a record.
    static const ScriptPattern declarations(QStringLiteral("(?:let|const|var)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*="),
                                            {QStringLiteral("let"), QStringLiteral("const"), QStringLiteral("var")});

    // Receiver to table name. An empty table name marks a variable whose content is in doubt, and
    // its members are not examined: no report is better than a false one.
    QHash<QString, QString> tableOf;
    QHash<QString, int> typed;
    QHash<QString, int> declared;

    for (const ScriptPattern::Match &match : loops.matches(masked)) {
        const QString receiver = match.captured(masked, 1);
        if (schema.table(match.captured(masked, 2))) {
            tableOf.insert(receiver, match.captured(masked, 2));
            typed[receiver] += 1;
        }
    }
    // This has to come before the single records are read. A script that assigns a record of
    // another table to "record" then meets this entry and puts the name in doubt, instead of
    // having that doubt overwritten.
    if (formTable && schema.table(*formTable)) {
        tableOf.insert(QStringLiteral("form.record"), *formTable);
        tableOf.insert(QStringLiteral("record"), *formTable);
    }
    for (const ScriptPattern::Match &match : singleRecords.matchesBeginningAt(masked, singleRecordPlaces(masked))) {
        const QString receiver = match.captured(masked, 1);
        const QString table = match.captured(masked, 2);
        if (!schema.table(table))
            continue;
        typed[receiver] += 1;
        const auto existing = tableOf.constFind(receiver);
        // A second table for the same name turns the entry empty. It stays so, because an empty
        // entry differs from every table that follows: after records of A, B and A again, the
        // variable is still in doubt.
        tableOf.insert(receiver, existing != tableOf.cend() && *existing != table ? QString() : table);
    }
    for (const ScriptPattern::Match &match : declarations.matches(masked))
        declared[match.captured(masked, 1)] += 1;
    for (auto it = declared.cbegin(); it != declared.cend(); ++it) {
        // More declarations than record assignments means that at least one declaration holds
        // something else, perhaps in another function. With "let c = database.Customer.first()"
        // and later "let c = 5" the counts are 2 and 1, so c is dropped. A name never given a
        // record counts 0 and is dropped too.
        if (it.value() > typed.value(it.key()))
            tableOf.insert(it.key(), QString());
    }

    // The uses of every receiver that is a plain name come from one scan of the text: a
    // name standing after neither a word character nor a dot, then a dot and a member, is
    // exactly what each receiver's own pattern would find there, and two such uses never
    // overlap. Searching the text once per receiver made a long script slow to colour.
    static const ScriptPattern plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QHash<QString, QList<TextRange>> usesOf;
    bool scanned = false;

    QStringList receivers = tableOf.keys();
    // The order of a QHash is not fixed, so the receivers are sorted to give the problems in the
    // same order on every run.
    std::sort(receivers.begin(), receivers.end());
    for (const QString &receiver : receivers) {
        const QString tableName = tableOf.value(receiver);
        if (tableName.isEmpty())
            continue;
        const std::optional<Table> table = schema.table(tableName);
        if (!table)
            continue;
        // Everything a record of this table answers to. The list goes to the hint and the set made
        // from it to the lookup, so a new built-in member has to be added here to be both accepted
        // and suggested.
        QStringList members;
        for (const Field &field : table->visibleFields())
            members.append(field.name);
        members += QStringList(Schema::systemFieldNames().cbegin(), Schema::systemFieldNames().cend());
        members << QStringLiteral("save") << QStringLiteral("delete") << QStringLiteral("isNew");
        // Both names of a relationship are accepted, whichever of its sides this table is on.
        for (const Relationship &relationship : schema.relationshipsInvolving(tableName))
            members << relationship.nameFromA << relationship.nameFromB;
        const QSet<QString> memberSet(members.cbegin(), members.cend());

        QList<TextRange> uses;
        if (plainName.matchesAnywhere(receiver)) {
            // The scan waits for the first plain receiver and serves all later ones, so a script
            // without such receivers does not pay for it.
            if (!scanned) {
                for (const ScriptPattern::Match &match : ScriptScan::memberUses(masked))
                    usesOf[match.captured(masked, 1)].append(match.range(2));
                scanned = true;
            }
            uses = usesOf.value(receiver);
        } else {
            // Only a receiver with a dot in it, "form.record", comes here. The look-behind also
            // keeps "record" from claiming the same use, since there a dot stands before it.
            const ScriptPattern memberPattern(QStringLiteral("(?<![\\w.])") + ScriptPattern::escaped(receiver)
                                                  + QStringLiteral("\\.([A-Za-z_][A-Za-z0-9_]*)"),
                                              {receiver});
            for (const ScriptPattern::Match &match : memberPattern.matches(masked))
                uses.append(match.range(1));
        }
        for (const TextRange &range : uses) {
            const QString name = masked.mid(range.location, range.length);
            if (memberSet.contains(name))
                known.append({range.location, range.length, Known::Kind::field});
            else
                problems.append({range.location, range.length, name,
                                 message(name, QStringLiteral("field of ") + tableName, members), false});
        }
    }
}

// MARK: - The pass

ScriptNameCheck::Analysis ScriptNameCheck::analyse(const QString &text, const Schema &schema,
                                                   const std::optional<QStringList> &formObjects,
                                                   const std::optional<QString> &formTable,
                                                   const ObjectChoices &objectChoices, bool isTopLevel,
                                                   const RowCounts &rowCounts,
                                                   const std::optional<QStringList> &formVariables,
                                                   const std::optional<QStringList> &applicationVariables,
                                                   const QList<VariableDeclaration> &declaredForm,
                                                   const QList<VariableDeclaration> &declaredApplication)
{
    static const ScriptPattern afterDatabase(QStringLiteral("(?<![\\w.])database\\.([A-Za-z_][A-Za-z0-9_]*)"),
                                             {QStringLiteral("database.")});
    static const ScriptPattern afterForm(QStringLiteral("(?<![\\w.])form\\.([A-Za-z_][A-Za-z0-9_]*)"),
                                         {QStringLiteral("form.")});
    static const QSet<QString> formMembers{QStringLiteral("record"),   QStringLiteral("close"),
                                           QStringLiteral("load"),     QStringLiteral("name"),
                                           QStringLiteral("variable"), QStringLiteral("validate"),
                                           QStringLiteral("missingFields")};

    // The patterns must see this text and not the raw one, or a table named in a comment would be
    // reported.
    const QString maskedText = masked(text);
    QList<Problem> problems;
    QList<Known> known;

    if (isTopLevel)
        problems += topLevelReturnProblems(maskedText);
    // The raw text goes along because the quoted values to be compared are blank in the masked
    // one.
    problems += impossibleChoiceComparisons(maskedText, text, objectChoices);
    problems += namesAfter(afterDatabase, maskedText, visibleTableNames(schema), databaseMembers(),
                           QStringLiteral("table"), Known::Kind::table, known);
    // An empty list of objects still means a form, so every unknown name after "form." is then a
    // problem. A script with no form that is not top-level gets neither branch, and its uses of
    // "form" are not judged here.
    if (formObjects) {
        problems += namesAfter(afterForm, maskedText, *formObjects, formMembers, QStringLiteral("object on this form"),
                               Known::Kind::formObject, known);
        problems += bareRecordProblems(maskedText);
    } else if (isTopLevel) {
        problems += bareFormProblems(maskedText);
    }
    problems += undeclaredVariables(maskedText, QStringLiteral("form.variable"), formVariables,
                                    QStringLiteral("This window"));
    problems += undeclaredVariables(maskedText, QStringLiteral("application.variable"), applicationVariables,
                                    QStringLiteral("This application"));
    problems += wrongShapedValues(maskedText, QStringLiteral("form.variable"), declaredForm);
    problems += wrongShapedValues(maskedText, QStringLiteral("application.variable"), declaredApplication);
    fieldProblems(maskedText, schema, formTable, problems, known);
    problems += wholeTableReads(maskedText, rowCounts);

    // The stable sort leaves problems at the same place in the order in which the checks above
    // ran, so rearranging those calls can change which is listed first.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem &a, const Problem &b) { return a.location < b.location; });
    QSet<qsizetype> problemLocations;
    for (const Problem &problem : problems)
        problemLocations.insert(problem.location);
    // One check may recognise a name that another reports, and then the problem wins. Only the
    // start is compared, so a known name that begins elsewhere inside a problem's range is kept.
    known.removeIf([&](const Known &entry) { return problemLocations.contains(entry.location); });
    return {problems, known};
}

QList<ScriptNameCheck::Problem> ScriptNameCheck::problems(const QString &text, const Schema &schema,
                                                          const std::optional<QStringList> &formObjects,
                                                          const std::optional<QString> &formTable,
                                                          const ObjectChoices &objectChoices, bool isTopLevel,
                                                          const RowCounts &rowCounts,
                                                          const std::optional<QStringList> &formVariables,
                                                          const std::optional<QStringList> &applicationVariables,
                                                          const QList<VariableDeclaration> &declaredForm,
                                                          const QList<VariableDeclaration> &declaredApplication)
{
    // Runs the whole analysis and discards the known names, so a caller that needs both lists
    // should call analyse once.
    return analyse(text, schema, formObjects, formTable, objectChoices, isTopLevel, rowCounts, formVariables,
                   applicationVariables, declaredForm, declaredApplication)
        .problems;
}

} // namespace brevastol
