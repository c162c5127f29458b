/*
 * Turns a list of named byte arrays into one authenticated, encrypted file and back. Writing
 * checks the limits, derives a key from a new salt and the bundle identifier, sorts the entries,
 * seals them one by one into a memory buffer and hands that buffer over in a single file write.
 * Reading maps or loads the file, and parse walks it front to back, deriving the same key from the
 * stored salt and opening the boxes in order. Both directions share the layout constants and the
 * additional data built from index and count, so a change to either side must be mirrored in the
 * other.
 */
#include "Scripting/Engine/ProtectedPayload.h"

#include "SQLite/DatabaseKey.h"
#include "Scripting/Engine/ByteReader.h"
#include "Scripting/Engine/ScriptProtectionKey.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace brevastol {

namespace {

// Twelve bytes is GCM's default nonce length in OpenSSL, which is why seal and open never set one
// on the context.
constexpr qsizetype nonceLength = 12;
constexpr qsizetype tagLength = 16;
constexpr qsizetype saltLength = 32;
// EVP takes int lengths; larger entries go through in pieces of this size.
constexpr qsizetype pieceLength = qsizetype(1) << 30;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

void appendBigEndian(QByteArray &bytes, quint32 value)
{
    // Most significant byte first, whatever the machine's own order: 258 is stored as 00 00 01 02.
    char buffer[4];
    qToBigEndian(value, buffer);
    bytes.append(buffer, 4);
}

// Binds a record to its position and to the number of records, so that moving a record,
// dropping records from the end or changing the declared count all fail to authenticate.
QByteArray additionalData(quint32 index, quint32 count)
{
    // Eight bytes: for the second of three records, index 1 and count 3 give 00 00 00 01 00 00 00
    // 03.
    QByteArray data;
    appendBigEndian(data, index);
    appendBigEndian(data, count);
    return data;
}

QString openSslError()
{
    // Takes the oldest error off this thread's queue. Zero means OpenSSL recorded nothing, as when
    // cipherUpdate gives up over an unexpected output length.
    const unsigned long code = ERR_get_error();
    if (code == 0)
        return QStringLiteral("The cipher failed.");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

bool cipherUpdate(EVP_CIPHER_CTX *context, bool encrypting, const unsigned char *input, qsizetype length,
                  unsigned char *output)
{
    // An input of 2.5 GiB goes through as 1, 1 and 0.5 GiB, all on the same context, so the result
    // is one continuous ciphertext. A length of zero makes no call and succeeds.
    for (qsizetype done = 0; done < length;) {
        const int piece = int(std::min(pieceLength, length - done));
        int written = 0;
        const int ok = encrypting ? EVP_EncryptUpdate(context, output + done, &written, input + done, piece)
                                  : EVP_DecryptUpdate(context, output + done, &written, input + done, piece);
        // GCM gives out as many bytes as it takes in, so input and output can share the one
        // offset.
        if (ok != 1 || written != piece)
            return false;
        done += piece;
    }
    return true;
}

BrevastolError notProtected(const QString &name, const QString &reason)
{
    return BrevastolError(QStringLiteral("“%@” could not be protected."), {name}, reason);
}

// AES-256-GCM in the combined form: nonce, ciphertext, tag.
QByteArray seal(const QByteArray &key, QByteArrayView plaintext, const QByteArray &aad, const QString &name)
{
    // A plaintext of 100 bytes makes a box of 12 + 100 + 16 = 128 bytes. Every byte is filled
    // below before the box is returned, so it starts uninitialized.
    QByteArray box(nonceLength + plaintext.size() + tagLength, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(box.data());
    // Each box gets its own random nonce, since all boxes of a container share one key and GCM
    // breaks down when a nonce repeats under the same key.
    if (RAND_bytes(bytes, int(nonceLength)) != 1)
        throw notProtected(name, openSslError());
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    // The order is fixed: key and nonce, additional data (passed with a null output), plaintext,
    // final step, and only then the tag, which does not exist earlier. The key must hold 32 bytes,
    // because OpenSSL gets only a pointer to it. The final step adds no bytes in GCM, so the tag
    // goes directly behind the ciphertext.
    if (!context
        || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), bytes) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &written, reinterpret_cast<const unsigned char *>(aad.constData()),
                             int(aad.size())) != 1
        || !cipherUpdate(context.get(), true, reinterpret_cast<const unsigned char *>(plaintext.data()),
                         plaintext.size(), bytes + nonceLength)
        || EVP_EncryptFinal_ex(context.get(), bytes + nonceLength + plaintext.size(), &written) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(tagLength),
                               bytes + nonceLength + plaintext.size()) != 1)
        throw notProtected(name, openSslError());
    return box;
}

