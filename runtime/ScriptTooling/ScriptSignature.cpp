/*
 * Works out which call surrounds the caret by reading the script from its start up to that
 * position. signature keeps a stack with one entry for each open parenthesis, counts commas on the
 * innermost one and skips quoted text. The entry left on top is looked up by name in the table
 * from known, and its comma count becomes the active parameter. Both the table and the comparison
 * names are built at first use and then shared by later calls.
 */
#include "ScriptTooling/ScriptSignature.h"

#include "Data/Queries/QueryOperator.h"

#include <QHash>

namespace brevastol {

namespace {

// Tests a single UTF-16 unit, so a letter stored as a surrogate pair ends a name.
bool isNameCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == u'_' || character == u'$';
}

// One open parenthesis. A parenthesis that only groups gets an entry too, with an empty name, so
// that its closing partner removes the right one.
struct OpenCall {
    QString name;
    int commas = 0;
};

} // namespace

QString ScriptSignature::Signature::display(const std::function<QString(const QString &)> &mark) const
{
    // An empty mark function leaves the active parameter as it is. With where, active 1 and a mark
    // that adds brackets, the result is "where(path, [comparison], value)".
    QStringList shown;
    for (qsizetype i = 0; i < parameters.size(); ++i)
        shown.append(i == active && mark ? mark(parameters[i]) : parameters[i]);
    return name + u'(' + shown.join(QStringLiteral(", ")) + u')';
}

const QStringList &ScriptSignature::comparisons()
{
    // Filled once by the lambda; the returned reference stays valid because the list is static.
    static const QStringList names = [] {
        QStringList result;
        for (const QueryOperator &operation : QueryOperator::allCases())
            result.append(operation.rawValue());
        return result;
    }();
    return names;
}

const QHash<QString, QStringList> &ScriptSignature::known()
{
    static const QHash<QString, QStringList> calls = [] {
        // Names are read as Latin-1, one byte for each character, so the entries below have to
        // stay within that range.
        const auto list = [](std::initializer_list<const char *> names) {
            QStringList result;
            for (const char *name : names)
                result.append(QString::fromLatin1(name));
            return result;
        };
        QHash<QString, QStringList> result;
        // Each entry needs at least one parameter, because signature takes the list's size less
        // one as the highest active index. A name listed twice would keep the later entry, since
        // insert replaces.
        const std::pair<const char *, QStringList> entries[] = {
            {"where", list({"path", "comparison", "value"})},
            {"whereAny", list({"path", "comparison", "value"})},
            {"orderBy", list({"path", "direction"})},
            {"limit", list({"count"})},
            {"sum", list({"path"})},
            {"average", list({"path"})},
            {"minimum", list({"path"})},
            {"maximum", list({"path"})},
            {"search", list({"text"})},
            {"open", list({"name", "record"})},
            {"isOpen", list({"name"})},
            {"bringToFront", list({"name"})},
            {"window", list({"name"})},
            {"confirm", list({"question", "buttons"})},
            {"prompt", list({"question", "default"})},
            {"alert", list({"text"})},
            {"showError", list({"text"})},
            {"backupTo", list({"path", "settings"})},
            {"restoreFrom", list({"path", "settings"})},
            {"exportTo", list({"path", "settings"})},
            {"importFrom", list({"path", "settings"})},
            {"hashPassword", list({"password"})},
            {"verifyPassword", list({"password", "hash"})},
            {"passwordNeedsRehashing", list({"hash"})},
            {"storeSecret", list({"name", "value"})},
            {"loadSecret", list({"name"})},
            {"removeSecret", list({"name"})},
            {"print", list({"reportName", "collection", "options"})},
            {"openEditor", list({"collection", "reportName"})},
            {"chooseOpen", list({"options"})},
            {"chooseSave", list({"options"})},
            {"canRead", list({"path"})},
            {"canWrite", list({"path"})},
            {"markAsProblem", list({"text"})},
            {"asset", list({"name"})},
            {"readText", list({"path", "options"})},
            {"readLines", list({"path", "options"})},
            {"writeText", list({"path", "text", "options"})},
            {"detectEncoding", list({"path"})},
            {"parse", list({"text"})},
            {"build", list({"element"})},
            {"detect", list({"text"})},
            {"sentiment", list({"text"})},
            {"canTranslate", list({"from", "to"})},
            {"translate", list({"text", "options"})},
            {"ask", list({"question", "options"})},
            {"use", list({"provider", "options"})},
            {"extract", list({"text", "fields"})},
            {"classify", list({"text", "labels"})},
            {"languageName", list({"code"})},
            {"findDialog", list({"savedName"})},
            {"sortDialog", list({"records"})},
            {"saved", list({"name"})},
            {"copy", list({"text"})},
            {"openURL", list({"address"})},
            {"showProgress", list({"text", "options"})},
            {"playSound", list({"name", "options"})},
            {"show", list({"query"})},
            {"load", list({"record"})},
            {"close", list({"result"})},
        };
        for (const auto &[name, parameters] : entries)
            result.insert(QString::fromLatin1(name), parameters);
        return result;
    }();
    return calls;
}

