/*
 * Guards when the groups may be read again, and keeps a new reading only when ids or rows differ
 * from the one held; the tick rises with each one kept.
 */
#include "scripteditor/StatePaneState.h"

namespace brevastol {

bool StatePaneState::mayRefresh(bool isEditing, bool hasRuntime, bool isPaused, bool isRunningScript)
{
    return !isEditing && hasRuntime && StateInspector::mayLook(isRunningScript, isPaused);
}

bool StatePaneState::sameScopes(const QList<StateInspector::Scope> &a, const QList<StateInspector::Scope> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].rows != b[i].rows)
            return false;
    }
    return true;
}

bool StatePaneState::take(QList<StateInspector::Scope> scopes)
{
    if (sameScopes(scopes, m_scopes))
        return false;
    m_scopes = std::move(scopes);
    ++m_tick;
    return true;
}

void StatePaneState::toggleFold(const QString &id)
{
    // remove tells whether the id was folded, so a second call undoes the first.
    if (!m_folded.remove(id))
        m_folded.insert(id);
}

} // namespace brevastol
