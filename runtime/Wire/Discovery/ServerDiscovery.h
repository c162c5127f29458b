#pragma once

#include "Wire/Discovery/NetworkEndpoint.h"
#include "Wire/Discovery/ServiceBrowser.h"
#include "Wire/Discovery/TxtRecord.h"
#include "Wire/Wire.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;

namespace brevastol {

// What servers and clients share to find each other on the local network: the service
// type, what a server tells about itself in its TXT record, and the finder clients browse with.
namespace ServerDiscovery {

inline const QString serviceType = QStringLiteral("_brevastol._tcp");
// The wire protocol version servers advertise and clients require.
constexpr qint64 wireProtocolVersion = Wire::protocolVersion;

// The first 8 bytes of the SHA-256 digest of a channel public key's 32 raw bytes, as 16
// lower-case hexadecimal digits: enough for a paired client to tell its own server from others.
QString keyPrint(const QByteArray &publicKey);

struct Advertisement {
    // The application's bundle identifier followed by ".server".
    QString bundleIdentifier;
    QString fingerprint;
    QString keyPrint;
    // Also the service's instance name on the network.
    QString displayName;
    QString version;

    // "bundle", "fp", "key", "name", "version" and "protocol", in that order. A name or
    // version too long for its entry is shortened after a whole character; a bundle
    // identifier, fingerprint or key print that does not fit throws, because a shortened
    // one would make the server unrecognisable to its clients.
    TxtRecord txtRecord() const;

    bool operator==(const Advertisement &) const = default;
};

struct Found {
    NetworkEndpoint endpoint;
    QString displayName;
    QString fingerprint;
    QString keyPrint;
    QString version;
    qint64 protocolVersion = 0;

    // The endpoint's description: keeps list rows apart.
    QString id() const { return endpoint.description(); }

    // The same build, speaking this protocol version.
    bool matches(const QString &fingerprint) const;
    // Whether this can be the server with that public key; none when it advertised no key print.
    std::optional<bool> isProbably(const QByteArray &publicKey) const;

    // The TXT entries with their defaults: "?" for a missing name or version, empty for
    // a missing fingerprint or key print, 0 for a protocol that is missing or no number.
    static Found make(const NetworkEndpoint &endpoint, const TxtRecord &txt);
    // An optional "+" or "-" and decimal digits only, within 64 bits; else 0.
    static qint64 readProtocolVersion(const QString &text);

    bool operator==(const Found &) const = default;
};

// The servers of one application among a browser's results: only those whose "bundle"
// entry equals the bundle identifier, sorted stably by display name in code point order.
QList<Found> report(const QList<ServiceBrowser::Result> &results, const QString &bundleIdentifier);

// Browses for the servers of one application. The browser runs on a thread of its own
// ("brevastol.discovery"), so a caller may block its own thread while it waits for results.
class Finder {
public:
    using BrowserFactory = std::function<std::unique_ptr<ServiceBrowser>()>;

    // `found` is called on the thread of deliveryContext, which must stay alive while the
    // finder runs, or on the discovery thread itself when there is none. The factory is
    // called on the discovery thread; without one the finder browses through Avahi.
    Finder(const QString &bundleIdentifier, QObject *deliveryContext, BrowserFactory makeBrowser = {});
    // Stops the browser: a finder that is gone reports nothing more.
    ~Finder();
    Finder(const Finder &) = delete;
    Finder &operator=(const Finder &) = delete;

    // Set before start(); gets the complete current list, possibly empty, each time it changes.
    std::function<void(const QList<Found> &)> found;

    // Starts browsing; a second call does nothing.
    void start();
    // Cancels the browser; nothing is delivered after it returns (when called from the
    // discovery thread itself, nothing after the current delivery).
    void stop();

    const QString &bundleIdentifier() const { return m_bundleIdentifier; }

private:
    struct Shared;

    QString m_bundleIdentifier;
    QObject *m_deliveryContext = nullptr;
    BrowserFactory m_makeBrowser;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    QObject *m_anchor = nullptr;
    bool m_started = false;
};

} // namespace ServerDiscovery

} // namespace brevastol