std::optional<ScriptSignature::Signature> ScriptSignature::signature(const QString &text, qsizetype position)
{
    // A position before the text counts as 0 and one past its end as the end, so the loop cannot
    // read outside the text.
    const qsizetype end = std::clamp<qsizetype>(position, 0, text.size());
    QList<OpenCall> stack;
    // Holds the quote character that opened the current string; parentheses, commas and semicolons
    // inside it are ignored. A string still open at the caret does not hide its call: where("na is
    // still where with parameter 0 active.
    std::optional<QChar> quote;
    for (qsizetype index = 0; index < end; ++index) {
        const QChar character = text[index];
        if (quote) {
            // Jumps over the escaped character, so \" does not close the string. A backslash right
            // before the caret merely ends the loop.
            if (character == u'\\')
                ++index;
            else if (character == *quote)
                quote.reset();
            continue;
        }
        switch (character.unicode()) {
        case u'"':
        case u'\'':
        case u'`':
            quote = character;
            break;
        case u'(': {
            // The name is read backwards from the parenthesis and must touch it. The dot in
            // "query.where(" stops the walk, which leaves "where"; "where (" leaves an empty name.
            qsizetype start = index;
            while (start > 0 && isNameCharacter(text[start - 1]))
                --start;
            stack.append({text.mid(start, index - start), 0});
            break;
        }
        case u')':
            // A closing parenthesis without an open one is ignored.
            if (!stack.isEmpty())
                stack.removeLast();
            break;
        case u',':
            // Only the innermost call counts the comma. In where("a", f(1, 2), the middle comma
            // belongs to f and leaves with it, so where ends up with 2.
            if (!stack.isEmpty())
                stack.last().commas += 1;
            break;
        case u';':
            // A statement's end drops every open call, so a parenthesis left unclosed earlier does
            // not capture the lines after it.
            stack.clear();
            break;
        default:
            break;
        }
    }
    if (stack.isEmpty())
        return std::nullopt;
    // Only the innermost entry is considered: inside where(other( an unknown other gives no
    // signature, even though where is known.
    const OpenCall &call = stack.last();
    const auto entry = known().constFind(call.name);
    if (entry == known().cend())
        return std::nullopt;
    Signature result;
    result.name = call.name;
    result.parameters = *entry;
    // Surplus commas stay on the last parameter: limit has one parameter, so after two commas
    // min(2, 0) still gives 0.
    result.active = std::min(call.commas, int(entry->size()) - 1);
    // Exactly one comma puts the caret in the second parameter, the comparison.
    if ((call.name == QLatin1String("where") || call.name == QLatin1String("whereAny")) && call.commas == 1)
        result.choices = comparisons();
    return result;
}

} // namespace brevastol
