/*
 * Checks the five table events: their raw names, which of them may refuse a change, and the texts
 * and file paths made from them. The first test walks all cases against parallel arrays and sends
 * each one through raw value and JSON and back. The other two give an event a table name and
 * compare the script path and the starter script word for word.
 */
#include "Schema/TableEvent.h"
#include "Support/BrevastolError.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(TableEvent, CasesAndFacts)
{
    const QList<TableEvent> all = TableEvent::allCases();
    ASSERT_EQ(all.size(), 5);
    // These arrays run parallel to allCases, so index i means the same event in each; a reordering
    // there has to be followed in all of them.
    const char *raw[] = {"onNewRecord", "onValidate", "onSaving", "onSaved", "onDeleting"};
    const bool refuses[] = {false, true, false, false, true};
    const char *symbols[] = {"plus.rectangle", "checkmark.shield", "function", "checkmark.circle", "trash"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(all[i].rawValue(), QLatin1String(raw[i]));
        EXPECT_EQ(all[i].displayName(), QLatin1String(raw[i]));
        EXPECT_EQ(all[i].canRefuse(), refuses[i]);
        EXPECT_EQ(all[i].symbol(), QLatin1String(symbols[i]));
        EXPECT_FALSE(all[i].explanation().isEmpty());
        EXPECT_TRUE(TableEvent::fromRawValue(QLatin1String(raw[i])) == all[i]);
        EXPECT_TRUE(TableEvent::fromJson(all[i].toJson()) == all[i]);
        // The hash has to equal that of the plain raw string.
        EXPECT_EQ(qHash(all[i]), qHash(QString::fromLatin1(raw[i])));
    }
    EXPECT_EQ(TableEvent(TableEvent::onValidate).explanation(),
              QStringLiteral("About to be saved. Throw to refuse it — what you throw is what the person reads."));
    EXPECT_FALSE(TableEvent::fromRawValue(QStringLiteral("OnSaving")));
    EXPECT_FALSE(TableEvent::fromRawValue(QStringLiteral("onsaving")));
    EXPECT_THROW(TableEvent::fromJson(QStringLiteral("onsaving")), BrevastolError);
    // JSON that is not a string is refused with the same error as an unknown name, instead of
    // giving no value as fromRawValue does.
    EXPECT_THROW(TableEvent::fromJson(1), BrevastolError);
}

TEST(TableEvent, FileNamesKeepTheTableName)
{
    EXPECT_EQ(TableEvent(TableEvent::onSaving).fileName(QStringLiteral("Invoices")), QStringLiteral("tables/Invoices/onSaving.js"));
    EXPECT_EQ(TableEvent(TableEvent::onNewRecord).fileName(QStringLiteral("my_TABLE")), QStringLiteral("tables/my_TABLE/onNewRecord.js"));
}

TEST(TableEvent, StarterCode)
{
    EXPECT_EQ(TableEvent(TableEvent::onNewRecord).starterCode(QStringLiteral("Invoices")),
              QStringLiteral("// A new Invoice has just been created. `record` is it, still empty.\n// record.date = new Date();\n"));
    // The singular is made by dropping one final s, with no regard to the word: Invoices gives
    // Invoice, Glass gives Glas, and Person below stays whole.
    EXPECT_EQ(TableEvent(TableEvent::onValidate).starterCode(QStringLiteral("Glass")),
              QStringLiteral("// About to save this Glas. Throw to refuse it — what you throw here\n"
                             "// is the sentence the person reads, so make it one.\n"
                             "//\n"
                             "// if (record.total < 0) {\n"
                             "//     throw \"An invoice total cannot be negative.\";\n"
                             "// }\n"));
    // This text and the one for onSaved do not contain the table's name, so it has no effect on
    // them.
    EXPECT_EQ(TableEvent(TableEvent::onSaving).starterCode(QStringLiteral("X")),
              QStringLiteral("// Allowed, and about to be written. Work out anything that follows from\n"
                             "// other values.\n"
                             "// record.lineTotal = record.quantity * record.unitPrice;\n"));
    EXPECT_EQ(TableEvent(TableEvent::onSaved).starterCode(QStringLiteral("X")),
              QStringLiteral("// Written. Anything that has to happen afterwards goes here.\n"));
    EXPECT_EQ(TableEvent(TableEvent::onDeleting).starterCode(QStringLiteral("Person")),
              QStringLiteral("// About to delete this Person. Throw to refuse it.\n"
                             "//\n"
                             "// if (record.isPaid) {\n"
                             "//     throw \"A paid invoice cannot be deleted.\";\n"
                             "// }\n"));
}
