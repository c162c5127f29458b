#pragma once

#include <QString>
#include <QStringList>

namespace brevastol {

// How the sample-data generator reads the names of fields and tables: names folded to
// plain lower-case letters, split into words, and compared with keyword lists in the
// nine languages of the runtime.
namespace SampleWords {

// The keyword lists: first those of the text rules in the order the generator consults
// them, then the table-name lists, then those for amounts, whole numbers, yes/no values
// and dates.
enum class List {
    email, phone, postcode, city, state, country, street, website, bankAccount, status, priority, payment,
    category, currency, note, reference, firstName, lastName, nameOrTitle, company, role,
    peopleTables, organizationTables, thingTables,
    limit, total, price,
    quantity, year, stock, percent, measure,
    active, archived, paid,
    dateForwards,
};

// Every keyword already folded.
const QStringList &keywords(List list);

// Lower-cased, "ß" as "ss", "ł" as "l", the dotless "ı" as "i", and every accent and
// other mark taken off (é → e, ç → c, ş → s, ü → u).
QString fold(const QString &text);

// The folded words of a name: "_", "-", "." and " " separate words, and so does a capital
// after a lower-case letter or a digit (zipCode: zip, code); a run of capitals stays
// together (ZIPCode: zipcode). Words that fold to nothing are left out.
QStringList parts(const QString &name);

// A keyword of fewer than four letters matches a whole word of the name or the whole
// folded name; a longer one matches anywhere in the folded name.
bool matches(const QString &name, const QStringList &keywords);
bool matches(const QString &name, List list);

} // namespace SampleWords

} // namespace brevastol
