#pragma once

#include "Forms/Application/StateInspector.h"

#include <QList>
#include <QSet>
#include <QString>

namespace brevastol {

// What the state pane keeps between its beats: the groups last read, a tick that tells
// the trees their values are new, and the groups folded by the developer.
class StatePaneState {
public:
    // Reading runs JavaScript in the application: never while an edit is open, without a
    // debug run, or while a script runs and the debugger does not hold it.
    static bool mayRefresh(bool isEditing, bool hasRuntime, bool isPaused, bool isRunningScript);
    // Same ids and same rows at the same places; titles, subtitles and paths do not count.
    static bool sameScopes(const QList<StateInspector::Scope> &a, const QList<StateInspector::Scope> &b);

    // Takes a fresh reading; true (and a new tick) when it differs from the groups shown.
    bool take(QList<StateInspector::Scope> scopes);
    void toggleFold(const QString &id);
    bool isFolded(const QString &id) const { return m_folded.contains(id); }

    const QList<StateInspector::Scope> &scopes() const { return m_scopes; }
    qint64 tick() const { return m_tick; }

private:
    QList<StateInspector::Scope> m_scopes;
    QSet<QString> m_folded;
    qint64 m_tick = 0;
};

} // namespace brevastol
