/*
 * Describes the script events of a table from one constant array that the enum value indexes. The
 * raw value read from it is also the script's file name, the JSON form and the source of the hash,
 * so changing one moves the script path and stops stored JSON from being recognised. Reading goes
 * the other way: fromJson hands the text to fromRawValue, which searches the same array, and
 * throws when nothing matches.
 */
#include "Schema/TableEvent.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"

#include <QHashFunctions>

namespace brevastol {

namespace {

// explanation is decoded as UTF-8 because it may hold characters such as the long dash of
// onValidate; rawValue and symbol are decoded as Latin-1 and have to stay ASCII.
struct Facts {
    const char *rawValue;
    bool canRefuse;
    const char *symbol;
    const char *explanation;
};

// The rows must stand in the order of TableEvent::Case, since the value is the index: onSaved is
// 3, so facts[3] has to be its row. Nothing checks this at compile time, and a swapped row would
// give an event another one's name and refusal rule.
constexpr Facts facts[] = {
    {"onNewRecord", false, "plus.rectangle",
     "A new record has been created and is still empty. Fill in what should be there from the start."},
    {"onValidate", true, "checkmark.shield",
     "About to be saved. Throw to refuse it — what you throw is what the person reads."},
    {"onSaving", false, "function", "About to be saved, and allowed. Work out the values that come from other values."},
    {"onSaved", false, "checkmark.circle", "It has been written. Anything that has to follow goes here."},
    {"onDeleting", true, "trash", "About to be deleted. Throw to refuse it."},
};
// Taken from the array, so allCases and fromRawValue follow when a row is added. An enum case
// without a row would make facts[m_case] read past the end.
constexpr int caseCount = sizeof facts / sizeof facts[0];

} // namespace

QList<TableEvent> TableEvent::allCases()
{
    QList<TableEvent> result;
    for (int i = 0; i < caseCount; ++i)
        result.append(TableEvent(static_cast<Case>(i)));
    return result;
}

std::optional<TableEvent> TableEvent::fromRawValue(const QString &rawValue)
{
    for (int i = 0; i < caseCount; ++i) {
        if (rawValue == QLatin1String(facts[i].rawValue))
            return TableEvent(static_cast<Case>(i));
    }
    return std::nullopt;
}

QString TableEvent::rawValue() const { return QString::fromLatin1(facts[m_case].rawValue); }

// For a table "orders" and onSaved this gives "tables/orders/onSaved.js".
QString TableEvent::fileName(const QString &forTable) const
{
    return QStringLiteral("tables/") + forTable + QLatin1Char('/') + rawValue() + QStringLiteral(".js");
}

bool TableEvent::canRefuse() const { return facts[m_case].canRefuse; }
QString TableEvent::symbol() const { return QString::fromLatin1(facts[m_case].symbol); }
QString TableEvent::explanation() const { return QString::fromUtf8(facts[m_case].explanation); }

// Each line of the text is a JavaScript comment, so a new script does nothing until the developer
// uncomments or writes something. The noun only loses a final lower-case "s": "invoices" becomes
// "invoice" and "staff" stays.
QString TableEvent::starterCode(const QString &forTable) const
{
    // Deliberately simpler than the singular rule of sentences: a starter comment
    // only needs a word the developer recognises.
    const QString noun = forTable.endsWith(QLatin1Char('s')) ? forTable.chopped(1) : forTable;
    // Without a default label, compilers can warn about a case that has no text; the empty return
    // below is reached only by a value outside the enum.
    switch (m_case) {
    case onNewRecord:
        return QStringLiteral("// A new ") + noun + QStringLiteral(" has just been created. `record` is it, still empty.\n"
                                                                  "// record.date = new Date();\n");
    case onValidate:
        return QStringLiteral("// About to save this ") + noun
            + QStringLiteral(". Throw to refuse it — what you throw here\n"
                             "// is the sentence the person reads, so make it one.\n"
                             "//\n"
                             "// if (record.total < 0) {\n"
                             "//     throw \"An invoice total cannot be negative.\";\n"
                             "// }\n");
    case onSaving:
        return QStringLiteral("// Allowed, and about to be written. Work out anything that follows from\n"
                              "// other values.\n"
                              "// record.lineTotal = record.quantity * record.unitPrice;\n");
    case onSaved:
        return QStringLiteral("// Written. Anything that has to happen afterwards goes here.\n");
    case onDeleting:
        return QStringLiteral("// About to delete this ") + noun
            + QStringLiteral(". Throw to refuse it.\n"
                             "//\n"
                             "// if (record.isPaid) {\n"
                             "//     throw \"A paid invoice cannot be deleted.\";\n"
                             "// }\n");
    }
    return {};
}

QJsonValue TableEvent::toJson() const { return rawValue(); }

TableEvent TableEvent::fromJson(const QJsonValue &json)
{
    // A value that is no string skips the lookup and is reported with an empty text in its place.
    if (json.isString()) {
        if (const auto event = fromRawValue(json.toString()))
            return *event;
    }
    // The expected names are written out here and do not follow the facts array.
    throw BrevastolError(QStringLiteral("“%@” is not a table event."), {json.isString() ? json.toString() : QString()},
                         QStringLiteral("Expected one of onNewRecord, onValidate, onSaving, onSaved, onDeleting."));
}

// The inner call takes a QString, so it reaches Qt's overload and not this function again.
size_t qHash(TableEvent event, size_t seed) { return qHash(event.rawValue(), seed); }

} // namespace brevastol
