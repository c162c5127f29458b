// The sample-data generator over real database files: the dice, the reading of names,
// the word lists of every language, the values by field type and name, and fills that
// are saved through the session, replay from their seed and link children to parents.

#include "../Data/SessionTestSupport.h"
#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/FieldComputation.h"
#include "Support/BrevastolError.h"
#include "Transfer/SampleData/SampleData.h"
#include "Transfer/SampleData/SampleLexicon.h"
#include "Transfer/SampleData/SampleWords.h"
#include "TransferSessionSupport.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>

namespace brevastol::test {
namespace {

using Dice = SampleData::Dice;
using Language = RuntimeText::Language;
using W = SampleWords::List;

// Wraps transferField and sets the scale, which decides how many decimals a decimal or amount
// value gets. The default of 2 covers most cases here; tests pass 0 or 3 where the number of
// decimals is the point.
Field sampleField(const QString &name, FieldType type, bool unique = false, bool required = false, qint64 scale = 2)
{
    Field result = transferField(name, type, unique, required);
    result.scale = scale;
    return result;
}

// Builds a plan by position, so the order of the members counts: the counts, pictures on,
// documents off, the seed and the language. Tests that need other switches copy the result and
// change the members.
SampleData::Plan plan(QMap<QString, qint64> counts, quint64 seed = 42)
{
    return SampleData::Plan{std::move(counts), true, false, seed, Language::english};
}

// A value as a comparable text, blobs by their digest.
QString described(const SQLiteValue &value)
{
    // Text is put in quotes so that the text "7" differs from the number 7 and the text "null"
    // from a real null. Reals get 17 significant digits, enough to tell any two doubles apart.
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
        return QString::number(value.asInteger());
    case SQLiteValue::Kind::real:
        return QString::number(value.asReal(), 'g', 17);
    case SQLiteValue::Kind::text:
        return u'"' + value.asText() + u'"';
    case SQLiteValue::Kind::blob:
        return QString::fromLatin1(QCryptographicHash::hash(value.asBlob(), QCryptographicHash::Sha256).toHex());
    case SQLiteValue::Kind::null:
        break;
    }
    return QStringLiteral("null");
}

// A value of another kind gives a marker instead of being read as text, so a comparison fails with
// a readable message.
QString textOf(const SQLiteValue &value)
{
    return value.kind() == SQLiteValue::Kind::text ? value.asText() : QStringLiteral("(not text)");
}

// MARK: Dice

TEST(SampleDice, AdvancesByXorshiftAndDrawsFromItsUnits)
{
    // Each advance shifts left by 13, right by 7 and left by 17, xoring after each shift. From 1
    // this gives 8193, then 8193 ^ 64 = 8257, then 8257 ^ (8257 << 17) = 1082269761. These values
    // pin the sequence, because every stored seed would give other records if the shifts changed.
    Dice dice(1);
    EXPECT_EQ(dice.advance(), 1082269761ULL);
    EXPECT_EQ(dice.advance(), 1152992998833853505ULL);
    EXPECT_EQ(dice.advance(), 11177516664432764457ULL);
    // The unit is the state modulo one million, divided by one million: 1082269761 leaves 269761,
    // hence 0.269761.
    EXPECT_DOUBLE_EQ(Dice::unit(1082269761ULL), 0.269761);
    EXPECT_DOUBLE_EQ(Dice::unit(1152992998833853505ULL), 0.853505);
    EXPECT_DOUBLE_EQ(Dice::unit(11177516664432764457ULL), 0.764457);
    // The unit is stretched over the ten possible values: 0.269761 * 10 is cut to 2, and added to
    // the lower bound 1 this gives 3.
    EXPECT_EQ(Dice(1).integer(1, 10), 3);

    // A seed of 0 would stay 0 for ever.
    Dice zero(0);
    // Xorshift maps 0 to 0, so a seed of 0 is swapped for this fixed constant. It must stay a
    // constant and not a clock value, or plans with seed 0 would no longer replay.
    Dice replacement(11400714819323198485ULL);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zero.advance(), replacement.advance());

    // One dice feeds both draws in turn. The upper bound of skewed is exclusive, so 40 gives 1 to
    // 39, while integer includes both of its ends.
    Dice many(7);
    for (int i = 0; i < 2000; ++i) {
        const qint64 skewed = many.skewed(40);
        EXPECT_TRUE(skewed >= 1 && skewed <= 39) << skewed;
        const qint64 drawn = many.integer(-3, 3);
        EXPECT_TRUE(drawn >= -3 && drawn <= 3) << drawn;
    }
    // With an exclusive upper bound of 1 no value would be left, yet the result is still 1.
    // Callers with a single choice therefore get 1 back and have to bring it into their own range.
    EXPECT_EQ(Dice(9).skewed(1), 1);
    EXPECT_EQ(Dice(9).skewed(2), 1);
}

// MARK: Names

