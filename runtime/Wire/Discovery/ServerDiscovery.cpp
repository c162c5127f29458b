/*
 * Describes a server in a TXT record and, on the client side, turns browsing results back into a
 * list of servers. Finder::start() sets up a thread with an anchor object; the browser made there
 * hands its result sets to report(), which filters, parses and sorts them, and the list then goes
 * to the found callback, through the delivery context's event loop if there is one. The finder and
 * its queued calls share a small state block whose active flag is checked again at delivery. Set
 * found before start(), which copies it; after stop() a finder cannot be started again.
 */
#include "Wire/Discovery/ServerDiscovery.h"

#include "Wire/Discovery/AvahiBrowser.h"
#include "Support/BrevastolError.h"
#include "Translations/ScriptLiteral.h"

#include <QCryptographicHash>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <limits>

namespace brevastol {

QString ServerDiscovery::keyPrint(const QByteArray &publicKey)
{
    return QString::fromLatin1(QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).left(8).toHex());
}

TxtRecord ServerDiscovery::Advertisement::txtRecord() const
{
    TxtRecord record;
    const auto exact = [&record](const QByteArray &key, const QString &value) {
        if (!record.set(key, value.toUtf8()))
            throw BrevastolError(
                QStringLiteral("The server cannot be announced on the local network: its “%@” entry is longer than 255 bytes."),
                {QString::fromLatin1(key)});
    };
    // The space left for the value is the entry limit less the key and the “=”, so for “name” five
    // bytes less. The entry then fits by construction, which is why the result of set() is not
    // checked.
    const auto shortened = [&record](const QByteArray &key, const QString &value) {
        record.set(key, TxtRecord::fitUtf8(value, TxtRecord::entryLimit - int(key.size()) - 1));
    };
    exact("bundle", bundleIdentifier);
    exact("fp", fingerprint);
    exact("key", keyPrint);
    shortened("name", displayName);
    shortened("version", version);
    exact("protocol", QString::number(wireProtocolVersion));
    return record;
}

bool ServerDiscovery::Found::matches(const QString &expected) const
{
    return fingerprint == expected && protocolVersion == wireProtocolVersion;
}

std::optional<bool> ServerDiscovery::Found::isProbably(const QByteArray &publicKey) const
{
    if (keyPrint.isEmpty())
        return std::nullopt;
    return keyPrint == ServerDiscovery::keyPrint(publicKey);
}

qint64 ServerDiscovery::Found::readProtocolVersion(const QString &text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    if (at == text.size())
        return 0;
    // The negative range reaches one further than the positive, so “-9223372036854775808” is
    // accepted while the same digits without a sign give 0.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        const quint64 digit = c - u'0';
        // Tests for overflow before multiplying. At the positive limit a magnitude of
        // 922337203685477580 may take a 7, since (limit - 7) / 10 equals it, but not an 8, where
        // the quotient is one smaller.
        if (magnitude > (limit - digit) / 10)
            return 0;
        magnitude = magnitude * 10 + digit;
    }
    // The lowest value has no positive counterpart in qint64, so it is returned directly instead
    // of by negating.
    if (negative)
        return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                           : -qint64(magnitude);
    return qint64(magnitude);
}

ServerDiscovery::Found ServerDiscovery::Found::make(const NetworkEndpoint &endpoint, const TxtRecord &txt)
{
    Found found;
    found.endpoint = endpoint;
    found.displayName = txt.text("name").value_or(QStringLiteral("?"));
    found.fingerprint = txt.text("fp").value_or(QString());
    found.keyPrint = txt.text("key").value_or(QString());
    found.version = txt.text("version").value_or(QStringLiteral("?"));
    found.protocolVersion = readProtocolVersion(txt.text("protocol").value_or(QString()));
    return found;
}

