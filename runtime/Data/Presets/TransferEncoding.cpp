/*
 * Converts between bytes and QString in eight encodings and returns nothing when a conversion
 * fails, instead of text with substitutes. UTF-8 input is checked by isValidUtf8 and then decoded
 * by Qt; other input, and all output, goes through ICU converters made by strictConverter. Decoder
 * does the reading for text that arrives in pieces. It carries an unfinished character from one
 * call to the next, in m_pending for UTF-8 and inside the ICU converter otherwise, so the pieces
 * have to come in order and the final one has to be marked as last.
 */
#include "Data/Presets/TransferEncoding.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace brevastol {

namespace {

// Lets unique_ptr own an ICU converter, so the early returns on failure close it as well.
struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Leave the converter's error as it is, so that the conversion stops. ICU's own STOP
// callbacks let invisible characters such as U+FEFF vanish without a word, which
// would lose them.
void stopAlways(const void *, UConverterFromUnicodeArgs *, const UChar *, int32_t, UChar32, UConverterCallbackReason,
                UErrorCode *)
{
}

// The same for the direction from bytes to text.
void stopAlways(const void *, UConverterToUnicodeArgs *, const char *, int32_t, UConverterCallbackReason, UErrorCode *)
{
}

// A converter that stops at the first byte or character it cannot convert, instead of
// putting a substitute in its place or leaving it out.
Converter strictConverter(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    // The typed pointers choose the matching overload of stopAlways.
    UConverterToUCallback toText = stopAlways;
    UConverterFromUCallback toBytes = stopAlways;
    ucnv_setToUCallBack(converter.get(), toText, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), toBytes, nullptr, nullptr, nullptr, &status);
    // With fallbacks on, ICU may write a merely similar character where the encoding lacks the
    // right one, instead of reporting an error.
    ucnv_setFallback(converter.get(), false);
    // One test covers both callback calls, since ICU functions do nothing when handed a status
    // that has already failed.
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        // Leads outside the three ranges are refused: 0x80 to 0xBF only continue a character, 0xC0
        // and 0xC1 could only begin overlong forms, and 0xF5 upwards would pass U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // Has to come before the loop, which would otherwise read past the end.
        if (end - p < length)
            return false;
        // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x02 to 0x82 and
        // then to 0x20AC, the euro sign.
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, encoded surrogates and values past U+10FFFF are not UTF-8.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += length;
    }
    return true;
}

// How many bytes at the end of the piece begin a character that the piece does not finish.
qsizetype unfinishedUtf8(QByteArrayView bytes)
{
    // Three bytes back are enough, because a character has at most four and an unfinished one at
    // most three. A piece ending in E2 82 passes over 82, finds E2 with length 3 against 2 bytes
    // present, and returns 2; with E2 82 AC at the end the result is 0.
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(bytes.size() - back));
        if ((byte & 0xC0) == 0x80)
            continue;
        // Only a length by the size of the byte: an impossible lead such as F8 counts as 4 and is
        // held back too, until isValidUtf8 refuses it.
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    // No lead byte within reach; whether the bytes are valid is left to isValidUtf8.
    return 0;
}

} // namespace

// Gives Decoder three states: no wrapper means UTF-8, a wrapper with a converter means ICU, and a
// wrapper around null means that the converter could not be made or a conversion has failed.
struct TransferEncodings::Decoder::Converter {
    brevastol::Converter converter;
};

TransferEncodings::Decoder::Decoder(TransferEncoding encoding) : m_encoding(encoding)
{
    if (encoding != TransferEncoding::utf8 && encoding != TransferEncoding::utf8WithBOM)
        m_converter = std::make_unique<Converter>(Converter{strictConverter(encoding.stringEncoding())});
}

// Defined after Converter is complete, which unique_ptr needs in order to delete it.
TransferEncodings::Decoder::~Decoder() = default;

std::optional<QString> TransferEncodings::Decoder::decode(QByteArrayView bytes, bool last)
{
    if (!m_converter) {
        // Checked before Qt's decoder, as toText does, so that nothing is ever replaced.
        QByteArray joined;
        // bytes then points into joined, which is why joined is declared outside this block.
        if (!m_pending.isEmpty()) {
            joined = m_pending;
            joined.append(bytes);
            bytes = joined;
        }
        // The last piece holds nothing back, so a character cut off at the very end fails the
        // check. A euro sign split as E2 and 82 AC gives an empty text first and the sign on the
        // second call.
        const qsizetype whole = last ? bytes.size() : bytes.size() - unfinishedUtf8(bytes);
        const QByteArrayView complete = bytes.first(whole);
        if (!isValidUtf8(complete))
            return std::nullopt;
        QString text = QString::fromUtf8(complete);
        // A copy of its own, since the bytes belong to the caller or to joined.
        m_pending = bytes.sliced(whole).toByteArray();
        return text;
    }
    UConverter *converter = m_converter->converter.get();
    if (!converter)
        return std::nullopt;
    // One byte never gives more than two UTF-16 units in any of these encodings, and a
    // character held back from the last piece gives at most two more.
    QString text(bytes.size() * 2 + 4, Qt::Uninitialized);
    auto *target = reinterpret_cast<UChar *>(text.data());
    const char *source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    // Unless last is set, ICU keeps the bytes of an unfinished character for the next call; with
    // it they are an error.
    ucnv_toUnicode(converter, &target, target + text.size(), &source, source + bytes.size(), nullptr, last, &status);
    if (U_FAILURE(status)) {
        // Without a converter each later call returns nothing too, so decoding cannot resume after
        // a gap.
        m_converter->converter.reset();
        return std::nullopt;
    }
    // ICU has moved target past the last unit written, so the distance from the start is the
    // length.
    text.truncate(target - reinterpret_cast<UChar *>(text.data()));
    return text;
}

