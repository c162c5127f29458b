#pragma once

#include "ScriptTooling/ScriptDebugger.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace brevastol {

// What a variable tree remembers while it is shown: which rows are open, the children
// fetched for them, and the one edit that may be open. The rows are flattened from the
// owner's values on every display; children are fetched only when a row is first opened
// and forgotten when the owner says the values are new or a change is accepted.
class VariableTreeState {
public:
    using Variable = ScriptDebugger::Variable;
    using Children = std::function<QList<Variable>(const QString &path)>;
    // The refusal of a typed value, or nothing when it was taken.
    using Change = std::function<std::optional<QString>(const Variable &variable, const QString &typed)>;

    struct Row {
        Variable variable;
        int depth = 0;
        // The "nothing inside" line under an opened value without children.
        bool isEmptyBranch = false;
        bool operator==(const Row &) const = default;
    };

    static constexpr int indentStep = 16;
    static constexpr int rowIndent = 12;
    static constexpr int emptyBranchIndent = 42;
    static int indent(const Row &row)
    {
        return row.depth * indentStep + (row.isEmptyBranch ? emptyBranchIndent : rowIndent);
    }
    // Only simple values can be typed over, and only when the owner takes changes.
    static bool offersEdit(const Variable &variable, bool hasChange);
    // The value as a row shows it: "…" while unread, and on one line.
    static QString shownValue(const Variable &variable);
    // The text an edit starts from: the value without the quotation marks around a text.
    static QString editText(const QString &value);

    Children children;
    Change change;
    // Told when an edit opens or closes.
    std::function<void(bool)> editingChanged;

    QList<Row> rows(const QList<Variable> &variables) const;
    // A new generation of values: the fetched children are forgotten, nothing else.
    void setGeneration(qint64 generation);
    qint64 generation() const { return m_generation; }

    void toggle(const Variable &variable);
    void beginEditing(const Variable &variable);
    void setTyped(const QString &typed) { m_typed = typed; }
    // Sends the typed text; true when it was taken.
    bool commit(const Variable &variable);
    void cancelEditing();

    const QSet<QString> &open() const { return m_open; }
    const QHash<QString, QList<Variable>> &loaded() const { return m_loaded; }
    const std::optional<QString> &editing() const { return m_editing; }
    const QString &typed() const { return m_typed; }
    const std::optional<QString> &refused() const { return m_refused; }

private:
    void appendRows(const QList<Variable> &variables, int depth, QList<Row> &into) const;
    void setEditing(std::optional<QString> path);

    QSet<QString> m_open;
    QHash<QString, QList<Variable>> m_loaded;
    std::optional<QString> m_editing;
    QString m_typed;
    std::optional<QString> m_refused;
    qint64 m_generation = 0;
};

} // namespace brevastol
