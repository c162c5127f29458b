/*
 * Converts field values between the QVariants that scripts, forms and imports hand in and the
 * SQLite values a row stores, and words numbers and amounts as text. On the way in, storageValue()
 * sorts the value by kind, then converts it as the field's type asks or throws an error naming the
 * field and what it was given; on the way out, javaScriptValue() reverses this and answers with an
 * empty value where the stored one does not fit. Amounts are stored as whole minor units and
 * worked out digit by digit, so that no cent is lost to binary fractions.
 */
#include "Data/FieldCodec.h"

#include "Data/StoredFile.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/Field.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"
#include "Support/DateParsing.h"
#include "Support/TextPieces.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

namespace brevastol {

namespace {

// What a value is to this codec, whatever its exact C++ type. An invalid variant is nothing and an
// explicit null is nullObject; both are stored as null. The last kind, which also takes an invalid
// QDateTime, is refused for every field type.
enum class Kind { nothing, nullObject, number, boolean, text, date, bytes, storedFile, other };

Kind kindOf(const QVariant &value)
{
    if (!value.isValid())
        return Kind::nothing;
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::Nullptr:
        return Kind::nullObject;
    case QMetaType::Bool:
        return Kind::boolean;
    case QMetaType::QString:
        return Kind::text;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? Kind::date : Kind::other;
    case QMetaType::QByteArray:
        return Kind::bytes;
    default:
        break;
    }
    // Asked only after the switch, so a boolean keeps its own kind and is described and stored as
    // one.
    if (isNumericVariant(value))
        return Kind::number;
    if (type == qMetaTypeId<StoredFile>())
        return Kind::storedFile;
    return Kind::other;
}

// A number, a boolean, or a text the C library reads whole as a number.
std::optional<double> numeric(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::number:
    case Kind::boolean:
        // A boolean counts as 1 or 0.
        return value.toDouble();
    case Kind::text:
        return SQLiteValue::text(value.toString()).doubleValue();
    default:
        return std::nullopt;
    }
}

const QString &datePattern()
{
    static const QString pattern = CanonicalFormat::date.toString();
    return pattern;
}

const QString &timePattern()
{
    static const QString pattern = CanonicalFormat::time.toString();
    return pattern;
}

// A text is tried as a full timestamp first and as a plain date after that; numbers and other
// kinds give nullopt. A QDateTime is moved to UTC, which can change its day: 00:30 on 2 March at
// two hours ahead of UTC becomes 22:30 on 1 March.
std::optional<QDateTime> coerceDate(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::date:
        return value.toDateTime().toUTC();
    case Kind::text: {
        const QString text = value.toString();
        if (auto moment = CanonicalFormat::dateFromTimestampText(text))
            return moment;
        return DateParsing::sharedReader(datePattern()).read(text);
    }
    default:
        return std::nullopt;
    }
}

