/*
 * Finds the word at a position in a script and turns it into a help card, or into a target naming
 * a table or form object. identifier cuts the word out, receiverBefore finds the word before its
 * dot, and that receiver decides whether the schema, the form or the declared variables are asked.
 * variableTables links script variables to tables, so that fields and relationships can be found
 * behind a variable. help and target do not ask isProse, so a caller that wants nothing shown
 * inside strings and comments has to check that itself.
 */
#include "ScriptTooling/ScriptHelp.h"

#include "FormModel/FormDefinition.h"
#include "FormModel/FormEvent.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Schema/Schema.h"
#include "ScriptTooling/ScriptPattern.h"

namespace brevastol {

namespace {

using Help = ScriptHelp::Help;
using Fact = ScriptHelp::Help::Fact;

// A surrogate half is refused, so a character outside the basic plane ends a word. Combining marks
// count, which keeps a letter and its separate accent in one word.
bool isWordCharacter(QChar character)
{
    if (character.isSurrogate())
        return false;
    return character.isLetterOrNumber() || character.isMark() || character == u'_' || character == u'$';
}

Help tableCard(const Table &table, const Schema &schema)
{
    Help card{table.name, QStringLiteral("Table"), {}, Help::Kind::table};
    // Only the visible fields are counted, and the ending follows the number: 0 fields, 1 field, 2
    // fields. The relationship fact below is left out at zero.
    const qsizetype fields = table.visibleFields().size();
    card.facts.append({QString::number(fields) + (fields == 1 ? QStringLiteral(" field") : QStringLiteral(" fields")),
                       QStringLiteral("number")});
    const qsizetype relationships = schema.relationshipsInvolving(table.name).size();
    if (relationships > 0)
        card.facts.append({QString::number(relationships)
                               + (relationships == 1 ? QStringLiteral(" relationship") : QStringLiteral(" relationships")),
                           QStringLiteral("arrow.triangle.branch")});
    if (table.isSearchable.value_or(false))
        card.facts.append({QStringLiteral("full-text search is on"), QStringLiteral("magnifyingglass")});
    if (table.note && !table.note->isEmpty())
        card.facts.append({*table.note, QStringLiteral("text.bubble")});
    return card;
}

Help fieldCard(const Field &field, const Table &table)
{
    Help card{field.name, field.type.displayName() + QStringLiteral(" · field of ") + table.name, {}, Help::Kind::field};
    if (field.required)
        card.facts.append({QStringLiteral("required"), QStringLiteral("asterisk")});
    if (field.unique)
        card.facts.append({QStringLiteral("must be unique"), QStringLiteral("checkmark.seal")});
    if (field.indexed)
        card.facts.append({QStringLiteral("indexed — searching on it is fast"), QStringLiteral("bolt.fill")});
    if (field.type == FieldType::decimal || field.type == FieldType::amount)
        card.facts.append({QString::number(field.scale) + QStringLiteral(" decimal places"), QStringLiteral("number")});
    if (field.note && !field.note->isEmpty())
        card.facts.append({*field.note, QStringLiteral("text.bubble")});
    return card;
}

Help relationshipCard(const RelationshipStep &step)
{
    Help card{step.propertyName,
              QStringLiteral("Relationship · ")
                  + (step.isToOne ? QStringLiteral("one record from ") : QStringLiteral("several records from "))
                  + step.targetTable,
              {},
              Help::Kind::relationship};
    switch (step.relationship.deleteRule) {
    case Relationship::DeleteRule::prevent:
        card.facts.append({QStringLiteral("Deleting is refused while there are linked records"), QStringLiteral("trash")});
        break;
    case Relationship::DeleteRule::cascade:
        card.facts.append({QStringLiteral("Deleting takes the linked records with it"), QStringLiteral("trash")});
        break;
    case Relationship::DeleteRule::nullify:
        card.facts.append({QStringLiteral("Deleting leaves the linked records and empties the link"), QStringLiteral("trash")});
        break;
    }
    // The note on loops concerns relationships that give several records, so a to-one step goes
    // without it.
    if (!step.isToOne)
        card.facts.append({QStringLiteral("A loop over this is one query, not a hundred — the result is remembered until "
                                          "something is written."),
                           QStringLiteral("arrow.triangle.2.circlepath")});
    return card;
}

bool holdsValue(FormObjectKind kind)
{
    switch (kind) {
    case FormObjectKind::textField:
    case FormObjectKind::passwordField:
    case FormObjectKind::textArea:
    case FormObjectKind::numberField:
    case FormObjectKind::dateField:
    case FormObjectKind::checkbox:
    case FormObjectKind::popupMenu:
    case FormObjectKind::recordField:
    case FormObjectKind::list:
    case FormObjectKind::tabs:
    case FormObjectKind::radioGroup:
    case FormObjectKind::segmented:
    case FormObjectKind::progress:
    case FormObjectKind::slider:
    case FormObjectKind::stepper:
    case FormObjectKind::searchField:
    case FormObjectKind::fileWell:
        return true;
    // A kind not listed above counts as holding no value, and formObjectCard then tells the user
    // so. A new kind with a value must be added to the list.
    default:
        return false;
    }
}

Help formObjectCard(const FormObject &object)
{
    Help card{object.name, object.kind.displayName(), {}, Help::Kind::formObject};
    if (object.binding && !object.binding->isEmpty())
        card.facts.append({QStringLiteral("shows ") + *object.binding, QStringLiteral("link")});
    if (holdsValue(object.kind))
        card.facts.append({QStringLiteral("form.") + object.name + QStringLiteral(".value reads and writes what is in it"),
                           QStringLiteral("curlybraces")});
    else
        card.facts.append({QStringLiteral("has no value — only .visible and .enabled"), QStringLiteral("eye")});
    const QList<FormEvent> events = object.kind.events();
    if (!events.isEmpty()) {
        QStringList names;
        for (const FormEvent &event : events)
            names.append(event.rawValue());
        card.facts.append({QStringLiteral("Events: ") + names.join(QStringLiteral(", ")), QStringLiteral("bolt.horizontal")});
    }
    return card;
}

enum class Scope { window, application };

Help variableCard(const QString &name, const QList<VariableDeclaration> &declared, Scope scope)
{
    const bool application = scope == Scope::application;
    Help card{name, application ? QStringLiteral("Variable of this application") : QStringLiteral("Variable of this window"),
              {}, Help::Kind::variable};
    // The first declaration with the name wins. Without one the card still appears, but says that
    // the variable is undeclared and where to declare it, which depends on the scope.
    const auto declaration = std::find_if(declared.cbegin(), declared.cend(),
                                          [&](const VariableDeclaration &candidate) { return candidate.name == name; });
    if (declaration == declared.cend()) {
        card.facts.append({QStringLiteral("not declared — it works, but nothing can help with it"),
                           QStringLiteral("questionmark.circle")});
        card.facts.append({application ? QStringLiteral("declare it under Application → Variables")
                                       : QStringLiteral("declare it in the form's inspector, under Variables"),
                           QStringLiteral("list.bullet.rectangle")});
        return card;
    }
    const QString kindName = declaration->kind.displayName();
    card.facts.append({kindName, QStringLiteral("tag")});
    // A default of blanks alone counts as empty after trimming. For a kind shown as Number with
    // the unreadable default abc, the fact reads: starts as abc — what is typed there is not a
    // number.
    const QString defaultText = declaration->defaultText.value_or(QString()).trimmed();
    QString start = defaultText.isEmpty() ? QStringLiteral("starts empty") : QStringLiteral("starts as ") + defaultText;
    if (!declaration->defaultIsReadable())
        start += QStringLiteral(" — what is typed there is not a ") + kindName.toLower();
    card.facts.append({start, QStringLiteral("arrow.right.to.line")});
    card.facts.append({application ? QStringLiteral("gone when the application quits")
                                   : QStringLiteral("gone when the window closes"),
                       QStringLiteral("clock")});
    if (declaration->note && !declaration->note->isEmpty())
        card.facts.append({*declaration->note, QStringLiteral("text.bubble")});
    return card;
}

} // namespace

// MARK: - Cards

QList<Help::Kind> Help::allKinds()
{
    // kindFromRawValue searches this list, so a kind missing here could not be found by its text
    // even if rawValue knows it.
    return {Kind::table, Kind::field, Kind::relationship, Kind::formObject, Kind::variable, Kind::problem};
}

QString Help::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::table: return QStringLiteral("table");
    case Kind::field: return QStringLiteral("field");
    case Kind::relationship: return QStringLiteral("relationship");
    case Kind::formObject: return QStringLiteral("formObject");
    case Kind::variable: return QStringLiteral("variable");
    case Kind::problem: return QStringLiteral("problem");
    }
    return {};
}

