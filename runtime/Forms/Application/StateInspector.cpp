/*
 * Reads and changes a running application's variables by evaluating JavaScript in its script
 * context. scopes and children give ScriptDebugger a reader made by asking, which turns an
 * expression into a value; the path of a scope is itself such an expression. change goes the other
 * way: it checks mayLook, has literal turn the typed text into JavaScript source and evaluates an
 * assignment. scopes and children make no such check, so their caller must ask mayLook first.
 */
#include "Forms/Application/StateInspector.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "FormModel/JavaScriptLiteral.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace brevastol {

namespace {

using Variable = ScriptDebugger::Variable;
using Kind = Variable::Kind;

const QString sourceName = QStringLiteral("state.js");

// Evaluates in the application's global scope; an expression that throws gives no value.
ScriptDebugger::Reader asking(ApplicationRuntime &runtime)
{
    ScriptContext *context = &runtime.script();
    const std::weak_ptr<const void> alive = runtime.script().lifetime();
    // The reader can be kept longer than the script context exists, so the weak pointer is tested
    // before the raw one is used; afterwards every expression gives an empty value.
    return [context, alive](const QString &expression, bool) -> ScriptValue {
        if (!alive.lock())
            return {};
        try {
            return context->evaluate(expression, sourceName);
        } catch (const std::exception &) {
            return {};
        }
    };
}

// Line breaks are kept, so "5" followed by a newline is refused as a number. Text of nothing but
// blanks becomes empty.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QList<StateInspector::Scope> StateInspector::scopes(ApplicationRuntime &runtime, bool includingEmptySession)
{
    const ScriptDebugger::Reader reader = asking(runtime);
    QList<Scope> result;

    const QString applicationPath = QStringLiteral("__applicationVariables");
    const QList<Variable> applicationRows = ScriptDebugger::children(applicationPath, reader);
    if (!applicationRows.isEmpty() || includingEmptySession) {
        result.append({QStringLiteral("application"), T("This application"), QStringLiteral("application.variable"),
                       applicationPath, noting(applicationRows, runtime.applicationVariables)});
    }

    QHash<QString, int> titlesTaken;
    for (const std::shared_ptr<FormInstance> &form : runtime.openForms()) {
        const QString id = form->idText();
        // The id is written as a quoted JavaScript string, which makes the path an expression that
        // can be evaluated or extended as it stands.
        const QString path = QStringLiteral("__formVariables[") + JavaScriptLiteral::string(id) + QLatin1Char(']');
        const QList<Variable> rows = ScriptDebugger::children(path, reader);
        if (rows.isEmpty())
            continue;
        const FormDefinition &definition = form->definition();
        const QString baseTitle = definition.title.isEmpty() ? definition.name : definition.title;
        // Windows that share a title are told apart by number: two called Orders become "Orders"
        // and "Orders 2". Windows without rows were skipped above and use up no number.
        const int number = ++titlesTaken[baseTitle];
        const QString title = number == 1 ? baseTitle : baseTitle + QLatin1Char(' ') + QString::number(number);
        const QList<VariableDeclaration> declarations = definition.variables.value_or(QList<VariableDeclaration>());
        result.append({id, title, definition.name, path, noting(rows, declarations)});
    }
    return result;
}

QList<ScriptDebugger::Variable> StateInspector::children(const QString &path, ApplicationRuntime &runtime)
{
    return ScriptDebugger::children(path, asking(runtime));
}

bool StateInspector::mayLook(bool scriptIsRunning, bool stoppedAtBreakpoint)
{
    return !scriptIsRunning || stoppedAtBreakpoint;
}

bool StateInspector::mayLook(const ApplicationRuntime &runtime, bool stoppedAtBreakpoint)
{
    return mayLook(runtime.isRunningScript(), stoppedAtBreakpoint);
}

bool StateInspector::canChange(const ScriptDebugger::Variable &variable)
{
    // These are the kinds literal can write; the two lists must stay in step.
    switch (variable.kind) {
    case Kind::text:
    case Kind::number:
    case Kind::boolean:
    case Kind::empty:
        return true;
    default:
        return false;
    }
}

std::optional<QString> StateInspector::change(const QString &path, const QString &text, Kind kind,
                                              ApplicationRuntime &runtime, bool stoppedAtBreakpoint)
{
    if (!mayLook(runtime, stoppedAtBreakpoint)) {
        return T("A script is running. Changing a value now would move it under the line being executed — try again when it has finished.");
    }
    const std::optional<QString> value = literal(text, kind);
    // Text and empty kinds always give a literal, so of the kinds canChange accepts only number
    // and boolean get here.
    if (!value) {
        if (kind == Kind::number)
            return T("“%@” is not a number.", text);
        return T("“%@” is not true or false.", text);
    }
    try {
        // The path goes in as source, so it must be an assignable expression. The value is always
        // a finished literal: typing 1+1 for a number is refused above, not calculated.
        runtime.script().evaluate(path + QStringLiteral(" = ") + *value + QLatin1Char(';'), sourceName);
    } catch (const BrevastolError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

std::optional<QString> StateInspector::literal(const QString &text, ScriptDebugger::Variable::Kind kind)
{
    switch (kind) {
    case Kind::text:
    // An empty value has no type to keep, so what is typed over it becomes text: 12 is stored as
    // the string "12".
    case Kind::empty:
        return JavaScriptLiteral::string(text);
    case Kind::number: {
        // The whole text must match: "5.", ".5" and "+1e3" pass, while "1,5", "0x10" and "" do
        // not. The pattern also keeps out words such as inf and nan, which the number parser would
        // take.
        static const QRegularExpression decimal(
            QRegularExpression::anchoredPattern(QStringLiteral(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)")));
        const QString trimmed = trimmedOfSpacesAndTabs(text);
        if (!decimal.match(trimmed).hasMatch())
            return std::nullopt;
        bool readable = false;
        const double number = QLocale::c().toDouble(trimmed, &readable);
        // A number too large for a double would be written as inf, which JavaScript reads
        // as a name.
        if (!readable || !std::isfinite(number))
            return std::nullopt;
        // Whole numbers below 1e15 are exact in a double and fit a qint64, so they are written as
        // plain digits: "1e3" becomes 1000 and "5." becomes 5.
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        // The shortest digits that read back as the same double, so 0.1 stays 0.1.
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case Kind::boolean: {
        const QString word = trimmedOfSpacesAndTabs(text).toLower();
        if (word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("1"))
            return QStringLiteral("true");
        if (word == QLatin1String("false") || word == QLatin1String("no") || word == QLatin1String("0"))
            return QStringLiteral("false");
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QList<ScriptDebugger::Variable> StateInspector::noting(const QList<ScriptDebugger::Variable> &rows,
                                                       const QList<VariableDeclaration> &declarations)
{
    QHash<QString, QString> notes;
    for (const VariableDeclaration &declaration : declarations) {
        // The first declaration of a name with a note that is not empty wins; later ones are
        // ignored.
        if (declaration.note && !declaration.note->isEmpty() && !notes.contains(declaration.name))
            notes.insert(declaration.name, *declaration.note);
    }
    // Without notes the rows keep whatever note they came with. Otherwise each row's note is
    // replaced below, and a row with no match ends up with none.
    if (notes.isEmpty())
        return rows;
    QList<Variable> noted = rows;
    for (Variable &row : noted) {
        const auto found = notes.constFind(row.name);
        row.note = found != notes.constEnd() ? std::optional(*found) : std::nullopt;
    }
    return noted;
}

} // namespace brevastol