// yyyy-MM-dd of a real day.
bool isStoredDateText(const QString &text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return false;
    const auto number = [&text](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text.at(i).unicode();
            // Only ASCII digits count. The -1 fails the tests for at least 1 below, so
            // “2024-0a-10” is refused without an error path of its own.
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // QDate settles the length of months and leap years: “2024-02-29” passes and “2023-02-29” does
    // not.
    return year >= 1 && month >= 1 && day >= 1 && QDate(year, month, day).isValid();
}

bool isValidTime(const QString &text)
{
    return DateParsing::sharedReader(timePattern()).read(text).has_value();
}

// “~/a.png” becomes the home path followed by “/a.png”, since mid(1) keeps the slash. A form such
// as “~other/a.png” is returned unchanged.
QString expandTilde(const QString &path)
{
    if (path == QStringLiteral("~"))
        return QDir::homePath();
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// Strict standard base64: no blanks, no line breaks, padding in place.
std::optional<QByteArray> base64(const QString &text)
{
    // Padded base64 comes in groups of four characters. An empty text passes this test and decodes
    // to zero bytes.
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'+' || c == u'/' || c == u'=';
        // Tested before the character is narrowed to a char, which drops the upper byte: U+0141
        // would otherwise pass as the letter A.
        if (!allowed)
            return std::nullopt;
        ascii.append(char(c));
    }
    // Catches what the alphabet test lets through, such as an equals sign in the middle of the
    // text.
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Bare bytes bring no file name, so the stored file is given its content alone.
SQLiteValue storedFileValue(const QByteArray &bytes)
{
    StoredFile file;
    file.bytes = bytes;
    return SQLiteValue::blob(file.storage());
}

// A whole number exactly as given: a value of an integer type, or a text of a sign and
// digits alone. A double holds whole numbers exactly only up to 2^53, so these never
// pass through one.
std::optional<qint64> exactWholeNumber(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::number:
        switch (value.metaType().id()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return value.toLongLong();
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // An unsigned value above 9223372036854775807 has no signed form. An integer field
            // then tries it as a double, and wholeNumber() refuses it there too.
            if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
                return qint64(value.toULongLong());
            return std::nullopt;
        // Floating-point types are left to the callers, which round them or work them out as
        // decimals.
        default:
            return std::nullopt;
        }
    case Kind::text:
        return SQLiteValue::text(value.toString()).integerValue();
    default:
        return std::nullopt;
    }
}

// A whole number of major units in minor units, when the product fits.
std::optional<qint64> wholeMinorUnits(qint64 whole, const Field &field)
{
    qint64 units = 0;
    // With a scale of 2, 12 becomes 1200. A product outside 64 bits gives nullopt instead of a
    // wrapped number.
    if (__builtin_mul_overflow(whole, qint64(FieldCodec::factor(field)), &units))
        return std::nullopt;
    return units;
}

// The nearest whole number, halves away from zero, when it fits a signed 64-bit value.
std::optional<qint64> wholeNumber(double number)
{
    const double rounded = std::round(number);
    // The bounds are -2^63, which is allowed, and 2^63, which is not. The largest qint64, 2^63 -
    // 1, has no double of its own, so the upper test has to exclude 2^63 itself. Converting a
    // double outside this range, or a NaN, would be undefined.
    if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(rounded);
}

QString numberDescription(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Integer types are printed from integers, because a double would change long ones:
    // 9007199254740993 would come out as 9007199254740992.
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Long || type == QMetaType::Short
        || type == QMetaType::Char || type == QMetaType::SChar)
        return QString::number(value.toLongLong());
    if (type == QMetaType::ULongLong || type == QMetaType::UInt || type == QMetaType::ULong
        || type == QMetaType::UShort || type == QMetaType::UChar)
        return QString::number(value.toULongLong());
    const double number = value.toDouble();
    // Whole doubles below 1e15 are written as plain digits, so 3.0 gives “3” and a million gives
    // “1000000” instead of a form with an exponent.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString valueAsText(const SQLiteValue &value)
{
    return value.textValue().value_or(QString());
}

} // namespace

QVariant FieldCodec::nullObject()
{
    // A valid variant that holds a null pointer, which isNullObject() can tell from an invalid
    // variant, the other empty answer of javaScriptValue().
    return QVariant::fromValue(nullptr);
}

bool FieldCodec::isNullObject(const QVariant &value)
{
    return value.isValid() && value.metaType().id() == QMetaType::Nullptr;
}

int FieldCodec::clampedScale(qint64 scale)
{
    // Keeps the scale within the seven entries of the table in factor(): -1 becomes 0 and 9
    // becomes 6.
    return int(std::clamp<qint64>(scale, 0, 6));
}