std::optional<Help::Kind> Help::kindFromRawValue(const QString &rawValue)
{
    for (const Kind kind : allKinds()) {
        // Matching is exact, including case: table is found, Table gives nullopt.
        if (Help::rawValue(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

QString Help::symbolName(Kind kind)
{
    switch (kind) {
    case Kind::table: return QStringLiteral("tablecells");
    case Kind::field: return QStringLiteral("textformat.abc");
    case Kind::relationship: return QStringLiteral("arrow.triangle.branch");
    case Kind::formObject: return QStringLiteral("rectangle.on.rectangle");
    case Kind::variable: return QStringLiteral("v.square");
    case Kind::problem: return QStringLiteral("exclamationmark.triangle.fill");
    }
    return {};
}

Help Help::problem(const QString &name, const QString &message, bool isWarning)
{
    return {name, isWarning ? QStringLiteral("Worth a second look") : QStringLiteral("Unknown name"),
            {{message, QStringLiteral("questionmark.circle")}}, Kind::problem};
}

// Joins the title, the summary and then the facts in their order. Empty texts are skipped so that
// they leave no blank lines, and the symbol names of the facts do not appear.
QString Help::asTooltip() const
{
    QStringList lines;
    for (const QString &line : {title, summary}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    for (const Fact &fact : facts) {
        if (!fact.text.isEmpty())
            lines.append(fact.text);
    }
    return lines.join(u'\n');
}

// MARK: - Reading the text

const QSet<QString> &ScriptHelp::keywords()
{
    // identifier refuses these words, so they get neither a card nor a target. The set is built at
    // the first call and shared from then on.
    static const QSet<QString> words{
        QStringLiteral("let"),   QStringLiteral("const"), QStringLiteral("var"),   QStringLiteral("function"),
        QStringLiteral("return"), QStringLiteral("if"),   QStringLiteral("else"),  QStringLiteral("for"),
        QStringLiteral("of"),    QStringLiteral("in"),    QStringLiteral("while"), QStringLiteral("true"),
        QStringLiteral("false"), QStringLiteral("null"),  QStringLiteral("undefined"), QStringLiteral("new"),
        QStringLiteral("this"),  QStringLiteral("typeof"), QStringLiteral("throw"), QStringLiteral("try"),
        QStringLiteral("catch")};
    return words;
}

// Scans from the start of the text up to and including position, because only what came before
// tells whether a quote opens or closes. The answer is the state after that character: in a "b"
// the opening quote at 2 and the b at 3 are prose, the closing quote at 4 is not. The cost grows
// with position.
bool ScriptHelp::isProse(const QString &text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return false;
    enum class Mode { code, lineComment, blockComment, string };
    Mode mode = Mode::code;
    // Only the kind of quote that opened a string ends it, so the apostrophe in "it's" does not.
    QChar quote;
    qsizetype index = 0;
    while (index <= position) {
        const QChar character = text[index];
        const QChar next = index + 1 < text.size() ? text[index + 1] : QChar();
        qsizetype step = 1;
        switch (mode) {
        case Mode::string:
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            if (character == u'\\')
                step = 2;
            else if (character == quote)
                mode = Mode::code;
            break;
        case Mode::lineComment:
            if (character == u'\n')
                mode = Mode::code;
            break;
        case Mode::blockComment:
            // Both characters are consumed; otherwise the slash could start another comment with
            // what follows it.
            if (character == u'*' && next == u'/') {
                mode = Mode::code;
                step = 2;
            }
            break;
        case Mode::code:
            if (character == u'"' || character == u'\'' || character == u'`') {
                mode = Mode::string;
                quote = character;
            } else if (character == u'/' && next == u'*') {
                mode = Mode::blockComment;
                step = 2;
            } else if (character == u'/' && next == u'/') {
                mode = Mode::lineComment;
                step = 2;
            }
            break;
        }
        index += step;
    }
    return mode != Mode::code;
}

// Widens from position in both directions. The search to the left looks at the character before,
// so a position just after a word finds it too: in form.total, 0 to 4 give form and 5 to 9 give
// total. Position 10, the end of the text, gives nothing.
std::optional<ScriptHelp::Word> ScriptHelp::identifier(const QString &text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return std::nullopt;
    qsizetype start = position;
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    qsizetype end = position;
    while (end < text.size() && isWordCharacter(text[end]))
        ++end;
    if (end == start)
        return std::nullopt;
    const QString word = text.mid(start, end - start);
    // A word starting with a digit or $ is refused, so 12 and $x get no card.
    if (!word[0].isLetter() && word[0] != u'_')
        return std::nullopt;
    if (keywords().contains(word))
        return std::nullopt;
    return Word{word, {start, end - start}};
}

std::optional<ScriptHelp::Word> ScriptHelp::receiverBefore(const Word &word, const QString &text)
{
    // Blanks and tabs between the dot and the word are skipped, a line break is not. Only the
    // nearest link is returned: for total in form.variable.total that is variable.
    qsizetype index = word.range.location;
    while (index > 0 && (text[index - 1] == u' ' || text[index - 1] == u'\t'))
        --index;
    if (index == 0 || text[index - 1] != u'.')
        return std::nullopt;
    // The caret just before the dot: the word that ends there.
    return identifier(text, index - 1);
}

ScriptHelp::VariableMap ScriptHelp::variableTables(const QString &text, const Schema &schema)
{
    // The pattern stops after the table name, so let p = database.Person.first() maps p to Person
    // as well. It reads the whole text without regard to scopes, so a name has one entry for all
    // functions.
    static const ScriptPattern assignments(QStringLiteral(
        "(?:(?:let|const|var)\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*database\\.([A-Za-z_][A-Za-z0-9_]*)"));
    VariableMap map;
    for (const ScriptPattern::Match &match : assignments.matches(text)) {
        const QString variable = match.captured(text, 1);
        const QString table = match.captured(text, 2);
        if (!schema.table(table))
            continue;
        const auto existing = map.constFind(variable);
        // An empty table name marks a variable assigned from two different tables. It stays empty
        // afterwards, since no table name equals it, and help gives no card for its members.
        // Repeating the same table changes nothing.
        map.insert(variable, existing != map.cend() && *existing != table ? QString() : table);
    }
    return map;
}

// MARK: - Cards for a position

std::optional<Help> ScriptHelp::help(const QString &text, qsizetype position, const Schema &schema,
                                     const FormDefinition *form, const QList<VariableDeclaration> &applicationVariables)
{
    // Builds the map from the whole text at each call; a caller asking for many positions in one
    // text can build it once and use the other overload.
    return help(text, position, schema, form, variableTables(text, schema), applicationVariables);
}

std::optional<Help> ScriptHelp::help(const QString &text, qsizetype position, const Schema &schema,
                                     const FormDefinition *form, const VariableMap &variables,
                                     const QList<VariableDeclaration> &applicationVariables)
{
    const std::optional<Word> word = identifier(text, position);
    if (!word)
        return std::nullopt;
    const std::optional<Word> receiver = receiverBefore(*word, text);
    const QString receiverText = receiver ? receiver->text : QString();

    // A bare word and one after database are looked up as tables. receiverBefore also returns
    // nothing for keywords and brackets, so Person in this.Person or list().Person counts as bare.
    if (!receiver || receiverText == QLatin1String("database")) {
        if (const std::optional<Table> table = schema.table(word->text))
            return tableCard(*table, schema);
        return std::nullopt;
    }
    if (receiverText == QLatin1String("form")) {
        if (!form)
            return std::nullopt;
        if (const std::optional<FormObject> object = form->object(word->text))
            return formObjectCard(*object);
        return std::nullopt;
    }
    if (receiverText == QLatin1String("variable")) {
        // The receiver variable is not enough, as the word before it decides between window and
        // application. The text must end in the full prefix, without blanks between its parts.
        // With no form the declared list is empty, and the card says not declared.
        const QStringView before = QStringView(text).left(word->range.location);
        if (before.endsWith(QLatin1String("form.variable.")))
            return variableCard(word->text, form ? form->variables.value_or(QList<VariableDeclaration>()) : QList<VariableDeclaration>(),
                                Scope::window);
        if (before.endsWith(QLatin1String("application.variable.")))
            return variableCard(word->text, applicationVariables, Scope::application);
        return std::nullopt;
    }
    const auto mapped = variables.constFind(receiverText);
    // An unknown receiver and the empty mark from variableTables both end here, because no single
    // table stands behind the name.
    if (mapped == variables.cend() || mapped->isEmpty())
        return std::nullopt;
    const std::optional<Table> table = schema.table(*mapped);
    if (!table)
        return std::nullopt;
    // Visible fields come first; a relationship is looked up only when no such field has the name.
    for (const Field &field : table->visibleFields()) {
        if (field.name == word->text)
            return fieldCard(field, *table);
    }
    if (const std::optional<RelationshipStep> step = schema.relationshipStep(table->name, word->text))
        return relationshipCard(*step);
    return std::nullopt;
}

std::optional<ScriptHelp::Target> ScriptHelp::target(const QString &text, qsizetype position, const Schema &schema,
                                                     const FormDefinition *form)
{
    const std::optional<Word> word = identifier(text, position);
    if (!word)
        return std::nullopt;
    const std::optional<Word> receiver = receiverBefore(*word, text);
    // After form, only an existing object gives a target. Other receivers are not told apart as
    // they are in help: the word is looked up as a table whatever stands before the dot.
    if (receiver && receiver->text == QLatin1String("form")) {
        if (!form || !form->object(word->text))
            return std::nullopt;
        return Target::formObject(form->name, word->text);
    }
    if (schema.table(word->text))
        return Target::table(word->text);
    return std::nullopt;
}

} // namespace brevastol
