/*
 * Checks what the completion engine offers for a script text, a cursor offset and the word being
 * typed there. An engine from the shop fixture supplies tables, relationships and a form; the
 * engine reads the path before the cursor, picks a list for it, and filters that list by the word.
 * Tests compare row texts in order, then look at details, kinds and manual links by index, so
 * reordering a list breaks them. The static catalogue of script objects and the search for names
 * declared in a script are tested on their own as well.
 */
#include "RandomTexts.h"
#include "ScriptEditorFixtures.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Kind = CompletionEngine::Suggestion::Kind;
using ManualLink = CompletionEngine::ManualLink;

namespace {

// A word typed after the dot and the rows expected for it, in order; an empty list means that
// nothing may be offered.
struct WordCase {
    const char *word;
    QStringList expected;
};

} // namespace

TEST(CompletionEngine, AfterDatabaseOffersVisibleTablesThenTransactionThenBackupRows)
{
    // The text ends right after the dot, so the loop can append each word and put the cursor at
    // the very end.
    const CompletionEngine engine = shopEngine();
    const QString text = QStringLiteral("const x = 1;\ndatabase.");
    const QList<WordCase> cases = {
        {"",
         {"Customers", "Orders", "Products", "Branches", "DailyTotals", "transaction", "backupTo", "restoreFrom",
          "backups", "backupSettings", "showBackups", "encrypt", "decrypt", "isEncrypted"}},
        // Ordered by length, the equally long in their listed order.
        {"b", {"backups", "Branches", "backupTo", "backupSettings"}},
        {"DA", {"DailyTotals"}},
        {"zz", {}},
    };
    for (const WordCase &entry : cases) {
        const QString word = QString::fromUtf8(entry.word);
        // The word is passed separately although it is also the tail of the text; the offset must
        // count it too, or the cursor would stand in front of it.
        const auto rows = engine.suggestions(text + word, text.size() + word.size(), word);
        EXPECT_EQ(texts(rows), entry.expected) << entry.word;
    }
    const auto rows = engine.suggestions(text, text.size(), QString());
    EXPECT_EQ(rows[0].detail, QStringLiteral("table"));
    EXPECT_EQ(rows[0].kind, Kind::table);
    // Tables come from the developer's own database, so they carry no manual link. The five tables
    // take rows 0 to 4, which puts transaction at 5 and isEncrypted at 13.
    EXPECT_FALSE(rows[0].manual);
    EXPECT_EQ(rows[5].manual, (ManualLink{QStringLiteral("database"), QStringLiteral("transaction")}));
    EXPECT_EQ(rows[13].manual, (ManualLink{QStringLiteral("database"), QStringLiteral("isEncrypted")}));
}

TEST(CompletionEngine, AfterFormOffersTheObjectsThenTheFormMembers)
{
    const CompletionEngine engine = shopEngine();
    const auto rows = suggestAtEnd(engine, QStringLiteral("form."));
    // The form's own objects come first, then record and variable, then the functions, so row 2 is
    // the list object and row 6 is variable.
    EXPECT_EQ(texts(rows), (QStringList{"numberField", "status", "lines", "ticker", "planner", "record", "variable",
                                        "close", "load", "validate", "missingFields"}));
    EXPECT_EQ(rows[2].detail, FormObjectKind(FormObjectKind::list).displayName());
    EXPECT_EQ(rows[2].kind, Kind::formObject);
    EXPECT_EQ(rows[6].detail, QString::fromUtf8("what this window remembers — 3 declared"));

    // With the declarations reset, the row for variable stays but its hint no longer gives a
    // count. "va" also matches validate, which is equally long; variable is row 0 because it is
    // listed earlier.
    CompletionEngine noVariables = engine;
    noVariables.form->variables.reset();
    EXPECT_EQ(suggestAtEnd(noVariables, QStringLiteral("form.va"))[0].detail,
              QStringLiteral("what this window remembers while it is open"));
}