TEST(SampleWordsTest, NamesMatchWholeWordsOrLongerKeywordsAnywhere)
{
    // One row of the table below: a field name, the keyword list it is tried against and whether
    // it should match.
    struct Case {
        QString name;
        W list;
        bool matches;
    };
    // Short keywords count only as whole words: "cap" and "shipping_cap" are postcodes, "capacity"
    // is not, and the "il" inside "profile" makes no city. "zipCode" splits into zip and code, but
    // "ZIPCode" stays the single word "zipcode" and so misses the postcode list while still
    // matching as a reference. One name may match several lists, as firstName does, so the order
    // in which a caller asks them matters.
    const QList<Case> cases{
        {QStringLiteral("zipCode"), W::postcode, true},
        {QStringLiteral("ZIPCode"), W::postcode, false},
        {QStringLiteral("ZIPCode"), W::reference, true},
        {QStringLiteral("customer_e-mail"), W::email, true},
        {QStringLiteral("Straße"), W::street, true},
        {QStringLiteral("miejscowość"), W::city, true},
        {QStringLiteral("cap"), W::postcode, true},
        {QStringLiteral("shipping_cap"), W::postcode, true},
        {QStringLiteral("capacity"), W::postcode, false},
        {QStringLiteral("firstName"), W::firstName, true},
        {QStringLiteral("firstName"), W::nameOrTitle, true},
        {QStringLiteral("Öncelik"), W::priority, true},
        {QStringLiteral("İl"), W::city, true},
        {QStringLiteral("profile"), W::city, false},
        {QString(), W::email, false},
        {QString(), W::note, false},
    };
    for (const Case &each : cases)
        EXPECT_EQ(SampleWords::matches(each.name, each.list), each.matches) << each.name.toStdString();

    // A word ends where a lower-case letter meets an upper-case one. A digit does not start a new
    // word, so "No2" stays together as "no2" and "line1" stays whole.
    EXPECT_EQ(SampleWords::parts(QStringLiteral("orderNo2")), (QStringList{QStringLiteral("order"), QStringLiteral("no2")}));
    EXPECT_EQ(SampleWords::parts(QStringLiteral("line1")), QStringList{QStringLiteral("line1")});
    EXPECT_EQ(SampleWords::parts(QStringLiteral("zipCode")), (QStringList{QStringLiteral("zip"), QStringLiteral("code")}));
    // Between capitals there is no step from lower to upper case, so nothing is split here. This
    // is why the table above treats "ZIPCode" differently from "zipCode".
    EXPECT_EQ(SampleWords::parts(QStringLiteral("ZIPCode")), QStringList{QStringLiteral("zipcode")});
    // Runs of separators count as one and leading ones are dropped, so no empty parts come out.
    EXPECT_EQ(SampleWords::parts(QStringLiteral("__a..B--c d")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    // Folding has to treat some letters one by one: ł, ß and the dotless ı have no Unicode
    // decomposition into a base letter and a mark, so stripping accents alone would leave them in
    // place. Spaces survive, since splitting is the work of parts.
    EXPECT_EQ(SampleWords::fold(QStringLiteral("Łódź Straße ışık Çelik")), QStringLiteral("lodz strasse isik celik"));
}

// MARK: Word lists

TEST(SampleLexiconTest, EveryLanguageLoadsItsListsInFull)
{
    // firstNames, lastNames, places, streets, companyHeads, companyTails, products
    const QMap<Language, QList<qsizetype>> sizes{
        {Language::english, {24, 24, 16, 12, 16, 10, 14}}, {Language::german, {24, 24, 12, 12, 12, 8, 14}},
        {Language::french, {24, 24, 10, 10, 10, 7, 12}},   {Language::spanish, {24, 24, 8, 10, 8, 6, 12}},
        {Language::italian, {24, 24, 8, 10, 8, 5, 12}},    {Language::portuguese, {24, 24, 8, 10, 8, 5, 12}},
        {Language::dutch, {24, 24, 8, 10, 8, 6, 12}},      {Language::polish, {24, 24, 8, 10, 8, 5, 12}},
        {Language::turkish, {24, 24, 8, 10, 8, 5, 12}},
    };
    // For each language the first city, the first street, the first product and the currency, in
    // the order in which the checks below index them.
    const QMap<Language, QStringList> firsts{
        {Language::english, {QStringLiteral("New York"), QStringLiteral("Main Street"), QStringLiteral("Hex Bolt M8"), QStringLiteral("USD")}},
        {Language::german, {QStringLiteral("Hamburg"), QStringLiteral("Hauptstraße"), QStringLiteral("Sechskantschraube M8"), QStringLiteral("EUR")}},
        {Language::french, {QStringLiteral("Paris"), QStringLiteral("rue de la Gare"), QStringLiteral("Vis six pans M8"), QStringLiteral("EUR")}},
        {Language::spanish, {QStringLiteral("Madrid"), QStringLiteral("Calle Mayor"), QStringLiteral("Tornillo hexagonal M8"), QStringLiteral("EUR")}},
        {Language::italian, {QStringLiteral("Roma"), QStringLiteral("Via Roma"), QStringLiteral("Vite esagonale M8"), QStringLiteral("EUR")}},
        {Language::portuguese, {QStringLiteral("Lisboa"), QStringLiteral("Rua do Comércio"), QStringLiteral("Parafuso sextavado M8"), QStringLiteral("EUR")}},
        {Language::dutch, {QStringLiteral("Amsterdam"), QStringLiteral("Kerkstraat"), QStringLiteral("Zeskantbout M8"), QStringLiteral("EUR")}},
        {Language::polish, {QStringLiteral("Warszawa"), QStringLiteral("ul. Polna"), QStringLiteral("Śruba sześciokątna M8"), QStringLiteral("PLN")}},
        {Language::turkish, {QStringLiteral("İstanbul"), QStringLiteral("Cumhuriyet Caddesi"), QStringLiteral("Altıköşe cıvata M8"), QStringLiteral("TRY")}},
    };
    // Runs over every language the program knows, not over the maps above. A new language
    // therefore needs an entry in both maps: without one, value() returns an empty list, the size
    // check fails and first.at(0) would read past the end.
    for (const Language language : RuntimeText::allCases()) {
        SCOPED_TRACE(RuntimeText::rawValue(language).toStdString());
        // Read from the resource itself: the generator's lexicon would hide a missing list.
        const SampleLexicon::Lexicon lexicon = SampleLexicon::read(SampleLexicon::resourcePath(language));
        // The lexicon handed to the generator must be the one in the resource, not a substitute
        // for lists that did not load.
        EXPECT_EQ(lexicon, SampleLexicon::lexicon(language));
        const QList<qsizetype> expected = sizes.value(language);
        // The lengths are compared as one list, so a failure prints all seven numbers at once and
        // shows which list is short.
        EXPECT_EQ((QList<qsizetype>{lexicon.firstNames.size(), lexicon.lastNames.size(), lexicon.places.size(),
                                    lexicon.streets.size(), lexicon.companyHeads.size(), lexicon.companyTails.size(),
                                    lexicon.products.size()}),
                  expected);
        // Unlike the lists above, these seven have the same length in every language.
        EXPECT_EQ((QList<qsizetype>{lexicon.categories.size(), lexicon.statuses.size(), lexicon.priorities.size(),
                                    lexicon.countries.size(), lexicon.paymentTerms.size(), lexicon.roles.size(),
                                    lexicon.sentences.size()}),
                  (QList<qsizetype>{10, 5, 3, 8, 4, 5, 8}));
        const QStringList first = firsts.value(language);
        EXPECT_EQ(lexicon.places.first().city, first.at(0));
        EXPECT_EQ(lexicon.streets.first(), first.at(1));
        EXPECT_EQ(lexicon.products.first(), first.at(2));
        EXPECT_EQ(lexicon.currency, first.at(3));
        // The country code opens a sample IBAN, as in the "NL" that the Dutch case further down
        // expects.
        EXPECT_EQ(lexicon.ibanCountry.size(), 2);
        // The placeholders carry positions, number first and street second, so a language can
        // write the house number before or after the street name without a change to the code that
        // fills them in.
        EXPECT_TRUE(lexicon.streetPattern.contains(QStringLiteral("%1$d")) && lexicon.streetPattern.contains(QStringLiteral("%2$@")));
        // A zero-padded placeholder keeps the digit count fixed. The English phone check further
        // down relies on it: it wants exactly four digits after "(555)", even for a small number.
        EXPECT_TRUE(lexicon.phonePattern.contains(QStringLiteral("%0")));
        const QList<QStringList> lists{lexicon.firstNames, lexicon.lastNames, lexicon.streets, lexicon.companyHeads,
                                       lexicon.companyTails, lexicon.products, lexicon.categories, lexicon.countries,
                                       lexicon.sentences};
        for (const QStringList &list : lists) {
            // A set drops duplicates, so 24 names with one repeated would give a set of 23 and
            // fail. Statuses, priorities, payment terms and roles are not among these lists; only
            // their number is checked.
            EXPECT_EQ(QSet<QString>(list.cbegin(), list.cend()).size(), list.size()) << list.join(u',').toStdString();
            EXPECT_FALSE(list.contains(QString()));
        }
        // City, state and postcode of one record are taken from the same place, so a place lacking
        // one of the three would leave a hole in every address built from it.
        for (const SampleLexicon::Place &place : lexicon.places)
            EXPECT_FALSE(place.city.isEmpty() || place.state.isEmpty() || place.zip.isEmpty());
    }
    const SampleLexicon::Lexicon english = SampleLexicon::lexicon(Language::english);
    // Pins the order as well as the content. For places the order visibly matters, since the seed
    // and the index of a record choose the entry.
    EXPECT_EQ(english.firstNames.mid(0, 4), (QStringList{QStringLiteral("James"), QStringLiteral("Mary"),
                                                          QStringLiteral("Robert"), QStringLiteral("Patricia")}));
    EXPECT_EQ(english.places.first(), (SampleLexicon::Place{QStringLiteral("New York"), QStringLiteral("NY"), QStringLiteral("10011")}));
    EXPECT_EQ(SampleLexicon::lexicon(Language::german).statuses.last(), QStringLiteral("Zurückgestellt"));
}

TEST(SampleLexiconTest, AFileThatIsNoLexiconIsRefused)
{
    // Three ways to fail: valid JSON without most of its lists, a full lexicon with one damaged
    // place, and a file that is not there.
    TemporaryFolder folder;
    folder.writeFile(QStringLiteral("broken.json"), R"({"firstNames": ["A"]})");
    // Copies the English lexicon and cuts the state out of the New York entry. All other lists
    // stay complete, so only the check of the places can refuse this file.
    folder.writeFile(QStringLiteral("places.json"), QJsonDocument::fromJson(
        [] { QFile f(SampleLexicon::resourcePath(Language::english)); f.open(QIODevice::ReadOnly); return f.readAll(); }())
        .toJson().replace("\"NY\",", ""));
    for (const QString &name : {QStringLiteral("broken.json"), QStringLiteral("places.json"), QStringLiteral("missing.json")}) {
        // Caught by hand because two things of the error are looked at: the message for the user
        // and the technical detail. Reaching the line after read means that the file was accepted.
        try {
            SampleLexicon::read(folder.filePath(name));
            ADD_FAILURE() << name.toStdString();
        } catch (const BrevastolError &error) {
            // The user sees the same sentence for every cause; what sets the causes apart belongs
            // in the technical detail, which must therefore be set.
            EXPECT_EQ(error.englishMessage(), QStringLiteral("The sample words could not be read."));
            EXPECT_TRUE(error.technicalDetail().has_value());
        }
    }
}

// MARK: Values

TEST(SampleValues, UniqueFieldsAreNumberedAndOthersFollowTheirNames)
{
    // The table needs no fields here, because value takes the field as an argument. Only its name
    // is used, as the source of the prefix CUS.
    const Table customers = transferTable(QStringLiteral("Customers"), {});
    const SampleData::Plan english = plan({});
    Dice dice(5);
    // A unique text is the prefix of the table and the record's number in five digits. The number
    // is the index plus one, so index 0 gives CUS-00001; no draw decides it, which is what rules
    // out duplicates.
    EXPECT_EQ(textOf(SampleData::value(sampleField(QStringLiteral("code"), FieldType::text, true), customers, 0, english, dice)),
              QStringLiteral("CUS-00001"));
    EXPECT_EQ(textOf(SampleData::value(sampleField(QStringLiteral("code"), FieldType::text, true), customers, 1, english, dice)),
              QStringLiteral("CUS-00002"));
    // A unique integer follows the same count without a prefix: index 6 gives 7.
    EXPECT_EQ(SampleData::value(sampleField(QStringLiteral("number"), FieldType::integer, true), customers, 6, english, dice),
              SQLiteValue::integer(7));
    // A fill into a table that holds records already continues after them.
    EXPECT_EQ(textOf(SampleData::value(sampleField(QStringLiteral("code"), FieldType::text, true), customers, 0, english, dice, 40)),
              QStringLiteral("CUS-00041"));
    // This field is not unique, but its name reads as a reference, so it is numbered like one:
    // index 2 gives 00003.
    EXPECT_EQ(textOf(SampleData::value(sampleField(QStringLiteral("invoiceNo"), FieldType::text), customers, 2, english, dice)),
              QStringLiteral("CUS-00003"));
    // The prefix is made of up to three letters, folded to plain capitals. Digits and spaces are
    // skipped, so "2 x" leaves X and a name without letters leaves nothing.
    EXPECT_EQ(SampleData::prefix(QStringLiteral("Ölkännchen")), QStringLiteral("OLK"));
    EXPECT_EQ(SampleData::prefix(QStringLiteral("2 x")), QStringLiteral("X"));
    EXPECT_EQ(SampleData::prefix(QStringLiteral("42")), QString());

    const Table contacts = transferTable(QStringLiteral("Contacts"), {});
    const SampleLexicon::Lexicon &lexicon = SampleLexicon::lexicon(Language::english);
    // These values are drawn, so the loop checks ranges and shapes, not exact results. The dice
    // starts from a fixed seed, so a failure in a drawn number or word comes back on the next run.
    for (qint64 i = 0; i < 20; ++i) {
        const QString first = textOf(SampleData::value(sampleField(QStringLiteral("firstName"), FieldType::text), contacts, i, english, dice));
        EXPECT_TRUE(lexicon.firstNames.contains(first)) << first.toStdString();
        // Splitting at the space expects a first and a last name of one word each, which the
        // English lists have to keep to.
        const QStringList whole = textOf(SampleData::value(sampleField(QStringLiteral("name"), FieldType::text), contacts, i, english, dice))
                                      .split(u' ');
        // Stops the test here, because the next line reads both parts by position.
        ASSERT_EQ(whole.size(), 2);
        EXPECT_TRUE(lexicon.firstNames.contains(whole.at(0)) && lexicon.lastNames.contains(whole.at(1)));
        const QString mail = textOf(SampleData::value(sampleField(QStringLiteral("email"), FieldType::text), contacts, i, english, dice));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]+\\.[a-z]+@example\\.com$")).match(mail).hasMatch()) << mail.toStdString();
        // Times lie on quarter hours from 07:00:00 to 19:45:00, always with zero seconds.
        const QString time = textOf(SampleData::value(sampleField(QStringLiteral("opens"), FieldType::time), contacts, i, english, dice));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(0[7-9]|1[0-9]):(00|15|30|45):00$")).match(time).hasMatch()) << time.toStdString();
        // With a scale of 2, a hundred times the value must be a whole number. The small tolerance
        // is needed because most hundredths, such as 0.07, have no exact binary form.
        const double ratio = SampleData::value(sampleField(QStringLiteral("ratio"), FieldType::decimal), contacts, i, english, dice).asReal();
        EXPECT_TRUE(ratio >= 0.01 && ratio <= 4000 && std::abs(ratio * 100 - std::round(ratio * 100)) < 1e-6) << ratio;
        // With a scale of 0 small draws may round to 0, so the lower limit drops to 0. Whole
        // numbers of this size are exact in a double, hence the comparison without tolerance.
        const double whole0 = SampleData::value(sampleField(QStringLiteral("ratio"), FieldType::decimal, false, false, 0), contacts, i, english, dice).asReal();
        EXPECT_TRUE(whole0 >= 0 && whole0 <= 4000 && whole0 == std::round(whole0)) << whole0;
        const qint64 quantity = SampleData::value(sampleField(QStringLiteral("quantity"), FieldType::integer), contacts, i, english, dice).asInteger();
        EXPECT_TRUE(quantity >= 1 && quantity <= 39);
        // Amounts are stored as integers in the smallest unit of their scale, so with two decimals
        // 199 stands for 1.99 and 49900 for 499.00.
        const qint64 price = SampleData::value(sampleField(QStringLiteral("unitPrice"), FieldType::amount), contacts, i, english, dice).asInteger();
        EXPECT_TRUE(price >= 199 && price <= 49900);
        // Without a start date beside it, a due date lies after today. Dates written year first
        // sort as text in the order of time, so cutting the timestamp to its first ten characters
        // and comparing strings is enough.
        const QString due = textOf(SampleData::value(sampleField(QStringLiteral("dueDate"), FieldType::date), contacts, i, english, dice));
        EXPECT_GT(due, CanonicalFormat::timestampText(QDateTime::currentDateTimeUtc()).left(10));
    }
    // Here an umlaut is spelled out, ü as ue, whereas the prefix above turns Ö into a bare O. The
    // two conversions serve different outputs and must not be merged.
    EXPECT_EQ(SampleData::asciiLower(QStringLiteral("Müller")), QStringLiteral("mueller"));
    // Everything that is not a letter is dropped, digits included, so that the result fits the
    // letters-only mail pattern checked above.
    EXPECT_EQ(SampleData::asciiLower(QStringLiteral("Jean-Luc O'Neil 2")), QStringLiteral("jeanluconeil"));
    EXPECT_EQ(SampleData::asciiLower(QStringLiteral("İbrahim Łukasz Çelik")), QStringLiteral("ibrahimlukaszcelik"));
}

TEST(SampleValues, ThePlaceOfARecordComesFromItsIndexAndTheSeed)
{
    const Table customers = transferTable(QStringLiteral("Customers"), {});
    // The German list has twelve places, so the seeds 0 and 12 both lead record 0 to the first
    // entry. The seed is used as given here: 0 counts as 0, even though the dice swaps it for its
    // own constant.
    for (const quint64 seed : {quint64(0), quint64(12)}) {
        Dice dice(seed);
        const SampleData::Plan german{{}, true, false, seed, Language::german};
        // City, postcode and state are asked for one after the other with the same dice. They
        // agree only because the place hangs on index and seed; if each were drawn, the city and
        // the postcode could come from different places.
        EXPECT_EQ(SampleData::text(sampleField(QStringLiteral("city"), FieldType::text), customers, 0, Language::german, seed, dice),
                  QStringLiteral("Hamburg"));
        EXPECT_EQ(SampleData::text(sampleField(QStringLiteral("zip"), FieldType::text), customers, 0, Language::german, seed, dice),
                  QStringLiteral("20095"));
        EXPECT_EQ(textOf(SampleData::value(sampleField(QStringLiteral("bundesland"), FieldType::text), customers, 0, german, dice)),
                  QStringLiteral("Hamburg"));
    }
    Dice dice(3);
    // The field name "Straße" reaches the street list through folding. The German pattern puts the
    // name first and a house number of one to three digits last.
    const QString street = SampleData::text(sampleField(QStringLiteral("Straße"), FieldType::text), customers, 0, Language::german, 3, dice);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\D+ \\d{1,3}$")).match(street).hasMatch()) << street.toStdString();
    const QString phone = SampleData::text(sampleField(QStringLiteral("phone"), FieldType::text), customers, 0, Language::english, 3, dice);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\(555\\) \\d{4}$")).match(phone).hasMatch()) << phone.toStdString();
    // The country comes from the lexicon of the language passed in, not from the field or the
    // table.
    const QString iban = SampleData::text(sampleField(QStringLiteral("iban"), FieldType::text), customers, 0, Language::dutch, 3, dice);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^NL\\d{2} EXMP \\d{4} \\d{4}$")).match(iban).hasMatch()) << iban.toStdString();
    EXPECT_EQ(SampleData::text(sampleField(QStringLiteral("waehrung"), FieldType::text), customers, 0, Language::polish, 3, dice),
              QStringLiteral("PLN"));
}

TEST(SampleValues, DueDatesFollowStartDates)
{
    // A table with a due date and no other date: the same field then serves as start and as due
    // date. Code that sets the due date from the start must expect the two names to be equal.
    const Table alone = transferTable(QStringLiteral("Tasks"), {sampleField(QStringLiteral("dueDate"), FieldType::date)});
    const SampleData::SenseFields onlyDue(alone);
    EXPECT_EQ(onlyDue.startField, QStringLiteral("dueDate"));
    EXPECT_EQ(onlyDue.dueField, QStringLiteral("dueDate"));

    // The timestamp seenAt is there as a decoy: it holds a point in time as well, but must not be
    // taken for the start.
    TransferDatabase database(Schema{1, {transferTable(QStringLiteral("Invoices"),
                                                       {sampleField(QStringLiteral("invoiceDate"), FieldType::date),
                                                        sampleField(QStringLiteral("dueDate"), FieldType::date),
                                                        sampleField(QStringLiteral("seenAt"), FieldType::timestamp),
                                                        sampleField(QStringLiteral("paid"), FieldType::boolean)})},
                                     {}});
    const Table invoices = database.schema().tables.first();
    const SampleData::SenseFields sense(invoices);
    // Building it twice from the same table must give the same choice, since a fill and its replay
    // have to agree on which fields belong together.
    EXPECT_EQ(sense, (SampleData::SenseFields(invoices)));
    EXPECT_EQ(sense.startField, QStringLiteral("invoiceDate"));
    EXPECT_EQ(sense.dueField, QStringLiteral("dueDate"));
    EXPECT_EQ(sense.paidField, QStringLiteral("paid"));

    const auto session = database.open();
    // Goes through a real fill, because the link between two dates shows only when a whole record
    // is made, not in single values.
    EXPECT_EQ(SampleData::fill(*session, database.schema(), plan({{QStringLiteral("Invoices"), 200}})), 200);
    int paidInFuture = 0;
    for (const RecordPointer &record : session->records(Query(QStringLiteral("Invoices")))) {
        const QDate start = QDate::fromString(record->storedValue(QStringLiteral("invoiceDate")).asText(), Qt::ISODate);
        const QDate due = QDate::fromString(record->storedValue(QStringLiteral("dueDate")).asText(), Qt::ISODate);
        // An invalid date would make daysTo return 0 and hide the real cause, so the test stops
        // before any arithmetic.
        ASSERT_TRUE(start.isValid() && due.isValid());
        EXPECT_TRUE(start.daysTo(due) >= 7 && start.daysTo(due) <= 60) << start.daysTo(due);
        // An invoice due in the future must not be marked as paid. The extra day allows for
        // midnight passing during the run and for a local date that differs from the UTC one.
        if (due > QDate::currentDate().addDays(1) && record->storedValue(QStringLiteral("paid")) == SQLiteValue::integer(1))
            ++paidInFuture;
    }
    EXPECT_EQ(paidInFuture, 0);
}

TEST(SampleValues, PicturesAndDocumentsAreRealFiles)
{
    const QByteArray png = SampleData::picture(0, Language::english);
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(160, 160));
    // The pixel lies close to the corner, where the background shows rather than whatever is drawn
    // in the middle.
    EXPECT_EQ(image.pixelColor(4, 4).rgb(), QColor::fromRgbF(0.18f, 0.42f, 0.75f).rgb());
    // A negative index must still land on a colour of the palette and not read outside it.
    EXPECT_EQ(QImage::fromData(SampleData::picture(-3, Language::english), "PNG").pixelColor(4, 4).rgb(),
              QColor::fromRgbF(0.50f, 0.35f, 0.65f).rgb());
    // The same index gives the same bytes, so pictures can be compared by digest when two fills
    // are checked against each other.
    EXPECT_EQ(SampleData::picture(0, Language::english), png);

    // The name holds what a PDF string cannot take as it is: parentheses and a backslash, which
    // have to be escaped, and a letter outside ASCII.
    const QByteArray pdf = SampleData::document(QStringLiteral("contract (draft) \\ Müller-1.pdf"));
    EXPECT_EQ(pdf, SampleData::document(QStringLiteral("contract (draft) \\ Müller-1.pdf")));
    ASSERT_TRUE(pdf.startsWith("%PDF-1.4\n"));
    EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
    // The ü must be the single byte FC, as in Latin-1; in UTF-8 it would be two bytes and show as
    // two wrong letters. The escape in this literal ends at the l only because l is no hexadecimal
    // digit.
    EXPECT_TRUE(pdf.contains("(contract \\(draft\\) \\\\ M\xFCller-1.pdf) Tj"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595 842]"));
    // The cross-reference table points at every object, and startxref at the table.
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    // The word startxref and its line break take ten bytes; the number after them is the position
    // of the table, counted from the start of the file.
    const qsizetype table = pdf.mid(startxref + 10).split('\n').first().toLongLong();
    // Seven entries: the free entry for object 0, which the format demands, and the six objects of
    // the document.
    ASSERT_TRUE(pdf.mid(table).startsWith("xref\n0 7\n"));
    const QList<QByteArray> lines = pdf.mid(table).split('\n');
    for (int object = 1; object <= 6; ++object) {
        const qsizetype offset = lines.at(2 + object).left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n")) << object;
    }
    const qsizetype streamStart = pdf.indexOf("stream\n") + 7;
    // Latin-1 turns every byte into exactly one character, so the Ü-like bytes of the title cannot
    // disturb the search as they might when read as UTF-8.
    const qsizetype length = QRegularExpression(QStringLiteral("/Length (\\d+)")).match(QString::fromLatin1(pdf)).captured(1).toLongLong();
    // Counting the stated length on from the start of the stream must end exactly before its
    // closing word. A length counted in characters of the title instead of bytes written would
    // miss it.
    EXPECT_EQ(pdf.mid(streamStart + length, 10), QByteArray("\nendstream"));
}

// MARK: Order and plans

Schema linkedSchema()
{
    // Orders stands before its parent Customers on purpose, so an order of filling that merely
    // followed the declaration would be noticed. Orders also points at itself through parentId,
    // and Notes has no links at all.
    Schema schema;
    schema.version = 1;
    schema.tables = {
        transferTable(QStringLiteral("Orders"), {sampleField(QStringLiteral("number"), FieldType::integer, true),
                                                 referenceField(QStringLiteral("customerId"), QStringLiteral("customerOrders")),
                                                 referenceField(QStringLiteral("parentId"), QStringLiteral("orderParts"))}),
        transferTable(QStringLiteral("Customers"), {sampleField(QStringLiteral("name"), FieldType::text, false, true)}),
        transferTable(QStringLiteral("Notes"), {sampleField(QStringLiteral("note"), FieldType::text)}),
    };
    schema.relationships = {
        oneToMany(QStringLiteral("customerOrders"), QStringLiteral("Customers"), QStringLiteral("Orders"),
                  QStringLiteral("orders"), QStringLiteral("customer"), QStringLiteral("customerId")),
        oneToMany(QStringLiteral("orderParts"), QStringLiteral("Orders"), QStringLiteral("Orders"),
                  QStringLiteral("parts"), QStringLiteral("parent"), QStringLiteral("parentId")),
    };
    return schema;
}

TEST(SampleDataPlans, ParentsComeFirstAndCirclesAreNamed)
{
    const Schema schema = linkedSchema();
    // Tables that are ready at the same time come in alphabetical order, which keeps the result
    // stable. The link from Orders to itself does not count as a circle, or the table could never
    // be filled.
    EXPECT_EQ(SampleData::fillOrder(schema), (QStringList{QStringLiteral("Customers"), QStringLiteral("Notes"), QStringLiteral("Orders")}));
    // Both links are listed, the one to Customers and the one from Orders to itself, so callers
    // have to deal with a parent that is the table itself.
    EXPECT_EQ(SampleData::parents(QStringLiteral("Orders"), schema).size(), 2);

    Schema circle = schema;
    circle.tables.append(transferTable(QStringLiteral("Lines"), {referenceField(QStringLiteral("orderId"), QStringLiteral("orderLines"))}));
    // Index 1 is Customers. With this field Customers needs Lines, Lines needs Orders and Orders
    // needs Customers, which closes the circle.
    circle.tables[1].fields.append(referenceField(QStringLiteral("lineId"), QStringLiteral("lineCustomers")));
    circle.relationships.append(oneToMany(QStringLiteral("orderLines"), QStringLiteral("Orders"), QStringLiteral("Lines"),
                                          QStringLiteral("lines"), QStringLiteral("order"), QStringLiteral("orderId")));
    circle.relationships.append(oneToMany(QStringLiteral("lineCustomers"), QStringLiteral("Lines"), QStringLiteral("Customers"),
                                          QStringLiteral("customers"), QStringLiteral("line"), QStringLiteral("lineId")));
    // Only the tables caught in the circle are named, in alphabetical order; Notes could be filled
    // and is left out.
    EXPECT_EQ(errorOf([&] { SampleData::fillOrder(circle); }),
              QStringLiteral("These tables point at each other in a circle, so there is no order in which they can be "
                             "filled: Customers, Lines, Orders."));

    const SampleData::Plan suggested = SampleData::suggestedPlan(schema);
    // A table that is only a parent gets few records, one without links a middling number and one
    // that is a child many, so that each parent ends up with several children.
    EXPECT_EQ(suggested.counts, (QMap<QString, qint64>{{QStringLiteral("Orders"), 800}, {QStringLiteral("Customers"), 25},
                                                       {QStringLiteral("Notes"), 60}}));
    EXPECT_EQ(suggested, (SampleData::Plan{suggested.counts, true, false, 20260826, Language::english}));
    EXPECT_EQ(SampleData::Plan::fromJson(suggested.toJson()), suggested);
    // The largest 64-bit seed cannot pass through a JSON number without losing digits, since a
    // double is exact only up to 2^53. The round trip must bring back every digit.
    const SampleData::Plan large{{}, false, true, 18446744073709551615ULL, Language::turkish};
    EXPECT_EQ(SampleData::Plan::fromJson(large.toJson()), large);
    QJsonObject broken = large.toJson();
    // A seed written as a number is refused even when it is small enough to be exact, so there is
    // one form of the seed and not two.
    broken.insert(QStringLiteral("seed"), 12);
    EXPECT_EQ(errorOf([&] { SampleData::Plan::fromJson(broken); }), QStringLiteral("This sample-data plan could not be read."));
    // Starts again from the intact plan, so the unknown language is the only thing wrong with it.
    broken = large.toJson();
    broken.insert(QStringLiteral("language"), QStringLiteral("xx"));
    EXPECT_EQ(errorOf([&] { SampleData::Plan::fromJson(broken); }), QStringLiteral("This sample-data plan could not be read."));
}

TEST(SampleDataPlans, PreviewsShowWritableFieldsWithoutTouchingTheDatabase)
{
    Field computed = sampleField(QStringLiteral("label"), FieldType::text);
    computed.computation = FieldComputation{};
    // Three of the fields must not show up: the computed label, the link supplierId and revision,
    // which is a plain integer and is set apart by its name.
    const Table table = transferTable(QStringLiteral("Products"),
                                      {sampleField(QStringLiteral("name"), FieldType::text), computed,
                                       sampleField(QStringLiteral("revision"), FieldType::integer),
                                       referenceField(QStringLiteral("supplierId"), QStringLiteral("supplies")),
                                       sampleField(QStringLiteral("price"), FieldType::amount),
                                       sampleField(QStringLiteral("wholePrice"), FieldType::amount, false, false, 0),
                                       sampleField(QStringLiteral("active"), FieldType::boolean),
                                       sampleField(QStringLiteral("photo"), FieldType::image),
                                       sampleField(QStringLiteral("ratio"), FieldType::decimal, false, false, 3)});
    EXPECT_TRUE(SampleData::preview(table, Schema(), plan({}), 0).isEmpty());
    // No session is passed, so the rows can come only from the table, the schema and the plan.
    const QList<QMap<QString, QString>> rows = SampleData::preview(table, Schema(), plan({}), 3);
    ASSERT_EQ(rows.size(), 3);
    // The keys of a QMap are sorted, so this is alphabetical order and not the order of the fields
    // in the table.
    EXPECT_EQ(rows.first().keys(), (QStringList{QStringLiteral("active"), QStringLiteral("name"), QStringLiteral("photo"),
                                                QStringLiteral("price"), QStringLiteral("ratio"), QStringLiteral("wholePrice")}));
    EXPECT_EQ(rows, SampleData::preview(table, Schema(), plan({}), 3));
    // Only the seed differs, 43 instead of 42. Without this check a preview that ignored the seed
    // would pass the comparison above.
    EXPECT_NE(rows, SampleData::preview(table, Schema(), plan({}, 43), 3));
    for (const auto &row : rows) {
        // Numbers are shown with exactly as many decimals as their scale: two for the price, none
        // and no point for a scale of 0, three for the ratio. Trailing zeros must therefore be
        // kept.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$")).match(row.value(QStringLiteral("price"))).hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(row.value(QStringLiteral("wholePrice"))).hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3}$")).match(row.value(QStringLiteral("ratio"))).hasMatch());
        EXPECT_TRUE(row.value(QStringLiteral("active")) == u"Yes" || row.value(QStringLiteral("active")) == u"No");
        // A picture appears as its size, since its bytes have no useful form in a text cell.
        EXPECT_TRUE(row.value(QStringLiteral("photo")).endsWith(QStringLiteral(" KB")));
        EXPECT_TRUE(SampleLexicon::lexicon(Language::english).products.contains(row.value(QStringLiteral("name"))));
    }
}

// MARK: Fills

class SampleDataFill : public ::testing::Test {
protected:
    // Every field type plain, required and unique, and a parent with its children.
    static Schema everything()
    {
        QList<Field> fields;
        const QList<std::pair<QString, FieldType>> types{
            {QStringLiteral("text"), FieldType::text},         {QStringLiteral("integer"), FieldType::integer},
            {QStringLiteral("decimal"), FieldType::decimal},   {QStringLiteral("amount"), FieldType::amount},
            {QStringLiteral("date"), FieldType::date},         {QStringLiteral("time"), FieldType::time},
            {QStringLiteral("timestamp"), FieldType::timestamp}, {QStringLiteral("boolean"), FieldType::boolean},
            {QStringLiteral("image"), FieldType::image},       {QStringLiteral("file"), FieldType::file},
            {QStringLiteral("uuid"), FieldType::uuid},
        };
        // Eleven types in three forms make 33 fields, with names such as textPlain, textRequired
        // and textUnique that the queries below use. A type added to the list is covered by all
        // fills without further work.
        for (const auto &[name, type] : types) {
            fields.append(sampleField(name + QStringLiteral("Plain"), type));
            fields.append(sampleField(name + QStringLiteral("Required"), type, false, true));
            fields.append(sampleField(name + QStringLiteral("Unique"), type, true));
        }
        fields.append(referenceField(QStringLiteral("ownerId"), QStringLiteral("ownerThings")));
        Schema schema;
        schema.version = 1;
        schema.tables = {transferTable(QStringLiteral("Things"), fields),
                         transferTable(QStringLiteral("Owners"), {sampleField(QStringLiteral("name"), FieldType::text, false, true)})};
        schema.relationships = {oneToMany(QStringLiteral("ownerThings"), QStringLiteral("Owners"), QStringLiteral("Things"),
                                          QStringLiteral("things"), QStringLiteral("owner"), QStringLiteral("ownerId"))};
        return schema;
    }

    // Every column of every row in insertion order, the link as the parent's position:
    // what two fills of the same plan must agree on.
    static QStringList contents(DatabaseSession &session, const Schema &schema, const QString &tableName)
    {
        // The name must be one of the schema's tables, as the result is dereferenced unchecked.
        const Table table = *schema.table(tableName);
        QStringList rows;
        // Record ids differ from one fill to the next, so the link is told by counting the owners
        // up to and including the parent: the first owner gives 1. Without a parent the comparison
        // is with NULL, no row counts and the position is 0.
        const QString position = table.field(QStringLiteral("ownerId"))
            ? QStringLiteral("(SELECT count(*) FROM \"Owners\" o WHERE o.rowid <= (SELECT rowid FROM \"Owners\" "
                             "WHERE id = t.ownerId))")
            : QStringLiteral("0");
        const QList<SQLiteRow> found = session.connection().query(QStringLiteral("SELECT t.*, ") + position
                                                                  + QStringLiteral(" AS ownerPosition FROM ")
                                                                  + quoteIdentifier(tableName) + QStringLiteral(" t ORDER BY t.rowid"));
        // The names have to follow the column order of the SELECT, the stored columns first and
        // the position last, because cells are matched to names by index alone.
        const QStringList columns = [&] {
            QStringList names;
            for (const Field &each : Schema::allColumns(table))
                names.append(each.name);
            names.append(QStringLiteral("ownerPosition"));
            return names;
        }();
        for (const SQLiteRow &row : found) {
            QStringList cells;
            for (qsizetype i = 0; i < row.size() && i < columns.size(); ++i) {
                const QString &name = columns.at(i);
                const std::optional<Field> definition = table.field(name);
                // Leaves out what may differ between two equal fills: the system fields, the raw
                // parent id, and dates and timestamps, which hang on the moment of the run. The
                // column ownerPosition is no field of the table, so it has no definition and stays
                // in.
                const bool varies = Schema::systemFieldNames().contains(name) || name == u"ownerId"
                    || (definition && (definition->type == FieldType::date || definition->type == FieldType::timestamp));
                if (!varies)
                    cells.append(name + u'=' + described(row.at(i)));
            }
            rows.append(cells.join(u' '));
        }
        return rows;
    }
};

TEST_F(SampleDataFill, EveryFieldTypeIsSavedThroughTheSessionAndReadsBack)
{
    TransferDatabase database(everything());
    const auto session = database.open();
    // The counts come back as one sum over both tables, 300 and 5.
    SampleData::Plan off = plan({{QStringLiteral("Things"), 300}, {QStringLiteral("Owners"), 5}});
    off.makesPictures = false;
    EXPECT_EQ(SampleData::fill(*session, database.schema(), off), 305);
    SampleData::Plan on = off;
    on.makesPictures = true;
    on.makesDocuments = true;
    // Replaces the whole map, so the second fill plans no owners at all.
    on.counts = {{QStringLiteral("Things"), 60}};
    // Into a table that holds records: the unique values go on where the first fill stopped.
    EXPECT_EQ(SampleData::fill(*session, database.schema(), on), 60);
    EXPECT_EQ(countOf(*session, QStringLiteral("Things")), 360);

    const Table things = *database.schema().table(QStringLiteral("Things"));
    for (const RecordPointer &record : session->records(Query(QStringLiteral("Things")))) {
        for (const Field &each : things.fields) {
            // The link is set by the relationship and not by the field's own value, so the checks
            // below do not apply to it.
            if (each.managedByRelationship)
                continue;
            const SQLiteValue stored = record->storedValue(each.name);
            // This holds for the first 300 records too, although their plan makes no pictures or
            // documents: a required image or file is filled in spite of the switches, or the
            // record could not be saved.
            if (each.required) {
                EXPECT_FALSE(stored.isNull()) << each.name.toStdString();
            }
            // What the field holds is what the field would store for its own script value.
            const QVariant scripted = FieldCodec::javaScriptValue(stored, each);
            SQLiteValue again;
            // Pictures, documents and decimals only have to convert without an error here; all
            // other types must also come back as the identical value.
            EXPECT_NO_THROW(again = FieldCodec::storageValue(scripted, each, things.name)) << each.name.toStdString();
            if (each.type != FieldType::image && each.type != FieldType::file && each.type != FieldType::decimal) {
                EXPECT_EQ(again, stored) << each.name.toStdString();
            }
        }
        // Null for the records of the first fill, as the field is optional and pictures were
        // switched off.
        const SQLiteValue picture = record->storedValue(QStringLiteral("imagePlain"));
        if (!picture.isNull()) {
            // The blob holds more than the picture: name and type are stored along with the bytes,
            // so it has to be unpacked before the image can be decoded.
            const StoredFile file = StoredFile::read(picture.asBlob());
            EXPECT_TRUE(file.name.startsWith(QStringLiteral("imagePlain-")) && file.type == u"png");
            EXPECT_FALSE(QImage::fromData(file.bytes, "PNG").isNull());
        }
    }
    const SQLiteValue distinctCodes = session->connection().scalar(QStringLiteral("SELECT count(DISTINCT textUnique) FROM \"Things\""));
    EXPECT_EQ(distinctCodes.integerValue(), 360);
    // The largest text is the largest number only because the digits are padded: without the zeros
    // "THI-99" would sort after "THI-360".
    EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT max(textUnique) FROM \"Things\"")).asText(), QStringLiteral("THI-00360"));
    // Exactly the 300 records of the first fill lack a picture, so with the switch on each of the
    // 60 later ones has got one.
    EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Things\" WHERE imagePlain IS NULL")).integerValue(), 300);
    EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Things\" WHERE filePlain IS NULL")).integerValue(), 300);
}