double FieldCodec::factor(const Field &field)
{
    static constexpr double factors[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    return factors[clampedScale(field.scale)];
}

namespace {

// A decimal text (a sign, digits with at most one point, an exponent) in minor units, worked
// digit by digit, halves away from zero. None for any other text, or outside 64 bits.
std::optional<qint64> decimalMinorUnits(std::string_view text, qint64 scale)
{
    // The digits are gathered without their point, and the exponent records where it stood:
    // “12.345” becomes the digits 12345 with the exponent -3.
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool afterPoint = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
            if (afterPoint)
                --exponent;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if ((c == 'e' || c == 'E') && !digits.empty()) {
            int shift = 0;
            const char *first = text.data() + i + 1;
            const char *last = text.data() + text.size();
            // from_chars accepts no leading plus sign, so it is stepped over here. An exponent
            // without digits (“1e”) or with something after it (“1e5x”) refuses the whole text.
            if (first < last && *first == '+')
                ++first;
            const auto read = std::from_chars(first, last, shift);
            if (read.ec != std::errc() || read.ptr != last || first == last)
                return std::nullopt;
            exponent += shift;
            break;
        } else {
            return std::nullopt;
        }
    }
    // A sign or a point alone is no number.
    if (digits.empty())
        return std::nullopt;
    // value = digits × 10^exponent; shifting by the scale keeps it exact.
    exponent += FieldCodec::clampedScale(scale);
    const size_t firstNonZero = digits.find_first_not_of('0');
    // Zero returns before the length tests, so “0e50” is 0 and not an overflow. Stripping the
    // leading zeros below makes those tests count significant digits only.
    if (firstNonZero == std::string::npos)
        return 0;
    digits.erase(0, firstNonZero);

    std::string whole = digits;
    bool roundUp = false;
    if (exponent >= 0) {
        // The largest 64-bit value has 19 digits, so anything longer cannot fit. The test also
        // comes before the zeros are appended, so “1e300” never builds a long text.
        if (digits.size() + size_t(exponent) > 19)
            return std::nullopt;
        whole.append(size_t(exponent), '0');
    } else {
        // Widened before the sign is turned, since the lowest int has no positive counterpart.
        const size_t fractionDigits = size_t(-qint64(exponent));
        // At a scale of 2, “0.005” leaves the digit 5 with one fraction digit and rounds up to 1,
        // “0.004” gives 0, and “0.0009” has two fraction digits for its single 9, so it gives 0 as
        // well.
        if (fractionDigits >= digits.size()) {
            // Everything is fraction: only a leading digit of 5 or more counts, and only
            // when it stands right after the point.
            roundUp = fractionDigits == digits.size() && digits[0] >= '5';
            whole.clear();
        } else {
            // “12.345” at a scale of 2 has the exponent -1: the whole part is 1234, and the first
            // digit cut off, a 5, rounds it up to 1235. Later digits cannot change the outcome.
            whole = digits.substr(0, digits.size() - fractionDigits);
            roundUp = digits[digits.size() - fractionDigits] >= '5';
        }
    }
    if (whole.size() > 19)
        return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (const char c : whole)
        magnitude = magnitude * 10 + unsigned(c - '0');
    // Rounding works on the magnitude and the sign comes last, so halves go away from zero on both
    // sides: “-12.345” at a scale of 2 gives -1235.
    if (roundUp)
        magnitude += 1;
    // The negative side reaches one further: -9223372036854775808 fits, and the same digits
    // without the sign do not.
    const unsigned __int128 limit = negative ? (unsigned __int128)(9223372036854775807ULL) + 1
                                             : (unsigned __int128)(9223372036854775807ULL);
    if (magnitude > limit)
        return std::nullopt;
    if (negative)
        return qint64(-(__int128)magnitude);
    return qint64(magnitude);
}

} // namespace

std::optional<qint64> FieldCodec::minorUnits(double value, qint64 scale)
{
    // NaN and the infinities have no decimal digits to work with.
    if (!std::isfinite(value))
        return std::nullopt;
    // The shortest decimal text that reads back as the same double is the amount the
    // user meant: 12.345, not 12.3449999….
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    // It may use an exponent, as in 1e+20, which decimalMinorUnits() reads as well.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (written.ec != std::errc())
        return std::nullopt;
    return decimalMinorUnits(std::string_view(buffer, size_t(written.ptr - buffer)), scale);
}

