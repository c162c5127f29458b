// The values of the sample-data generator: one field of one record at a time, read from
// the field's type and name, plus the generated pictures and documents and the step that
// ties due dates to start dates.
#include "Transfer/SampleData/SampleData.h"

#include "Data/BrevastolRecord.h"
#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/Field.h"
#include "Schema/Table.h"
#include "SQLite/UUIDStorage.h"
#include "Transfer/SampleData/SampleLexicon.h"
#include "Transfer/SampleData/SampleWords.h"
#include "Data/Presets/TransferEncoding.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QVariant>

#include <cmath>

namespace brevastol {

namespace {

using Lexicon = SampleLexicon::Lexicon;
using W = SampleWords::List;

// Names that mark a date field as a record's start date; the SenseFields constructor matches them
// against the table's date fields. The list is built once, on the first call, and the returned
// reference stays valid for the rest of the program.
const QStringList &startWords()
{
    static const QStringList words{
        QStringLiteral("date"),       QStringLiteral("datum"),       QStringLiteral("issued"),   QStringLiteral("start"),
        QStringLiteral("from"),       QStringLiteral("ausgestellt"), QStringLiteral("erstellt"), QStringLiteral("beleg"),
        QStringLiteral("fecha"),      QStringLiteral("emision"),     QStringLiteral("data"),     QStringLiteral("emissao"),
        QStringLiteral("emesso"),     QStringLiteral("dat"),         QStringLiteral("wystawienia"),
        QStringLiteral("poczatek"),   QStringLiteral("tarih"),       QStringLiteral("duzenleme"),
        QStringLiteral("baslangic"),  QStringLiteral("debut"),
    };
    return words;
}

// Names that mark a date field as the due date. The list starts from the words of W::dateForwards,
// the same list date() consults to place a date ahead of today, and adds further words for the
// sense step.
const QStringList &endWords()
{
    static const QStringList words = SampleWords::keywords(W::dateForwards)
        + QStringList{QStringLiteral("end"), QStringLiteral("ende"), QStringLiteral("to"),     QStringLiteral("bis"),
                      QStringLiteral("fin"), QStringLiteral("fim"),  QStringLiteral("koniec"), QStringLiteral("bitis")};
    return words;
}

// Pads with zeros to at least five digits and never cuts: 42 becomes "00042", while 100000 keeps
// all six digits.
QString fiveDigits(qint64 number)
{
    return QString::asprintf("%05lld", static_cast<long long>(number));
}

// The lexicons' patterns: "%d" and "%@", each optionally numbered ("%2$@") and "%d"
// optionally zero-padded to a width ("%04d").
QString filled(const QString &pattern, const QVariantList &arguments)
{
    // Walks the pattern once and copies everything that is not a complete placeholder. Unnumbered
    // placeholders take the arguments in turn through `next`; numbered ones pick their own and
    // leave `next` alone. With 12 and "Elm", "%2$@ %1$d" gives "Elm 12".
    QString result;
    qsizetype next = 0;
    const qsizetype length = pattern.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = pattern.at(i);
        if (c != u'%' || i + 1 >= length) {
            result += c;
            continue;
        }
        if (pattern.at(i + 1) == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // -1 stands for "no position given". The digits after the percent sign count as a position
        // only when a dollar sign follows them; otherwise `j` stays put and the same digits are
        // read again below as a width.
        qsizetype position = -1;
        qsizetype digits = j;
        while (digits < length && pattern.at(digits).isDigit())
            ++digits;
        if (digits > j && digits < length && pattern.at(digits) == u'$') {
            position = pattern.mid(j, digits - j).toLongLong() - 1;
            j = digits + 1;
        }
        // Only looks at the zero without stepping over it. The width loop then reads it as a
        // leading digit, which leaves the number unchanged: "04" gives a width of 4.
        const bool zeroPadded = j < length && pattern.at(j) == u'0';
        qsizetype width = 0;
        while (j < length && pattern.at(j).isDigit())
            width = width * 10 + pattern.at(j++).digitValue();
        // Not a placeholder after all: only the percent sign is written and `i` stays on it, so
        // the characters behind it are copied as ordinary text in the following rounds.
        if (j >= length || (pattern.at(j) != u'd' && pattern.at(j) != u'@')) {
            result += c;
            continue;
        }
        // An index beyond the arguments yields an invalid QVariant, whose text is empty, so a
        // pattern with too many placeholders loses that piece instead of failing.
        const qsizetype index = position >= 0 ? position : next++;
        const QString piece = arguments.value(index).toString();
        // The width applies to "%d" alone and is a minimum: "%04d" turns 57 into "0057" and leaves
        // 12345 whole.
        result += pattern.at(j) == u'd' ? piece.rightJustified(width, zeroPadded ? u'0' : u' ') : piece;
        i = j;
    }
    return result;
}

// The day is the first ten characters of the canonical timestamp text. applySense depends on this
// shape when it appends a time of day to a stored date and parses the result.
QString dayText(const QDateTime &moment)
{
    return CanonicalFormat::timestampText(moment).left(10);
}

// Empty bytes become null rather than an empty file, so a picture that could not be made leaves
// the field without a value. The type is whatever follows the last point of the name, so the
// callers append the extension first: "photo-1.png" gives "png".
SQLiteValue fileValue(const QString &name, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return SQLiteValue::null();
    StoredFile file;
    file.name = name;
    file.type = name.section(u'.', -1).toLower();
    file.bytes = bytes;
    return SQLiteValue::blob(file.storage());
}

// A version 4 identifier whose 122 free bits come from the dice, so it replays too.
SQLiteValue identifierValue(SampleData::Dice &dice)
{
    // Two draws supply eight bytes each, lowest byte first. The shifts fix that order whatever the
    // byte order of the machine, so the same dice give the same identifier everywhere.
    QByteArray bytes(16, '\0');
    for (int half = 0; half < 2; ++half) {
        const quint64 state = dice.advance();
        for (int i = 0; i < 8; ++i)
            bytes[half * 8 + i] = char((state >> (8 * i)) & 0xFF);
    }
    // The upper half of byte 6 must read 4, the version, and the top two bits of byte 8 must be
    // 10, the variant. For example 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return SQLiteValue::blob(bytes);
}

// The result is the stored integer, not a figure with decimals. The lists are tried from top to
// bottom and the first match decides, so a name that fits both the limit and the total words gets
// a limit.
qint64 amountValue(const Field &field, SampleData::Dice &dice)
{
    if (SampleWords::matches(field.name, W::limit))
        return dice.integer(100000, 500000) * 100;
    if (SampleWords::matches(field.name, W::total))
        return dice.integer(1000, 900000);
    if (SampleWords::matches(field.name, W::price))
        return dice.integer(199, 49900);
    return dice.integer(500, 250000);
}

// Values of a unique field come from the record's number rather than the dice, so that
// no two records of a fill share one; the database would refuse the second.
std::optional<SQLiteValue> uniqueValue(const Field &field, const Table &table, qint64 number)
{
    // `number` counts from 0 and already includes the records present before the fill, so text and
    // numeric values start at 1. In the table "Customers" number 25 gives "CUS-00026".
    switch (field.type) {
    case FieldType::text:
        return SQLiteValue::text(SampleData::prefix(table.name) + u'-' + fiveDigits(number + 1));
    case FieldType::integer:
        return SQLiteValue::integer(number + 1);
    case FieldType::decimal:
        return SQLiteValue::real(double(number + 1));
    case FieldType::amount:
        // Scaled by the field's factor so that the values are whole units apart: with a factor of
        // 100, number 4 is stored as 500.
        return SQLiteValue::integer((number + 1) * qint64(std::llround(FieldCodec::factor(field))));
    case FieldType::date:
        // One day further back for each record; number 3 is three days before today. Timestamps
        // below step back by a minute in the same way.
        return SQLiteValue::text(dayText(QDateTime::currentDateTimeUtc().addDays(-number)));
    case FieldType::time: {
        // Minutes since midnight, counted from 07:00: number 0 is 420, or 07:00, and number 61 is
        // 481, or 08:01.
        const qint64 minutes = (7 * 60 + number) % (24 * 60);
        return SQLiteValue::text(QString::asprintf("%02lld:%02lld:00", static_cast<long long>(minutes / 60),
                                                   static_cast<long long>(minutes % 60)));
    }
    case FieldType::timestamp:
        return SQLiteValue::text(CanonicalFormat::timestampText(QDateTime::currentDateTimeUtc().addSecs(-60 * number)));
    case FieldType::boolean:
        // Two records can differ; further ones stay empty, which a unique column allows.
        if (number < 2)
            return SQLiteValue::integer(number == 0 ? 1 : 0);
        return SQLiteValue::null();
    case FieldType::image:
    case FieldType::file:
    case FieldType::uuid:
        break;
    }
    // No value from here means that value() goes on to its ordinary choice by type. Picture and
    // document names there carry the record's number, and identifiers come from the dice.
    return std::nullopt;
}

bool fontsAreAvailable()
{
    // The font database ends the process when it is reached without a graphical
    // application object, which a server and the core tests do not have.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Text for a string of the standard PDF fonts: Windows-1252 bytes, with the three
// characters a PDF string reserves escaped and control characters in octal.
QByteArray pdfString(const QString &text)
{
    // Encodes one code point at a time, so a character that Windows-1252 lacks costs a single "?"
    // and the rest of the name survives.
    const TransferEncoding encoding(TransferEncoding::windows1252);
    QByteArray result;
    for (const char32_t c : text.toUcs4()) {
        const QByteArray bytes = encoding.toBytes(QString::fromUcs4(&c, 1)).value_or(QByteArray("?"));
        for (const char byte : bytes) {
            // Plain char may be signed, in which case a byte such as 0xE4 would be negative and
            // pass for a control character in the comparison with 0x20.
            const auto unit = static_cast<unsigned char>(byte);
            if (byte == '(' || byte == ')' || byte == '\\') {
                result += '\\';
                result += byte;
            } else if (unit < 0x20 || unit == 0x7F) {
                // Always three octal digits, so that a digit following in the text is not read as
                // part of the escape: a line feed becomes "\012".
                result += '\\' + QByteArray::number(unit, 8).rightJustified(3, '0');
            } else {
                result += byte;
            }
        }
    }
    return result;
}

} // namespace

QString SampleData::mailDomain()
{
    return QStringLiteral("example.com");
}

// MARK: One value

SQLiteValue SampleData::value(const Field &field, const Table &table, qint64 index, const Plan &plan, Dice &dice,
                              qint64 numberedFrom)
{
    // Two counters are in play: `number` goes on after the existing records and serves unique
    // values and file names, while `index` starts at 0 in each run and drives text() and
    // picture(). With `index` 0 and `numberedFrom` 25, a picture is named with 26 but drawn for 0.
    const qint64 number = index + numberedFrom;
    // Comes before anything is drawn, so a unique field that gets a numbered value leaves the dice
    // untouched.
    if (field.unique) {
        if (std::optional<SQLiteValue> unique = uniqueValue(field, table, number))
            return *unique;
    }
    switch (field.type) {
    case FieldType::text:
        return SQLiteValue::text(text(field, table, index, plan.language, plan.seed, dice));
    case FieldType::integer:
        return SQLiteValue::integer(SampleData::number(field, dice));
    case FieldType::decimal: {
        // Draws hundredths, then rounds to the field's scale. With scale 1, a draw of 12347 is
        // 123.47, which becomes 1234.7, rounds to 1235 and is stored as 123.5. A scale above 2
        // adds no further digits.
        const int scale = FieldCodec::clampedScale(field.scale);
        const double power = std::pow(10.0, scale);
        const double drawn = double(dice.integer(1, 400000));
        return SQLiteValue::real(std::round(drawn / 100.0 * power) / power);
    }
    case FieldType::amount:
        return SQLiteValue::integer(amountValue(field, dice));
    case FieldType::date:
        return SQLiteValue::text(dayText(date(field, dice)));
    case FieldType::time: {
        const qint64 hour = dice.integer(7, 19);
        const qint64 minute = dice.integer(0, 3) * 15;
        // Stored times carry their seconds.
        return SQLiteValue::text(QString::asprintf("%02lld:%02lld:00", static_cast<long long>(hour),
                                                   static_cast<long long>(minute)));
    }
    case FieldType::timestamp:
        return SQLiteValue::text(CanonicalFormat::timestampText(date(field, dice)));
    case FieldType::boolean:
        return SQLiteValue::integer(flag(field, dice) ? 1 : 0);
    case FieldType::image:
        // A required field is filled whatever the plan says: left empty, no record saves.
        if (!plan.makesPictures && !field.required)
            return SQLiteValue::null();
        return fileValue(field.name + u'-' + QString::number(number + 1) + QStringLiteral(".png"),
                         picture(index, plan.language));
    case FieldType::file: {
        if (!plan.makesDocuments && !field.required)
            return SQLiteValue::null();
        const QString name = field.name + u'-' + QString::number(number + 1) + QStringLiteral(".pdf");
        return fileValue(name, document(name));
    }
    case FieldType::uuid:
        // An optional identifier stays empty and takes nothing from the dice.
        return field.required ? identifierValue(dice) : SQLiteValue::null();
    }
    return SQLiteValue::null();
}

// The field's name selects the range and the first matching list wins, so reordering the checks
// changes the values of names that fit more than one list. Names that match none get 1 to 500.
qint64 SampleData::number(const Field &field, Dice &dice)
{
    if (SampleWords::matches(field.name, W::quantity))
        return dice.skewed(40);
    if (SampleWords::matches(field.name, W::year))
        return dice.integer(2019, 2026);
    if (SampleWords::matches(field.name, W::stock))
        return dice.integer(0, 900);
    if (SampleWords::matches(field.name, W::percent))
        return dice.integer(0, 30);
    return dice.integer(1, 500);
}

// The name sets the chance of a yes; a name in none of the lists gets an even chance. For a paid
// flag this is only a first value: applySense replaces it when the record has a usable start date
// and a due field.
bool SampleData::flag(const Field &field, Dice &dice)
{
    double p = 0.5;
    if (SampleWords::matches(field.name, W::active))
        p = 0.9;
    else if (SampleWords::matches(field.name, W::archived))
        p = 0.05;
    else if (SampleWords::matches(field.name, W::paid))
        p = 0.75;
    return dice.chance(p);
}

QDateTime SampleData::date(const Field &field, Dice &dice)
{
    // Names that point ahead land 1 to 90 days after today, the others up to 1460 days, four times
    // 365, before it. The time of day stays that of the run, which shows in timestamps and is cut
    // off for dates.
    const qint64 days = SampleWords::matches(field.name, W::dateForwards) ? dice.integer(1, 90) : -dice.integer(0, 1460);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime moved = now.addDays(days);
    return moved.isValid() ? moved : now;
}

QString SampleData::text(const Field &field, const Table &table, qint64 index, RuntimeText::Language language,
                         quint64 seed, Dice &dice)
{
    const Lexicon &lexicon = SampleLexicon::lexicon(language);
    // By the record and the plan, never by the dice: the city, region and postcode of one
    // record belong together.
    const quint64 placeIndex = (quint64(index) * 2654435761ULL + seed) % quint64(lexicon.places.size());
    // The product wraps around in unsigned arithmetic, which is well defined, and the remainder
    // keeps the index inside the list, which must not be empty. With ten places and the seed
    // 20260826, record 0 gets place 6 and record 1 gets place 7.
    const SampleLexicon::Place &place = lexicon.places.at(qsizetype(placeIndex));
    const QString &name = field.name;
    const auto matches = [&](W list) { return SampleWords::matches(name, list); };
    // Every pick is its own statement: the dice must be drawn left to right.
    const auto person = [&] {
        const QString first = dice.pick(lexicon.firstNames);
        const QString last = dice.pick(lexicon.lastNames);
        return first + u' ' + last;
    };
    const auto company = [&] {
        const QString head = dice.pick(lexicon.companyHeads);
        const QString tail = dice.pick(lexicon.companyTails);
        return head + u' ' + tail;
    };

    // From here on the first matching list decides. The specific meanings come before the name and
    // title words, so a field that fits both the e-mail and the name lists gets an address.
    if (matches(W::email)) {
        const QString first = asciiLower(dice.pick(lexicon.firstNames));
        const QString last = asciiLower(dice.pick(lexicon.lastNames));
        return first + u'.' + last + u'@' + mailDomain();
    }
    if (matches(W::phone))
        return filled(lexicon.phonePattern, {dice.integer(100, 9999)});
    if (matches(W::postcode))
        return place.zip;
    if (matches(W::city))
        return place.city;
    if (matches(W::state))
        return place.state;
    if (matches(W::country))
        return dice.pick(lexicon.countries);
    if (matches(W::street)) {
        // The argument order is fixed as house, then street. A language that writes the street
        // first needs numbered placeholders in its pattern.
        const qint64 house = dice.integer(1, 180);
        const QString street = dice.pick(lexicon.streets);
        return filled(lexicon.streetPattern, {house, street});
    }
    if (matches(W::website))
        return QStringLiteral("https://www.") + asciiLower(dice.pick(lexicon.companyHeads)) + u'.' + mailDomain();
    // Only the digits are drawn. With 42, 1234 and 5678 the text after the country is "42 EXMP
    // 1234 5678".
    if (matches(W::bankAccount)) {
        const qint64 check = dice.integer(10, 99);
        const qint64 first = dice.integer(1000, 9999);
        const qint64 second = dice.integer(1000, 9999);
        return lexicon.ibanCountry + QString::number(check) + QStringLiteral(" EXMP ") + QString::number(first) + u' '
            + QString::number(second);
    }
    if (matches(W::status))
        return dice.pick(lexicon.statuses);
    if (matches(W::priority))
        return dice.pick(lexicon.priorities);
    if (matches(W::payment))
        return dice.pick(lexicon.paymentTerms);
    if (matches(W::category))
        return dice.pick(lexicon.categories);
    if (matches(W::currency))
        return lexicon.currency;
    if (matches(W::note))
        return dice.pick(lexicon.sentences);
    // Folded once here because the two endings are compared directly rather than through
    // matches(). This check stands before the name lists, so a name with such an ending gets a
    // number such as "CUS-00001" even if it also fits one of them.
    const QString folded = SampleWords::fold(name);
    if (matches(W::reference) || folded.endsWith(QStringLiteral("no")) || folded.endsWith(QStringLiteral("nr")))
        return prefix(table.name) + u'-' + fiveDigits(index + 1);
    if (matches(W::firstName))
        return dice.pick(lexicon.firstNames);
    if (matches(W::lastName))
        return dice.pick(lexicon.lastNames);
    // A name field says little by itself, so the table's name decides between a person, a company
    // and a product. Tables of no known kind get a category.
    if (matches(W::nameOrTitle)) {
        if (SampleWords::matches(table.name, W::peopleTables))
            return person();
        if (SampleWords::matches(table.name, W::organizationTables))
            return company();
        if (SampleWords::matches(table.name, W::thingTables))
            return dice.pick(lexicon.products);
        return dice.pick(lexicon.categories);
    }
    if (matches(W::company))
        return company();
    if (matches(W::role))
        return dice.pick(lexicon.roles);
    // The last resort for names that no list recognises, so every text field receives something.
    return dice.pick(lexicon.sentences);
}

// MARK: Text shaping

QString SampleData::prefix(const QString &name)
{
    // Folding comes first so that accented and plain spellings share a prefix. Characters that are
    // not letters are skipped rather than counted: "A/B Tests" gives "ABT". A name with fewer than
    // three letters gives a shorter prefix, and one without letters an empty one.
    const QString upper = SampleWords::fold(name).toUpper();
    QString letters;
    for (const char32_t c : upper.toUcs4()) {
        if (!QChar::isLetter(c))
            continue;
        letters += QString::fromUcs4(&c, 1);
        if (letters.size() >= 3)
            break;
    }
    return letters.left(3);
}

// Makes the name parts of e-mail and web addresses. Spaces, digits and hyphens are dropped, not
// replaced: "Blue-Sky 24" becomes "bluesky".
QString SampleData::asciiLower(const QString &text)
{
    QString lowered = text.toLower();
    // These replacements must precede the decomposition below, which would split "ü" into "u" and
    // a mark and so yield "u" instead of "ue". "ß", "ł" and "ı" do not decompose at all and would
    // otherwise stay as they are.
    lowered.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    lowered.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    lowered.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    lowered.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    lowered.replace(QStringLiteral("ł"), QStringLiteral("l"));
    lowered.replace(QStringLiteral("ı"), QStringLiteral("i"));
    // Splits the remaining accented letters into base letter and mark. The loop drops the mark
    // because it is not a letter, so "é" ends up as "e".
    const QString decomposed = lowered.normalized(QString::NormalizationForm_D);
    QString result;
    for (const char32_t c : decomposed.toUcs4()) {
        if (QChar::isLetter(c) || c == U'.')
            result += QString::fromUcs4(&c, 1);
    }
    // Puts back together what the decomposition split into several letters, as it does with Korean
    // syllables.
    return result.normalized(QString::NormalizationForm_C);
}

// MARK: Pictures and documents

QByteArray SampleData::picture(qint64 seed, RuntimeText::Language language)
{
    static const QColor palette[] = {
        QColor::fromRgbF(0.18f, 0.42f, 0.75f), QColor::fromRgbF(0.75f, 0.35f, 0.25f),
        QColor::fromRgbF(0.25f, 0.55f, 0.40f), QColor::fromRgbF(0.50f, 0.35f, 0.65f),
        QColor::fromRgbF(0.80f, 0.60f, 0.20f),
    };
    // Negating in unsigned arithmetic also works for the smallest qint64, whose positive
    // counterpart does not fit the signed type. -3 gives 3.
    const quint64 magnitude = seed < 0 ? quint64(0) - quint64(seed) : quint64(seed);
    const Lexicon &lexicon = SampleLexicon::lexicon(language);
    // The factor 7 keeps the two lists from running in step: with twenty names in each, 3 picks
    // first name 3 and last name 21 % 20 = 1. Both lists must hold at least one name.
    const QString initials = lexicon.firstNames.at(qsizetype(magnitude % quint64(lexicon.firstNames.size()))).left(1)
        + lexicon.lastNames.at(qsizetype((magnitude * 7) % quint64(lexicon.lastNames.size()))).left(1);

    QImage image(160, 160, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    // 72 dots per inch: the picture is 160 points square.
    image.setDotsPerMeterX(2835);
    // QImage counts dots per metre: 72 / 0.0254 is 2834.6, rounded to 2835.
    image.setDotsPerMeterY(2835);
    // The colours repeat every five records; 7 takes the entry at index 2.
    image.fill(palette[magnitude % 5]);
    if (fontsAreAvailable()) {
        // The painter lives only inside this block. Its destructor ends the painting before the
        // image is saved below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPixelSize(54);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The box is centred by height: (160 - 68) / 2 = 46.
        painter.drawText(QRect(0, 46, 160, 68), Qt::AlignCenter, initials);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// Assembles the file by hand: the page content, six numbered objects, a table of their byte
// offsets and the trailer. The offsets are taken from the bytes written so far, so nothing may be
// inserted ahead of an object afterwards.
QByteArray SampleData::document(const QString &name)
{
    // Each text block starts again from the page's origin at the lower left, so both positions are
    // absolute. In a single block the second "Td" would count from the first line instead.
    const QByteArray content = "BT\n/F1 24 Tf\n60 740 Td\n(" + pdfString(name)
        + ") Tj\nET\nBT\n0.5 g\n/F2 13 Tf\n60 700 Td\n(Sample document, generated for designing against.) Tj\nET";
    // An object's number is its place in this list plus one, and references such as "6 0 R" rely
    // on it. Inserting or moving an entry means renumbering them. The length is that of the
    // content alone, without the line break before "endstream".
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
        "/Contents 6 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    // The second line is a PDF comment with bytes above 127, the customary sign to other programs
    // that the file is binary.
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Must be noted before the object is appended, since the table needs the position of its
        // first byte.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the reserved free
    // one: six objects give "0 7".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Every entry must be exactly 20 bytes long, which is why the offset is padded to ten digits
    // and a space precedes the line break.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// MARK: Sense

SampleData::SenseFields::SenseFields(const Table &table)
{
    // The first matching field in table order wins for each role, so the order of the fields
    // matters when several would fit.
    for (const Field &field : table.fields) {
        if (field.type == FieldType::date) {
            if (!startField && SampleWords::matches(field.name, startWords()))
                startField = field.name;
            if (!dueField && SampleWords::matches(field.name, endWords()))
                dueField = field.name;
        } else if (field.type == FieldType::boolean && !paidField && SampleWords::matches(field.name, W::paid)) {
            paidField = field.name;
        }
    }
}

// Works on values already in the record, so it has to run after the start date is set. It
// overwrites the due date and the paid flag. Without both date fields, or with a start date that
// is empty or unreadable, the record stays as it was and nothing is drawn.
void SampleData::applySense(BrevastolRecord &record, const SenseFields &fields, Dice &dice)
{
    if (!fields.startField || !fields.dueField)
        return;
    const SQLiteValue start = record.storedValue(*fields.startField);
    if (start.kind() != SQLiteValue::Kind::text)
        return;
    // A stored date has no time, so noon UTC is added to make it parse as a timestamp. Noon lies
    // twelve hours from either end of the day.
    const std::optional<QDateTime> startMoment =
        CanonicalFormat::dateFromTimestampText(start.asText() + QStringLiteral("T12:00:00.000Z"));
    if (!startMoment)
        return;
    // The due date falls 7 to 60 days after the start: 2024-03-01 and a draw of 30 give
    // 2024-03-31. If the sum leaves the range of valid dates, the due date equals the start.
    const QDateTime moved = startMoment->addDays(dice.integer(7, 60));
    const QDateTime due = moved.isValid() ? moved : *startMoment;
    record.setStoredValue(SQLiteValue::text(dayText(due)), *fields.dueField);
    if (fields.paidField) {
        // A record not yet due is unpaid, and the short circuit then leaves the dice undrawn. The
        // draws that follow therefore depend on the day of the run as well as on the seed.
        const bool paid = due < QDateTime::currentDateTimeUtc() && dice.chance(0.85);
        record.setStoredValue(SQLiteValue::integer(paid ? 1 : 0), *fields.paidField);
    }
}

} // namespace brevastol