TEST_F(SampleDataFill, TheSamePlanGivesTheSameRecordsAgain)
{
    // Uses the seed 0, the one case in which the dice does not start from the seed as given, so
    // the replay covers the replacement as well.
    const SampleData::Plan same = plan({{QStringLiteral("Things"), 120}, {QStringLiteral("Owners"), 6}}, 0);
    TransferDatabase first(everything());
    TransferDatabase second(everything());
    const auto one = first.open();
    const auto other = second.open();
    SampleData::fill(*one, first.schema(), same);
    SampleData::fill(*other, second.schema(), same);
    for (const QString &table : {QStringLiteral("Owners"), QStringLiteral("Things")}) {
        const QStringList rows = contents(*one, first.schema(), table);
        // Without the number of rows, two empty lists would count as equal and the comparison
        // below would prove nothing.
        EXPECT_EQ(rows.size(), table == u"Owners" ? 6 : 120);
        EXPECT_EQ(rows, contents(*other, second.schema(), table)) << table.toStdString();
    }
    TransferDatabase third(everything());
    const auto another = third.open();
    // The same counts with another seed, so any difference comes from the seed alone.
    SampleData::fill(*another, third.schema(), plan(same.counts, 1));
    EXPECT_NE(contents(*one, first.schema(), QStringLiteral("Things")), contents(*another, third.schema(), QStringLiteral("Things")));
}

