/*
 * Checks which names a table, a field or a form object may not take because a script would find a
 * built-in member under that name instead. Each row of the first test goes through both problem
 * and isFree, which must agree. The second test pins the sets of names behind them.
 */
#include "../Scripting/ScriptingTestSupport.h"

#include "ScriptTooling/ReservedNames.h"
#include "ScriptTooling/ScriptNameCheck.h"

using namespace brevastol;
using Subject = ReservedNames::Subject;

TEST(ReservedNamesTest, NamesHiddenBehindAScriptObjectsOwnMembers)
{
    struct Case {
        const char *name;
        Subject subject;
        const char *message; // nullptr: the name is free
    } cases[] = {
        {"transaction", Subject::table,
         "A table cannot be called “transaction”: database.transaction already means something else, so this one "
         "could never be reached from a script."},
        {"Transaction", Subject::table, nullptr},
        {"save", Subject::table, nullptr},
        {"save", Subject::field,
         "A field cannot be called “save”: record.save already means something else, so this one could never be "
         "reached from a script."},
        {"id", Subject::field,
         "A field cannot be called “id”: record.id already means something else, so this one could never be reached "
         "from a script."},
        {"name", Subject::formObject,
         "An object cannot be called “name”: form.name already means something else, so this one could never be "
         "reached from a script."},
        {"name", Subject::field, nullptr},
        {"  isEncrypted\n", Subject::table,
         "A table cannot be called “isEncrypted”: database.isEncrypted already means something else, so this one "
         "could never be reached from a script."},
        {"save me", Subject::field, nullptr},
        {"", Subject::formObject, nullptr},
        {"Customers", Subject::table, nullptr},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // The name is trimmed before it is compared and before it is put in the message: two
        // spaces, isEncrypted and a line feed are reported as isEncrypted. Case counts, so
        // Transaction is free, and so does the subject, since save is taken for a field and free
        // for a table.
        const auto problem = ReservedNames::problem(name, c.subject);
        if (c.message)
            EXPECT_EQ(problem, std::optional<QString>(QString::fromUtf8(c.message))) << c.name;
        else
            EXPECT_FALSE(problem) << c.name;
        EXPECT_EQ(ReservedNames::isFree(name, c.subject), c.message == nullptr) << c.name;
    }
}

TEST(ReservedNamesTest, TheThreeSets)
{
    // The script checker and the reserved names must agree on one set of database members, so a
    // name refused for a table is one the checker knows as a member.
    EXPECT_EQ(ReservedNames::names(Subject::table), ScriptNameCheck::databaseMembers());
    EXPECT_EQ(ReservedNames::names(Subject::table).size(), 9);
    EXPECT_EQ(ReservedNames::names(Subject::field).size(), 17);
    EXPECT_EQ(ReservedNames::names(Subject::formObject).size(), 8);
    for (const char *name : {"id", "createdAt", "modifiedAt", "revision", "__record", "lockedBy", "toString"})
        EXPECT_TRUE(ReservedNames::names(Subject::field).contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(ReservedNames::names(Subject::formObject).contains(QStringLiteral("brevastolDescription")));
}