std::optional<qint64> FieldCodec::exactMinorUnits(const QString &text, qint64 scale)
{
    // Blanks around the text are dropped, but one inside it, as in “1 000”, makes
    // decimalMinorUnits() refuse it. The byte array is a named variable because the view below
    // points into it.
    const QByteArray latin = text.trimmed().toLatin1();
    return decimalMinorUnits(std::string_view(latin.constData(), size_t(latin.size())), scale);
}

QString FieldCodec::amountText(qint64 units, qint64 scale)
{
    const int places = clampedScale(scale);
    // The magnitude is worked unsigned, so that the most negative amount has one too.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    // Padding to one digit more than the decimal places leaves a digit before the point: 5 at a
    // scale of 2 becomes “005” and then “0.05”, and -1234 becomes “-12.34”.
    QString digits = QString::number(magnitude).rightJustified(places + 1, QLatin1Char('0'));
    if (places > 0)
        digits.insert(digits.size() - places, QLatin1Char('.'));
    return units < 0 ? QLatin1Char('-') + digits : digits;
}

// Null and blobs have no plain text and give nullopt, which a caller can tell from an empty text.
std::optional<QString> FieldCodec::plainText(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
        return QString::number(value.asInteger());
    case SQLiteValue::Kind::real:
        return shortestText(value.asReal());
    case SQLiteValue::Kind::text:
        return value.asText();
    case SQLiteValue::Kind::blob:
    case SQLiteValue::Kind::null:
        break;
    }
    return std::nullopt;
}

QString FieldCodec::shortestText(double number)
{
    // Leaves the format to SQLiteValue, so a double reads here just as it does where a stored
    // value is turned into text.
    return valueAsText(SQLiteValue::real(number));
}

QString FieldCodec::describeNumber(double number)
{
    // The same rule as in numberDescription(), for a number that is already a double: 3.0 gives
    // “3”, and 2.5 goes on to the shortest text.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return shortestText(number);
}

// Completes the phrase “but was given …” in the refusal of storageValue(). Bytes, stored files and
// unknown kinds share the last wording.
QString FieldCodec::describe(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::nothing:
    case Kind::nullObject:
        return QStringLiteral("nothing");
    case Kind::text:
        return QStringLiteral("the text “") + value.toString() + QStringLiteral("”");
    case Kind::number:
    case Kind::boolean:
        return QStringLiteral("the value ") + numberDescription(value);
    case Kind::date:
        return QStringLiteral("the date ") + CanonicalFormat::timestampText(value.toDateTime());
    default:
        return QStringLiteral("a value of a kind this field cannot hold");
    }
}