std::optional<QByteArray> open(const QByteArray &key, QByteArrayView box, const QByteArray &aad)
{
    // The shortest box is 28 bytes, nonce and tag around no ciphertext. Anything shorter would
    // make cipherLength negative.
    if (box.size() < nonceLength + tagLength)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(box.data());
    const qsizetype cipherLength = box.size() - nonceLength - tagLength;
    QByteArray plaintext(cipherLength, Qt::Uninitialized);
    auto *output = reinterpret_cast<unsigned char *>(plaintext.data());
    // The tag is handed over as a copy: OpenSSL's interface takes it as writable memory.
    QByteArray tag(box.sliced(nonceLength + cipherLength).toByteArray());
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    // Decryption fills the output before anything is verified; only the final step compares the
    // tag, which must be set by then. The plaintext therefore leaves this function only after that
    // step succeeds.
    if (!context
        || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), bytes) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &written, reinterpret_cast<const unsigned char *>(aad.constData()),
                             int(aad.size())) != 1
        || !cipherUpdate(context.get(), false, bytes + nonceLength, cipherLength, output)
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(tagLength), tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), output + cipherLength, &written) != 1) {
        // Errors left in the queue would otherwise surface later as the reason openSslError gives
        // for an unrelated failure.
        ERR_clear_error();
        return std::nullopt;
    }
    return plaintext;
}

BrevastolError alteredError()
{
    return BrevastolError(QStringLiteral("This application's program code has been altered and cannot be run. The application needs to be downloaded again."));
}

BrevastolError missingError(const QString &path, const QString &reason)
{
    return BrevastolError(QStringLiteral("This application's program code is missing. The application needs to be downloaded again."), {},
                          path + QStringLiteral(": ") + reason);
}

// Every way a container can be wrong ends in one sentence; which check failed is not told.
std::optional<ProtectedPayload> parse(QByteArrayView contents, const QString &bundleIdentifier)
{
    ByteReader reader(contents);
    const std::optional<QByteArrayView> magic = reader.take(ProtectedPayload::magic().size());
    if (!magic || *magic != ProtectedPayload::magic())
        return std::nullopt;
    const std::optional<quint32> version = reader.takeBigEndianUInt32();
    if (!version || *version != ProtectedPayload::version)
        return std::nullopt;
    const std::optional<QByteArrayView> salt = reader.take(saltLength);
    const std::optional<quint32> count = reader.takeBigEndianUInt32();
    // Only the records are sealed: without one, nothing shows that the container was
    // written for this application at all.
    if (!salt || !count || *count == 0)
        return std::nullopt;
    // The identifier is not stored in the file. A different one yields a different key, so the
    // first box already fails to open.
    const QByteArray key = ScriptProtectionKey::derive(bundleIdentifier, salt->toByteArray());

    ProtectedPayload payload;
    // The count is trusted for nothing but the loop: a count larger than the records
    // present fails at the first missing record, not by reserving memory up front.
    for (quint32 index = 0; index < *count; ++index) {
        // The length covers the whole box, nonce and tag included, but not its own four bytes.
        const std::optional<quint32> length = reader.takeBigEndianUInt32();
        if (!length)
            return std::nullopt;
        const std::optional<QByteArrayView> box = reader.take(*length);
        if (!box)
            return std::nullopt;
        const std::optional<QByteArray> plaintext = open(key, *box, additionalData(index, *count));
        if (!plaintext)
            return std::nullopt;
        // Inside the box are the name's length, the name and then the data. For "a.js" with 10
        // bytes of data that is 4 + 4 + 10 = 18 bytes, and the data starts at 8.
        ByteReader record(*plaintext);
        const std::optional<quint32> nameLength = record.takeBigEndianUInt32();
        if (!nameLength)
            return std::nullopt;
        const std::optional<QByteArrayView> nameBytes = record.take(*nameLength);
        if (!nameBytes)
            return std::nullopt;
        // Stateless makes a sequence cut off at the end of the name count as an error instead of
        // waiting for more input. ConvertInitialBom keeps a leading byte order mark as part of the
        // name, so the name comes back as it was written.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString name = decoder.decode(*nameBytes);
        if (decoder.hasError())
            return std::nullopt;
        // Whatever follows the name is data; it has no length of its own and may be empty.
        const qsizetype dataStart = record.position();
        payload.entries.append(ProtectedPayload::Entry(std::move(name), plaintext->sliced(dataStart)));
    }
    return payload;
}

} // namespace

ProtectedPayload::Entry ProtectedPayload::Entry::withSource(QString name, const QString &source)
{
    return Entry(std::move(name), source.toUtf8());
}

QString ProtectedPayload::Entry::source() const
{
    return QString::fromUtf8(data);
}

const QByteArray &ProtectedPayload::magic()
{
    static const QByteArray bytes = QByteArrayLiteral("BREVASTOL-PAYLOAD");
    return bytes;
}

