/*
 * Checks the state behind a tree of variables: which rows are open, which children were fetched,
 * and the one value being edited. The state reaches outside through callbacks: children delivers
 * the rows below a path, change passes a typed value on, and editingChanged tells when an edit
 * begins or ends. Tree supplies a small fixed set of variables and notes the calls, so the tests
 * can tell a cached answer from a new fetch.
 */
#include "QtPrinting.h"
#include "scripteditor/VariableTreeState.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

using Variable = ScriptDebugger::Variable;
using Kind = Variable::Kind;

Variable value(const QString &path, Kind kind = Kind::number, bool expandable = false, const QString &text = {})
{
    Variable variable;
    // The name is the part after the last dot: "order.total" becomes "total", and a path without a
    // dot is its own name.
    variable.name = path.section(u'.', -1);
    variable.path = path;
    variable.kind = kind;
    variable.isExpandable = expandable;
    // An empty text means the default, so this helper cannot build a variable with an empty value.
    variable.value = text.isEmpty() ? QStringLiteral("1") : text;
    return variable;
}

// Draws a row as one blank per level, then its path, then @ and its indent, so one comparison
// covers order, nesting and position. A level adds 16 to the first 12: 12, 28, 44. The row for an
// empty branch sits 30 further in than its siblings, 58 instead of 28.
QStringList shape(const QList<VariableTreeState::Row> &rows)
{
    QStringList lines;
    for (const auto &row : rows)
        lines.append(QString(row.depth, u' ') + (row.isEmptyBranch ? QStringLiteral("(nothing inside)") : row.variable.path)
                     + QStringLiteral("@") + QString::number(VariableTreeState::indent(row)));
    return lines;
}

struct Tree {
    VariableTreeState state;
    QStringList fetched;
    QList<bool> editingTold;
    QList<Variable> top = {value(QStringLiteral("order"), Kind::record, true),
                           value(QStringLiteral("empty"), Kind::object, true), value(QStringLiteral("n"))};
    // Both callbacks hold this, so a Tree has to stay where it was built; a copy's callbacks would
    // still write into the first one's lists.
    Tree()
    {
        state.children = [this](const QString &path) {
            fetched.append(path);
            if (path == QStringLiteral("order"))
                return QList<Variable>{value(QStringLiteral("order.lines"), Kind::collection, true),
                                       value(QStringLiteral("order.total"))};
            if (path == QStringLiteral("order.lines"))
                return QList<Variable>{value(QStringLiteral("order.lines[0]"), Kind::text)};
            // This covers "empty", which says it can open but has no children and so leads to the
            // "(nothing inside)" row.
            return QList<Variable>{};
        };
        state.editingChanged = [this](bool editing) { editingTold.append(editing); };
    }
};

} // namespace

TEST(VariableTreeState, FlattensOpenedRowsAndFetchesChildrenOnlyOnFirstOpening)
{
    Tree tree;
    EXPECT_EQ(shape(tree.state.rows(tree.top)), (QStringList{"order@12", "empty@12", "n@12"}));
    tree.state.toggle(tree.top[2]);
    EXPECT_TRUE(tree.fetched.isEmpty()) << "a value that does not open does nothing";

    tree.state.toggle(tree.top[0]);
    // A newly built variable does as well as the one from the fetched row, since the path is what
    // opens a row.
    tree.state.toggle(value(QStringLiteral("order.lines"), Kind::collection, true));
    tree.state.toggle(tree.top[1]);
    EXPECT_EQ(shape(tree.state.rows(tree.top)),
              (QStringList{"order@12", " order.lines@28", "  order.lines[0]@44", " order.total@28", "empty@12",
                           " (nothing inside)@58", "n@12"}));

    // Closed and opened again: the cached children come back without a new fetch.
    tree.state.toggle(tree.top[0]);
    // With order closed, its three inner rows are gone and four stay: order, empty, the row for
    // nothing inside, and n.
    EXPECT_EQ(shape(tree.state.rows(tree.top)).size(), 4);
    tree.state.toggle(tree.top[0]);
    EXPECT_EQ(tree.fetched, (QStringList{"order", "order.lines", "empty"}));

    // New values: opened rows stay open, but show nothing until opened anew.
    tree.state.setGeneration(2);
    EXPECT_EQ(shape(tree.state.rows(tree.top)), (QStringList{"order@12", "empty@12", "n@12"}));
    EXPECT_TRUE(tree.state.open().contains(QStringLiteral("order")));
    // The row still counts as open, so the first toggle closes it and only the second opens it and
    // fetches, the fourth fetch in all.
    tree.state.toggle(tree.top[0]);
    tree.state.toggle(tree.top[0]);
    EXPECT_EQ(tree.fetched.last(), QStringLiteral("order"));
    EXPECT_EQ(tree.fetched.size(), 4);
}

