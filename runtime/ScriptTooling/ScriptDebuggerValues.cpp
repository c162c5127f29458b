// What a stop shows: the rows of its variables, their members, the call stack, watch
// values, and the pause made after a script failed.

#include "ScriptTooling/ScriptDebugger.h"

#include "FormModel/JavaScriptLiteral.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

#include <cmath>

namespace brevastol {

namespace {

using Variable = ScriptDebugger::Variable;
using Kind = Variable::Kind;

// A number as JavaScript's ToInt32 makes it.
qint32 toInt32(double number)
{
    if (!std::isfinite(number))
        return 0;
    // std::fmod keeps the sign of its first argument, so a negative number leaves a remainder
    // below zero and is lifted by 2^32. For example -1 becomes 4294967295 and ends as -1 again,
    // while 4294967297 ends as 1.
    double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    // The step through quint32 matters: wrapped can reach 4294967295, and converting a double
    // beyond the range of qint32 directly is undefined in C++.
    return qint32(quint32(wrapped));
}

bool isTruthy(const ScriptValue &value)
{
    return value.isValid() && value.toBool();
}

// Reads that can run a getter which throws; such a value counts as not there.
ScriptValue propertyOf(const ScriptValue &value, const QString &name)
{
    try {
        return value.property(name);
    } catch (const std::exception &) {
        return {};
    }
}

// A length that cannot be read counts as 0. One of 2^31 or more can wrap to a negative number,
// such as 4294967295 to -1, and the callers then treat the list as empty.
qint32 lengthOf(const ScriptValue &value)
{
    try {
        return toInt32(value.property(QStringLiteral("length")).toNumber());
    } catch (const std::exception &) {
        return 0;
    }
}

// Anything but an array gives an empty list. An element whose read throws still adds an empty
// text, so the result keeps one entry per index.
QStringList textsOf(const ScriptValue &list)
{
    QStringList result;
    if (!list.isArray())
        return result;
    const qint32 length = lengthOf(list);
    for (qint32 index = 0; index < length; ++index) {
        try {
            result.append(list.property(QString::number(index)).toText());
        } catch (const std::exception &) {
            result.append(QString());
        }
    }
    return result;
}

// An empty reader answers with an invalid value, which isNothing counts as missing. Rows are read
// with true as the second argument; the evaluate function of a pause passes false.
ScriptValue ask(const ScriptDebugger::Reader &reader, const QString &expression)
{
    return reader ? reader(expression, true) : ScriptValue();
}

// Null is not nothing: a variable holding null keeps its row, while an undefined or invalid one is
// left out.
bool isNothing(const ScriptValue &value)
{
    return !value.isValid() || value.isUndefined();
}

Variable unreadRow(const QString &name, const QString &path, const QString &value, bool isExpandable, bool isUnread)
{
    Variable row;
    row.name = name;
    row.path = path;
    row.value = value;
    row.kind = Kind::unknown;
    row.isExpandable = isExpandable;
    row.isUnread = isUnread;
    return row;
}

} // namespace

QList<ScriptDebugger::Variable::Kind> ScriptDebugger::Variable::allKinds()
{
    return {Kind::record, Kind::collection, Kind::object,   Kind::text,   Kind::number,
            Kind::boolean, Kind::empty,     Kind::function, Kind::unknown};
}

QString ScriptDebugger::Variable::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::record: return QStringLiteral("record");
    case Kind::collection: return QStringLiteral("collection");
    case Kind::object: return QStringLiteral("object");
    case Kind::text: return QStringLiteral("text");
    case Kind::number: return QStringLiteral("number");
    case Kind::boolean: return QStringLiteral("boolean");
    case Kind::empty: return QStringLiteral("empty");
    case Kind::function: return QStringLiteral("function");
    case Kind::unknown: return QStringLiteral("unknown");
    }
    return {};
}

// The path is an expression that the reader can evaluate again, which is how children opens a row.
QString ScriptDebugger::memberPath(const QString &parent, const QString &name)
{
    return JavaScriptLiteral::member(parent, name);
}

// MARK: Value texts and rows

QString ScriptDebugger::describe(const ScriptValue &value)
{
    if (!value.isValid())
        return QStringLiteral("—");
    if (value.isUndefined())
        return QStringLiteral("undefined");
    if (value.isNull())
        return QStringLiteral("null");
    try {
        if (value.isString())
            return QLatin1Char('"') + value.toText() + QLatin1Char('"');
        return ScriptContext::describe(value);
    } catch (const std::exception &) {
        return QStringLiteral("undefined");
    }
}

