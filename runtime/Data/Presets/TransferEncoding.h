#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace brevastol {

// The eight character encodings of text files that imports read and exports write,
// stored by their raw text and converted through ICU.
class TransferEncoding {
public:
    enum Case : unsigned char { utf8, utf8WithBOM, utf16, isoLatin1, isoLatin9, windows1252, windows1250, macRoman };

    constexpr TransferEncoding(Case value = utf8) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    // Exact, case-sensitive match of the raw values.
    static std::optional<TransferEncoding> fromRawValue(const QString &rawValue);
    static QList<TransferEncoding> allCases();
    // A byte-order mark first, then valid UTF-8, else Windows-1252. Never fails.
    static TransferEncoding detected(const QByteArray &bytes);

    QString rawValue() const;
    QString displayName() const;
    // The converter's name (the byte-order mark of utf8WithBOM is handled by the callers).
    const char *stringEncoding() const;
    // The name an XML declaration gives the encoding.
    QString xmlName() const;

    // Strict conversions: none when a byte sequence is not text in this encoding, or a
    // character has no place in it. Nothing is replaced or dropped. UTF-16 is written
    // little-endian after its byte-order mark; it is read by its mark, big-endian without one.
    std::optional<QString> toText(const QByteArray &bytes) const;
    std::optional<QByteArray> toBytes(const QString &text) const;

private:
    Case m_case;
};

namespace TransferEncodings {
// Text from bytes in an encoding named by ICU's name or one of its aliases; none when the
// name is unknown or the bytes are not text in it.
std::optional<QString> toText(const QByteArray &bytes, const char *converterName);
bool isKnownName(const QByteArray &converterName);

// The strict conversion of toText for bytes that arrive piece by piece (a file read in
// chunks), so that a large file is never held whole: a character split between two
// pieces comes out with the second. Answers none once the bytes are not text in the
// encoding; the last piece also answers none when it ends inside a character.
class Decoder {
public:
    explicit Decoder(TransferEncoding encoding);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    std::optional<QString> decode(QByteArrayView bytes, bool last);

private:
    struct Converter;
    TransferEncoding m_encoding;
    std::unique_ptr<Converter> m_converter;
    // The start of a UTF-8 character whose other bytes are still to come.
    QByteArray m_pending;
};
} // namespace TransferEncodings

} // namespace brevastol
