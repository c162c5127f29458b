/*
 * Checks how ScriptSignature reads script text up to a position and names the known call whose
 * parentheses are open there, with its parameters, the index of the active one and the values to
 * choose from. Most cases go through signatureAt, so a case is simply the text typed so far. The
 * later tests give positions of their own, then check the display text and the table of known
 * calls.
 */
#include "../Scripting/ScriptingTestSupport.h"

#include "ScriptTooling/ScriptSignature.h"

using namespace brevastol;
using Signature = ScriptSignature::Signature;

namespace {

// The signature with the caret where the text ends.
std::optional<Signature> signatureAt(const QString &text)
{
    return ScriptSignature::signature(text, text.size());
}

const QStringList whereParameters{QStringLiteral("path"), QStringLiteral("comparison"), QStringLiteral("value")};

} // namespace

TEST(ScriptSignatureTest, TheParameterOfAWhereCallBeingTyped)
{
    const QString prefix = QStringLiteral("database.Orders.where(");
    EXPECT_EQ(signatureAt(prefix), (Signature{QStringLiteral("where"), whereParameters, 0, {}}));
    // The comma ends argument 0, so the active index is 1, the comparison, which is the parameter
    // that brings choices with it.
    EXPECT_EQ(signatureAt(prefix + QStringLiteral("\"total\", ")),
              (Signature{QStringLiteral("where"), whereParameters, 1, ScriptSignature::comparisons()}));
    EXPECT_EQ(signatureAt(prefix + QStringLiteral("\"total\", \">")),
              (Signature{QStringLiteral("where"), whereParameters, 1, ScriptSignature::comparisons()}))
        << "inside the opened string of the second argument";
    EXPECT_EQ(signatureAt(prefix + QStringLiteral("\"total\", \">\", ")), (Signature{QStringLiteral("where"), whereParameters, 2, {}}));
    EXPECT_EQ(signatureAt(QStringLiteral("q.whereAny(\"a\",")),
              (Signature{QStringLiteral("whereAny"), whereParameters, 1, ScriptSignature::comparisons()}));
    EXPECT_EQ(ScriptSignature::comparisons(),
              (QStringList{"=", "!=", ">", ">=", "<", "<=", "contains", "beginsWith", "matches", "doesNotMatch",
                           "isEmpty", "isNotEmpty"}));
}

TEST(ScriptSignatureTest, WhatTheScanIgnoresAndForgets)
{
    // Active stops at the last parameter: print has three, so its four outer commas give 2, not 4.
    // Commas inside strings, brackets and braces do not count.
    struct Case {
        const char *text;
        const char *name; // nullptr: no signature
        int active;
    } cases[] = {
        {"q.limit(5, 6, ", "limit", 0},
        {"alert(\"a, (b\", ", "alert", 0},
        {"alert('it\\'s, (', ", "alert", 0},
        {"alert(\"done\") ", nullptr, 0},
        {"confirm(\"a\"); x(", nullptr, 0},
        {"confirm(\"a\";", nullptr, 0},
        {"alert (", nullptr, 0},
        {"confirm(\"q\", (1 + ", nullptr, 0},
        {"confirm(\"q\", mine(", nullptr, 0},
        {"confirm(\"q\", (1 + 2), ", "confirm", 1},
        {"myPlayer.open(\"Main\", ", "open", 1},
        {"print(\"r\", all, { x: 1 }, more, ", "print", 2},
        {"", nullptr, 0},
        {"writeText(`a\n(b`, ", "writeText", 1},
        {"café(", nullptr, 0},
    };
    for (const Case &c : cases) {
        const auto signature = signatureAt(QString::fromUtf8(c.text));
        if (!c.name) {
            EXPECT_FALSE(signature) << c.text;
            continue;
        }
        // An ASSERT leaves the test here, so an empty optional is not dereferenced below.
        ASSERT_TRUE(signature) << c.text;
        EXPECT_EQ(signature->name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(signature->active, c.active) << c.text;
        EXPECT_TRUE(signature->choices.isEmpty()) << c.text;
    }
}

TEST(ScriptSignatureTest, ThePositionIsWhereTheScanEnds)
{
    const QString text = QStringLiteral("show(query); limit(3)");
    // Position 5 is just after "show(", 11 just after its closing parenthesis and 19 just after
    // "limit(". Positions outside the 21 characters give no signature.
    EXPECT_EQ(ScriptSignature::signature(text, 5)->name, QStringLiteral("show"));
    EXPECT_FALSE(ScriptSignature::signature(text, 11));
    EXPECT_EQ(ScriptSignature::signature(text, 19)->name, QStringLiteral("limit"));
    EXPECT_FALSE(ScriptSignature::signature(text, -4));
    EXPECT_FALSE(ScriptSignature::signature(text, 500));
}

TEST(ScriptSignatureTest, TheDisplayMarksTheActiveParameter)
{
    const Signature where{QStringLiteral("where"), whereParameters, 1, {}};
    const auto brackets = [](const QString &text) { return u'[' + text + u']'; };
    EXPECT_EQ(where.display(brackets), QStringLiteral("where(path, [comparison], value)"));
    // Index 3 lies past the single parameter, so nothing is bracketed.
    EXPECT_EQ((Signature{QStringLiteral("limit"), {QStringLiteral("count")}, 3, {}}).display(brackets),
              QStringLiteral("limit(count)"));
    // Adding or removing a known call changes this number.
    EXPECT_EQ(ScriptSignature::known().size(), 60);
    EXPECT_EQ(ScriptSignature::known().value(QStringLiteral("print")),
              (QStringList{"reportName", "collection", "options"}));
}
