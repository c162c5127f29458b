#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace brevastol {

// Where a client can reach a server: a service that discovery saw on the local network,
// already resolved to its host, addresses and port, or a host and port a user typed.
struct NetworkEndpoint {
    // Empty for a typed host and port.
    QString serviceName;
    QString serviceType;
    QString domain;
    // The host name the service resolved to (such as "office.local"), or the typed host.
    QString host;
    // The addresses the service resolved to, IPv4 before IPv6; empty for a typed host.
    QList<QHostAddress> addresses;
    quint16 port = 0;

    static NetworkEndpoint hostAndPort(const QString &host, quint16 port);

    bool isService() const { return !serviceName.isEmpty(); }
    // A service as its full DNS-SD name ("Office._brevastol._tcp.local." with dots and
    // backslashes in the name escaped), a typed endpoint as host:port ([host]:port
    // for an IPv6 literal). It tells endpoints apart in lists.
    QString description() const;

    bool operator==(const NetworkEndpoint &) const = default;
};

} // namespace brevastol