QList<ServerDiscovery::Found> ServerDiscovery::report(const QList<ServiceBrowser::Result> &results,
                                                      const QString &bundleIdentifier)
{
    QList<Found> list;
    for (const ServiceBrowser::Result &result : results) {
        if (!result.txt)
            continue;
        const auto bundle = result.txt->text("bundle");
        if (!bundle || *bundle != bundleIdentifier)
            continue;
        list.append(Found::make(result.endpoint, *result.txt));
    }
    std::stable_sort(list.begin(), list.end(), [](const Found &a, const Found &b) {
        return ScriptLiteral::codePointLess(a.displayName, b.displayName);
    });
    return list;
}

namespace {

// The discovery thread's own object: calls are queued to it, and it owns the browser,
// which must be made and destroyed on that thread.
struct Anchor : QObject {
    std::unique_ptr<ServiceBrowser> browser;
};

} // namespace

// Held strongly by the finder and weakly by the queued calls, so a call that runs after the finder
// is gone finds nothing to deliver to.
struct ServerDiscovery::Finder::Shared {
    std::atomic<bool> active{false};
    std::function<void(const QList<Found> &)> found;
};

ServerDiscovery::Finder::Finder(const QString &bundleIdentifier, QObject *deliveryContext, BrowserFactory makeBrowser)
    : m_bundleIdentifier(bundleIdentifier)
    , m_deliveryContext(deliveryContext)
    , m_makeBrowser(std::move(makeBrowser))
    , m_shared(std::make_shared<Shared>())
{
}

ServerDiscovery::Finder::~Finder()
{
    stop();
    // stop() has destroyed the browser on its own thread by now. The thread must have ended before
    // the anchor is deleted from here, because an object of a running thread may still be handling
    // events.
    if (m_thread && QThread::currentThread() != m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_anchor;
        delete m_thread;
    }
}

void ServerDiscovery::Finder::start()
{
    if (m_started)
        return;
    m_started = true;
    m_shared->found = found;
    m_shared->active = true;

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("brevastol.discovery"));
    auto *anchor = new Anchor;
    anchor->moveToThread(m_thread);
    m_anchor = anchor;
    m_thread->start();

    BrowserFactory makeBrowser = m_makeBrowser
        ? m_makeBrowser
        : BrowserFactory([] { return std::make_unique<AvahiBrowser>(); });
    const std::weak_ptr<Shared> weak = m_shared;
    QObject *const context = m_deliveryContext;
    const QString bundle = m_bundleIdentifier;
    QMetaObject::invokeMethod(anchor, [anchor, makeBrowser, weak, context, bundle] {
        {
            const auto shared = weak.lock();
            // stop() may have come before this queued call ran; no browser is made then.
            if (!shared || !shared->active)
                return;
        }
        const auto deliver = [weak](const QList<Found> &list) {
            const auto shared = weak.lock();
            if (shared && shared->active && shared->found)
                shared->found(list);
        };
        anchor->browser = makeBrowser();
        anchor->browser->start(serviceType, [weak, context, bundle, deliver](const QList<ServiceBrowser::Result> &results) {
            if (weak.expired())
                return;
            const QList<Found> list = report(results, bundle);
            // Queued without waiting: the context's thread may itself be blocked in stop(), and
            // waiting for it here would deadlock.
            if (context)
                QMetaObject::invokeMethod(context, [deliver, list] { deliver(list); }, Qt::QueuedConnection);
            else
                deliver(list);
        });
    }, Qt::QueuedConnection);
}

void ServerDiscovery::Finder::stop()
{
    m_shared->active = false;
    // On the discovery thread the blocking call below would wait for itself, so only the flag is
    // cleared there.
    if (!m_thread || QThread::currentThread() == m_thread || !m_thread->isRunning())
        return;
    auto *anchor = static_cast<Anchor *>(m_anchor);
    // Waiting here means the browser is gone on return. The call runs after the one start()
    // queued, so it also destroys a browser that one has just made.
    QMetaObject::invokeMethod(anchor, [anchor] { anchor->browser.reset(); }, Qt::BlockingQueuedConnection);
}

} // namespace brevastol
