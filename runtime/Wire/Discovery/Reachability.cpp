/*
 * Turns the system's raw interface list into the short, labelled list of addresses a user can type
 * into a client. current() joins the steps: readInterfaces() copies the system's linked list into
 * plain values, systemDisplayNames() looks up familiar names in a folder, and choose() filters,
 * labels and sorts. The system is touched in the two reading steps, so choose() works on the
 * values it is given. Nothing is kept between calls.
 */
#include "Wire/Discovery/Reachability.h"

#include "Support/RuntimeText.h"
#include "Translations/ScriptLiteral.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

namespace brevastol {

QString Reachability::Address::withPort(quint16 port) const
{
    if (host.contains(QLatin1Char(':')))
        return QLatin1Char('[') + host + QStringLiteral("]:") + QString::number(port);
    return host + QLatin1Char(':') + QString::number(port);
}

QList<Reachability::Interface> Reachability::readInterfaces(int (*get)(struct ifaddrs **),
                                                            void (*release)(struct ifaddrs *))
{
    QList<Interface> interfaces;
    struct ifaddrs *list = nullptr;
    // On failure no list was handed out, so the result stays empty and release is not called.
    if (get(&list) != 0)
        return interfaces;
    for (const struct ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        const struct sockaddr *address = entry->ifa_addr;
        // ifa_addr may be null for an interface without an address, so it is tested before the
        // family is read. On Linux the list also holds packet-level entries, which the family test
        // drops.
        if (!address || (address->sa_family != AF_INET && address->sa_family != AF_INET6))
            continue;
        const socklen_t length = address->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        char host[1025] = {};
        if (getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        QString text = QString::fromUtf8(host, qsizetype(strnlen(host, sizeof host)));
        // A link-local IPv6 address can come with its zone, as in “fe80::1%eth0”; cutting at the
        // percent sign leaves “fe80::1”.
        const qsizetype zone = text.indexOf(QLatin1Char('%'));
        if (zone >= 0)
            text.truncate(zone);
        Interface interface;
        if (entry->ifa_name)
            interface.name = QString::fromUtf8(entry->ifa_name, qsizetype(strnlen(entry->ifa_name, 64)));
        interface.host = text;
        interface.isIPv6 = address->sa_family == AF_INET6;
        interface.isUp = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        interface.isLoopback = entry->ifa_flags & IFF_LOOPBACK;
        interfaces.append(interface);
    }
    release(list);
    return interfaces;
}

QList<Reachability::Interface> Reachability::readInterfaces()
{
    return readInterfaces(::getifaddrs, ::freeifaddrs);
}

QHash<QString, QString> Reachability::systemDisplayNames(const QString &interfacesFolder)
{
    // Linux keeps no display names for its interfaces; what people call them follows from
    // their kind. Wireless ones say so; a physical device of the Ethernet type is Ethernet.
    // Bridges, tunnels and other virtual interfaces have no such name and keep their own.
    QHash<QString, QString> names;
    const QDir folder(interfacesFolder);
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : entries) {
        const QString path = folder.filePath(name);
        // This test comes before the type file because a wireless interface can report the
        // Ethernet type too and would otherwise be named Ethernet.
        if (QFileInfo::exists(path + QStringLiteral("/wireless")) || QFileInfo::exists(path + QStringLiteral("/phy80211"))) {
            names.insert(name, T(QStringLiteral("Wi-Fi")));
            continue;
        }
        QFile type(path + QStringLiteral("/type"));
        if (!type.open(QIODevice::ReadOnly))
            continue;
        // The kernel ends the value with a newline, hence the trim. The type alone is not enough,
        // as virtual interfaces can share it; the “device” entry marks a physical one.
        const bool ethernetType = type.readAll().trimmed() == "1";
        if (ethernetType && QFileInfo::exists(path + QStringLiteral("/device"))
            && !QFileInfo::exists(path + QStringLiteral("/bridge")))
            names.insert(name, T(QStringLiteral("Ethernet")));
    }
    return names;
}

bool Reachability::isVPN(const Interface &interface)
{
    for (const char *prefix : {"utun", "ppp", "ipsec", "tun", "wg"}) {
        if (interface.name.startsWith(QLatin1String(prefix)))
            return true;
    }
    QList<int> numbers;
    for (const QString &piece : interface.host.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = piece.toInt(&ok);
        // toInt() also accepts a sign, so the digit test on the first character keeps “+100” out.
        if (ok && number >= 0 && number <= 255 && piece.front().isDigit())
            numbers.append(number);
    }
    // Carrier-grade NAT is 100.64.0.0 to 100.127.255.255 and nothing else of 100.x.
    return numbers.size() == 4 && numbers[0] == 100 && numbers[1] >= 64 && numbers[1] <= 127;
}

QList<Reachability::Address> Reachability::choose(const QList<Interface> &interfaces,
                                                  const QHash<QString, QString> &displayNames)
{
    QList<Interface> kept;
    for (const Interface &interface : interfaces) {
        const QString &host = interface.host;
        if (!interface.isUp || interface.isLoopback || host.isEmpty() || host.startsWith(QLatin1String("127."))
            || host == QLatin1String("::1") || host.startsWith(QLatin1String("169.254."))
            || host.toLower().startsWith(QLatin1String("fe80")))
            continue;
        kept.append(interface);
    }
    QSet<QString> withIPv4;
    for (const Interface &interface : std::as_const(kept)) {
        if (!interface.isIPv6)
            withIPv4.insert(interface.name);
    }
    QList<Address> addresses;
    for (const Interface &interface : std::as_const(kept)) {
        if (interface.isIPv6 && withIPv4.contains(interface.name))
            continue;
        Address address;
        address.isVPN = isVPN(interface);
        address.label = address.isVPN ? QStringLiteral("VPN") : displayNames.value(interface.name, interface.name);
        address.host = interface.host;
        address.interface = interface.name;
        addresses.append(address);
    }
    // With eth0, wg0 and wlan0 the order is eth0, wlan0, wg0, since the VPN test outranks the
    // names. The sort is stable, so entries equal in all three keep the system's order.
    std::stable_sort(addresses.begin(), addresses.end(), [](const Address &a, const Address &b) {
        if (a.isVPN != b.isVPN)
            return !a.isVPN;
        if (a.interface != b.interface)
            return ScriptLiteral::codePointLess(a.interface, b.interface);
        return ScriptLiteral::codePointLess(a.host, b.host);
    });
    return addresses;
}

QList<Reachability::Address> Reachability::current()
{
    return choose(readInterfaces(), systemDisplayNames());
}

} // namespace brevastol
