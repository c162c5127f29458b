/*
 * Renames tables, fields, forms and variables across a project held in memory, following the
 * references to them. The renames of tables, fields and forms make their checks first and throw
 * before their first change. They then walk the definitions and, where scripts are kept in a
 * folder named after the renamed thing, move those too. Script text is matched at character
 * boundaries worked out by CharacterText, and dotted paths are followed through the schema's
 * relationships to tell a field from its namesakes in other tables. Most results are collected in
 * a report of changes and places to check; renameForm answers a count instead.
 */
#include "Project/BrevastolProject.h"
#include "Schema/TextComparison.h"
#include "ScriptTooling/ReservedNames.h"
#include "Translations/ScriptLiteral.h"
#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "Project/SchemaRename.h"
#include "Reports/ReportDefinition.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace brevastol {

namespace {

// A script's text with its user-perceived character boundaries worked out once, so the
// scans below can step character by character and look at the neighbours of a match the
// way a reader sees them.
class CharacterText {
public:
    // There is one flag for each position from 0 to the text's size, the end included, so a match
    // that reaches the end of the text can be tested like any other. Only a reference to the text
    // is kept, so the text must outlive this object and stay unchanged meanwhile.
    explicit CharacterText(const QString &text) : m_text(text), m_boundary(text.size() + 1, false)
    {
        // The finder reports the boundaries after the start, so position 0 is marked by hand.
        m_boundary[0] = true;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        while (finder.toNextBoundary() != -1)
            m_boundary[finder.position()] = true;
        m_boundary[text.size()] = true;
    }

    qsizetype size() const { return m_text.size(); }
    bool isBoundary(qsizetype position) const { return m_boundary[position]; }

    // Expects a position before the end of the text. The answer is at most the text's size, which
    // lets a scan stop exactly there.
    qsizetype nextBoundary(qsizetype position) const
    {
        qsizetype next = position + 1;
        while (next < size() && !m_boundary[next])
            ++next;
        return next;
    }

    // Whether the character that begins at the position is an identifier character. A
    // position inside a character means the text around it continues what came before
    // (a combining mark on the last letter), so it counts as one.
    bool identifierStartsAt(qsizetype position) const
    {
        if (position >= size())
            return false;
        if (!m_boundary[position])
            return true;
        return SchemaRename::isIdentifierCodePoint(codePointAt(position));
    }

    // Whether the character that ends at the position is an identifier character.
    bool identifierEndsAt(qsizetype position) const
    {
        if (position <= 0)
            return false;
        qsizetype start = position - 1;
        // Walks back over combining marks and second surrogates to where the character begins. An
        // “é” typed as “e” plus an accent is therefore judged by its “e”.
        while (start > 0 && !m_boundary[start])
            --start;
        return SchemaRename::isIdentifierCodePoint(codePointAt(start));
    }

    bool isLineBreakAt(qsizetype position) const
    {
        const QChar unit = m_text.at(position);
        if (unit == QLatin1Char('\n'))
            return true;
        // A CR LF pair is one character and ends a line like a lone line feed.
        return unit == QLatin1Char('\r') && position + 1 < size() && m_text.at(position + 1) == QLatin1Char('\n');
    }