SQLiteValue FieldCodec::storageValue(const QVariant &value, const Field &field, const QString &tableName,
                                     ValueSource source)
{
    const Kind kind = kindOf(value);
    // Null passes for every field type; whether the field may be empty is not asked here.
    if (kind == Kind::nothing || kind == Kind::nullObject)
        return SQLiteValue::null();

    // Only builds the error; each case throws it itself, with its own words for what it expected.
    const auto refuse = [&](const QString &expectation) {
        return BrevastolError(QStringLiteral("“%@.%@” expects %@, but was given %@. The field is of type %@."),
                              {tableName, field.name, expectation, describe(value), field.type.displayName()});
    };

    switch (field.type) {
    case FieldType::text:
        if (kind == Kind::text)
            return SQLiteValue::text(value.toString());
        // A boolean becomes “1” or “0” in a text field, and whole numbers appear without a decimal
        // point.
        if (kind == Kind::number || kind == Kind::boolean)
            return SQLiteValue::text(numberDescription(value));
        if (kind == Kind::date)
            return SQLiteValue::text(CanonicalFormat::timestampText(value.toDateTime()));
        throw refuse(QStringLiteral("some text"));
    case FieldType::integer: {
        // The exact route comes first, so 9007199254740993 keeps its last digit. What is not a
        // whole number as given goes through a double: 2.5 is rounded to 3, and true becomes 1.
        if (const auto exact = exactWholeNumber(value))
            return SQLiteValue::integer(*exact);
        const auto number = numeric(value);
        const auto whole = number ? wholeNumber(*number) : std::nullopt;
        if (!whole)
            throw refuse(QStringLiteral("a whole number"));
        return SQLiteValue::integer(*whole);
    }
    case FieldType::decimal: {
        const auto number = numeric(value);
        if (!number)
            throw refuse(QStringLiteral("a number"));
        return SQLiteValue::real(*number);
    }
    case FieldType::amount: {
        // Three routes lead to minor units, tried from the most exact to the least. At a scale of
        // 2, the integer 12 gives 1200, the text “12.345” gives 1235 digit by digit, and the
        // double 12.34 gives 1234.
        const auto whole = exactWholeNumber(value);
        // A decimal text is read digit by digit: amounts beyond what a double holds exactly
        // keep every digit.
        const auto decimal = whole || kindOf(value) != Kind::text ? std::nullopt
                                                                   : exactMinorUnits(value.toString(), field.scale);
        // Left for floating-point numbers, booleans and texts that the digit reader refused but
        // that still read as a number.
        const auto number = whole || decimal ? std::nullopt : numeric(value);
        // A whole number stays on its own route: when its product overflows, the value is refused
        // and not tried again as a double.
        const auto units = whole ? wholeMinorUnits(*whole, field)
            : decimal            ? decimal
            : number             ? minorUnits(*number, field.scale)
                                 : std::nullopt;
        if (!units)
            throw refuse(QStringLiteral("an amount"));
        return SQLiteValue::integer(*units);
    }
    case FieldType::date: {
        // A valid date already in the stored form (most imported dates) is kept as it is;
        // parsing it and writing it again would give the same text.
        if (kind == Kind::text && isStoredDateText(value.toString()))
            return SQLiteValue::text(value.toString());
        const auto moment = coerceDate(value);
        if (!moment)
            throw refuse(QStringLiteral("a date"));
        return SQLiteValue::text(DateParsing::sharedReader(datePattern()).write(*moment));
    }
    case FieldType::time: {
        // A valid time is stored as it was written. Anything else has to be readable as a moment,
        // whose time part is then kept.
        if (kind == Kind::text && isValidTime(value.toString()))
            return SQLiteValue::text(value.toString());
        const auto moment = coerceDate(value);
        if (!moment)
            throw refuse(QStringLiteral("a time like \"14:32:05\""));
        return SQLiteValue::text(DateParsing::sharedReader(timePattern()).write(*moment));
    }
    case FieldType::timestamp: {
        const auto moment = coerceDate(value);
        if (!moment)
            throw refuse(QStringLiteral("a date and time"));
        return SQLiteValue::text(CanonicalFormat::timestampText(*moment));
    }
    case FieldType::boolean:
        if (kind == Kind::boolean)
            return SQLiteValue::integer(value.toBool() ? 1 : 0);
        // Any number other than 0 counts as yes. Texts are refused, even “1” or “true”.
        if (kind == Kind::number)
            return SQLiteValue::integer(value.toDouble() != 0 ? 1 : 0);
        throw refuse(QStringLiteral("yes or no"));
    case FieldType::image:
    case FieldType::file:
        if (kind == Kind::storedFile)
            return SQLiteValue::blob(value.value<StoredFile>().storage());
        if (kind == Kind::text) {
            const QString text = value.toString();
            // Only a text from a script or a form may name a file on disk. From another source a
            // leading slash is read as base64, where the slash is an ordinary character.
            if (source == ValueSource::scriptOrForm && (text.startsWith(u'/') || text.startsWith(u'~'))) {
                const QString path = expandTilde(text);
                // The reason for the failure is replaced by a message that shows the path after
                // the tilde was expanded, which is the path that was tried.
                try {
                    return SQLiteValue::blob(StoredFile::open(path, StoredFile::largestFile).storage());
                } catch (const BrevastolError &) {
                    throw BrevastolError(QStringLiteral("“%@” could not be read, so “%@” was left as it was."),
                                         {path, field.name});
                }
            }
            if (const auto bytes = base64(text))
                return storedFileValue(*bytes);
            throw refuse(QStringLiteral("a path to a file, or base64 content"));
        }
        if (kind == Kind::bytes)
            return storedFileValue(value.toByteArray());
        throw refuse(QStringLiteral("a file"));
    case FieldType::uuid:
        if (kind == Kind::text) {
            // Read and written again in the storage form, so the accepted spellings of one
            // identifier are stored alike. Only texts are accepted.
            if (const auto uuid = UUIDStorage::uuidFromText(value.toString()))
                return UUIDStorage::value(*uuid);
        }
        throw refuse(QStringLiteral("an identifier"));
    }
    // Reached only by a field type that no case above handles, since each case returns or throws.
    throw refuse(QStringLiteral("a value"));
}

