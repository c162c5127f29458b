/*
 * Checks how the engine works out what stands before a dot in a script. The text is first cut into
 * steps, then the steps are resolved against the schema, the form and the names declared before
 * the cursor, giving a table, one record, a list of records or nothing. The tests take the cutting
 * alone, then whole paths, then compare the indexed lookup of declared names with the plain
 * scanning one, and finally follow a long chain of declarations.
 */
#include "ScriptEditorFixtures.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using PathType = CompletionEngine::PathType;
using Step = CompletionEngine::Step;

namespace {

// Treats the end of the text as the cursor. The result is empty in two cases that callers cannot
// tell apart: the text does not end in a path, or the path has no known type.
std::optional<PathType> typeAtEnd(const CompletionEngine &engine, const QString &text)
{
    const auto path = CompletionEngine::steps(text);
    if (!path)
        return std::nullopt;
    return engine.resolve(*path, text, text.size());
}

} // namespace

TEST(ScriptPathTyping, CuttingThePath)
{
    struct Case {
        const char *text;
        std::optional<QList<Step>> steps;
    };
    // A path counts only up to its last dot, so "database.kunden" without one gives nothing.
    // Arguments in round brackets are dropped without a trace, which is why "f(x)y." becomes the
    // single name fy, while square brackets mark their step as indexed, once even for m[i][j]. Two
    // dots in a row leave a step with an empty name. The names need not exist in a schema, as this
    // stage looks at text alone.
    const QList<Case> cases = {
        {"database.kunden", std::nullopt},
        {"database.kunden.", QList<Step>{{"database", false}, {"kunden", false}}},
        {"database.kunden.where(\"ort\", \"=\", x).",
         QList<Step>{{"database", false}, {"kunden", false}, {"where", false}}},
        {"form.record.rechnungen[0].", QList<Step>{{"form", false}, {"record", false}, {"rechnungen", true}}},
        {"x = kunde.", QList<Step>{{"kunde", false}}},
        {"database..", QList<Step>{{"database", false}, {"", false}}},
        {"f(x)y.", QList<Step>{{"fy", false}}},
        {"(a + b).", std::nullopt},
        {"\"text\".", std::nullopt},
        {"f(g(x), [1, 2]).", QList<Step>{{"f", false}}},
        {"m[i][j].", QList<Step>{{"m", true}}},
        // A ")" without its "(" uses up the rest of the text.
        {"a.b).c.", QList<Step>{{"c", false}}},
        {"größe.wert.", QList<Step>{{QString::fromUtf8("größe"), false}, {"wert", false}}},
        // A letter with a combining accent is one character of the name.
        {"cafe\u0301.", QList<Step>{{QString::fromUtf8("cafe\u0301"), false}}},
        {"$el._x1.", QList<Step>{{"$el", false}, {"_x1", false}}},
        {".", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(CompletionEngine::steps(QString::fromUtf8(entry.text)), entry.steps) << entry.text;
}

TEST(ScriptPathTyping, TypingPaths)
{
    CompletionEngine engine = shopEngine();
    // Differs from the form's table, Orders, on purpose: record and form.record must lead to
    // different tables, so mixing them up would fail.
    engine.recordTable = QStringLiteral("Customers");
    struct Case {
        const char *text;
        std::optional<PathType> type;
    };
    const auto table = PathType::ofTable;
    const auto record = PathType::record;
    const auto records = PathType::records;
    // where, orderBy and an index leave a table a table; all turns it into a list, first and
    // create into one record. An index on a list gives one record, but a field name on a list
    // gives nothing, so all().customer has no type. Table names are matched with their case:
    // database.orders is unknown although Orders exists.
    const QList<Case> cases = {
        {"database.Orders.", table("Orders")},
        {"database.Orders[0].", table("Orders")},
        {"database.Orders.where(\"total\", \">\", 5).orderBy(\"number\").", table("Orders")},
        {"database.Orders.all().", records("Orders")},
        {"database.Orders.all()[0].", record("Orders")},
        {"database.Orders.first().", record("Orders")},
        {"database.Orders.where(\"a\", \"=\", 1).first().", record("Orders")},
        {"database.Orders.create().", record("Orders")},
        {"database.Customers.first().orders.", records("Orders")},
        {"database.Customers.first().orders[0].customer.", record("Customers")},
        {"database.Orders.count().", std::nullopt},
        {"database.Orders.saved(\"Unpaid\").", std::nullopt},
        {"database.Orders.all().customer.", std::nullopt},
        {"database.Orders.first().nothing.", std::nullopt},
        {"database.nosuchtable.", std::nullopt},
        {"database.orders.", std::nullopt},
        {"form.record.", record("Orders")},
        {"form.record.customer.", record("Customers")},
        {"record.", record("Customers")},
        {"record.orders.", records("Orders")},
        // Declarations, the last one before the cursor.
        {"const o = database.Orders.first();\no.", record("Orders")},
        {"let o = database.Orders.all();\nlet o = database.Customers.all();\no[0].", record("Customers")},
        {"const all = database.Orders.all();\nconst one = all[0];\nconst c = one.customer;\nc.orders.", records("Orders")},
        {"var q = database.Orders.where(\"a\", \"=\", 1);\nq.", table("Orders")},
        // A loop over a list of records gives one record; a loop over a query nothing.
        {"const treffer = database.Orders.where(\"total\", \">\", 1).all();\nfor (const order of treffer) {\norder.",
         record("Orders")},
        {"for (const order of database.Orders.where(\"a\", \"=\", 1)) {\norder.", std::nullopt},
        {"for (let c of database.Customers.all()) {\n  c.orders[0].", record("Orders")},
        // Never recursing on itself, and cut at a ";" even inside a string.
        {"const a = a.customer;\na.", std::nullopt},
        {"const o = database.Orders.first();\nconst o2 = o.customer;\no2.", record("Customers")},
        {"const s = database.Orders.where(\"a;b\", \"=\", 1).all();\ns.", std::nullopt},
        {"o.", std::nullopt},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(typeAtEnd(engine, QString::fromUtf8(entry.text)), entry.type) << entry.text;

    // Without a form, form.record is a name like any other; a declaration after the cursor is not seen.
    const CompletionEngine formless = shopEngine(false);
    EXPECT_FALSE(typeAtEnd(formless, QStringLiteral("form.record.")));
    const QString later = QStringLiteral("o.\nconst o = database.Orders.first();");
    // Offset 2 lies right behind "o." and before the declaration in the next line, so nothing is
    // known yet. The same lookup from the end of the text finds it.
    EXPECT_FALSE(formless.typeOfDeclaredName(QStringLiteral("o"), later, 2));
    EXPECT_EQ(formless.typeOfDeclaredName(QStringLiteral("o"), later, later.size()), record("Orders"));
}

// The indexed typing of one request answers exactly what searching the text again for
// every name answers, also where declarations overlap, repeat or are cut by the cursor.
TEST(ScriptPathTyping, IndexedTypingAnswersAsScanningDoes)
{
    CompletionEngine engine = shopEngine();
    // Gives the bare name record a type, which the script with "const o = record.customer" needs
    // to reach a table.
    engine.recordTable = QStringLiteral("Orders");
    // The scripts collect awkward shapes: "let a" inside the word outlet, tabs and line breaks
    // around the equals sign, missing names or values, "==" in place of "=", a name declared from
    // itself, and nested loops. Expected types are not written down, since the two lookups only
    // have to agree.
    const QStringList scripts = {
        QStringLiteral("const a = database.Orders.first();\nconst b = a.customer;\nlet c = b.orders;\nvar d = c[0];\n"),
        QStringLiteral("let a = database.Orders.all(), let a = database.Customers.all();\nlet a =\n  database.Orders.first();"),
        QStringLiteral("outlet a = database.Orders.all();const a=database.Customers.first() ; a"),
        QStringLiteral("for (const o of database.Orders.all()) {\n  const c = o.customer;\n}\nfor (const o of c.orders) { o }"),
        QStringLiteral("for(let o of database.Orders.all()) {}\nfor (let o of x) {}\nconst o = record.customer;"),
        QStringLiteral("const a = database.Orders.first(); const a = a.customer; const a = a.orders; a"),
        QStringLiteral("const\ta\t=\tdatabase.Orders.all()\t;\nconst b = a[0]\n"),
        QStringLiteral("let = 5; let x == 3; const y = ;\nconst z =    ;\nconst w = database.Orders.all(); // w\n"),
        QStringLiteral("do { for (const k of database.Customers.all()) { for (const m of k.orders) { m } } } while (0)"),
    };
    const QStringList names = {"a", "b", "c", "d", "o", "k", "m", "w", "x", "y", "z"};
    for (const QString &script : scripts) {
        // Runs through every cursor position including the one behind the last character, so each
        // declaration is also seen half written. At each position a name may be undeclared, cut
        // off or complete.
        for (qsizetype cursor = 0; cursor <= script.size(); ++cursor) {
            for (const QString &name : names) {
                // Stops at the first difference, as one mistake would otherwise be reported for a
                // great many positions and names.
                ASSERT_EQ(engine.typeOfDeclaredName(name, script, cursor),
                          engine.typeOfDeclaredNameByScanning(name, script, cursor))
                    << script.toStdString() << " / " << name.toStdString() << " at " << cursor;
            }
        }
    }
}

// Each name is declared from the one before, so typing the last one depends on the whole chain
// back to v0. A limit on depth far below a thousand would leave v1000 without a type.
TEST(ScriptPathTyping, ALongChainOfDeclarationsTypesToTheEnd)
{
    const CompletionEngine engine = shopEngine();
    QString script = QStringLiteral("const v0 = database.Customers.first();\n");
    for (int i = 1; i <= 1000; ++i) {
        // Odd numbers step from a customer to an order, even ones back to the customer. So v1 is
        // an order, v2 a customer, v999 an order and v1000 a customer.
        const QString step = i % 2 ? QStringLiteral(".orders[0]") : QStringLiteral(".customer");
        script += QStringLiteral("const v%1 = v%2%3;\n").arg(i).arg(i - 1).arg(step);
    }
    // The 6 is the length of "v1000.", which puts the cursor behind the dot with no word begun.
    // The first row is name, the first field of Customers.
    const auto rows = engine.suggestions(script + QStringLiteral("v1000."), script.size() + 6, QString());
    EXPECT_EQ(rows.first().text, QStringLiteral("name"));
    const auto names = engine.scriptNames(script);
    // v0 and the thousand names from the loop make 1001, listed with the first declared at the
    // front.
    ASSERT_EQ(names.size(), 1001);
    EXPECT_EQ(names.first().text, QStringLiteral("v0"));
    EXPECT_EQ(names.first().detail, QString::fromUtf8("const · a Customer"));
    EXPECT_EQ(engine.typeOfDeclaredName(QStringLiteral("v999"), script, script.size()), PathType::record("Orders"));
}
