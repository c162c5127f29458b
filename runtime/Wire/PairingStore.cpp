/*
 * Holds an identity key and a list of devices in memory and, when given a folder, mirrors both to
 * a JSON file. Construction loads the file or makes a fresh identity, and every later write puts
 * out the whole object again. Pairing changes are written by the calling thread, while last-seen
 * times are gathered and written by a background thread that the destructor stops and joins. One
 * mutex guards the list and flags, another puts the writes in sequence, and the write mutex is
 * taken first.
 */
#include "Wire/PairingStore.h"

#include "Wire/KeyFile.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "Support/PrivateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace brevastol {

namespace {

const QString subsystem = QStringLiteral("server");

struct Loaded {
    Curve25519::PrivateKey identity;
    QList<PairingStore::Device> devices;
};

// All or nothing: one unreadable device refuses the whole file. Skipping it instead would let the
// next write drop it from the file for good.
std::optional<Loaded> decode(const QJsonObject &object)
{
    const QJsonValue identity = object.value(QStringLiteral("identity"));
    const QJsonValue devices = object.value(QStringLiteral("devices"));
    if (!identity.isString() || !devices.isArray())
        return std::nullopt;
    auto key = Curve25519::PrivateKey::fromBase64(identity.toString());
    if (!key)
        return std::nullopt;
    Loaded loaded{*key, {}};
    for (const QJsonValue &entry : devices.toArray()) {
        auto device = PairingStore::Device::fromJson(entry);
        if (!device)
            return std::nullopt;
        loaded.devices.append(*std::move(device));
    }
    return loaded;
}

std::optional<QString> fileIn(const std::optional<QString> &directory)
{
    if (!directory)
        return std::nullopt;
    PrivateFile::makeFolder(*directory);
    return QDir(*directory).filePath(QString::fromUtf16(PairingStore::fileName));
}

} // namespace

QJsonObject PairingStore::Device::toJson() const
{
    QJsonObject object{
        {QStringLiteral("key"), key},
        {QStringLiteral("name"), name},
        {QStringLiteral("pairedAt"), KeyFile::toJson(pairedAt)},
    };
    if (lastSeen)
        object.insert(QStringLiteral("lastSeen"), KeyFile::toJson(*lastSeen));
    return object;
}

std::optional<PairingStore::Device> PairingStore::Device::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue key = object.value(QStringLiteral("key"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const auto pairedAt = KeyFile::dateFromJson(object.value(QStringLiteral("pairedAt")));
    if (!key.isString() || !name.isString() || !pairedAt)
        return std::nullopt;
    Device device{key.toString(), name.toString(), *pairedAt, std::nullopt};
    const QJsonValue lastSeen = object.value(QStringLiteral("lastSeen"));
    // Only an absent or null value means never seen. A value that is present but no date refuses
    // the device, and through decode the whole file.
    if (!lastSeen.isUndefined() && !lastSeen.isNull()) {
        device.lastSeen = KeyFile::dateFromJson(lastSeen);
        if (!device.lastSeen)
            return std::nullopt;
    }
    return device;
}

PairingStore::Opened PairingStore::open(const std::optional<QString> &directory)
{
    const auto file = fileIn(directory);
    if (!file)
        return Opened{Curve25519::PrivateKey::generate(), {}, std::nullopt, false};
    const QFileInfo info(*file);
    // exists() follows links, so a link whose target is gone shows up only through isSymLink().
    // Without that test it would pass for a missing file and not be set aside.
    if (info.exists() || info.isSymLink()) {
        if (const auto object = KeyFile::readObject(*file)) {
            if (auto loaded = decode(*object))
                return Opened{std::move(loaded->identity), std::move(loaded->devices), file, false};
        }
        // Reached for unreadable JSON and for JSON that decode refuses. If the move throws, open
        // ends here and no new identity is written over the old file.
        KeyFile::setAside(*file, subsystem);
    }
    return Opened{Curve25519::PrivateKey::generate(), {}, file, true};
}

PairingStore::PairingStore(const std::optional<QString> &directory) : PairingStore(open(directory)) {}

PairingStore::PairingStore(Opened opened)
    : m_identity(std::move(opened.identity)), m_devices(std::move(opened.devices)), m_file(std::move(opened.file))
{
    // Calls persist and not persistOrLog, so that a failure reaches whoever constructs the store.
    // It has to come before the thread starts: an exception here with a running thread would
    // destroy a joinable std::thread and end the process.
    if (opened.isNew)
        persist();
    if (m_file)
        m_lastSeenWriter = std::thread([this] { writeLastSeenTimes(); });
}

PairingStore::~PairingStore()
{
    if (!m_lastSeenWriter.joinable())
        return;
    {
        // Setting the flag under the lock keeps the writer from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_lastSeenChanged.notify_all();
    m_lastSeenWriter.join();
}

void PairingStore::writeLastSeenTimes()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_lastSeenChanged.wait(guard, [this] { return m_lastSeenUnwritten || m_stopping; });
        // The times that come in meanwhile go into the same write.
        m_lastSeenChanged.wait_for(guard, lastSeenInterval, [this] { return m_stopping; });
        // Read before the write, while the lock is still held. A stop that arrives during the
        // write therefore causes one more round, in which neither wait blocks and times stamped
        // meanwhile are still written.
        const bool stopping = m_stopping;
        if (m_lastSeenUnwritten) {
            // persist takes m_lock itself, and the mutex is not recursive, so holding it here
            // would deadlock.
            guard.unlock();
            persistOrLog();
            guard.lock();
        }
        if (stopping)
            return;
    }
}