TEST_F(SampleDataFill, ChildrenPointAtNewParentsTheFirstOneOnlyWhenAlone)
{
    const Schema schema = linkedSchema();
    // Lists, for each order in the sequence of saving, which customer it points at, counted from
    // 1. Orders without a customer are dropped, so the length of the list matters too.
    const auto parentPositions = [&](const std::shared_ptr<DatabaseSession> &session) {
        QList<qint64> positions;
        for (const SQLiteRow &row : session->connection().query(QStringLiteral(
                 "SELECT (SELECT count(*) FROM \"Customers\" c WHERE c.rowid <= (SELECT rowid FROM \"Customers\" WHERE id = o.customerId)) "
                 "FROM \"Orders\" o WHERE o.customerId IS NOT NULL ORDER BY o.rowid")))
            positions.append(row.first().asInteger());
        return positions;
    };
    {
        TransferDatabase database(schema);
        const auto session = database.open();
        SampleData::fill(*session, schema, plan({{QStringLiteral("Customers"), 1}, {QStringLiteral("Orders"), 30}}));
        // With a single customer there is no one else to point at, so all 30 orders share position
        // 1.
        EXPECT_EQ(parentPositions(session), QList<qint64>(30, 1));
        // The self-reference is never filled: its table has no records of this fill yet.
        EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Orders\" WHERE parentId IS NOT NULL")).integerValue(), 0);
    }
    {
        TransferDatabase database(schema);
        const auto session = database.open();
        SampleData::fill(*session, schema, plan({{QStringLiteral("Customers"), 5}, {QStringLiteral("Orders"), 400}}));
        const QList<qint64> positions = parentPositions(session);
        // As orders without a customer are not listed, 400 positions prove that every order got
        // one. It also makes sure the tally has keys to ask for.
        ASSERT_EQ(positions.size(), 400);
        QMap<qint64, int> tally;
        for (const qint64 position : positions)
            ++tally[position];
        // The first customer is left without orders when there are others, so the sample always
        // holds a parent with no children. This fits a skewed draw: with 5 it gives 1 to 4, which
        // as an index from zero means the positions 2 to 5.
        EXPECT_EQ(tally.firstKey(), 2);
        EXPECT_EQ(tally.lastKey(), 5);
        // Earlier parents get more children than later ones. With 400 orders the gap is wide
        // enough for these comparisons, which would be shaky with a few dozen.
        EXPECT_GT(tally.value(2), tally.value(3));
        EXPECT_GT(tally.value(3), tally.value(5));
    }
    {
        // A parent table planned with nothing leaves its children's keys empty.
        TransferDatabase database(schema);
        const auto session = database.open();
        // The customers are planned but come to zero, which must end in empty links and not in an
        // error or a link to a record that does not exist.
        SampleData::fill(*session, schema, plan({{QStringLiteral("Customers"), 0}, {QStringLiteral("Orders"), 10}}));
        EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Orders\" WHERE customerId IS NULL")).integerValue(), 10);
    }
}