ScriptDebugger::Variable ScriptDebugger::describe(const QString &name, const QString &path, const ScriptValue &value,
                                                  bool isProvided)
{
    Variable row;
    row.name = name;
    row.path = path;
    row.value = describe(value);
    row.isProvided = isProvided;
    // The order of these tests decides the kind. A date comes before the object branches, since in
    // JavaScript it is an object and would otherwise become expandable. The record test comes
    // before the array test, so an array with a truthy __isRecord counts as a record.
    if (!value.isValid() || value.isUndefined() || value.isNull()) {
        row.kind = Kind::empty;
    } else if (value.isString() || value.isDate()) {
        row.kind = Kind::text;
    } else if (value.isBoolean()) {
        row.kind = Kind::boolean;
    } else if (value.isNumber()) {
        row.kind = Kind::number;
    } else if (value.isObject() && isTruthy(propertyOf(value, QStringLiteral("__isRecord")))) {
        row.kind = Kind::record;
        row.isExpandable = true;
        const ScriptValue table = propertyOf(value, QStringLiteral("__tableName"));
        if (table.isValid() && !table.isUndefined() && !table.isNull()) {
            try {
                row.value = table.toText() + QStringLiteral(" · ") + row.value;
            } catch (const std::exception &) {
            }
        }
    } else if (value.isArray()) {
        row.kind = Kind::collection;
        // An empty array is not expandable, since children would return no rows for it.
        row.isExpandable = lengthOf(value) > 0;
    } else if (!value.isObject()) {
        row.kind = Kind::unknown;
    } else if (value.isFunction()) {
        row.kind = Kind::function;
    } else {
        row.kind = Kind::object;
        row.isExpandable = true;
    }
    return row;
}

// MARK: The rows of a stop

QList<ScriptDebugger::Variable> ScriptDebugger::variables(const QString &file, int line, const Reader &reader)
{
    QList<Variable> rows;
    // Keeps a name from getting two rows: when record, form or event is also a name in scope, the
    // provided row stays and the local one is skipped.
    QSet<QString> used;
    for (const QString &name : {QStringLiteral("record"), QStringLiteral("form"), QStringLiteral("event")}) {
        const ScriptValue value = ask(reader, name);
        if (isNothing(value))
            continue;
        rows.append(describe(name, name, value, true));
        used.insert(name);
    }
    for (const QString &store : {QStringLiteral("form.variable"), QStringLiteral("application.variable")}) {
        const ScriptValue value = ask(reader, store);
        // A store gets a row only when it holds at least one own key; if reading the keys throws,
        // it is hidden.
        bool remembersSomething = false;
        try {
            remembersSomething = value.isObject() && !value.ownKeys().isEmpty();
        } catch (const std::exception &) {
        }
        if (!remembersSomething || used.contains(store))
            continue;
        rows.append(describe(store, store, value, true));
        used.insert(store);
    }
    // An unknown file or line yields an empty list from value(), so the stop then shows the
    // provided rows alone.
    for (const QString &name : m_namesInScope.value(file).value(line)) {
        if (used.contains(name))
            continue;
        const ScriptValue value = ask(reader, name);
        if (isNothing(value))
            continue;
        rows.append(describe(name, name, value, false));
        used.insert(name);
    }

    // A row has changed when the previous call had the same path with another text. With total at
    // 3 before and 4 now it is marked; a path seen for the first time is not. Texts are compared,
    // so two different objects described alike count as unchanged.
    QHash<QString, QString> values;
    for (Variable &row : rows) {
        const auto previous = m_previousValues.constFind(row.path);
        row.hasChanged = previous != m_previousValues.constEnd() && *previous != row.value;
        values.insert(row.path, row.value);
    }
    // The map is replaced, not merged: a path missing from this stop is forgotten and comes back
    // unmarked. A second call for the same stop would compare it with itself and lose the marks.
    m_previousValues = values;
    return rows;
}

// Keeps the function names from the stack text, in the order of that text. A line such as
// save@script:12:3 gives save; lines without @ are dropped.
QStringList ScriptDebugger::callStack(const Reader &reader)
{
    const ScriptValue answer = ask(reader, QStringLiteral("new Error().stack"));
    if (isNothing(answer))
        return {};
    QString text;
    try {
        text = answer.toText();
    } catch (const std::exception &) {
        return {};
    }
    QStringList names;
    for (const QString &each : text.split(QLatin1Char('\n'))) {
        qsizetype start = 0;
        qsizetype end = each.size();
        while (start < end && (each[start] == u' ' || each[start] == u'\t'))
            ++start;
        while (end > start && (each[end - 1] == u' ' || each[end - 1] == u'\t'))
            --end;
        const QString frame = each.mid(start, end - start);
        const qsizetype at = frame.indexOf(QLatin1Char('@'));
        if (at < 0)
            continue;
        const QString name = frame.left(at);
        // Nameless frames, eval and global code, and frames whose name contains the probe's name
        // are skipped, so that they do not appear as calls of the script.
        if (name.isEmpty() || name == QLatin1String("eval") || name == QLatin1String("eval code")
            || name == QLatin1String("global code") || name.contains(ScriptInstrumentation::probeName()))
            continue;
        names.append(name);
    }
    return names;
}

