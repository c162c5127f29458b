/*
 * Checks how the machine's network interfaces become the addresses shown to others: reading the
 * system's list, choosing and sorting what is reachable, spotting VPNs, and naming and formatting
 * the result. Reading is given its two system calls as function pointers, so a hand-built list can
 * stand in for the real one; display names are read from a temporary folder. The choosing tests
 * take plain Interface values and need no system at all. Only the last test looks at the real
 * machine, and so it checks rules instead of fixed addresses.
 */
#include "Wire/Discovery/Reachability.h"
#include "Support/RuntimeText.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <cstring>
#include <deque>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

using namespace brevastol;
using Reachability::Address;
using Reachability::Interface;

namespace {

// A usable interface: running and not a loopback. The IPv6 flag comes from the host text, since a
// colon appears in IPv6 addresses but not in IPv4 ones.
Interface up(const char *name, const char *host)
{
    return {QString::fromLatin1(name), QString::fromLatin1(host), QString::fromLatin1(host).contains(QLatin1Char(':')),
            true, false};
}

QStringList ids(const QList<Address> &addresses)
{
    QStringList out;
    for (const Address &address : addresses)
        out.append(address.id());
    return out;
}

// A list shaped like the one getifaddrs hands out, for the reading step.
struct FakeAddressList {
    std::deque<ifaddrs> entries;
    std::deque<sockaddr_storage> addresses;
    std::deque<QByteArray> names;
    int released = 0;

    void add(const char *name, int family, const char *host, unsigned flags, uint32_t scope = 0)
    {
        sockaddr_storage *storage = nullptr;
        // AF_UNSPEC stands for an entry without any address, so its pointer stays null. Other
        // families get zeroed storage, and only the two IP families have a host filled in.
        if (family != AF_UNSPEC) {
            storage = &addresses.emplace_back();
            std::memset(storage, 0, sizeof *storage);
            storage->ss_family = sa_family_t(family);
            if (family == AF_INET)
                inet_pton(AF_INET, host, &reinterpret_cast<sockaddr_in *>(storage)->sin_addr);
            else if (family == AF_INET6) {
                auto *six = reinterpret_cast<sockaddr_in6 *>(storage);
                inet_pton(AF_INET6, host, &six->sin6_addr);
                six->sin6_scope_id = scope;
            }
        }
        ifaddrs &entry = entries.emplace_back();
        // Zeroing also ends the list at this entry, until the next add links its own entry behind
        // it.
        std::memset(&entry, 0, sizeof entry);
        if (name)
            entry.ifa_name = names.emplace_back(name).data();
        entry.ifa_addr = reinterpret_cast<sockaddr *>(storage);
        entry.ifa_flags = flags;
        if (entries.size() > 1)
            entries[entries.size() - 2].ifa_next = &entry;
    }
};

// Plain function pointers carry no state, so the fake calls find their list here. It must be set
// before fakeGet or fakeRelease runs.
FakeAddressList *current = nullptr;

int fakeGet(ifaddrs **list)
{
    *list = current->entries.empty() ? nullptr : &current->entries.front();
    return 0;
}
int failingGet(ifaddrs **)
{
    return -1;
}
void fakeRelease(ifaddrs *)
{
    // Only counts: the memory belongs to the deques and goes with them.
    ++current->released;
}

} // namespace

TEST(ReachabilityTest, ReadingTurnsSystemEntriesIntoInterfaces)
{
    FakeAddressList list;
    constexpr unsigned upRunning = IFF_UP | IFF_RUNNING;
    list.add("lo", AF_INET, "127.0.0.1", upRunning | IFF_LOOPBACK);
    list.add("eth0", AF_UNSPEC, nullptr, upRunning);        // no address
    list.add("eth0", AF_PACKET, nullptr, upRunning);        // link layer, not IP
    list.add("eth0", AF_INET, "192.168.1.20", upRunning);
    // A link-local address with a real interface number as its zone, which can be printed as
    // "fe80::1c2a%lo"; the host must come back without that suffix.
    list.add("eth0", AF_INET6, "fe80::1c2a", upRunning, if_nametoindex("lo"));
    list.add("wlan0", AF_INET6, "2001:db8::7", IFF_UP);    // up but not running
    list.add(nullptr, AF_INET, "10.0.0.1", IFF_RUNNING);
    current = &list;
    // Of seven entries five remain. An interface counts as running only with both flags: wlan0
    // lacks IFF_RUNNING and the nameless one lacks IFF_UP, so both are listed as not running.
    const auto interfaces = Reachability::readInterfaces(fakeGet, fakeRelease);
    EXPECT_EQ(list.released, 1);
    EXPECT_EQ(interfaces, (QList<Interface>{
                              {QStringLiteral("lo"), QStringLiteral("127.0.0.1"), false, true, true},
                              {QStringLiteral("eth0"), QStringLiteral("192.168.1.20"), false, true, false},
                              {QStringLiteral("eth0"), QStringLiteral("fe80::1c2a"), true, true, false},
                              {QStringLiteral("wlan0"), QStringLiteral("2001:db8::7"), true, false, false},
                              {QString(), QStringLiteral("10.0.0.1"), false, false, false},
                          }))
        << "zone suffix cut, flags read, entries without an IP address skipped";

    EXPECT_TRUE(Reachability::readInterfaces(failingGet, fakeRelease).isEmpty());
    EXPECT_EQ(list.released, 1) << "nothing to release when the list could not be read";
    // The list is local to this test, so the pointer must not outlive it.
    current = nullptr;
}