void ProtectedPayload::write(const QString &path, const QString &bundleIdentifier) const
{
    // The count and the box lengths are stored in 32 bits, so this bounds both.
    constexpr qsizetype largest = std::numeric_limits<quint32>::max();
    // Reading refuses a container without records, so none is written.
    if (entries.isEmpty())
        throw notProtected(QFileInfo(path).fileName(), QStringLiteral("A container holds at least one entry."));
    if (entries.size() > largest)
        throw notProtected(entries.at(largest).name, QStringLiteral("A container holds at most 4294967295 entries."));
    // With a new salt for each write, the key changes too, even for the same entries and
    // identifier.
    const QByteArray salt = DatabaseKey::newSalt();
    const QByteArray key = ScriptProtectionKey::derive(bundleIdentifier, salt);
    const auto count = quint32(entries.size());

    // Names compare as Unicode text: UTF-8 bytes of the composed form order by code
    // point, which for plain ASCII names is their byte order.
    QList<std::pair<QByteArray, const Entry *>> sorted;
    sorted.reserve(entries.size());
    // The pointers refer into entries, which stays unchanged throughout this method. The
    // normalized name serves only as the sort key; the name stored is the entry's own.
    for (const Entry &entry : entries)
        sorted.append({entry.name.normalized(QString::NormalizationForm_C).toUtf8(), &entry});
    // Stable, so entries with equal names keep their order and data() finds the same first one
    // after a round trip.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &left, const auto &right) { return left.first < right.first; });

    QByteArray output;
    // The header takes 17 + 4 + 32 + 4 = 57 bytes.
    qsizetype expected = magic().size() + 4 + saltLength + 4;
    // An upper bound, used only to reserve memory: one UTF-16 unit needs at most three bytes in
    // UTF-8, and a surrogate pair needs four for its two units.
    for (const Entry &entry : entries)
        expected += 4 + nonceLength + 4 + entry.name.size() * 3 + entry.data.size() + tagLength;
    output.reserve(expected);
    output.append(magic());
    appendBigEndian(output, version);
    output.append(salt);
    appendBigEndian(output, count);

    for (quint32 index = 0; index < count; ++index) {
        const Entry &entry = *sorted.at(index).second;
        const QByteArray name = entry.name.toUtf8();
        // The sum equals the size of the finished box and is checked before lengths are narrowed
        // to 32 bits. The fixed parts take 32 bytes, leaving 4294967263 for name and data
        // together.
        if (4 + name.size() + entry.data.size() + nonceLength + tagLength > largest)
            throw notProtected(entry.name, QStringLiteral("An entry holds less than 4 GiB."));
        QByteArray plaintext;
        plaintext.reserve(4 + name.size() + entry.data.size());
        appendBigEndian(plaintext, quint32(name.size()));
        plaintext.append(name);
        plaintext.append(entry.data);
        const QByteArray box = seal(key, plaintext, additionalData(index, count), entry.name);
        appendBigEndian(output, quint32(box.size()));
        output.append(box);
    }
    // Reached only when every entry has been sealed, so a failure before this point does not touch
    // the file at the path.
    writeFileAtomically(path, output);
}

ProtectedPayload ProtectedPayload::read(const QString &path, const QString &bundleIdentifier)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw missingError(path, file.errorString());
    // A container holds every file of a project, starting data included: map it rather
    // than copy it, and open each record as a slice of the mapping.
    const qint64 size = file.size();
    // Declared outside the branch because contents may point into it until parse is done.
    QByteArray copied;
    QByteArrayView contents;
    // The mapping lasts as long as the QFile, which outlives the parse call; the returned entries
    // own their decrypted bytes and do not point into it. An empty file is not mapped: it is read
    // as no bytes, fails at the magic and counts as altered.
    if (uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
        contents = QByteArrayView(mapped, size);
    } else {
        copied = file.readAll();
        // Tells a failed read from a short file, which would otherwise be reported as altered.
        if (file.error() != QFileDevice::NoError)
            throw missingError(path, file.errorString());
        contents = copied;
    }
    std::optional<ProtectedPayload> payload = parse(contents, bundleIdentifier);
    if (!payload)
        throw alteredError();
    return std::move(*payload);
}

std::optional<QByteArray> ProtectedPayload::data(const QString &name) const
{
    // Compares exactly, without normalizing: a name in decomposed form does not find an entry
    // stored in composed form, although write sorts the two as equal.
    for (const Entry &entry : entries)
        if (entry.name == name)
            return entry.data;
    return std::nullopt;
}

std::optional<QString> ProtectedPayload::source(const QString &name) const
{
    // An entry without data gives an empty string; none is returned only when the name is not
    // found.
    std::optional<QByteArray> bytes = data(name);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

} // namespace brevastol
