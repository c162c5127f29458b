#include "Support/ProcessIdentity.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <optional>

namespace brevastol::ProcessIdentity {

namespace {

// The moment a process started, in clock ticks since the machine booted.
std::optional<QByteArray> startOfProcess(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The program's name in parentheses may hold spaces; the fields after it do not.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    constexpr qsizetype startTimeField = 19;
    if (fields.size() <= startTimeField)
        return std::nullopt;
    return fields.at(startTimeField);
}

QString identityOf(qint64 pid)
{
    return QString::number(pid) + QLatin1Char(':') + QString::fromLatin1(startOfProcess(pid).value_or(QByteArray()));
}

} // namespace

QString current()
{
    return identityOf(QCoreApplication::applicationPid());
}

bool isRunning(const QString &identity)
{
    bool ok = false;
    const qint64 pid = identity.section(QLatin1Char(':'), 0, 0).toLongLong(&ok);
    return ok && pid > 0 && identityOf(pid) == identity;
}

} // namespace brevastol::ProcessIdentity