TEST(ReachabilityTest, ChoosingKeepsReachableAddressesInOrder)
{
    const QList<Interface> interfaces{
        up("utun3", "100.101.102.103"),
        up("en1", "10.0.0.8"),
        up("en0", "192.168.1.20"),
        up("en0", "fe80::1c2a"),
        up("en0", "fd00::5"),
        up("en5", "2001:db8::7"),
        up("en5", "FE80::9"),
        up("lo0", "127.0.0.1"),
        up("lo1", "::1"),
        up("en7", "169.254.3.4"),
        {QStringLiteral("en8"), QStringLiteral("10.1.1.1"), false, true, true},    // loopback flag
        {QStringLiteral("en9"), QStringLiteral("10.2.2.2"), false, false, false},  // not running
        up("en10", ""),
        up("en2", "10.9.9.9"),
    };
    const QHash<QString, QString> displayNames{{QStringLiteral("en0"), QStringLiteral("Wi-Fi")},
                                               {QStringLiteral("utun3"), QStringLiteral("Tunnel")}};
    const auto chosen = Reachability::choose(interfaces, displayNames);
    EXPECT_EQ(ids(chosen), (QStringList{QStringLiteral("en0/192.168.1.20"), QStringLiteral("en1/10.0.0.8"),
                                        QStringLiteral("en2/10.9.9.9"), QStringLiteral("en5/2001:db8::7"),
                                        QStringLiteral("utun3/100.101.102.103")}))
        << "en0 loses its IPv6 addresses to its IPv4 one; en5 keeps its only global one; VPN last";
    EXPECT_EQ(chosen[0].label, QStringLiteral("Wi-Fi"));
    EXPECT_EQ(chosen[1].label, QStringLiteral("en1")) << "no display name: the interface name";
    // For a VPN the label is always "VPN" in place of the display name: utun3 has one, "Tunnel",
    // and it is not used.
    EXPECT_EQ(chosen[4], (Address{QStringLiteral("VPN"), QStringLiteral("100.101.102.103"), QStringLiteral("utun3"), true}));
    EXPECT_TRUE(Reachability::choose({}, {}).isEmpty());
}

TEST(ReachabilityTest, NamesSortByCodePointNotNumber)
{
    const auto chosen = Reachability::choose({up("en2", "10.0.0.2"), up("en10", "10.0.0.10"), up("en1", "10.0.0.9"),
                                              up("en1", "10.0.0.10")},
                                             {});
    EXPECT_EQ(ids(chosen), (QStringList{QStringLiteral("en1/10.0.0.10"), QStringLiteral("en1/10.0.0.9"),
                                        QStringLiteral("en10/10.0.0.10"), QStringLiteral("en2/10.0.0.2")}));
}

