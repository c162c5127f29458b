/*
 * Works out from a script's path which programs run it, and words the answer for display. The
 * folder is tested first, then the file name, and what matches neither runs in the IDE alone. The
 * functions keep no state, so a result depends only on the argument.
 */
#include "navigator/ScriptPlacement.h"

#include <QStringList>

namespace brevastol {

QList<ScriptPlacement::Host> ScriptPlacement::allHosts()
{
    return {Host::ide, Host::singleUser, Host::server, Host::client};
}

QList<ScriptPlacement::Host> ScriptPlacement::hosts(const QString &forPath)
{
    // The prefix must start the path and match in case. It also wins over the file name:
    // "tables/app.onError.js" gives three hosts, while "lib/app.onError.js" gives all four.
    if (forPath.startsWith(QLatin1String("tables/")))
        return {Host::ide, Host::singleUser, Host::server};
    if (forPath.startsWith(QLatin1String("menus/")) || forPath.startsWith(QLatin1String("forms/")))
        return {Host::singleUser, Host::client};
    // Anywhere else only the file name counts, so a trailing "/" is no name of its own.
    const QStringList pieces = forPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An empty path or one made only of slashes has no pieces. It is then compared as it stands,
    // matches no name below and ends at the IDE.
    const QString file = pieces.isEmpty() ? forPath : pieces.last();
    if (file == QLatin1String("app.onStart.js") || file == QLatin1String("app.onQuit.js"))
        return {Host::singleUser, Host::client};
    if (file == QLatin1String("app.onError.js"))
        return allHosts();
    if (file == QLatin1String("app.onDatabaseMigration.js"))
        return {Host::ide, Host::singleUser, Host::server};
    return {Host::ide};
}

QString ScriptPlacement::glyph(Host host)
{
    // Leaving out a default lets compilers warn when Host gains a value that has no case here.
    switch (host) {
    case Host::ide: return QStringLiteral("hammer");
    case Host::singleUser: return QStringLiteral("macwindow");
    case Host::server: return QStringLiteral("server.rack");
    case Host::client: return QStringLiteral("laptopcomputer");
    }
    return {};
}

QString ScriptPlacement::phrase(Host host)
{
    switch (host) {
    case Host::ide: return QStringLiteral("the IDE");
    case Host::singleUser: return QStringLiteral("the single-user application");
    case Host::server: return QStringLiteral("the server");
    case Host::client: return QStringLiteral("the client");
    }
    return {};
}

QString ScriptPlacement::sentence(const QList<Host> &hosts)
{
    QStringList phrases;
    for (const Host host : hosts)
        phrases.append(phrase(host));
    QString joined;
    // value(0) gives an empty string for an empty list, where first() would be invalid.
    if (phrases.size() <= 1) {
        joined = phrases.value(0);
    } else {
        // The last phrase is taken off before the join: three hosts read "the IDE, the single-user
        // application and the server", two have just the "and".
        const QString last = phrases.takeLast();
        joined = phrases.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    return QStringLiteral("Runs in ") + joined + QLatin1Char('.');
}

} // namespace brevastol