std::optional<TransferEncoding> TransferEncoding::fromRawValue(const QString &rawValue)
{
    for (TransferEncoding encoding : allCases()) {
        if (encoding.rawValue() == rawValue)
            return encoding;
    }
    return std::nullopt;
}

QList<TransferEncoding> TransferEncoding::allCases()
{
    // fromRawValue finds only what is listed here, so a new case has to be added here too.
    return {utf8, utf8WithBOM, utf16, isoLatin1, isoLatin9, windows1252, windows1250, macRoman};
}

TransferEncoding TransferEncoding::detected(const QByteArray &bytes)
{
    // Tested before isValidUtf8, because this mark is itself valid UTF-8 and the file would be
    // reported as plain utf8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return utf8WithBOM;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return utf16;
    // Empty input and plain ASCII end here. An accented letter in a single-byte encoding usually
    // breaks the UTF-8 pattern: E9 followed by a space lacks its continuation byte.
    if (isValidUtf8(bytes))
        return utf8;
    // Single-byte encodings carry no mark, so Latin-1 or Mac OS Roman bytes that are not valid
    // UTF-8 come out as this as well.
    return windows1252;
}

QString TransferEncoding::rawValue() const
{
    switch (m_case) {
    case utf8: return QStringLiteral("utf8");
    case utf8WithBOM: return QStringLiteral("utf8WithBOM");
    case utf16: return QStringLiteral("utf16");
    case isoLatin1: return QStringLiteral("isoLatin1");
    case isoLatin9: return QStringLiteral("isoLatin9");
    case windows1252: return QStringLiteral("windows1252");
    case windows1250: return QStringLiteral("windows1250");
    case macRoman: return QStringLiteral("macRoman");
    }
    return {};
}

QString TransferEncoding::displayName() const
{
    switch (m_case) {
    case utf8: return QStringLiteral("UTF-8");
    case utf8WithBOM: return QStringLiteral("UTF-8 with BOM (for Excel)");
    case utf16: return QStringLiteral("UTF-16");
    case isoLatin1: return QStringLiteral("ISO 8859-1 (Latin-1)");
    case isoLatin9: return QStringLiteral("ISO 8859-15 (Latin-9, with €)");
    case windows1252: return QStringLiteral("Windows-1252 (Windows ANSI)");
    case windows1250: return QStringLiteral("Windows-1250 (Central European)");
    case macRoman: return QStringLiteral("Mac OS Roman");
    }
    return {};
}

const char *TransferEncoding::stringEncoding() const
{
    switch (m_case) {
    case utf8:
    case utf8WithBOM: return "UTF-8";
    // Under this name ICU takes the byte order from a leading mark when reading.
    case utf16: return "UTF-16";
    case isoLatin1: return "ISO-8859-1";
    case isoLatin9: return "ISO-8859-15";
    case windows1252: return "windows-1252";
    case windows1250: return "windows-1250";
    case macRoman: return "macintosh";
    }
    return "UTF-8";
}

QString TransferEncoding::xmlName() const
{
    switch (m_case) {
    case utf8:
    case utf8WithBOM: return QStringLiteral("UTF-8");
    case utf16: return QStringLiteral("UTF-16");
    case isoLatin1: return QStringLiteral("ISO-8859-1");
    case isoLatin9: return QStringLiteral("ISO-8859-15");
    case windows1252: return QStringLiteral("windows-1252");
    case windows1250: return QStringLiteral("windows-1250");
    case macRoman: return QStringLiteral("macintosh");
    }
    return {};
}

std::optional<QString> TransferEncoding::toText(const QByteArray &bytes) const
{
    if (m_case == utf8 || m_case == utf8WithBOM) {
        // Checked first so that the common case is one fast pass of Qt's decoder.
        if (!isValidUtf8(bytes))
            return std::nullopt;
        return QString::fromUtf8(bytes);
    }
    return TransferEncodings::toText(bytes, stringEncoding());
}

std::optional<QByteArray> TransferEncoding::toBytes(const QString &text) const
{
    const bool isUtf16 = m_case == utf16;
    // "UTF-16LE" fixes the byte order and writes no mark; the mark is added below.
    Converter converter = strictConverter(isUtf16 ? "UTF-16LE" : stringEncoding());
    if (!converter)
        return std::nullopt;
    const int8_t maximum = ucnv_getMaxCharSize(converter.get());
    // Sized for ICU's worst case, then cut to what was written.
    QByteArray bytes(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), maximum) + 4, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                                            reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    // A character the encoding lacks ends here: a euro sign fails in Latin-1 but converts in
    // Latin-9.
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.truncate(written);
    // "A" becomes FF FE 41 00, beginning with a mark that detected recognises.
    if (isUtf16)
        bytes.prepend("\xFF\xFE", 2);
    return bytes;
}

std::optional<QString> TransferEncodings::toText(const QByteArray &bytes, const char *converterName)
{
    Converter converter = strictConverter(converterName);
    if (!converter)
        return std::nullopt;
    // One byte never gives more than two UTF-16 units in any of these encodings.
    QString text(bytes.size() * 2 + 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    // Takes the end of the bytes as the end of the text, so an incomplete character there is a
    // failure, where Decoder could wait for more.
    const int32_t written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                          bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(written);
    return text;
}

bool TransferEncodings::isKnownName(const QByteArray &converterName)
{
    UErrorCode status = U_ZERO_ERROR;
    // Asks ICU by opening a converter, which is closed again on return.
    Converter converter(ucnv_open(converterName.constData(), &status));
    return U_SUCCESS(status) && converter;
}

} // namespace brevastol