TEST(ReachabilityTest, VpnByNameOrCarrierGradeNatAddress)
{
    // Name and address decide separately. The tunnel names count as VPN even with an ordinary
    // private address, while en5 says nothing by itself and leaves it to the address. A /10 fixes
    // the top two bits of the second number, so 64 to 127 are inside and 63 and 128 are just
    // outside.
    struct Case {
        const char *name;
        const char *host;
        bool vpn;
    } cases[] = {
        {"utun3", "100.101.102.103", true},
        {"ppp0", "192.168.5.1", true},
        {"ipsec0", "10.0.0.1", true},
        {"tun0", "10.8.0.2", true},     // OpenVPN
        {"wg0", "10.66.0.2", true},     // WireGuard
        {"en5", "100.20.1.1", false},   // below the range
        {"en5", "100.63.255.255", false},
        {"en5", "100.64.0.1", true},
        {"en5", "100.127.255.254", true},
        // Only 100.64.0.0/10 is carrier-grade NAT; 100.128.0.0 and up are ordinary public addresses.
        {"en5", "100.128.0.1", false},
        {"en5", "100.200.0.1", false},
        {"en5", "100.64.1", false},     // three numbers
        {"en5", "100.64.0.1.5", false},
        {"en5", "100.x.64.0.1", true},  // pieces that are no number are dropped
        {"en5", "100.64.300.1", false}, // 300 is dropped, leaving three
        {"en5", "fd00::100:64", false},
        {"eth0", "192.168.1.2", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Reachability::isVPN(up(c.name, c.host)), c.vpn) << c.name << " " << c.host;
}

TEST(ReachabilityTest, AddressWithPort)
{
    Address v4{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20"), QStringLiteral("eth0"), false};
    Address v6{QStringLiteral("eth1"), QStringLiteral("2001:db8::7"), QStringLiteral("eth1"), false};
    EXPECT_EQ(v4.withPort(49152), QStringLiteral("192.168.1.20:49152"));
    // IPv6 needs the brackets, as the port's colon could otherwise be read as part of the address.
    EXPECT_EQ(v6.withPort(8080), QStringLiteral("[2001:db8::7]:8080"));
    EXPECT_EQ(v4.withPort(0), QStringLiteral("192.168.1.20:0"));
    EXPECT_EQ(v4.id(), QStringLiteral("eth0/192.168.1.20"));
}

TEST(ReachabilityTest, DisplayNamesFollowTheKindOfInterface)
{
    test::TemporaryFolder sys;
    // Builds one interface as Linux lists it under /sys/class/net: a folder with a type file that
    // ends in a newline, and subfolders that tell the kind.
    const auto make = [&](const char *name, const char *type, std::initializer_list<const char *> subfolders) {
        sys.writeFile(QString::fromLatin1(name) + QStringLiteral("/type"), type);
        for (const char *sub : subfolders)
            QDir().mkpath(sys.filePath(QString::fromLatin1(name) + QLatin1Char('/') + QString::fromLatin1(sub)));
    };
    // wlan0 has a "device" folder just like enp3s0, so the wireless sign has to win over the
    // Ethernet one. br0 and docker0 share the same type but have no device behind them, and get no
    // name.
    make("wlan0", "1\n", {"wireless", "device"});
    make("wlp2s0", "1\n", {"phy80211", "device"});
    make("enp3s0", "1\n", {"device"});
    make("br0", "1\n", {"bridge"});
    make("docker0", "1\n", {});
    make("tun0", "65534\n", {});
    make("lo", "772\n", {});
    QDir().mkpath(sys.filePath(QStringLiteral("odd")));   // no type file
    const auto names = Reachability::systemDisplayNames(sys.path());
    EXPECT_EQ(names, (QHash<QString, QString>{{QStringLiteral("wlan0"), QStringLiteral("Wi-Fi")},
                                              {QStringLiteral("wlp2s0"), QStringLiteral("Wi-Fi")},
                                              {QStringLiteral("enp3s0"), QStringLiteral("Ethernet")}}));
    EXPECT_TRUE(Reachability::systemDisplayNames(sys.filePath(QStringLiteral("missing"))).isEmpty());

    // The names follow the language in force when they are read. The setting is global, so it is
    // put back to English for the tests that run after this one.
    RuntimeText::use(RuntimeText::Language::german);
    EXPECT_EQ(Reachability::systemDisplayNames(sys.path()).value(QStringLiteral("wlan0")), QStringLiteral("WLAN"));
    RuntimeText::use(RuntimeText::Language::english);
}

TEST(ReachabilityTest, CurrentListsOnlyUsableAddresses)
{
    // Uses the machine's real interfaces. A host without a network gives an empty list, and the
    // test then passes without checking anything.
    for (const Address &address : Reachability::current()) {
        EXPECT_FALSE(address.host.isEmpty());
        EXPECT_FALSE(address.host.startsWith(QLatin1String("127.")));
        EXPECT_NE(address.host, QStringLiteral("::1"));
        EXPECT_FALSE(address.host.toLower().startsWith(QLatin1String("fe80")));
        // A zone such as "%eth0" means something only on this machine, so it must not be part of
        // an address given to others.
        EXPECT_FALSE(address.host.contains(QLatin1Char('%')));
    }
}
