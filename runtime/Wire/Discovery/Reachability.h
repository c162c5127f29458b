#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

struct ifaddrs;

namespace brevastol {

// The addresses under which other computers can reach this one, for the server's status
// window: read from the network interfaces, named as people know the interfaces, VPN
// addresses marked, the most useful address first.
namespace Reachability {

// One address of one interface, as the system reports it.
struct Interface {
    QString name;
    // Numeric, without a zone suffix.
    QString host;
    bool isIPv6 = false;
    // Both up and running.
    bool isUp = false;
    bool isLoopback = false;

    bool operator==(const Interface &) const = default;
};

// One address worth showing.
struct Address {
    // "VPN", else the interface's display name, else its name.
    QString label;
    QString host;
    QString interface;
    bool isVPN = false;

    // The interface name, "/" and the host.
    QString id() const { return interface + QLatin1Char('/') + host; }
    // What a user types into a client: host:port, or [host]:port for an IPv6 address.
    QString withPort(quint16 port) const;

    bool operator==(const Address &) const = default;
};

QList<Address> current();

// One entry per IPv4 or IPv6 address, in the system's order; empty when the system's
// list cannot be read.
QList<Interface> readInterfaces();
// The same from a list shaped like getifaddrs's, read through the given functions.
QList<Interface> readInterfaces(int (*get)(struct ifaddrs **), void (*release)(struct ifaddrs *));

// Interface name → the name people know it by, such as "Wi-Fi" or "Ethernet", in the
// interface language; only for interfaces whose kind the system tells. The folder is the
// kernel's list of network interfaces.
QHash<QString, QString> systemDisplayNames(const QString &interfacesFolder = QStringLiteral("/sys/class/net"));

// Tunnels by name ("utun", "ppp", "ipsec", and Linux's "tun" and "wg"), or an IPv4
// address in the carrier-grade NAT range 100.64.0.0/10 that VPN services hand out.
bool isVPN(const Interface &interface);

// Keeps the usable addresses (up and running, not loopback, not link-local; the IPv6
// addresses of an interface only when it has no IPv4 address), labels them and orders
// them: non-VPN first, then by interface name and host in code point order.
QList<Address> choose(const QList<Interface> &interfaces, const QHash<QString, QString> &displayNames);

} // namespace Reachability

} // namespace brevastol