QVariant FieldCodec::javaScriptValue(const SQLiteValue &value, const Field &field)
{
    // Two empty answers are in use. The null object stands for a stored null and for an amount,
    // date, timestamp or identifier that cannot be read; an invalid variant stands for content
    // that does not fit a text, time, integer, decimal or file field.
    if (value.isNull())
        return nullObject();
    const SQLiteValue::Kind kind = value.kind();

    switch (field.type) {
    case FieldType::text:
    case FieldType::time:
        if (kind == SQLiteValue::Kind::blob)
            return QVariant();
        return valueAsText(value);
    case FieldType::integer:
        if (const auto number = value.integerValue())
            return QVariant::fromValue<qint64>(*number);
        return QVariant();
    case FieldType::decimal:
        if (kind == SQLiteValue::Kind::blob)
            return QVariant();
        if (const auto number = value.doubleValue())
            return *number;
        return QVariant();
    case FieldType::amount:
        // The reverse of the storage form: 1235 at a scale of 2 gives 12.35. The result is a
        // double, so units beyond 2^53 may lose their last digits here, while the stored integer
        // keeps them.
        if (const auto units = value.integerValue())
            return double(*units) / factor(field);
        return nullObject();
    case FieldType::date:
    case FieldType::timestamp: {
        if (kind == SQLiteValue::Kind::blob)
            return nullObject();
        const QString text = valueAsText(value);
        // Each type is read with the format it was written in by storageValue(), so a date column
        // that holds something else gives the null object.
        const auto moment = field.type == FieldType::date ? DateParsing::sharedReader(datePattern()).read(text)
                                                          : CanonicalFormat::dateFromTimestampText(text);
        if (!moment)
            return nullObject();
        return *moment;
    }
    case FieldType::boolean:
        // Never empty for a stored value: what cannot be read as an integer counts as false.
        return value.integerValue().value_or(0) != 0;
    case FieldType::image:
    case FieldType::file:
        if (kind == SQLiteValue::Kind::blob)
            return QVariant::fromValue(StoredFile::read(value.asBlob()));
        // Content held as text goes through the same reader as a blob, as its UTF-8 bytes.
        if (kind == SQLiteValue::Kind::text)
            return QVariant::fromValue(StoredFile::read(value.asText().toUtf8()));
        return QVariant();
    case FieldType::uuid:
        if (const auto uuid = UUIDStorage::uuid(value))
            return UUIDStorage::text(*uuid);
        return nullObject();
    }
    return QVariant();
}

} // namespace brevastol