TEST(VariableTreeState, EditsMoveThroughOpenRefusedAcceptedAndCancelled)
{
    Tree tree;
    QList<std::pair<QString, QString>> sent;
    // The answer change gives back: a text is a refusal with its reason, and no value means
    // accepted. The callback holds it by reference, so resetting it later turns the next commit
    // into an accepted one.
    std::optional<QString> answer = QStringLiteral("That is no number.");
    tree.state.change = [&](const Variable &variable, const QString &typed) {
        sent.append({variable.path, typed});
        return answer;
    };
    const Variable text = value(QStringLiteral("greeting"), Kind::text, false, QStringLiteral("“hello”"));
    tree.state.beginEditing(text);
    EXPECT_EQ(tree.state.editing(), QStringLiteral("greeting"));
    EXPECT_EQ(tree.state.typed(), QStringLiteral("hello")) << "the quotation marks come off";
    EXPECT_EQ(tree.editingTold, QList<bool>{true});

    tree.state.setTyped(QStringLiteral("x"));
    EXPECT_FALSE(tree.state.commit(text));
    EXPECT_EQ(tree.state.editing(), QStringLiteral("greeting")) << "a refusal keeps the field open";
    EXPECT_EQ(tree.state.typed(), QStringLiteral("x"));
    EXPECT_EQ(tree.state.refused(), answer);
    tree.state.cancelEditing();
    EXPECT_FALSE(tree.state.editing());
    EXPECT_FALSE(tree.state.refused());

    // Opens a row so that there are fetched children for the accepted change to forget; otherwise
    // the check on loaded() would prove nothing.
    tree.state.toggle(tree.top[0]);
    answer.reset();
    tree.state.beginEditing(text);
    // Nothing was typed this time, so "hello" goes out, which shows that the refused "x" did not
    // survive the cancelling.
    EXPECT_TRUE(tree.state.commit(text));
    EXPECT_FALSE(tree.state.editing());
    EXPECT_TRUE(tree.state.loaded().isEmpty()) << "an accepted change forgets the fetched children";
    EXPECT_EQ(sent, (QList<std::pair<QString, QString>>{{"greeting", "x"}, {"greeting", "hello"}}));
    // Two openings, one cancelling and one acceptance make four calls. The refusal made none, as
    // the field stayed open.
    EXPECT_EQ(tree.editingTold, (QList<bool>{true, false, true, false}));
}

TEST(VariableTreeState, OnlySimpleValuesOfferAnEdit)
{
    // Going through allKinds() means a newly added kind must be refused an edit or be named in the
    // list here.
    for (Kind kind : Variable::allKinds()) {
        const bool simple = kind == Kind::text || kind == Kind::number || kind == Kind::boolean || kind == Kind::empty;
        EXPECT_EQ(VariableTreeState::offersEdit(value(QStringLiteral("v"), kind), true), simple)
            << Variable::rawValue(kind).toStdString();
        EXPECT_FALSE(VariableTreeState::offersEdit(value(QStringLiteral("v"), kind), false));
    }
    // Just the outer pair of quotation marks comes off; the one inside belongs to the value.
    EXPECT_EQ(VariableTreeState::editText(QStringLiteral("\"a \" b\"")), QStringLiteral("a \" b"));
    Variable object = value(QStringLiteral("o"), Kind::object, true, QStringLiteral("{\n  \"limit\": 2,\n  \"x\": 1\n}"));
    // Line breaks and the indentation after them shrink to one blank, so that the value fits a
    // single row.
    EXPECT_EQ(VariableTreeState::shownValue(object), QStringLiteral("{ \"limit\": 2, \"x\": 1 }"));
    // The old value is still in place, yet an unread variable shows an ellipsis instead of it.
    object.isUnread = true;
    EXPECT_EQ(VariableTreeState::shownValue(object), QStringLiteral("…"));
}
