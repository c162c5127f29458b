#pragma once

#include "Support/RuntimeText.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

// The words the sample-data generator writes, one lexicon per interface language, read
// from the runtime's resources ("SampleData/‹code›.json").
namespace SampleLexicon {

struct Place {
    QString city;
    QString state;
    // In the country's own format.
    QString zip;

    bool operator==(const Place &) const = default;
};

struct Lexicon {
    QStringList firstNames;
    QStringList lastNames;
    QList<Place> places;
    // Without house numbers.
    QStringList streets;
    // "%1$d" is the house number, "%2$@" the street.
    QString streetPattern;
    // One whole number, as "%04d" or "%03d".
    QString phonePattern;
    QStringList companyHeads;
    // A trade word or a legal form.
    QStringList companyTails;
    QStringList products;
    QStringList categories;
    QStringList statuses;
    // From high to low.
    QStringList priorities;
    QStringList countries;
    QStringList paymentTerms;
    QStringList roles;
    // Short notes as written in business records.
    QStringList sentences;
    // ISO 4217.
    QString currency;
    // ISO 3166, as a bank account number begins.
    QString ibanCountry;

    bool operator==(const Lexicon &) const = default;
};

// Never fails and never answers an empty list: values are picked from these by index.
// Should a language's resource lack a list, that list comes from the English lexicon.
const Lexicon &lexicon(RuntimeText::Language language);

// The lexicon in a resource or file, as it stands there; throws a BrevastolError when it
// is not a lexicon.
Lexicon read(const QString &path);
QString resourcePath(RuntimeText::Language language);

} // namespace SampleLexicon

} // namespace brevastol