TEST_F(SampleDataFill, ProgressIsReportedEvery200RecordsAndAtEachTablesEnd)
{
    const Schema schema = linkedSchema();
    TransferDatabase database(schema);
    const auto session = database.open();
    QStringList reports;
    const auto report = [&](const QString &table, qint64 done, qint64 planned) {
        reports.append(table + u' ' + QString::number(done) + u'/' + QString::number(planned));
    };
    // A count of zero or below means nothing to do: the table is passed over without a report, so
    // a caller must not wait for one for every planned table.
    EXPECT_EQ(SampleData::fill(*session, schema, plan({{QStringLiteral("Customers"), 0}, {QStringLiteral("Notes"), -2}}), report), 0);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(SampleData::fill(*session, schema, plan({{QStringLiteral("Customers"), 3}, {QStringLiteral("Orders"), 450}}), report), 453);
    // The counter starts anew for each table. Three customers never reach a step of 200 and give
    // only the closing report; 450 orders give two steps and the rest.
    EXPECT_EQ(reports, (QStringList{QStringLiteral("Customers 3/3"), QStringLiteral("Orders 200/450"),
                                    QStringLiteral("Orders 400/450"), QStringLiteral("Orders 450/450")}));

    // A report that throws stops the fill, and nothing of it stays.
    const auto stop = [](const QString &, qint64 done, qint64) {
        if (done == 200)
            throw BrevastolError(QStringLiteral("Stopped."));
    };
    // The report throws after 200 of 300 notes were made, and its own message must reach the
    // caller unchanged.
    EXPECT_EQ(errorOf([&] { SampleData::fill(*session, schema, plan({{QStringLiteral("Notes"), 300}}), stop); }), QStringLiteral("Stopped."));
    // Notes is back at 0, so the 200 records were rolled back with the rest. The tables of the
    // earlier fill keep their 453 records, because that fill was a transaction of its own.
    EXPECT_EQ(SampleData::rowCounts(*session, schema),
              (QMap<QString, qint64>{{QStringLiteral("Orders"), 450}, {QStringLiteral("Customers"), 3}, {QStringLiteral("Notes"), 0}}));
    // Nor does a fill start inside a running transaction.
    EXPECT_TRUE(errorOf([&] { session->transaction([&] { SampleData::fill(*session, schema, plan({{QStringLiteral("Notes"), 1}})); }); })
                    .startsWith(QStringLiteral("A transaction is already running.")));
}

