/*
 * Drives the variable rows as a user would, with clicks and keys on real widgets, and checks the
 * fields against the workspace behind them. Most tests open the Variables tab in a project window;
 * an edit goes from a field into the workspace, and the refresh that follows has to keep row
 * widgets, focus and half-typed text. The compact form is tested apart from the workspace, on a
 * plain list joined to it by callbacks. Events are processed between an edit and its checks
 * wherever the refresh may arrive later.
 */
#include "../shell/ShellTestSupport.h"

#include "Kit/LookColors.h"
#include "projecteditors/VariableRows.h"
#include "projecteditors/VariablesEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Kind = VariableDeclaration::Kind;

// The shop's window with the Variables tab registered, no application variable yet, and a
// script that names application.variable.newVariable.
struct VariablesWindow : ShopWindow {
    // The editor has to be in the registry before a tab is opened, since the registry supplies
    // what the tab shows. The base has already built the window by then.
    VariablesWindow()
    {
        VariablesEditor::registerIn(EditorRegistry::shared());
        window->resize(1100, 620);
        workspace().setApplicationVariables({});
        workspace().setApplicationScripts(
            {{QStringLiteral("app.onStart.js"), QStringLiteral("application.variable.newVariable += 1;\n")}});
    }
    // The registry is shared by the whole process, so the entry is taken out again; otherwise it
    // would still be there for the tests that run after this one.
    ~VariablesWindow() { EditorRegistry::shared().setEditor(EditorRegistry::Editor::variables, {}); }
    VariablesEditor *open()
    {
        workspace().openTab(EditorTab::variables());
        QCoreApplication::processEvents();
        // Widgets replaced while the tab opened may still be waiting for deletion. They are
        // removed first, so that findChild cannot return one of them.
        flushDeferredDeletes();
        return window->findChild<VariablesEditor *>();
    }
    // Writes a picture only when BREVASTOL_GRAB_DIR names a folder; in an ordinary run it returns
    // at once and the tests check nothing about it.
    void grab(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // One pass may not be enough, because laying out a widget can post further events.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    QString startScript() const { return workspace().applicationScripts().value(QStringLiteral("app.onStart.js")); }
};

// Returns once the window is active and the focus request has been processed. A widget in an
// inactive window does not report hasFocus, and leaving a field is itself something the rows react
// to.
void focus(QWidget *widget)
{
    widget->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

TEST(VariablesEditorView, ADeveloperAddsRenamesAndUndoesAVariable)
{
    VariablesWindow shop;
    VariablesEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    VariableRows *rows = editor->rows();
    EXPECT_TRUE(rows->emptyLines()->isVisible());
    EXPECT_FALSE(rows->list()->isVisible());
    EXPECT_FALSE(rows->removeButton()->isEnabled());
    const QLabel *explanation = editor->findChild<QLabel *>(QStringLiteral("explanation"));
    ASSERT_TRUE(explanation);
    // The character after the dot is a thin space (U+2009), written as an escape because it looks
    // like an ordinary blank in the source.
    EXPECT_TRUE(explanation->text().contains(QStringLiteral("application.variable.\u2009— and")));
    shop.grab(shop.window, QStringLiteral("variables-empty"));

    QTest::mouseClick(rows->addButton(), Qt::LeftButton);
    ASSERT_EQ(shop.workspace().applicationVariables().size(), 1);
    const QUuid id = shop.workspace().applicationVariables().first().id;
    EXPECT_EQ(rows->shownIds(), QList<QUuid>{id});
    EXPECT_TRUE(rows->removeButton()->isEnabled()) << "the new variable is selected";
    QLineEdit *name = rows->nameField(id);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("newVariable"));

    focus(name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Visits"));
    // The hint appears while typing, before anything is committed; Return then refuses the name.
    EXPECT_EQ(name->toolTip(), QStringLiteral("Names start lowercase here: visits."));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), QStringLiteral("newVariable")) << "a refused name goes back to the stored one";
    // The refused text was replaced by the stored name, so the field is selected again for the
    // next keys to overwrite it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("visits"));
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.workspace().applicationVariables().first().name, QStringLiteral("visits"));
    EXPECT_EQ(shop.startScript(), QStringLiteral("application.variable.visits += 1;\n"));
    // Compared by address: a refresh that built new rows would take the focus and the cursor away
    // from whoever is typing.
    EXPECT_EQ(rows->nameField(id), name) << "the row widget stays with its variable";

    QComboBox *kind = rows->kindPicker(id);
    kind->setCurrentIndex(kind->findText(QStringLiteral("Number")));
    // Setting the index in code does not make a combo box emit activated, which Qt keeps for a
    // choice by the user, so the test emits it.
    emit kind->activated(kind->currentIndex());
    QLineEdit *start = rows->defaultField(id);
    focus(start);
    QTest::keyClicks(start, QStringLiteral("12abc"));
    // The text is stored as typed even though it is no number; the tooltip only says what will
    // become of it.
    EXPECT_EQ(shop.workspace().applicationVariables().first().defaultText, QStringLiteral("12abc"));
    EXPECT_EQ(start->toolTip(), QStringLiteral("This is not a number — it will start out empty."));
    shop.grab(shop.window, QStringLiteral("variables-rows"));

    // Undo the rename: the list and the script say the old name again, and so does the field.
    focus(rows->addButton());
    // A single undo has to reach the rename, although the kind and the default text were edited
    // after it.
    shop.workspace().undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.workspace().applicationVariables().first().name, QStringLiteral("newVariable"));
    EXPECT_EQ(shop.startScript(), QStringLiteral("application.variable.newVariable += 1;\n"));
    EXPECT_EQ(rows->nameField(id)->text(), QStringLiteral("newVariable"));
}