TEST(CompletionEngine, AfterADeclaredRecordOffersItsFieldsAndRelationships)
{
    const CompletionEngine engine = shopEngine();
    // The type of o comes from its declaration: first() on a table gives one record of Orders.
    // Fields come first, then relationships, then what every record has, such as id and save.
    const auto rows = suggestAtEnd(engine, QStringLiteral("const o = database.Orders.first();\no."));
    EXPECT_EQ(texts(rows), (QStringList{"number", "total", "customer", "products", "id", "createdAt", "modifiedAt",
                                        "revision", "save", "delete", "lock", "unlock", "lockedBy"}));
    EXPECT_EQ(rows[0].detail, QStringLiteral("Number (integer)"));
    EXPECT_EQ(rows[2].detail, QStringLiteral("one Customer"));
    EXPECT_EQ(rows[2].kind, Kind::relationship);
    EXPECT_EQ(rows[3].detail, QStringLiteral("many Products"));

    // The path goes on through the to-one relationship, so the rows are those of Customers: row 1
    // is city, row 2 the relationship back to orders.
    const auto customer = suggestAtEnd(engine, QStringLiteral("const o = database.Orders.first();\no.customer."));
    EXPECT_EQ(customer[1].detail, QString::fromUtf8("Text — where they live"));
    EXPECT_EQ(customer[2].text, QStringLiteral("orders"));
}

TEST(CompletionEngine, EachPathOffersItsOwnList)
{
    const CompletionEngine engine = shopEngine();
    // Only the leading rows are compared, which leaves a list free to grow at its end. A list
    // shorter than firstRows still fails, as mid() then returns fewer entries.
    struct Case {
        const char *text;
        QStringList firstRows;
    };
    // The steps of a path change its type: where() on a table offers the table's rows again, all()
    // gives a record list, and count() gives a value with no members to offer.
    const QList<Case> cases = {
        {"database.Orders.", {"create", "find", "where"}},
        {"database.Orders.where(\"total\", \">\", 5).", {"create", "find", "where"}},
        {"database.Orders.all().", {"first", "count", "sum"}},
        {"forms.", {"open", "isOpen", "bringToFront"}},
        {"messages.be", {"beep"}},
        {"application.variable.", {"signedIn"}},
        {"form.variable.", {"shown", "filter", "seen"}},
        {"form.ticker.", {"value", "visible", "enabled"}},
        {"form.record.", {"number", "total", "customer"}},
        // Untypable paths fall back to the start of an expression.
        {"event.", {"database", "form", "event"}},
        {"database.Orders.count().", {"database", "form", "event"}},
        {"form.nosuchobject.", {"database", "form", "event"}},
    };
    for (const Case &entry : cases) {
        const auto rows = texts(suggestAtEnd(engine, QString::fromUtf8(entry.text)));
        EXPECT_EQ(rows.mid(0, entry.firstRows.size()), entry.firstRows) << entry.text;
    }
    for (const auto &row : suggestAtEnd(engine, QStringLiteral("forms.")))
        EXPECT_EQ(row.manual, (ManualLink{QStringLiteral("forms"), row.text}));
    EXPECT_EQ(suggestAtEnd(engine, QStringLiteral("form.variable."))[1].detail,
              QString::fromUtf8("Text — what the list shows"));
    // This engine treats the two paths differently: "form.variable." gives no rows at all, while
    // "form." falls back to the start of an expression.
    EXPECT_TRUE(suggestAtEnd(shopEngine(false), QStringLiteral("form.variable.")).isEmpty());
    EXPECT_EQ(texts(suggestAtEnd(shopEngine(false), QStringLiteral("form."))).mid(0, 2),
              (QStringList{"database", "form"}));
}