TEST_F(SampleDataFill, EmptyingDeletesEveryRecordAndCountsSurviveOddNames)
{
    // The quotes inside the table name break any statement that puts the name in without doubling
    // them, so counting and filling have to quote it as an identifier.
    Schema schema;
    schema.version = 1;
    schema.tables = {transferTable(QStringLiteral("My \"odd\" table"), {sampleField(QStringLiteral("note"), FieldType::text)}),
                     transferTable(QStringLiteral("Plain"), {sampleField(QStringLiteral("note"), FieldType::text)})};
    TransferDatabase database(schema);
    const auto session = database.open();
    QList<std::pair<qint64, qint64>> reports;
    const auto report = [&](qint64 done, qint64 total) { reports.append({done, total}); };
    // Emptying an empty table still reports once, 0 of 0, unlike a fill with nothing to do. A
    // progress display can rely on a closing report here.
    EXPECT_EQ(SampleData::empty(*session, QStringLiteral("Plain"), report), 0);
    EXPECT_EQ(reports, (QList<std::pair<qint64, qint64>>{{0, 0}}));
    // 401 records make two full steps of 200 and one left over, so the last report has to come
    // from the end of the work and not from a step.
    SampleData::fill(*session, schema, plan({{QStringLiteral("My \"odd\" table"), 7}, {QStringLiteral("Plain"), 401}}));
    EXPECT_EQ(SampleData::rowCounts(*session, schema),
              (QMap<QString, qint64>{{QStringLiteral("My \"odd\" table"), 7}, {QStringLiteral("Plain"), 401}}));
    // Clears the report of the empty run, so that the list below holds this deletion alone.
    reports.clear();
    EXPECT_EQ(SampleData::empty(*session, QStringLiteral("Plain"), report), 401);
    EXPECT_EQ(reports, (QList<std::pair<qint64, qint64>>{{200, 401}, {400, 401}, {401, 401}}));
    EXPECT_EQ(countOf(*session, QStringLiteral("Plain")), 0);
    // Removes the table behind the back of the schema, which still names it.
    session->connection().execute(QStringLiteral("DROP TABLE \"Plain\""));
    // A table that cannot be counted is left out of the result: it is neither given as 0, which
    // would look like an empty table, nor does it stop the counting of the others.
    EXPECT_EQ(SampleData::rowCounts(*session, schema), (QMap<QString, qint64>{{QStringLiteral("My \"odd\" table"), 7}}));
}

} // namespace
} // namespace brevastol::test