QList<PairingStore::Device> PairingStore::devices() const
{
    std::lock_guard guard(m_lock);
    return m_devices;
}

bool PairingStore::isAllowed(const Curve25519::PublicKey &key) const
{
    // Devices are matched by key text, and the encoding is done before the lock is taken.
    const QString text = key.base64();
    std::lock_guard guard(m_lock);
    return std::any_of(m_devices.cbegin(), m_devices.cend(), [&](const Device &device) { return device.key == text; });
}

std::optional<QString> PairingStore::name(const Curve25519::PublicKey &key) const
{
    const QString text = key.base64();
    std::lock_guard guard(m_lock);
    for (const Device &device : m_devices) {
        if (device.key == text)
            return device.name;
    }
    return std::nullopt;
}

void PairingStore::allow(const Curve25519::PublicKey &key, const QString &name)
{
    const QString text = key.base64();
    {
        std::lock_guard guard(m_lock);
        for (const Device &device : m_devices) {
            // A device already listed ends the call without a write. New ones go to the end, which
            // keeps the list in pairing order.
            if (device.key == text)
                return;
        }
        m_devices.append(Device{text, name, QDateTime::currentDateTimeUtc(), std::nullopt});
    }
    persistOrLog();
}

void PairingStore::remove(const QString &deviceKey)
{
    {
        std::lock_guard guard(m_lock);
        m_devices.removeIf([&](const Device &device) { return device.key == deviceKey; });
    }
    persistOrLog();
}

void PairingStore::sawDevice(const Curve25519::PublicKey &key)
{
    const QString text = key.base64();
    std::lock_guard guard(m_lock);
    for (Device &device : m_devices) {
        if (device.key == text) {
            device.lastSeen = QDateTime::currentDateTimeUtc();
            // When the flag is already set, the writer has been woken and is waiting out its
            // interval, so this time joins that write. Devices seen at 0, 0.5 and 1.9 seconds
            // normally cost one write at about 2 seconds.
            if (m_file && !m_lastSeenUnwritten) {
                m_lastSeenUnwritten = true;
                m_lastSeenChanged.notify_all();
            }
            return;
        }
    }
}

void PairingStore::persist()
{
    if (!m_file)
        return;
    // Writes run one at a time, each with the devices as they were when it began: the
    // last write to begin holds the newest of everything.
    std::lock_guard writing(m_writeLock);
    QJsonArray devices;
    {
        // Held only while the list is copied, so that lookups do not wait for the disk.
        std::lock_guard guard(m_lock);
        for (const Device &device : m_devices)
            devices.append(device.toJson());
        // Cleared together with the copy: a time stamped later sets it again and gets a write of
        // its own. If this write fails the flag stays clear, and the times wait in memory for the
        // next write.
        m_lastSeenUnwritten = false;
    }
    const QJsonObject object{
        {QStringLiteral("identity"), m_identity.base64()},
        {QStringLiteral("devices"), devices},
    };
    // Runs under m_writeLock alone. m_identity needs no lock because it does not change after
    // construction.
    KeyFile::write(*m_file, object);
}

void PairingStore::persistOrLog()
{
    try {
        persist();
    } catch (const BrevastolError &error) {
        Logbook::shared().warning(error.description(), subsystem);
    }
}

} // namespace brevastol