TEST(CompletionEngine, FormObjectMembersFollowTheKind)
{
    // The counts pin the size of the member list for each kind, so adding a member to a kind means
    // updating its number here.
    const auto count = [](FormObjectKind kind) { return CompletionEngine::formObjectMembers(kind).size(); };
    EXPECT_EQ(count(FormObjectKind::timer), 3);
    EXPECT_EQ(count(FormObjectKind::separator), 3);
    EXPECT_EQ(count(FormObjectKind::label), 4);
    EXPECT_EQ(count(FormObjectKind::textField), 6);
    EXPECT_EQ(count(FormObjectKind::recordField), 8);
    EXPECT_EQ(count(FormObjectKind::list), 8);
    EXPECT_EQ(count(FormObjectKind::calendar), 16);
}

TEST(CompletionEngine, InsideAQueryCallOffersOnlyFieldPaths)
{
    const CompletionEngine engine = shopEngine();
    // The open quote puts the cursor inside the first argument, where field paths belong. Paths
    // reach one step through a to-one relationship, as in customer.city; the to-many products is
    // left out.
    EXPECT_EQ(texts(suggestAtEnd(engine, QStringLiteral("database.Orders.where(\""))),
              (QStringList{"number", "total", "customer", "customer.name", "customer.city"}));
    // The finished where() call is stepped over, so orderBy still works on Orders. The word is
    // compared with the start of the whole path, which is why "cu" also finds customer.name.
    const auto rows = suggestAtEnd(engine, QStringLiteral("database.Orders.where(\"a\", \"=\", 1).orderBy(\"cu"));
    EXPECT_EQ(texts(rows), (QStringList{"customer", "customer.name", "customer.city"}));
    EXPECT_EQ(rows[0].detail, QStringLiteral("the Customer"));
    EXPECT_EQ(rows[2].detail, QString::fromUtf8("Customers · Text — where they live"));
    // A word no field starts with gives nothing, not the start of an expression.
    EXPECT_TRUE(suggestAtEnd(engine, QStringLiteral("database.Orders.sum(\"zz")).isEmpty());
    // The third argument and calls on script names are not served.
    EXPECT_FALSE(engine.queriedTable(QStringLiteral("database.Orders.where(\"total\", \">\", \"")));
    EXPECT_FALSE(engine.queriedTable(QStringLiteral("o.where(\"")));
    // A to-many relationship gives no field rows, one whose target is gone neither.
    EXPECT_EQ(texts(suggestAtEnd(engine, QStringLiteral("database.Customers.where(\""))),
              (QStringList{"name", "city"}));
}