// Evaluates path anew, so the rows show the present state and not that of the moment the parent
// row was built. A path that no longer gives an object has no rows.
QList<ScriptDebugger::Variable> ScriptDebugger::children(const QString &path, const Reader &reader)
{
    const ScriptValue value = ask(reader, path);
    if (!value.isObject())
        return {};
    QList<Variable> rows;
    // A record is listed by its __fieldNames and __relationshipNames; its other keys do not
    // appear.
    if (isTruthy(propertyOf(value, QStringLiteral("__isRecord")))) {
        for (const QString &field : textsOf(propertyOf(value, QStringLiteral("__fieldNames")))) {
            const QString childPath = memberPath(path, field);
            rows.append(describe(field, childPath, ask(reader, childPath), false));
        }
        // Reading a relationship runs a query: it is read only when its row is opened.
        for (const QString &relationship : textsOf(propertyOf(value, QStringLiteral("__relationshipNames"))))
            rows.append(unreadRow(relationship, memberPath(path, relationship), QStringLiteral("…"), true, true));
        return rows;
    }
    if (value.isArray()) {
        const qint32 length = lengthOf(value);
        if (length <= 0)
            return {};
        for (qint32 index = 0; index < std::min(length, qint32(longestListing)); ++index) {
            const QString name = QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
            const QString childPath = path + name;
            rows.append(describe(name, childPath, ask(reader, childPath), false));
        }
        // The rest is told in one row. If the limit were 100, an array of 250 would give 100
        // element rows and one saying 150 more.
        if (length > longestListing) {
            rows.append(unreadRow(QStringLiteral("…"), path + QStringLiteral(".length"),
                                  T("%@ more", length - longestListing), false, false));
        }
        return rows;
    }
    QStringList keys;
    try {
        keys = value.ownKeys();
    } catch (const std::exception &) {
        return {};
    }
    for (const QString &key : keys.mid(0, longestListing)) {
        const QString childPath = memberPath(path, key);
        rows.append(describe(key, childPath, ask(reader, childPath), false));
    }
    return rows;
}

// MARK: Pauses

ScriptDebugger::Pause ScriptDebugger::makePause(const QString &file, int line, const QString &reason, int hitCount,
                                                const Reader &reader)
{
    Pause pause;
    pause.file = file;
    pause.line = line;
    pause.reason = reason;
    pause.variables = variables(file, line, reader);
    pause.callStack = callStack(reader);
    pause.hitCount = hitCount;
    pause.evaluate = [reader](const QString &expression) {
        return describe(reader ? reader(expression, false) : ScriptValue());
    };
    // The pause may be kept after m_lifetime is released. The weak pointer does not prolong that
    // life, and pause.children returns no rows once it is over.
    const std::weak_ptr<const void> alive = m_lifetime;
    pause.children = [alive, reader](const QString &path) -> QList<Variable> {
        if (!alive.lock())
            return {};
        return children(path, reader);
    };
    return pause;
}

std::optional<ScriptDebugger::Pause> ScriptDebugger::postMortem(const BrevastolError &error)
{
    if (!m_lastScope || !m_lastLocation)
        return std::nullopt;
    // Taking the scope out and clearing the location makes this a one-time answer: a second call
    // returns nothing until both are set again.
    const Reader reader = std::exchange(m_lastScope, nullptr);
    const Location last = *m_lastLocation;
    m_lastLocation.reset();

    // The values are those of the last line passed, which can lie before the failing one.
    Pause pause = makePause(last.file, last.line, error.message(), 1, reader);
    // File and line are replaced only after makePause, which needs the last passed location to
    // find the names in scope. Each falls back to that location by itself when the error lacks it.
    pause.file = error.scriptFile().value_or(last.file);
    pause.line = error.scriptLine().value_or(last.line);
    pause.isPostMortem = true;
    pause.canResume = false;
    // The watches are tied to the failed scope only while m_waits is empty; otherwise the watch
    // state is left alone.
    if (m_waits.isEmpty()) {
        m_postMortemWatch = WatchState{reader, {}};
        refreshWatchValues();
    }
    return pause;
}

} // namespace brevastol
