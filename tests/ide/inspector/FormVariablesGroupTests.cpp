// The form's Variables group on a real workspace: declarations stored in the form, each
// edit one undo step, a rename carried through the form's scripts and undone together
// with them, and the compact rows in the form object panel.

#include "GroupGrabSupport.h"
#include "InspectorTestSupport.h"
#include "../shell/ShellTestSupport.h"
#include "inspector/FormGroups.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/FormVariablesGroup.h"
#include "inspector/InspectorGroupList.h"
#include "inspector/InspectorSectionView.h"
#include "projecteditors/VariableRows.h"
#include "projecteditors/VariableRowsLogic.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test::formvariables {

// Handling one event can post others, such as a layout after a refresh, so several rounds are run.
// Deferred deletions come last, after which pointers to replaced widgets must not be used.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    flushDeferredDeletes();
}

// The name inside the form's folder; scriptText() puts "forms/Start/" in front of it to find the
// stored text.
const QString script = QStringLiteral("form.onOpen.js");

struct VariablesBench : InspectorBench {
    // Bound to the bench's workspace in the constructor. As a member of the derived struct it is
    // destroyed before that workspace.
    VariableRowsLogic logic;
    VariablesBench()
    {
        FormVariablesGroup::bind(logic, *workspace, start);
        setScript(script, QStringLiteral("form.variable.count = form.variable.count + 1;\n"));
        // Preparing the script may leave steps behind, so the history is emptied and undoLabels()
        // lists what the test itself did.
        workspace->undoHistory().setUndoStack({});
    }
    // No value means that the form declares no variables at all, which is different from an empty
    // list. Tests check for a value before reading the first declaration.
    std::optional<QList<VariableDeclaration>> declared() const { return workspace->forms().value(start).variables; }
    QString scriptText() const { return workspace->formScripts().value(QStringLiteral("forms/Start/") + script); }
};

TEST(FormVariablesGroup, DeclarationsLiveInTheFormAndTheLastRemovedLeavesNone)
{
    VariablesBench bench;
    EXPECT_TRUE(bench.logic.variables().isEmpty());
    const QUuid id = bench.logic.addVariable();
    ASSERT_TRUE(bench.declared());
    ASSERT_EQ(bench.declared()->size(), 1);
    EXPECT_EQ(bench.declared()->first().id, id);
    EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Add Variable")});

    bench.logic.removeVariable(id);
    // Removing the last declaration clears the optional instead of storing an empty list.
    EXPECT_EQ(bench.declared(), std::nullopt) << "the same as a form that never declared any";
    EXPECT_EQ(bench.undoLabels(), (QStringList{QStringLiteral("Add Variable"), QStringLiteral("Remove Variable")}));
    bench.workspace->undo();
    ASSERT_TRUE(bench.declared());
    EXPECT_EQ(bench.declared()->size(), 1);
}

TEST(FormVariablesGroup, RenameCarriesThroughTheScriptsAndUndoesTogether)
{
    VariablesBench bench;
    const QUuid id = bench.logic.addVariable();
    // Gives the new variable the name that the script already uses, so that the next rename has
    // two places to change.
    EXPECT_EQ(bench.logic.commitName(id, QStringLiteral("count")).outcome,
              VariableRowsLogic::NameCommit::Outcome::renamed);
    // Adding and naming were only preparation. With the history emptied, the rename to "total"
    // must be the one step in it.
    bench.workspace->undoHistory().setUndoStack({});
    const qsizetype messages = bench.workspace->console().size();

    EXPECT_EQ(bench.logic.commitName(id, QStringLiteral("total")).outcome,
              VariableRowsLogic::NameCommit::Outcome::renamed);
    EXPECT_EQ(bench.declared()->first().name, QStringLiteral("total"));
    EXPECT_EQ(bench.scriptText(), QStringLiteral("form.variable.total = form.variable.total + 1;\n"));
    EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Rename count")}) << "one step, recorded before the write";
    EXPECT_GT(bench.workspace->console().size(), messages) << "the console tells the outcome";

    // A single undo has to turn back both the declaration and the script; if they were separate
    // steps, one of the two would still say "total".
    bench.workspace->undo();
    EXPECT_EQ(bench.declared()->first().name, QStringLiteral("count"));
    EXPECT_EQ(bench.scriptText(), QStringLiteral("form.variable.count = form.variable.count + 1;\n"));
    bench.workspace->redo();
    EXPECT_EQ(bench.declared()->first().name, QStringLiteral("total"));
    EXPECT_EQ(bench.scriptText(), QStringLiteral("form.variable.total = form.variable.total + 1;\n"));
}