TEST(VariablesEditorView, ARefreshLeavesTheFieldBeingTypedIn)
{
    VariablesWindow shop;
    shop.workspace().setApplicationVariables(
        {VariableDeclaration(QUuid::createUuid(), QStringLiteral("a"), Kind::text),
         VariableDeclaration(QUuid::createUuid(), QStringLiteral("b"), Kind::text)});
    VariablesEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    VariableRows *rows = editor->rows();
    const QUuid a = shop.workspace().applicationVariables().at(0).id;
    const QUuid b = shop.workspace().applicationVariables().at(1).id;
    // A QPointer turns null when its widget is deleted, so the later check of it proves that the
    // field outlived the refresh.
    QPointer<QLineEdit> name = rows->nameField(b);
    focus(name);
    name->selectAll();
    // No Return follows, so “beta” exists only in the field while the workspace still says “b”.
    QTest::keyClicks(name, QStringLiteral("beta"));

    // The list changes elsewhere: reordered, and the other variable renamed.
    QList<VariableDeclaration> changed = shop.workspace().applicationVariables();
    changed[0].name = QStringLiteral("alpha");
    // The list was [a, b]; after the rename and the swap it is [b, alpha], so one refresh has to
    // cope with both changes.
    std::swap(changed[0], changed[1]);
    shop.workspace().setApplicationVariables(changed);
    QCoreApplication::processEvents();
    ASSERT_TRUE(name);
    EXPECT_EQ(rows->nameField(b), name.data());
    // The refresh brings the stored “b” for this row but must not overwrite the text being typed,
    // whereas the unfocused row does take its new name.
    EXPECT_EQ(name->text(), QStringLiteral("beta"));
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(rows->nameField(a)->text(), QStringLiteral("alpha"));
    EXPECT_EQ(rows->shownIds(), (QList<QUuid>{b, a}));

    // Removing the row being typed in: the commit its loss of focus starts is ignored.
    rows->select(b);
    QTest::mouseClick(rows->removeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Only “alpha” is left: the pending “beta” neither brings the removed variable back nor lands
    // on the other one.
    EXPECT_EQ(shop.workspace().applicationVariables().size(), 1);
    EXPECT_EQ(shop.workspace().applicationVariables().first().name, QStringLiteral("alpha"));
    // The selected row is gone and no other is selected in its place, so there is nothing to
    // remove.
    EXPECT_FALSE(rows->removeButton()->isEnabled());
}

TEST(VariablesEditorView, DroppingARowReordersTheListWithoutAnUndoStep)
{
    VariablesWindow shop;
    shop.workspace().setApplicationVariables(
        {VariableDeclaration(QUuid::createUuid(), QStringLiteral("a"), Kind::text),
         VariableDeclaration(QUuid::createUuid(), QStringLiteral("b"), Kind::text),
         VariableDeclaration(QUuid::createUuid(), QStringLiteral("c"), Kind::text)});
    // The stack is emptied after the setup, so the check at the end sees only what the drop adds.
    shop.workspace().setUndoStack({});
    VariablesEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    VariableRows *rows = editor->rows();
    const QList<QUuid> ids = rows->shownIds();
    QWidget *first = rows->row(ids.at(0));
    // The target is a gap in the list as it stood before the move: for [a, b, c], gap 3 is behind
    // c, so moving row 0 there gives [b, c, a].
    rows->dropRows({0}, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows->shownIds(), (QList<QUuid>{ids.at(1), ids.at(2), ids.at(0)}));
    EXPECT_EQ(shop.workspace().applicationVariables().last().name, QStringLiteral("a"));
    EXPECT_EQ(rows->row(ids.at(0)), first) << "the row moved with its variable";
    EXPECT_TRUE(shop.workspace().undoStack().isEmpty());
}

TEST(VariablesEditorView, TheCompactRowsStackEachVariableOnTwoLines)
{
    VariablesWindow shop;
    // This list takes the workspace's place and is captured by reference below, so it has to
    // outlive the rows.
    QList<VariableDeclaration> list{
        VariableDeclaration(QUuid::createUuid(), QStringLiteral("total"), Kind::number, QStringLiteral("0"),
                            QStringLiteral("Sum of the lines")),
        VariableDeclaration(QUuid::createUuid(), QStringLiteral("since"), Kind::date, QStringLiteral("today"))};
    QStringList edits;
    auto *rows = new VariableRows(true);
    // The widget has no parent and is deleted by the close() at the end of the test, so it is made
    // with new and must not be used after that.
    rows->setAttribute(Qt::WA_DeleteOnClose);
    rows->logic().read = [&list] { return list; };
    // Whoever supplies write also has to refresh the rows; they do not show the new list until
    // that is done.
    rows->logic().write = [&list, rows](const QList<VariableDeclaration> &written) {
        list = written;
        rows->refresh();
    };
    // Receives the label of the edit; here the labels are collected, so the test can check them
    // without an undo stack.
    rows->logic().willEdit = [&edits](const QString &label) { edits.append(label); };
    rows->refresh();
    rows->resize(300, 200);
    rows->show();
    EXPECT_FALSE(rows->removeButton()) << "the compact form removes row by row";
    EXPECT_FALSE(rows->emptyLines()->isVisible());
    shop.grab(rows, QStringLiteral("variables-compact"));

    const QUuid total = list.first().id;
    QTest::mouseClick(rows->rowRemoveButton(total), Qt::LeftButton);
    EXPECT_EQ(edits, QStringList{QStringLiteral("Remove Variable")});
    EXPECT_EQ(list.size(), 1);
    // “total” has been removed, so the first entry is now “since”, and this click empties the
    // list.
    QTest::mouseClick(rows->rowRemoveButton(list.first().id), Qt::LeftButton);
    EXPECT_TRUE(rows->emptyLines()->isVisible());
    const QList<QLabel *> lines = rows->emptyLines()->findChildren<QLabel *>();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first()->text(), QStringLiteral("This window declares none."));
    shop.grab(rows, QStringLiteral("variables-compact-empty"));
    rows->close();
}

TEST(VariablesEditorView, TheTabInTheDarkPalette)
{
    // The palette belongs to the whole application, so the old one is kept and put back for the
    // tests that follow.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    {
        VariablesWindow shop;
        shop.workspace().setApplicationVariables(
            {VariableDeclaration(QUuid::createUuid(), QStringLiteral("visits"), Kind::number, QStringLiteral("0"),
                                 QStringLiteral("How often the application was opened")),
             VariableDeclaration(QUuid::createUuid(), QStringLiteral("signedIn"), Kind::yesNo, QStringLiteral("yes")),
             VariableDeclaration(QUuid::createUuid(), QStringLiteral("since"), Kind::date, QStringLiteral("today"))});
        VariablesEditor *editor = shop.open();
        ASSERT_TRUE(editor);
        // Selecting the middle row puts a selected row between two plain ones in the picture.
        editor->rows()->select(shop.workspace().applicationVariables().at(1).id);
        EXPECT_EQ(editor->rows()->shownIds().size(), 3);
        shop.grab(shop.window, QStringLiteral("variables-dark"));
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace brevastol::test
