/*
 * Tests the rules behind a list of variable rows without any widget. The list belongs to a Host,
 * which gives the logic callbacks to read and write it and to hear of edits and renames; the logic
 * itself keeps the selection, as a variable's id. The tests compare the list afterwards and also
 * the order in which the callbacks ran, because a host must hear of an edit before the list
 * changes. Table cases build a fresh Host each, so no case sees another's changes.
 */
#include "projecteditors/VariableRowsLogic.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace brevastol {
namespace {

using Kind = VariableDeclaration::Kind;
using Outcome = VariableRowsLogic::NameCommit::Outcome;

// Rows over a list held here, noting every call of the host's actions in order.
struct Host {
    QList<VariableDeclaration> list;
    QStringList calls;
    VariableRowsLogic rows;

    // Makes one text variable for each name, in order. The callbacks hold this Host's address, so
    // it has to stay where it was built: the rows of a copy would still read and write the first
    // one's list.
    explicit Host(const QStringList &names = {})
    {
        for (const QString &name : names)
            list.append(VariableDeclaration(QUuid::createUuid(), name, Kind::text));
        // Reads are not noted, so the calls show only what changes the list or announces a change.
        rows.read = [this] { return list; };
        // The logic hands over the whole new list, not a single changed row.
        rows.write = [this](const QList<VariableDeclaration> &written) {
            calls.append(QStringLiteral("write"));
            list = written;
        };
        rows.willEdit = [this](const QString &label) { calls.append(QStringLiteral("willEdit ") + label); };
        rows.willRename = [this](const QString &from, const QString &to) {
            calls.append(QStringLiteral("willRename %1 %2").arg(from, to));
        };
        rows.didRename = [this](const QString &from, const QString &to) {
            calls.append(QStringLiteral("didRename %1 %2").arg(from, to));
        };
    }
    // Looks in the list as it is now. After a removal the same index can mean another variable, so
    // a test that needs one variable for longer keeps its id.
    QUuid id(int index) const { return list.at(index).id; }
    QStringList names() const
    {
        QStringList names;
        for (const VariableDeclaration &variable : list)
            names.append(variable.name);
        return names;
    }
};

// The plain name comes first and the numbers start at 2. A gap is used: with only "newVariable2"
// taken, the answer is "newVariable" and not "newVariable3".
TEST(VariableRowsLogic, NewVariablesTakeTheFirstFreeName)
{
    const struct {
        QStringList taken;
        QString name;
    } cases[] = {{{}, QStringLiteral("newVariable")},
                 {{QStringLiteral("newVariable")}, QStringLiteral("newVariable2")},
                 {{QStringLiteral("newVariable"), QStringLiteral("newVariable2")}, QStringLiteral("newVariable3")},
                 {{QStringLiteral("newVariable2")}, QStringLiteral("newVariable")}};
    for (const auto &c : cases) {
        Host host(c.taken);
        const QUuid added = host.rows.addVariable();
        EXPECT_EQ(host.list.last().name, c.name);
        // Compares the whole declaration, which shows that a new variable is a text with neither
        // starting value nor note, and that the answered id is its own.
        EXPECT_EQ(host.list.last(), VariableDeclaration(added, c.name, Kind::text));
        EXPECT_EQ(host.rows.selection(), added);
        EXPECT_EQ(host.calls, (QStringList{QStringLiteral("willEdit Add Variable"), QStringLiteral("write")}))
            << "the host hears of it before the list changes";
    }
}

// Follows a typed name through the hint, the check and the commit. A good name is trimmed and
// stored, the same name changes nothing, and a refused one puts the old name back in the field.
TEST(VariableRowsLogic, NameCommitsStoreOnlyAcceptableChangedNames)
{
    // The field's text after the commit and the stored name are kept apart because they can
    // differ: " x " is the old name once trimmed, so nothing is stored and the field keeps its
    // spaces.
    const struct {
        QString typed;
        Outcome outcome;
        QString fieldText;
        QString stored;
        QString help;
    } cases[] = {
        {QStringLiteral(" count "), Outcome::renamed, QStringLiteral("count"), QStringLiteral("count"),
         QStringLiteral("A script says form.variable.x")},
        {QStringLiteral(" x "), Outcome::unchanged, QStringLiteral(" x "), QStringLiteral("x"),
         QStringLiteral("A script says form.variable.x")},
        {QStringLiteral("Total"), Outcome::refused, QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("Names start lowercase here: total.")},
        {QStringLiteral("record"), Outcome::refused, QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("\"record\" already means something here. Choose another name.")},
        {QStringLiteral("other"), Outcome::refused, QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("\"other\" is declared twice.")},
        {QStringLiteral("2nd"), Outcome::refused, QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("A name starts with a letter.")},
        {QStringLiteral("my-var"), Outcome::refused, QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("A name holds letters and digits, nothing else — a script says form.variable.my-var and has to "
                        "be able to.")},
        {QString(), Outcome::refused, QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("A variable needs a name.")},
        {QStringLiteral("_tmp"), Outcome::renamed, QStringLiteral("_tmp"), QStringLiteral("_tmp"),
         QStringLiteral("A script says form.variable.x")},
        {QStringLiteral("größe"), Outcome::renamed, QStringLiteral("größe"), QStringLiteral("größe"),
         QStringLiteral("A script says form.variable.x")},
        // A letter with a combining mark is one letter.
        {QStringLiteral("gro\u0308sse"), Outcome::renamed, QStringLiteral("gro\u0308sse"),
         QStringLiteral("gro\u0308sse"), QStringLiteral("A script says form.variable.x")},
        {QStringLiteral("сумма"), Outcome::renamed, QStringLiteral("сумма"), QStringLiteral("сумма"),
         QStringLiteral("A script says form.variable.x")},
        {QStringLiteral("数量"), Outcome::renamed, QStringLiteral("数量"), QStringLiteral("数量"),
         QStringLiteral("A script says form.variable.x")},
    };
    for (const auto &c : cases) {
        // The second variable is there so that typing "other" meets a name already taken.
        Host host({QStringLiteral("x"), QStringLiteral("other")});
        const QUuid x = host.id(0);
        // Asked before the commit, while the variable is still called x. That is why the hint for
        // an acceptable name such as "count" speaks of form.variable.x.
        EXPECT_EQ(host.rows.nameHelp(x, c.typed), c.help) << c.typed.toStdString();
        // A problem is reported exactly for the refused names; an unchanged name has none.
        EXPECT_EQ(host.rows.nameProblem(x, c.typed).has_value(), c.outcome == Outcome::refused)
            << c.typed.toStdString();
        const VariableRowsLogic::NameCommit commit = host.rows.commitName(x, c.typed);
        EXPECT_EQ(commit.outcome, c.outcome) << c.typed.toStdString();
        EXPECT_EQ(commit.fieldText, c.fieldText) << c.typed.toStdString();
        EXPECT_EQ(host.list.at(0).name, c.stored) << c.typed.toStdString();
        // A rename is announced before the write and again after it, with the old and the new name
        // both times. It does not call willEdit, and a refused or unchanged name makes no call at
        // all.
        const QStringList calls = c.outcome == Outcome::renamed
                                      ? QStringList{QStringLiteral("willRename x ") + c.stored, QStringLiteral("write"),
                                                    QStringLiteral("didRename x ") + c.stored}
                                      : QStringList{};
        EXPECT_EQ(host.calls, calls) << c.typed.toStdString();
    }
    // The row's own name is never reported as declared twice.
    Host host({QStringLiteral("count")});
    EXPECT_EQ(host.rows.nameHelp(host.id(0), QStringLiteral("count")),
              QStringLiteral("A script says form.variable.count"));
    // The id is not in the list, as when a row is removed while its name field is still open. The
    // commit then says so and does not store the name elsewhere.
    EXPECT_EQ(host.rows.commitName(QUuid::createUuid(), QStringLiteral("y")).outcome, Outcome::gone);
}

// Selection goes by id, so removing b leaves a selected although the rows after b move up. Only
// the removal of the selected variable itself clears it.
TEST(VariableRowsLogic, RemovingClearsOnlyItsOwnSelection)
{
    Host host({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    host.rows.setSelection(host.id(0));
    host.rows.removeVariable(host.id(1));
    EXPECT_EQ(host.names(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(host.rows.selection(), host.id(0)) << "another variable's removal keeps the selection";
    host.rows.removeSelectedVariable();
    EXPECT_EQ(host.names(), QStringList{QStringLiteral("c")});
    EXPECT_FALSE(host.rows.selection());
    // Emptied so that the next checks see only the calls made from here on.
    host.calls.clear();
    host.rows.removeSelectedVariable();
    EXPECT_TRUE(host.calls.isEmpty()) << "nothing selected, nothing removed";
    host.rows.removeVariable(host.id(0));
    EXPECT_TRUE(host.list.isEmpty());
    // These two calls come from the last removal alone; the attempt without a selection added
    // none.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("willEdit Remove Variable"), QStringLiteral("write")}));
}

// Offsets and destination both count rows in the list before the move, and the destination may be
// one past the end. For offsets 1 and 2 with destination 4, b and c are lifted and leave a, d. Two
// lifted rows stood before 4, so they go in at 2, which gives adbc.
TEST(VariableRowsLogic, MovesLandBeforeTheRowAtTheDestination)
{
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    const struct {
        QList<qsizetype> offsets;
        qsizetype destination;
        QString order;
    } cases[] = {{{0}, 2, QStringLiteral("bacd")},    {{0}, 4, QStringLiteral("bcda")},
                 {{3}, 0, QStringLiteral("dabc")},    {{1, 2}, 4, QStringLiteral("adbc")},
                 {{0, 2}, 2, QStringLiteral("bacd")}, {{2}, 2, QStringLiteral("abcd")},
                 {{2}, 3, QStringLiteral("abcd")},    {{1, 3}, 0, QStringLiteral("bdac")}};
    for (const auto &c : cases) {
        Host host(names);
        host.rows.moveVariables(c.offsets, c.destination);
        // With offsets 0 and 2 and destination 2 only a stood before the destination, so a and c
        // go in at index 1 of b, d: bacd.
        EXPECT_EQ(host.names().join(QString()), c.order) << c.destination;
        // The list is written once even when the order stays the same, as for row 2 moved to 2 or
        // 3.
        EXPECT_EQ(host.calls, QStringList{QStringLiteral("write")}) << "a move calls neither action";
    }
}

// The setters keep what was typed, even if it does not fit the kind. Whether it can be read is
// judged separately, and the hint then says that the variable will start out empty.
TEST(VariableRowsLogic, StartingValuesAndNotesAreStoredAsTypedAndJudgedByKind)
{
    Host host({QStringLiteral("n")});
    const QUuid n = host.id(0);
    host.rows.setKind(n, Kind::number);
    host.rows.setDefaultText(n, QStringLiteral("12abc"));
    EXPECT_EQ(host.list.at(0).defaultText, QStringLiteral("12abc"));
    EXPECT_EQ(VariableRowsLogic::defaultHelp(host.list.at(0)),
              QStringLiteral("This is not a number — it will start out empty."));
    host.rows.setKind(n, Kind::yesNo);
    host.rows.setDefaultText(n, QStringLiteral("yes"));
    // "yes" is not read as a yes/no value, while "TRUE" below is, whatever its case.
    EXPECT_EQ(VariableRowsLogic::defaultHelp(host.list.at(0)),
              QStringLiteral("This is not a yes/no — it will start out empty."));
    host.rows.setDefaultText(n, QStringLiteral("TRUE"));
    EXPECT_EQ(VariableRowsLogic::defaultHelp(host.list.at(0)),
              QStringLiteral("What it holds before anything writes to it"));
    host.rows.setDefaultText(n, QStringLiteral("   "));
    EXPECT_EQ(host.list.at(0).defaultText, QStringLiteral("   "));
    // Blanks are stored as they are, but they count as readable and not as a mistake.
    EXPECT_TRUE(host.list.at(0).defaultIsReadable());
    host.rows.setDefaultText(n, QString());
    host.rows.setNote(n, QStringLiteral("How many"));
    EXPECT_EQ(host.list.at(0).note, QStringLiteral("How many"));
    host.rows.setNote(n, QString());
    // Starting value and note were both emptied, so the variable equals a freshly made one of the
    // same id, name and kind. Anything left behind in either field would show here.
    EXPECT_EQ(host.list.at(0), VariableDeclaration(n, QStringLiteral("n"), Kind::yesNo)) << "cleared fields store none";
    EXPECT_FALSE(host.calls.contains(QStringLiteral("willEdit Add Variable")));

    // In the order of Kind::allCases(), so a new kind or another order there needs the same change
    // in this list.
    const QStringList prompts{QStringLiteral("empty"),          QStringLiteral("0"),  QStringLiteral("false"),
                              QStringLiteral("empty or today"), QStringLiteral("[]"), QStringLiteral("{}")};
    QStringList shown;
    for (const Kind kind : Kind::allCases())
        shown.append(VariableRowsLogic::defaultPrompt(kind));
    EXPECT_EQ(shown, prompts);
}

} // namespace
} // namespace brevastol
