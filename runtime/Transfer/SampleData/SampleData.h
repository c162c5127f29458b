#pragma once

#include "SQLite/SQLiteValue.h"
#include "Support/RuntimeText.h"
#include "Transfer/SampleData/SampleVocabulary.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class BrevastolRecord;
class DatabaseSession;
class JsonReader;
struct Field;
struct Relationship;
struct Schema;
struct Table;

// Plausible, repeatable sample records for designing forms, lists and reports against:
// a suggested plan, the fill itself (parent tables before their children, every new child
// pointing at a new parent), previews that write nothing, emptying a table and counting
// every table's records. Everything runs on the caller's thread with the caller's session.
//
// The same plan on the same data model and an empty database gives the same values, apart
// from record ids, dates (counted from the day of the run) and what follows from dates.
namespace SampleData {

using Dice = SampleVocabulary::Dice;

struct Plan {
    // Table name to the number of records to create; missing or below 1: not filled.
    QMap<QString, qint64> counts;
    // Picture fields get a generated picture; otherwise they stay empty unless required.
    bool makesPictures = true;
    // File fields get a generated one-page PDF; otherwise they stay empty unless required.
    bool makesDocuments = false;
    quint64 seed = 20260826;
    RuntimeText::Language language = RuntimeText::Language::english;

    bool operator==(const Plan &other) const = default;
    // The seed is written as decimal text: JSON numbers do not hold 64 bits exactly.
    QJsonObject toJson() const;
    static Plan read(const JsonReader &reader);
    // Fails with a BrevastolError whose technical detail says what was wrong.
    static Plan fromJson(const QJsonValue &json);
};

// The date fields a record's sense step ties together, and the yes/no field that follows
// them. Timestamps never count; one field may be both start and due field.
struct SenseFields {
    std::optional<QString> startField;
    std::optional<QString> dueField;
    std::optional<QString> paidField;

    explicit SenseFields(const Table &table);
    bool operator==(const SenseFields &other) const = default;
};

// (table name, records done, records planned); throwing stops the fill.
using FillReport = std::function<void(const QString &tableName, qint64 done, qint64 planned)>;
// (records done, records in all); throwing stops the emptying.
using EmptyReport = std::function<void(qint64 done, qint64 total)>;

// Counts for every visible table by how it is linked, pictures on, documents off, the
// seed 20260826 and English.
Plan suggestedPlan(const Schema &schema);

// Creates the planned records in one transaction and answers how many. Any failure (a
// circle of parent tables, a refused save, the report throwing) rolls everything back and
// reaches the caller unchanged. Refuses to start inside a running transaction.
qint64 fill(DatabaseSession &session, const Schema &schema, const Plan &plan, const FillReport &report = {});

// Rows as the sample-data sheet shows them, field name to display text; no database
// access, no links and no sense step. `rows` must not be negative.
QList<QMap<QString, QString>> preview(const Table &table, const Schema &schema, const Plan &plan, qint64 rows);

// Deletes every record of the table in one transaction and answers how many.
qint64 empty(DatabaseSession &session, const QString &tableName, const EmptyReport &report = {});

// The number of records of every visible table; a table that cannot be counted is left
// out. Never fails.
QMap<QString, qint64> rowCounts(DatabaseSession &session, const Schema &schema);

// Parent tables before their children, a self-reference never counting. Throws a
// BrevastolError naming the tables that point at each other in a circle.
QStringList fillOrder(const Schema &schema);

// The one-to-many relationships whose many side is the table, in schema order.
QList<Relationship> parents(const QString &tableName, const Schema &schema);

// Not computed, not a relationship's key and not named like a system column.
bool mayWrite(const Field &field);

// --- Values

// The value of one field of the record at `index` (counted from 0 in this run). Values of
// unique fields are numbered from `index` + `numberedFrom`, so a fill into a table that
// already holds records continues after them instead of repeating their values.
SQLiteValue value(const Field &field, const Table &table, qint64 index, const Plan &plan, Dice &dice,
                  qint64 numberedFrom = 0);
qint64 number(const Field &field, Dice &dice);
bool flag(const Field &field, Dice &dice);
QDateTime date(const Field &field, Dice &dice);
QString text(const Field &field, const Table &table, qint64 index, RuntimeText::Language language, quint64 seed,
             Dice &dice);

// The first three letters of the folded, upper-cased name ("Customers" → "CUS").
QString prefix(const QString &name);
// Lower-case letters and points only, umlauts as two letters ("Müller" → "mueller").
QString asciiLower(const QString &text);

// A 160 × 160 PNG in one of five colours with the initials of a name from the lexicon,
// both chosen by `seed` (the record index). The initials need the system's fonts, which
// only a program with a graphical application object may reach; elsewhere the picture is
// the plain colour. Empty bytes when no picture can be made. Draws nothing from the dice.
QByteArray picture(qint64 seed, RuntimeText::Language language);
// A one-page A4 PDF with the name as its heading, written with the standard PDF fonts, so
// it needs no font files and is the same on every computer.
QByteArray document(const QString &name);

// Ties a record's due date to its start date, and its paid flag to its due date.
void applySense(BrevastolRecord &record, const SenseFields &fields, Dice &dice);

// The domain of generated e-mail and web addresses, reserved for examples.
QString mailDomain();

} // namespace SampleData

} // namespace brevastol