TEST(CompletionEngine, StartOfAnExpression)
{
    CompletionEngine engine = shopEngine();
    // Naming a record table makes the start list offer record, here right after the script's own
    // names and before database.
    engine.recordTable = QStringLiteral("Orders");
    // Covers names declared by let, const and function, parameters with and without brackets, and
    // one name declared several times. The parameter count, which has a default value, does not
    // appear among the expected names.
    const QString script = QStringLiteral(
        "let total = 0;\n"
        "const recent = database.Orders.all();\n"
        "function logLine(line, count = 2) {}\n"
        "const low = recent[0];\n"
        "recent.map(row => row);\n"
        "const total = database.Orders.find(1);\n"
        "[1].map((total, lot) => lot);\n");
    const auto all = engine.startSuggestions(script, QString());
    EXPECT_EQ(texts(all).mid(0, 9), (QStringList{"line", "logLine", "lot", "low", "recent", "row", "total", "record",
                                                 "database"}));
    // Declared twice: the last declaration; a parameter of the same name keeps it.
    EXPECT_EQ(all[6].detail, QString::fromUtf8("const · a Order"));
    // Types are followed from one declaration to the next: recent is a list of Orders, so low,
    // taken from it by index, is a single Order.
    EXPECT_EQ(all[4].detail, QString::fromUtf8("const · Orders"));
    EXPECT_EQ(all[3].detail, QString::fromUtf8("const · a Order"));
    EXPECT_EQ(all[1].detail, QStringLiteral("function in this script"));
    EXPECT_EQ(all[0].detail, QStringLiteral("parameter"));
    EXPECT_EQ(all[7].detail, QStringLiteral("this Orders record"));
    for (const auto &row : all) {
        // A group row links to the group's own manual page, so the link names no member.
        if (row.kind == Kind::group) {
            EXPECT_EQ(row.manual, (ManualLink{row.text, std::nullopt}));
        }
    }

    // The script's names precede the built-in ones, so lot and low come before log at the same
    // length of three. logLine is longer and follows; the snippet is last whatever its length.
    const auto lo = engine.suggestions(script + QStringLiteral("lo"), script.size() + 2, QStringLiteral("lo"));
    EXPECT_EQ(texts(lo).mid(0, 4), (QStringList{"lot", "low", "log", "logLine"}));
    EXPECT_EQ(lo.last().kind, Kind::snippet);
    EXPECT_EQ(lo.last().detail, QStringLiteral("loop over a record's related records"));
    EXPECT_EQ(lo.size(), 5);

    const auto da = engine.suggestions(QStringLiteral("DA"), 2, QStringLiteral("DA"));
    // The snippet whose code starts with the word follows.
    ASSERT_EQ(da.size(), 2);
    EXPECT_EQ(da[0].text, QStringLiteral("database"));
    EXPECT_EQ(da[1].detail, QStringLiteral("write several records together"));
    // No snippet for a single letter.
    for (const auto &row : engine.suggestions(QStringLiteral("w"), 1, QStringLiteral("w")))
        EXPECT_NE(row.kind, Kind::snippet);
    EXPECT_EQ(CompletionEngine::snippets(QStringLiteral("const")).size(), 3);
}

TEST(CompletionEngine, TheCatalogueHoldsEveryScriptObject)
{
    const auto &groups = CompletionEngine::groups();
    QStringList names;
    qsizetype rows = 0;
    for (const auto &group : groups) {
        names.append(group.name);
        rows += group.members.size();
        // Each link must repeat the names of its own group and member, so a row copied into
        // another group with its old link fails here.
        for (const auto &member : group.members)
            EXPECT_EQ(member.manual, (ManualLink{group.name, member.text}));
    }
    // The total over all the groups; it changes whenever a member is added or removed.
    EXPECT_EQ(rows, 74);
    QStringList startGroups;
    for (const auto &row : CompletionEngine::startList()) {
        if (row.kind == Kind::group)
            startGroups.append(row.text);
    }
    // The start list must offer exactly the catalogue's groups, in the same order, so a new group
    // has to be entered in both.
    EXPECT_EQ(names, startGroups);
    EXPECT_EQ(CompletionEngine::group(QStringLiteral("messages"))->members[5].detail,
              QString::fromUtf8("beep() — the system alert sound"));
    EXPECT_EQ(CompletionEngine::group(QStringLiteral("system"))->members[13].detail, QStringLiteral("the system sound"));
    EXPECT_EQ(CompletionEngine::group(QStringLiteral("system"))->members[0].text, QStringLiteral("language"));
    // Here only the member's bare name is known, and the lookup finds the group it belongs to. A
    // name found nowhere gives no link.
    EXPECT_EQ(CompletionEngine::manualLink(QStringLiteral("transaction")),
              (ManualLink{QStringLiteral("database"), QStringLiteral("transaction")}));
    EXPECT_EQ(CompletionEngine::manualLink(QStringLiteral("chooseOpen")),
              (ManualLink{QStringLiteral("files"), QStringLiteral("chooseOpen")}));
    EXPECT_FALSE(CompletionEngine::manualLink(QStringLiteral("nothingLikeIt")));
    EXPECT_EQ(CompletionEngine::group(QStringLiteral("forms"))->members[0].toJson().value("manual").toObject().value("group"),
              QStringLiteral("forms"));
}