TEST(FormVariablesGroup, ARenameToTheSameNameDoesNothing)
{
    VariablesBench bench;
    const qsizetype messages = bench.workspace->console().size();
    // Both functions are called directly, without commitName() in front of them, so each has to
    // notice by itself that the names are equal and leave no undo step or console message.
    FormVariablesGroup::renamed(*bench.workspace, start, QStringLiteral("count"), QStringLiteral("count"));
    bench.logic.willRename(QStringLiteral("count"), QStringLiteral("count"));
    EXPECT_TRUE(bench.undoLabels().isEmpty());
    EXPECT_EQ(bench.workspace->console().size(), messages);
}

TEST(FormVariablesGroup, NamesScriptsCannotReachAreRefused)
{
    VariablesBench bench;
    const QUuid id = bench.logic.addVariable();
    const QString stored = bench.declared()->first().name;
    struct Case {
        QString typed;
        bool accepted;
    };
    // A leading capital, a leading digit and a hyphen are refused, while letters beyond ASCII are
    // accepted. The accepted name comes last because the refused ones are compared with the name
    // stored at the start, which it replaces.
    for (const Case &each : QList<Case>{{QStringLiteral("Total"), false},
                                        {QStringLiteral("2nd"), false},
                                        {QStringLiteral("my-var"), false},
                                        {QStringLiteral("größe"), true}}) {
        const auto commit = bench.logic.commitName(id, each.typed);
        EXPECT_EQ(commit.outcome == VariableRowsLogic::NameCommit::Outcome::renamed, each.accepted)
            << each.typed.toStdString();
        EXPECT_EQ(bench.declared()->first().name, each.accepted ? each.typed : stored) << each.typed.toStdString();
    }
}

TEST(FormVariablesGroupView, TheCompactRowsFollowTheForm)
{
    InspectorBench bench;
    registerFormGroups();
    // The selection is fixed to nothing, so the inspector stays on the form's own groups.
    FormObjectInspector inspector(*bench.workspace, start,
                                  FormObjectInspector::Selection{[] { return std::optional<QString>(); },
                                                                 [](const QString &) {}});
    inspector.resize(320, 900);
    inspector.show();
    settle();
    InspectorSectionView *section = inspector.formGroups()->section(QStringLiteral("form.variables"));
    ASSERT_NE(section, nullptr);
    if (!section->isExpanded())
        section->toggle();
    settle();
    auto *rows = inspector.findChild<VariableRows *>();
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->isCompact());
    QTest::mouseClick(rows->addButton(), Qt::LeftButton);
    settle();
    // Adding a variable changes the form and may rebuild the body, so the rows are looked up again
    // rather than used through the earlier pointer.
    rows = inspector.findChild<VariableRows *>();
    ASSERT_EQ(rows->shownIds().size(), 1);
    const QUuid id = rows->shownIds().first();
    // setText() alone stores nothing; the name reaches the form through commitName().
    rows->nameField(id)->setText(QStringLiteral("count"));
    rows->commitName(id);
    settle();
    ASSERT_TRUE(bench.workspace->forms().value(start).variables);
    EXPECT_EQ(bench.workspace->forms().value(start).variables->first().name, QStringLiteral("count"));

    // The section is passed as a function, so it can be looked up afresh for a picture instead of
    // being held as a pointer across a refresh.
    grabLightAndDark(
        &inspector, [&] { return inspector.formGroups()->section(QStringLiteral("form.variables")); },
        QStringLiteral("form-variables-group"));
}

} // namespace brevastol::test::formvariables
