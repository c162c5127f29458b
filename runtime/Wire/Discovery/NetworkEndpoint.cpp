/*
 * Builds endpoints from a typed host and port, and renders endpoints as text whose form depends on
 * isService().
 */
#include "Wire/Discovery/NetworkEndpoint.h"

namespace brevastol {

NetworkEndpoint NetworkEndpoint::hostAndPort(const QString &host, quint16 port)
{
    NetworkEndpoint endpoint;
    endpoint.host = host;
    endpoint.port = port;
    return endpoint;
}

QString NetworkEndpoint::description() const
{
    if (isService()) {
        QString name = serviceName;
        // Backslashes are doubled first; the other order would double those that escape the dots.
        // “A.B\C” becomes “A\.B\\C”.
        name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        name.replace(QLatin1Char('.'), QStringLiteral("\\."));
        QString text = name + QLatin1Char('.') + serviceType + QLatin1Char('.') + domain;
        if (!text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        return text;
    }
    // A colon means an IPv6 literal; the brackets separate it from the port.
    if (host.contains(QLatin1Char(':')))
        return QLatin1Char('[') + host + QStringLiteral("]:") + QString::number(port);
    return host + QLatin1Char(':') + QString::number(port);
}

} // namespace brevastol