// The hints speak of this desktop: the computer, the system, the keyring, the on-device
// model; never of the platform the product first ran on. The provider word "apple" that
// ai.use takes is a script's word and stays.
TEST(CompletionEngine, TheHintsNameNoOtherPlatform)
{
    const CompletionEngine engine = shopEngine();
    QList<CompletionEngine::Suggestion> rows = CompletionEngine::startList();
    for (const auto &group : CompletionEngine::groups())
        rows += group.members;
    // Adds the rows built by the engine itself to those of the static lists; 9 is the length of
    // "database.".
    rows += engine.suggestions(QStringLiteral("database."), 9, {});
    // The match keeps case, so the provider word in lower case passes. Word boundaries keep two of
    // the short names from matching inside longer words.
    const QRegularExpression otherPlatform(
        QStringLiteral("\\bMacs?\\b|macOS|Finder|[Kk]eychain|\\bDock\\b|Apple Intelligence|\u2318"));
    // as_const keeps the loop from detaching the list, as a range-for over a non-const QList may
    // do.
    for (const auto &row : std::as_const(rows))
        EXPECT_FALSE(otherPlatform.match(row.detail).hasMatch()) << row.text.toStdString() << ": " << row.detail.toStdString();
    // Gives an empty string for a member that does not exist, so a renamed member fails the
    // comparison. The group itself must exist, as its result is dereferenced.
    const auto detailOf = [](const QString &group, const QString &member) {
        for (const auto &row : CompletionEngine::group(group)->members) {
            if (row.text == member)
                return row.detail;
        }
        return QString();
    };
    EXPECT_EQ(detailOf(QStringLiteral("system"), QStringLiteral("computerName")), QStringLiteral("this computer's name"));
    EXPECT_EQ(detailOf(QStringLiteral("system"), QStringLiteral("language")),
              QStringLiteral("the language the system is set to — \"de\""));
    EXPECT_EQ(detailOf(QStringLiteral("security"), QStringLiteral("storeSecret")),
              QStringLiteral("storeSecret(name, value) — keyring"));
    EXPECT_TRUE(detailOf(QStringLiteral("ai"), QStringLiteral("use")).contains(QStringLiteral("\"apple\"")));
}