    // Where the word occurs at a character boundary from `from` on, or -1.
    qsizetype find(const QString &word, qsizetype from) const
    {
        // After a hit that cuts through a character the search resumes one unit further on. The
        // word must not be empty: an empty one would be found again at the same place, and callers
        // that resume at the end of a match would not get ahead.
        for (qsizetype found = m_text.indexOf(word, from); found >= 0; found = m_text.indexOf(word, found + 1)) {
            if (m_boundary[found] && m_boundary[found + word.size()])
                return found;
        }
        return -1;
    }

private:
    // Joins a surrogate pair into one code point, so letters outside the basic plane are judged as
    // a whole. A lone surrogate is passed on as the unit it is.
    char32_t codePointAt(qsizetype position) const
    {
        const QChar unit = m_text.at(position);
        if (unit.isHighSurrogate() && position + 1 < size() && m_text.at(position + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(unit, m_text.at(position + 1));
        return unit.unicode();
    }

    const QString &m_text;
    std::vector<bool> m_boundary;
};

QStringList steps(const QString &path)
{
    // Empty steps are dropped, so “customer..name” has the same two steps as “customer.name”, and
    // a path made of dots alone has none.
    return path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

QString lastStep(const QString &path)
{
    const QStringList parts = steps(path);
    return parts.isEmpty() ? QString() : parts.back();
}

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// The key under which a map holds that name, compared as names are.
template <typename Map>
std::optional<QString> keyNamed(const Map &map, const QString &name)
{
    // An exact match wins over one that merely counts as the same name. The key is returned as
    // stored, because lookups and script folders need that spelling.
    if (map.contains(name))
        return name;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (sameText(it.key(), name))
            return it.key();
    }
    return std::nullopt;
}

bool isNamed(const std::optional<QString> &value, const QString &name)
{
    // An absent value matches no name, so callers need not test for it first.
    return value && sameText(*value, name);
}

// The relationship a property of a table's records stands for, and the table it leads to.
std::optional<QString> tableBehind(const Schema &schema, const QString &table, const QString &property)
{
    for (const Relationship &relationship : schema.relationships) {
        // A relationship can be followed from either side, each with its own property name. If
        // customers reach their “orders” and orders their “customer”, then “orders” from customers
        // leads to orders, and “customer” from orders leads to customers.
        const bool fromA = sameText(relationship.tableA, table) && sameText(relationship.nameFromA, property);
        const bool fromB = sameText(relationship.tableB, table) && sameText(relationship.nameFromB, property);
        // A relationship of a table with itself answers tableB, which is the same table, so the
        // side does not matter there.
        if (fromA || fromB)
            return sameText(relationship.tableA, table) ? relationship.tableB : relationship.tableA;
    }
    return std::nullopt;
}

} // namespace

// --- Shared machinery

std::pair<QString, qsizetype> BrevastolProject::rewriting(const QString &text, const QString &needle,
                                                          const QString &replacement)
{
    // An empty needle would match at the same position again and again, and the loop below would
    // not end.
    if (needle.isEmpty())
        return {text, 0};
    const CharacterText characters(text);
    QString result;
    qsizetype count = 0;
    qsizetype rest = 0;
    for (qsizetype found = characters.find(needle, rest); found >= 0; found = characters.find(needle, rest)) {
        result += QStringView(text).mid(rest, found - rest);
        const qsizetype end = found + needle.size();
        // With the needle “database.order”, the text “database.order(database.orders)” has its
        // first match replaced, since “(” ends the name. The second is copied as it is because the
        // “s” continues it, so the count is 1.
        if (characters.identifierStartsAt(end)) {
            result += needle;
        } else {
            result += replacement;
            ++count;
        }
        // Continuing behind the match in the original text means a replacement that contains the
        // needle is not replaced again.
        rest = end;
    }
    result += QStringView(text).mid(rest);
    return {result, count};
}

void BrevastolProject::rewriteScripts(const QString &receiver, const QString &from, const QString &to,
                                      SchemaRename::Report &report)
{
    const QString needle = receiver + QLatin1Char('.') + from;
    const QString replacement = receiver + QLatin1Char('.') + to;
    const auto rewrite = [&](QMap<QString, QString> &scripts) {
        for (auto it = scripts.begin(); it != scripts.end(); ++it) {
            // A plain search comes first, so the character boundaries are worked out only for
            // scripts that can hold a match.
            if (!it.value().contains(needle))
                continue;
            auto [text, count] = rewriting(it.value(), needle, replacement);
            if (count < 1)
                continue;
            it.value() = text;
            // The entry gives the script's key and its number of replacements, as in “start.js
            // (3)”.
            report.changed.append(it.key() + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
        }
    };
    rewrite(applicationScripts);
    rewrite(formScripts);
}

void BrevastolProject::noteRemainingMentions(const QString &name, SchemaRename::Report &report) const
{
    // Both kinds of script go into one working copy so that they can be listed in a single order.
    // Application scripts have bare file names as keys and the others begin with a folder, which
    // keeps them apart.
    QMap<QString, QString> scripts = formScripts;
    for (auto it = applicationScripts.cbegin(); it != applicationScripts.cend(); ++it)
        scripts.insert(it.key(), it.value());
    QStringList keys = scripts.keys();
    // QMap sorts its keys by UTF-16 units; this puts them in the order of codePointLess instead,
    // and toCheck follows it.
    std::stable_sort(keys.begin(), keys.end(), ScriptLiteral::codePointLess);
    for (const QString &key : keys) {
        // A line that mentions the name twice is listed twice, because wholeWordLines answers one
        // entry per occurrence.
        for (int line : wholeWordLines(name, scripts.value(key)))
            report.toCheck.append(key + QLatin1Char(':') + QString::number(line));
    }
}

QList<int> BrevastolProject::wholeWordLines(const QString &word, const QString &text)
{
    // Looking for “total” in “total = subtotal” followed by a line “totals(total)” gives 1 and 2.
    // The one inside “subtotal” fails at its start, and “totals” fails at its end.
    QList<int> lines;
    if (word.isEmpty())
        return lines;
    const CharacterText characters(text);
    int line = 1;
    qsizetype position = 0;
    while (position < characters.size()) {
        // The count goes up when the scan stands on the break. A CR LF pair is stepped over as one
        // character, so its line feed does not count a second time.
        if (characters.isLineBreakAt(position))
            ++line;
        const qsizetype end = position + word.size();
        // The order of these tests matters: startsWith proves that the word fits into the
        // remaining text, and only then is its end a valid position to ask about.
        if (QStringView(text).mid(position).startsWith(word) && characters.isBoundary(end)
            && !characters.identifierEndsAt(position) && !characters.identifierStartsAt(end)) {
            lines.append(line);
            position = end;
        } else {
            position = characters.nextBoundary(position);
        }
    }
    return lines;
}

QString BrevastolProject::rewriteWholeWord(const QString &text, const QString &from, const QString &to)
{
    if (from.isEmpty())
        return text;
    const CharacterText characters(text);
    QString result;
    qsizetype rest = 0;
    for (qsizetype found = characters.find(from, rest); found >= 0; found = characters.find(from, rest)) {
        result += QStringView(text).mid(rest, found - rest);
        const qsizetype end = found + from.size();
        // Unlike rewriting, this looks at both sides of the match. Renaming “price” to “cost”
        // turns “price * unitprice” into “cost * unitprice”.
        const bool whole = !characters.identifierEndsAt(found) && !characters.identifierStartsAt(end);
        result += whole ? to : from;
        rest = end;
    }
    result += QStringView(text).mid(rest);
    return result;
}

QString BrevastolProject::firstStep(const QString &path)
{
    const QStringList parts = steps(path);
    return parts.isEmpty() ? QString() : parts.front();
}

QString BrevastolProject::rewriteFirstStep(const QString &path, const QString &to)
{
    // A rewritten path is joined with single dots, so empty steps disappear from it; a path
    // without steps comes back unchanged.
    QStringList parts = steps(path);
    if (parts.isEmpty())
        return path;
    parts.front() = to;
    return parts.join(QLatin1Char('.'));
}

QString BrevastolProject::rewriteLastStep(const QString &path, const QString &to)
{
    QStringList parts = steps(path);
    if (parts.isEmpty())
        return path;
    // “customer.name” with the new step “title” becomes “customer.title”. The steps before the
    // last are kept, since they lead to the table and not to the field.
    parts.back() = to;
    return parts.join(QLatin1Char('.'));
}

// Whether the steps before a path's last one lead from the start table to the table.
bool BrevastolProject::pathReaches(const QString &path, const std::optional<QString> &start,
                                   const QString &table) const
{
    const QStringList parts = steps(path);
    // Without a start table, as in a form bound to none, no path can be followed.
    if (parts.isEmpty() || !start)
        return false;
    QString current = *start;
    // The last step is left out because it names the field itself; callers compare it separately.
    // From orders, “customer.name” follows “customer” to customers and then compares that table. A
    // path of one step compares the start table directly.
    for (qsizetype index = 0; index + 1 < parts.size(); ++index) {
        const std::optional<QString> next = tableBehind(schema, current, parts[index]);
        if (!next)
            return false;
        current = *next;
    }
    return sameText(current, table);
}

// --- Tables and fields

SchemaRename::Report BrevastolProject::renameTable(const QString &from, const QString &to)
{
    SchemaRename::Report report;
    // Names that sameText treats as equal count as no rename, so a new spelling of that kind is
    // not applied either.
    if (sameText(from, to))
        return report;
    // These checks stand before the first assignment. One added further down could throw with the
    // project half renamed.
    if (!schema.table(from))
        throw BrevastolError(QStringLiteral("There is no table called “%@”."), {from});
    if (schema.table(to))
        throw BrevastolError(QStringLiteral("There is already a table called “%@”. Give the new one another name."),
                             {to});
    if (!SchemaRename::isAcceptableName(to))
        throw BrevastolError(QStringLiteral("A table's name is used in code, so it can only contain letters, digits and underscores — “orderLines”, not “order lines”."));
    if (const auto problem = ReservedNames::problem(to, ReservedNames::Subject::table))
        throw BrevastolError(QStringLiteral("%@"), {*problem});

    for (Table &table : schema.tables) {
        if (sameText(table.name, from)) {
            table.name = to;
            report.changed.append(QStringLiteral("the table"));
        }
    }
    // Both ends are tested on their own, because a relationship of a table with itself names it
    // twice. Such a relationship also appears twice in the report.
    for (Relationship &relationship : schema.relationships) {
        if (sameText(relationship.tableA, from)) {
            relationship.tableA = to;
            report.changed.append(QStringLiteral("relationship ") + quoted(relationship.name));
        }
        if (sameText(relationship.tableB, from)) {
            relationship.tableB = to;
            report.changed.append(QStringLiteral("relationship ") + quoted(relationship.name));
        }
    }

    for (auto form = forms.begin(); form != forms.end(); ++form) {
        const bool boundChanged = isNamed(form->boundTable, from);
        if (boundChanged)
            form->boundTable = to;
        // Besides the form's own table, an object may name the table it lists and the one its
        // choices come from. An object that names both is reported once.
        for (FormObject &object : form->objects) {
            bool changed = false;
            if (isNamed(object.settings.listTable, from)) {
                object.settings.listTable = to;
                changed = true;
            }
            if (isNamed(object.settings.choicesFromTable, from)) {
                object.settings.choicesFromTable = to;
                changed = true;
            }
            if (changed)
                report.changed.append(quoted(form.key()) + QStringLiteral(" ▸ ") + object.name);
        }
        if (boundChanged)
            report.changed.append(QStringLiteral("window ") + quoted(form.key()));
    }

    for (auto item = reports.begin(); item != reports.end(); ++item) {
        if (sameText(item->table, from)) {
            item->table = to;
            report.changed.append(QStringLiteral("report ") + quoted(item.key()));
        }
    }

    // A saved search left on the old name would no longer be offered for its table.
    for (auto search = searches.begin(); search != searches.end(); ++search) {
        if (sameText(search->table, from)) {
            search->table = to;
            report.changed.append(QStringLiteral("saved search ") + quoted(search.key()));
        }
    }

    // The table's event scripts live in a folder named after it; left behind, they would
    // silently stop running (its validation among them).
    moveScripts(QStringLiteral("tables/") + from + QLatin1Char('/'), QStringLiteral("tables/") + to + QLatin1Char('/'));

    // Runs after the scripts have moved, so the report gives their new keys. It has to come before
    // the mentions are noted, or the places rewritten here would be listed as still to check.
    rewriteScripts(QStringLiteral("database"), from, to, report);
    noteRemainingMentions(from, report);
    return report;
}

SchemaRename::Report BrevastolProject::renameField(const QString &name, const QString &inTable, const QString &to)
{
    SchemaRename::Report report;
    if (sameText(name, to))
        return report;
    // Holds the table as it was before the rename; the loops below change the schema's own entry.
    const std::optional<Table> found = schema.table(inTable);
    if (!found)
        throw BrevastolError(QStringLiteral("There is no table called “%@”."), {inTable});
    if (!found->field(name))
        throw BrevastolError(QStringLiteral("“%@” has no field called “%@”."), {inTable, name});
    // A relationship contributes a property to the tables at both its ends, so each end is checked
    // with the name used from that side. An order that reaches its “customer” cannot also get a
    // field of that name.
    const bool taken =
        found->field(to).has_value()
        || std::any_of(schema.relationships.cbegin(), schema.relationships.cend(), [&](const Relationship &r) {
               return (sameText(r.tableA, inTable) && sameText(r.nameFromA, to))
                      || (sameText(r.tableB, inTable) && sameText(r.nameFromB, to));
           });
    if (taken)
        throw BrevastolError(QStringLiteral("“%@” already has something called “%@”. Relationship and field names share one namespace, because that is what a record's properties are."),
                             {inTable, to});
    if (const auto problem = ReservedNames::problem(to, ReservedNames::Subject::field))
        throw BrevastolError(QStringLiteral("%@"), {*problem});
    // From here on the table's stored spelling is used, whatever spelling the caller passed.
    const QString table = found->name;

    for (Table &candidate : schema.tables) {
        if (!sameText(candidate.name, table))
            continue;
        for (Field &field : candidate.fields) {
            if (sameText(field.name, name)) {
                field.name = to;
                report.changed.append(QStringLiteral("the field"));
                break;
            }
        }
        break;
    }

    for (Relationship &relationship : schema.relationships) {
        // The foreign key is a field of table B, so a field of the same name in table A leaves the
        // relationship alone.
        if (sameText(relationship.tableB, table) && isNamed(relationship.foreignKeyField, name)) {
            relationship.foreignKeyField = to;
            report.changed.append(QStringLiteral("relationship ") + quoted(relationship.name));
        }
    }

    // Computed fields: expressions of the table itself, then aggregates anywhere whose
    // field or condition paths end on the renamed field of the records they gather.
    const auto followAggregate = [&](const QString &owner, FieldComputation::Aggregate &aggregate) {
        // An aggregate's paths start at the table its relationship leads to, not at the owner. If
        // customers sum “amount” over their “orders”, the path is followed from orders, so
        // renaming that field of orders changes it. A relationship that leads nowhere leaves the
        // aggregate unchanged.
        const std::optional<QString> gathered = tableBehind(schema, owner, aggregate.relationship);
        const auto follows = [&](const QString &path) {
            return sameText(lastStep(path), name) && pathReaches(path, gathered, table);
        };
        bool changed = false;
        if (aggregate.field && follows(*aggregate.field)) {
            aggregate.field = rewriteLastStep(*aggregate.field, to);
            changed = true;
        }
        // The conditions are examined even when the field has already matched, since one aggregate
        // can name the renamed field in several places.
        for (FieldComputation::Condition &condition : aggregate.conditions) {
            if (follows(condition.path)) {
                condition.path = rewriteLastStep(condition.path, to);
                changed = true;
            }
        }
        return changed;
    };
    const auto followComputations = [&](Table &owner, bool ownTable) {
        for (Field &field : owner.fields) {
            if (!field.computation)
                continue;
            bool changed = false;
            if (auto expression = field.computation->expression()) {
                // An expression names fields of its own table without a path, so the same word in
                // another table's expression means something else and is left alone.
                if (!ownTable)
                    continue;
                const QString rewritten = rewriteWholeWord(*expression, name, to);
                if (rewritten != *expression) {
                    field.computation = FieldComputation::makeExpression(rewritten);
                    changed = true;
                }
            } else if (auto aggregate = field.computation->aggregate()) {
                if (followAggregate(owner.name, *aggregate)) {
                    // The paths were changed in the aggregate taken out above, so it has to be put
                    // back into the field.
                    field.computation = FieldComputation::makeAggregate(*aggregate);
                    changed = true;
                }
            }
            if (changed)
                report.changed.append(QStringLiteral("computed field ") + quoted(field.name));
        }
    };
    // The table's own computed fields are handled first and so come first in the report. Those of
    // the other tables follow, where aggregates alone can be affected.
    for (Table &owner : schema.tables) {
        if (sameText(owner.name, table)) {
            followComputations(owner, true);
            break;
        }
    }
    for (Table &owner : schema.tables) {
        if (!sameText(owner.name, table))
            followComputations(owner, false);
    }

    for (auto form = forms.begin(); form != forms.end(); ++form) {
        for (FormObject &object : form->objects) {
            ObjectSettings &settings = object.settings;
            bool changed = false;
            // The last step is compared first, and then the path is followed from the form's
            // table. In a form over orders, “customer.name” changes when “name” is renamed in
            // customers, but not when it is renamed in orders.
            if (object.binding && sameText(lastStep(*object.binding), name)
                && pathReaches(*object.binding, form->boundTable, table)) {
                object.binding = rewriteLastStep(*object.binding, to);
                changed = true;
            }
            // The label field belongs to the table the choices come from, not to the form's table,
            // so both settings have to match.
            if (isNamed(settings.choicesLabelField, name) && isNamed(settings.choicesFromTable, table)) {
                settings.choicesLabelField = to;
                changed = true;
            }
            if (isNamed(settings.reorderField, name) && isNamed(settings.listTable, table)) {
                settings.reorderField = to;
                changed = true;
            }
            if (settings.columns) {
                // Column paths start at the object's own list table if it names one, and otherwise
                // at the form's table.
                const std::optional<QString> listed = settings.listTable ? settings.listTable : form->boundTable;
                for (ListColumn &column : *settings.columns) {
                    if (sameText(lastStep(column.path), name) && pathReaches(column.path, listed, table)) {
                        column.path = rewriteLastStep(column.path, to);
                        changed = true;
                    }
                }
            }
            if (changed)
                report.changed.append(quoted(form.key()) + QStringLiteral(" ▸ ") + object.name);
        }
    }

    for (auto item = reports.begin(); item != reports.end(); ++item) {
        bool changed = false;
        // Grouping and sorting are matched by their first step, which is a property of the
        // report's own table. A group path “date.year” becomes “day.year” when “date” is renamed
        // to “day”.
        if (sameText(item->table, table)) {
            const QString group = item->groupPath.value_or(QString());
            if (sameText(firstStep(group), name)) {
                item->groupPath = rewriteFirstStep(group, to);
                changed = true;
            }
            for (ReportSort &sort : item->sorts) {
                if (sameText(firstStep(sort.path), name)) {
                    sort.path = rewriteFirstStep(sort.path, to);
                    changed = true;
                }
            }
        }
        // What the bands print: a field, a total, a barcode or a chart names a path from the
        // report's table, which may end on the field through a relationship.
        for (ReportBand &band : item->bands) {
            for (ReportObject &object : band.objects) {
                // Both paths can lead through relationships, so reports over other tables are
                // searched as well. An object without one of them is skipped for that path.
                for (std::optional<QString> *path : {&object.binding, &object.categoryPath}) {
                    if (*path && sameText(lastStep(**path), name) && pathReaches(**path, item->table, table)) {
                        *path = rewriteLastStep(**path, to);
                        changed = true;
                    }
                }
            }
        }
        if (changed)
            report.changed.append(QStringLiteral("report ") + quoted(item.key()));
    }

    // The search compares words and not their meaning, so a field of the same name in another
    // table is listed too.
    noteRemainingMentions(name, report);
    return report;
}

// --- Forms

int BrevastolProject::renameForm(const QString &from, const QString &to)
{
    if (sameText(from, to))
        return 0;
    // The key as stored may be spelled differently from the name passed in; the map, the
    // translations and the script folder are addressed by the stored one.
    const std::optional<QString> key = keyNamed(forms, from);
    if (!key)
        throw BrevastolError(QStringLiteral("There is no form called “%@”."), {from});
    if (keyNamed(forms, to))
        throw BrevastolError(QStringLiteral("There is already a form called “%@”."), {to});
    if (!SchemaRename::isAcceptableName(to))
        throw BrevastolError(QStringLiteral("A form's name is used in code, so it can only contain letters, digits and underscores — “CustomerDetail”, not “Customer detail”."));

    // A map key cannot be changed in place, so the form is taken out and stored again under its
    // new name.
    FormDefinition form = forms.take(*key);
    // A title that differs from the form's name was chosen separately and stays as it is.
    if (sameText(form.title, from))
        form.title = to;
    form.name = to;
    forms.insert(to, form);

    translations.renameForm(*key, to);

    // Moved before the calls are rewritten, so the loops below work on the scripts at their new
    // place.
    moveScripts(QStringLiteral("forms/") + *key + QLatin1Char('/'), QStringLiteral("forms/") + to + QLatin1Char('/'));

    // Counts rewritten script calls, row actions and menu items. The title, the translations and
    // the moved scripts are not included.
    int count = 0;
    static const char *const methods[] = {"open", "isOpen", "close", "bringToFront", "window"};
    for (const char *method : methods) {
        for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
            const QString call = QStringLiteral("forms.") + QLatin1String(method) + QLatin1Char('(') + quote;
            // The closing quote is part of the needle, so renaming “Orders” changes
            // forms.open("Orders") but not forms.open("OrdersCopy"). Each quote character gets a
            // pass of its own and is kept in the result.
            const QString needle = call + from + quote;
            const QString replacement = call + to + quote;
            for (QMap<QString, QString> *scripts : {&applicationScripts, &formScripts}) {
                for (auto it = scripts->begin(); it != scripts->end(); ++it) {
                    const qsizetype occurrences = it.value().count(needle);
                    if (occurrences == 0)
                        continue;
                    it.value().replace(needle, replacement);
                    count += int(occurrences);
                }
            }
        }
    }

    // The renamed form is already back in the map, so row actions with which it opens itself are
    // updated too.
    for (FormDefinition &candidate : forms) {
        for (FormObject &object : candidate.objects) {
            if (!object.settings.rowActions)
                continue;
            for (RowAction &action : *object.settings.rowActions) {
                if (isNamed(action.formName, from)) {
                    action.formName = to;
                    ++count;
                }
            }
        }
    }

    for (ApplicationMenu &menu : menuBar.menus) {
        for (MenuItem &item : menu.items) {
            // An item that opens no form has no form name and is passed over. For the others the
            // kind is built anew with the new name.
            if (const auto opened = item.kind.formName(); opened && sameText(*opened, from)) {
                item.kind = MenuItemKind::openForm(to);
                ++count;
            }
        }
    }
    return count;
}

// --- Variables

SchemaRename::Report BrevastolProject::renameApplicationVariable(const QString &from, const QString &to)
{
    SchemaRename::Report report;
    // Variable names are compared exactly, unlike those of tables and forms, so a change of
    // spelling alone is carried out.
    if (from == to || from.isEmpty() || to.isEmpty())
        return report;
    QList<VariableDeclaration> variables = settings.variables();
    for (VariableDeclaration &variable : variables) {
        if (variable.name == from) {
            variable.name = to;
            // The loop edits a local list, so the new name reaches the settings only through this
            // call.
            settings.setVariables(variables);
            report.changed.append(QStringLiteral("Application → Variables"));
            break;
        }
    }
    // Runs whether or not a declaration was found, so scripts that use an undeclared variable are
    // rewritten as well.
    rewriteScripts(QStringLiteral("application.variable"), from, to, report);
    return report;
}

SchemaRename::Report BrevastolProject::renameFormVariable(const QString &inForm, const QString &from,
                                                          const QString &to)
{
    SchemaRename::Report report;
    if (from == to || from.isEmpty() || to.isEmpty())
        return report;
    const auto form = forms.find(inForm);
    // An unknown form or one without variables is no error; the scripts below are searched all the
    // same.
    if (form != forms.end() && form->variables) {
        for (VariableDeclaration &variable : *form->variables) {
            if (variable.name == from) {
                variable.name = to;
                report.changed.append(inForm + QStringLiteral(" → Variables"));
                break;
            }
        }
    }

    const QString ownFolder = QStringLiteral("forms/") + inForm + QLatin1Char('/');
    const QString needle = QStringLiteral("form.variable.") + from;
    const QString replacement = QStringLiteral("form.variable.") + to;
    for (auto it = formScripts.begin(); it != formScripts.end(); ++it) {
        // “form.variable” is rewritten in this form's own scripts alone. The same text in another
        // form's folder is left as it is.
        if (!it.key().startsWith(ownFolder) || !it.value().contains(needle))
            continue;
        // Renaming “count” changes “form.variable.count” and leaves “form.variable.counter”,
        // because the match must end where the name ends.
        auto [text, count] = rewriting(it.value(), needle, replacement);
        if (count < 1)
            continue;
        it.value() = text;
        report.changed.append(it.key() + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
    }

    // Any script can reach the variable through the form's window, so application scripts and
    // those of other forms are searched here, once for each quote character.
    rewriteScripts(QStringLiteral("forms.window(\"") + inForm + QStringLiteral("\").variable"), from, to, report);
    rewriteScripts(QStringLiteral("forms.window('") + inForm + QStringLiteral("').variable"), from, to, report);
    return report;
}

void BrevastolProject::moveScripts(const QString &oldFolder, const QString &newFolder)
{
    // The entries are gathered first, since removing them during the walk would invalidate its
    // iterator.
    QList<std::pair<QString, QString>> moved;
    for (auto it = formScripts.cbegin(); it != formScripts.cend(); ++it) {
        if (it.key().startsWith(oldFolder))
            moved.append({it.key(), it.value()});
    }
    // The old keys are gone before the first new one is stored, so a new key that equals an old
    // one is not removed again.
    for (const auto &[path, text] : moved)
        formScripts.remove(path);
    // Moving “tables/orders/” to “tables/purchases/” cuts 14 characters off
    // “tables/orders/check.js” and stores “tables/purchases/check.js”. A script already stored
    // under the new key is replaced.
    for (const auto &[path, text] : moved)
        formScripts.insert(newFolder + path.mid(oldFolder.size()), text);
}

} // namespace brevastol
