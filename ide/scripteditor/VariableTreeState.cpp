/*
 * Turns values into the flat rows of a tree and runs the one edit that may be open. Open paths and
 * fetched children are kept apart, so closing a row keeps its children, and a row shows them only
 * when both are there. An edit starts in beginEditing and ends in an accepted commit or in
 * cancelEditing.
 */
#include "scripteditor/VariableTreeState.h"

#include <QRegularExpression>

namespace brevastol {

bool VariableTreeState::offersEdit(const Variable &variable, bool hasChange)
{
    using Kind = Variable::Kind;
    return hasChange
           && (variable.kind == Kind::text || variable.kind == Kind::number || variable.kind == Kind::boolean
               || variable.kind == Kind::empty);
}

QString VariableTreeState::shownValue(const Variable &variable)
{
    if (variable.isUnread)
        return QStringLiteral("…");
    // Blanks around a line break go with it, so a value over two lines reads as two parts with one
    // space between.
    static const QRegularExpression lineBreak(QStringLiteral("\\s*\n\\s*"));
    return QString(variable.value).replace(lineBreak, QStringLiteral(" "));
}

QString VariableTreeState::editText(const QString &value)
{
    const auto isQuote = [](QChar c) { return c == u'\u201C' || c == u'\u201D' || c == u'"'; };
    qsizetype start = 0;
    qsizetype end = value.size();
    // Stops at end, so a value of nothing but quotes gives an empty text; “12” gives 12.
    while (start < end && isQuote(value[start]))
        ++start;
    while (end > start && isQuote(value[end - 1]))
        --end;
    return value.mid(start, end - start);
}

QList<VariableTreeState::Row> VariableTreeState::rows(const QList<Variable> &variables) const
{
    QList<Row> result;
    appendRows(variables, 0, result);
    return result;
}

void VariableTreeState::appendRows(const QList<Variable> &variables, int depth, QList<Row> &into) const
{
    for (const Variable &variable : variables) {
        into.append({variable, depth, false});
        if (!m_open.contains(variable.path))
            continue;
        const auto children = m_loaded.constFind(variable.path);
        if (children == m_loaded.cend())
            continue;
        // Fetched but empty gives the extra row; not fetched gives none.
        if (children->isEmpty())
            into.append({variable, depth + 1, true});
        else
            appendRows(*children, depth + 1, into);
    }
}

void VariableTreeState::setGeneration(qint64 generation)
{
    if (generation == m_generation)
        return;
    m_generation = generation;
    m_loaded.clear();
}

void VariableTreeState::toggle(const Variable &variable)
{
    if (!variable.isExpandable)
        return;
    if (m_open.remove(variable.path))
        return;
    m_open.insert(variable.path);
    if (!m_loaded.contains(variable.path))
        m_loaded.insert(variable.path, children ? children(variable.path) : QList<Variable>());
}

void VariableTreeState::beginEditing(const Variable &variable)
{
    m_typed = editText(variable.value);
    m_refused.reset();
    setEditing(variable.path);
}

bool VariableTreeState::commit(const Variable &variable)
{
    // Without a callback nothing is sent and the edit closes as if taken. A refusal leaves it open
    // with the typed text.
    m_refused = change ? change(variable, m_typed) : std::nullopt;
    if (m_refused)
        return false;
    setEditing(std::nullopt);
    m_loaded.clear();
    return true;
}

void VariableTreeState::cancelEditing()
{
    m_refused.reset();
    setEditing(std::nullopt);
}

void VariableTreeState::setEditing(std::optional<QString> path)
{
    const bool was = m_editing.has_value();
    m_editing = std::move(path);
    // Opening, closing and moving straight to another row are reported; closing when nothing is
    // open is not.
    if (editingChanged && (was != m_editing.has_value() || m_editing))
        editingChanged(m_editing.has_value());
}

} // namespace brevastol
