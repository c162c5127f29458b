/*
 * Builds the word lists for sample data, one lexicon per interface language, and keeps them until
 * the process ends. The first call of lexicon() fills a table in a fixed order: English is loaded
 * and completed from a built-in minimal lexicon, then each further language is loaded and
 * completed from English. read() throws when a resource is unusable, while the table goes through
 * loaded(), which turns that failure into an empty lexicon for complete() to fill.
 */
#include "Transfer/SampleData/SampleLexicon.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"

#include <QFile>

#include <array>

namespace brevastol {

namespace {

// Keeps the file's order and its duplicates, so a word listed twice is twice as likely in an even
// pick by index. An empty array gives an empty list, which complete() replaces later.
QStringList texts(const JsonReader &reader, const QString &key)
{
    QStringList list;
    for (const JsonReader &element : reader.member(key).elements())
        list.append(element.string());
    return list;
}

SampleLexicon::Place place(const JsonReader &reader)
{
    const QList<JsonReader> parts = reader.elements();
    if (parts.size() != 3)
        reader.fail(QStringLiteral("a place is a city, its region and its postcode"));
    // The three texts go into Place by position (city, state, zip). All are QStrings, so
    // reordering the struct's members would swap values without a compile error.
    return {parts.at(0).string(), parts.at(1).string(), parts.at(2).string()};
}

// Whatever a resource lacks is taken from the fallback, so that every pick finds an entry.
void complete(SampleLexicon::Lexicon &lexicon, const SampleLexicon::Lexicon &fallback)
{
    // Works for lists and plain texts alike, as both have isEmpty(). A list is replaced whole or
    // left alone, never merged: one entry of its own is enough to keep the fallback out. A new
    // Lexicon field needs a line here, in read() and in minimalLexicon().
    const auto fill = [](auto &list, const auto &other) {
        if (list.isEmpty())
            list = other;
    };
    fill(lexicon.firstNames, fallback.firstNames);
    fill(lexicon.lastNames, fallback.lastNames);
    fill(lexicon.places, fallback.places);
    fill(lexicon.streets, fallback.streets);
    fill(lexicon.streetPattern, fallback.streetPattern);
    fill(lexicon.phonePattern, fallback.phonePattern);
    fill(lexicon.companyHeads, fallback.companyHeads);
    fill(lexicon.companyTails, fallback.companyTails);
    fill(lexicon.products, fallback.products);
    fill(lexicon.categories, fallback.categories);
    fill(lexicon.statuses, fallback.statuses);
    fill(lexicon.priorities, fallback.priorities);
    fill(lexicon.countries, fallback.countries);
    fill(lexicon.paymentTerms, fallback.paymentTerms);
    fill(lexicon.roles, fallback.roles);
    fill(lexicon.sentences, fallback.sentences);
    fill(lexicon.currency, fallback.currency);
    fill(lexicon.ibanCountry, fallback.ibanCountry);
}

// The last resort should even the English resource be unreadable: one neutral entry each.
SampleLexicon::Lexicon minimalLexicon()
{
    const QStringList one{QStringLiteral("Sample")};
    SampleLexicon::Lexicon lexicon;
    lexicon.firstNames = lexicon.lastNames = lexicon.streets = lexicon.companyHeads = lexicon.companyTails = one;
    lexicon.products = lexicon.categories = lexicon.statuses = lexicon.priorities = lexicon.countries = one;
    lexicon.paymentTerms = lexicon.roles = lexicon.sentences = one;
    // The outer braces make the list, the inner ones its single Place.
    lexicon.places = {{QStringLiteral("Sample"), QStringLiteral("Sample"), QStringLiteral("00000")}};
    lexicon.streetPattern = QStringLiteral("%1$d %2$@");
    lexicon.phonePattern = QStringLiteral("%04d");
    lexicon.currency = QStringLiteral("USD");
    lexicon.ibanCountry = QStringLiteral("US");
    return lexicon;
}

SampleLexicon::Lexicon loaded(RuntimeText::Language language)
{
    try {
        return SampleLexicon::read(SampleLexicon::resourcePath(language));
    } catch (const BrevastolError &) {
        // One bad field costs the whole resource, since read() returns only after the last field
        // is read. The caller never sees a half-filled lexicon.
        return {};
    }
}

} // namespace

QString SampleLexicon::resourcePath(RuntimeText::Language language)
{
    return QStringLiteral(":/SampleData/") + RuntimeText::rawValue(language) + QStringLiteral(".json");
}

SampleLexicon::Lexicon SampleLexicon::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("The sample words could not be read."), {}, file.errorString());
    // JsonReader's own failures leave as BrevastolError, the one type loaded() catches.
    try {
        const JsonReader reader = JsonReader::parseObject(file.readAll());
        Lexicon lexicon;
        lexicon.firstNames = texts(reader, QStringLiteral("firstNames"));
        lexicon.lastNames = texts(reader, QStringLiteral("lastNames"));
        lexicon.places = reader.list(QStringLiteral("places"), &place);
        lexicon.streets = texts(reader, QStringLiteral("streets"));
        lexicon.streetPattern = reader.string(QStringLiteral("streetPattern"));
        lexicon.phonePattern = reader.string(QStringLiteral("phonePattern"));
        lexicon.companyHeads = texts(reader, QStringLiteral("companyHeads"));
        lexicon.companyTails = texts(reader, QStringLiteral("companyTails"));
        lexicon.products = texts(reader, QStringLiteral("products"));
        lexicon.categories = texts(reader, QStringLiteral("categories"));
        lexicon.statuses = texts(reader, QStringLiteral("statuses"));
        lexicon.priorities = texts(reader, QStringLiteral("priorities"));
        lexicon.countries = texts(reader, QStringLiteral("countries"));
        lexicon.paymentTerms = texts(reader, QStringLiteral("paymentTerms"));
        lexicon.roles = texts(reader, QStringLiteral("roles"));
        lexicon.sentences = texts(reader, QStringLiteral("sentences"));
        lexicon.currency = reader.string(QStringLiteral("currency"));
        lexicon.ibanCountry = reader.string(QStringLiteral("ibanCountry"));
        return lexicon;
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("The sample words could not be read."), {}, failure.description);
    }
}

const SampleLexicon::Lexicon &SampleLexicon::lexicon(RuntimeText::Language language)
{
    // Built once, on the first call, and never changed after, so the returned references stay
    // valid. The enum value is the index, so the languages must have the values 0 to 8; a tenth
    // needs a larger array.
    static const std::array<Lexicon, 9> all = [] {
        std::array<Lexicon, 9> lexicons;
        Lexicon english = loaded(RuntimeText::Language::english);
        // English must be complete before the loop, because it is the fallback of the other
        // languages.
        complete(english, minimalLexicon());
        for (const RuntimeText::Language each : RuntimeText::allCases()) {
            // English is not read a second time; completing it from itself changes nothing.
            Lexicon lexicon = each == RuntimeText::Language::english ? english : loaded(each);
            complete(lexicon, english);
            lexicons[size_t(each)] = std::move(lexicon);
        }
        return lexicons;
    }();
    return all[size_t(language)];
}

} // namespace brevastol