// The declarations and parameters found by trying each pattern only where a match can
// begin are exactly those a search of the whole text finds, also where arrows, brackets,
// blanks and names of other scripts meet in ways a tidy script never shows.
TEST(CompletionEngine, ScriptNamesFoundAtTheirPlacesAreThoseASearchFinds)
{
    const CompletionEngine engine = shopEngine();
    // Hand-written hard cases: keywords inside longer words such as outlet and letter, brackets
    // that do not pair up, arrows in a row, names beside non-ASCII letters or blanks, repeated
    // declarations and an empty script.
    QStringList scripts = {
        QStringLiteral("const a = database.Orders.first();\nlet b = a.customer;\nfunction f(x, y) { var z = 1; }\n"),
        QStringLiteral("list.map((row, at) => row.total + at);\nlist.filter(r=>r.paid).forEach( item  =>  log(item));"),
        QStringLiteral("(a, (b)) => 1; ((c)) => 2; (d)\n\t=>\n 3; f(g)(h) => 4; ) => 5; (=> 6"),
        QStringLiteral("x.y => 1; $ => 2; _a$1 => 3; 9lives => 4; \u00e9t\u00e9 => 5; a\u00e9 => 6; a\u2003=> 7; a\u00a0=>8"),
        QStringLiteral("==> a ==> b => => c=>d=>e; (p)=>(q)=>r; function(){}; function  named ( one ,two,, ) {}"),
        QStringLiteral("outlet x = 1; letter = 2; constant y; varnish z; functional w; let\nnext = 3; const\u00a0nb = 4;"),
        QStringLiteral("for (const o of database.Orders.all()) { let o = 1; }\nconst o = record; let o = database.Customers.all();"),
        QStringLiteral("async (a, b) => {}; (a /* ) */, b) => 0; (\"(\", x) => y; ((((((((a))))))) => 1"),
        QString(),
    };
    // And short texts of the pieces the patterns and their places look for, thrown together.
    const QStringList pieces{QStringLiteral("let "), QStringLiteral("const"), QStringLiteral("var"),
                             QStringLiteral("function"), QStringLiteral(" "), QStringLiteral("\n"),
                             QStringLiteral("\u2028"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("=>"),
                             QStringLiteral("="), QStringLiteral(">"), QStringLiteral(","), QStringLiteral("a"),
                             QStringLiteral("b1"), QStringLiteral("$"), QStringLiteral("_"), QStringLiteral("."),
                             QStringLiteral("\u00e9"), QStringLiteral("7"), QStringLiteral("{}")};
    // Appended behind the written cases, so that the indexes 0 and 1 used at the end still mean
    // the same scripts.
    scripts += randomTexts(pieces, 3000, 13, 20260519);
    const auto described = [](const QList<CompletionEngine::Suggestion> &rows) {
        QStringList lines;
        for (const auto &row : rows)
            lines.append(row.text + QStringLiteral(" · ") + row.detail);
        return lines;
    };
    for (const QString &script : scripts) {
        const auto placed = engine.scriptNames(script);
        const auto searched = engine.scriptNamesByScanning(script);
        // Texts and details are compared first because they print readably when they differ; the
        // whole rows follow, which also covers kind and manual link. ASSERT stops at the first
        // script that differs instead of reporting thousands.
        ASSERT_EQ(described(placed), described(searched)) << script.toStdString();
        ASSERT_EQ(placed, searched) << script.toStdString();
    }
    // The tidy cases find what they should.
    EXPECT_EQ(texts(engine.scriptNames(scripts[1])), (QStringList{"at", "item", "r"}));
    // Scope plays no part: z is declared inside the body of f and is still offered with the outer
    // names.
    EXPECT_EQ(texts(engine.scriptNames(scripts[0])), (QStringList{"a", "b", "f", "x", "y", "z"}));
}

TEST(CompletionEngine, TableMembersNameTheSingular)
{
    const CompletionEngine engine = shopEngine();
    // Row 0 is create, whose hint needs the singular: "Categories" becomes "Category", while
    // "Staff" has no plural ending and stays. Neither is among the tables offered after
    // "database.".
    EXPECT_EQ(engine.tableMembers(QStringLiteral("Categories"))[0].detail, QStringLiteral("a new Category"));
    EXPECT_EQ(engine.tableMembers(QStringLiteral("Staff"))[0].detail, QStringLiteral("a new Staff"));
    EXPECT_EQ(engine.tableMembers(QStringLiteral("Orders")).size(), 20);
    EXPECT_EQ(CompletionEngine::recordListMembers().size(), 14);
}

TEST(CompletionEngine, FilteringIgnoresCaseAndOrdersByCharacters)
{
    const auto row = [](const char *text) {
        return CompletionEngine::Suggestion{QString::fromUtf8(text), {}, Kind::field, std::nullopt};
    };
    // "Ábc" written with a combining accent is three characters, as long as "abc".
    const QList<CompletionEngine::Suggestion> rows = {row("abcd"), row("A\u0301bc"), row("ABC"), row("xabc"), row("ab")};
    // Only the start of a text counts, so xabc is out. The accented row is out too, since a
    // combining accent, not a b, follows its A.
    EXPECT_EQ(texts(CompletionEngine::filtered(rows, QStringLiteral("aB"))), (QStringList{"ab", "ABC", "abcd"}));
    // Counted in UTF-16 units the accented row would be four long and fall behind ABC. Counted as
    // three it ties with ABC and keeps its earlier place.
    EXPECT_EQ(texts(CompletionEngine::filtered(rows, QStringLiteral("a"))),
              (QStringList{"ab", QString::fromUtf8("A\u0301bc"), "ABC", "abcd"}));
    // An empty word returns the rows as they were, not sorted by length.
    EXPECT_EQ(CompletionEngine::filtered(rows, QString()), rows);
}
