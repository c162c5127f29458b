#include "SQLite/UUIDStorage.h"

#include <openssl/rand.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace brevastol::UUIDStorage {

namespace {

// Counts the forks of this process. A forked child starts with its parent's unused random
// bytes and would hand out the same ids as the parent, so each thread's store notes the
// count it was filled under and is filled again once the count has moved.
std::atomic<unsigned> forks{0};

struct RandomBytes {
    std::array<unsigned char, 4096> bytes{};
    // All used until the first fill.
    std::size_t used = bytes.size();
    unsigned filledAtFork = 0;
};

} // namespace

QUuid newId()
{
    static std::once_flag watchingForks;
    std::call_once(watchingForks, [] {
        pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });
    });
    thread_local RandomBytes store;
    const unsigned fork = forks.load(std::memory_order_relaxed);
    if (store.filledAtFork != fork || store.used + 16 > store.bytes.size()) {
        // Without OpenSSL's generator the system's own makes each id.
        if (RAND_bytes(store.bytes.data(), int(store.bytes.size())) != 1) {
            store.used = store.bytes.size();
            return QUuid::createUuid();
        }
        store.used = 0;
        store.filledAtFork = fork;
    }
    unsigned char id[16];
    std::memcpy(id, store.bytes.data() + store.used, sizeof id);
    store.used += sizeof id;
    id[6] = (id[6] & 0x0f) | 0x40; // version 4
    id[8] = (id[8] & 0x3f) | 0x80; // the RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(id, sizeof id));
}

SQLiteValue value(const QUuid &uuid)
{
    return SQLiteValue::blob(data(uuid));
}

std::optional<QUuid> uuid(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::blob:
        return uuid(value.asBlob());
    case SQLiteValue::Kind::text:
        return uuidFromText(value.asText());
    default:
        return std::nullopt;
    }
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    // QUuid also accepts braces and other spellings; only the bare 8-4-4-4-12 form counts here.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    const QUuid parsed = QUuid::fromString(text);
    return parsed;
}

QString text(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

QByteArray data(const QUuid &uuid)
{
    return uuid.toRfc4122();
}

std::optional<QUuid> uuid(const QByteArray &bytes)
{
    if (bytes.size() != 16)
        return std::nullopt;
    return QUuid::fromRfc4122(bytes);
}

} // namespace brevastol::UUIDStorage
