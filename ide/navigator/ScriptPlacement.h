#pragma once

#include <QList>
#include <QString>

namespace brevastol {

// Which of the four programs a script file runs in, from its project path alone: a table's
// event scripts run wherever the table's data lives, form and menu scripts only where
// windows are shown, and the application scripts each where their event happens.
namespace ScriptPlacement {

// In the order every list of hosts is given.
enum class Host { ide, singleUser, server, client };

QList<Host> allHosts();
// Never empty, in the order of allHosts().
QList<Host> hosts(const QString &forPath);
// The symbol standing for the host.
QString glyph(Host host);
// "the IDE", "the single-user application" …
QString phrase(Host host);
// "Runs in the IDE, the single-user application and the server."
QString sentence(const QList<Host> &hosts);

} // namespace ScriptPlacement

} // namespace brevastol
