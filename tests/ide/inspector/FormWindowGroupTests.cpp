// The form's Window group: the rules of the optional fields, the rows that come and go
// with the window kind and resizing, the tables offered, and the group's controls in the
// form object panel under the offscreen platform.

#include "GroupGrabSupport.h"
#include "InspectorTestSupport.h"
#include "../shell/ShellTestSupport.h"
#include "Schema/SchemaBuilder.h"
#include "inspector/FormGroups.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/FormWindowGroup.h"
#include "inspector/InspectorGroupList.h"
#include "inspector/InspectorSectionView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace brevastol::test::formwindow {

// Three rounds let an event posted while handling another still run, and the deferred deletes are
// flushed afterwards because processEvents alone does not carry them out. Without that, a lookup
// by name could still find a control that a rebuild has already replaced.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    flushDeferredDeletes();
}

using Limit = FormWindowGroup::Limit;

TEST(FormWindowGroup, OptionalFieldsMapToAbsentAndBack)
{
    struct Case {
        std::optional<bool> stored;
        bool buttonShown;
        bool headerShown;
    };
    // The two optionals have opposite defaults: an absent value shows a window button but hides
    // the header. A stored true or false is shown as it stands in both.
    for (const Case &each : QList<Case>{{std::nullopt, true, false}, {true, true, true}, {false, false, false}}) {
        EXPECT_EQ(FormWindowGroup::windowButtonShown(each.stored), each.buttonShown);
        EXPECT_EQ(FormWindowGroup::headerShown(each.stored), each.headerShown);
    }
    // Storing runs the other way and drops whichever value equals the default: true for a button,
    // false for the header. Only the departure from the default is written, so a form left alone
    // gains no fields.
    EXPECT_EQ(FormWindowGroup::windowButtonStored(true), std::nullopt);
    EXPECT_EQ(FormWindowGroup::windowButtonStored(false), std::optional<bool>(false));
    EXPECT_EQ(FormWindowGroup::headerStored(true), std::optional<bool>(true));
    EXPECT_EQ(FormWindowGroup::headerStored(false), std::nullopt);

    struct Number {
        double typed;
        std::optional<double> stored;
    };
    // Zero and anything below it mean no limit and are stored as absent, while 0.5 is kept as
    // typed, so a positive fraction is neither rounded nor dropped.
    for (const Number &each : QList<Number>{{0, std::nullopt}, {-10, std::nullopt}, {320, 320.0}, {0.5, 0.5}})
        EXPECT_EQ(FormWindowGroup::limitStored(each.typed), each.stored) << each.typed;
    EXPECT_EQ(FormWindowGroup::limitShown(std::nullopt), 0);
    EXPECT_EQ(FormWindowGroup::limitShown(400.0), 400);
}

TEST(FormWindowGroup, RowsFollowTheKindAndResizing)
{
    struct Case {
        WindowType kind;
        bool resizable;
        FormWindowGroup::Rows rows;
    };
    // The flags vary by different causes. The last follows resizing alone: a resizable sheet has
    // it, a palette that cannot be resized does not. The second, for the minimize button, is lost
    // by the modal kind, which keeps the first and third; a sheet loses all three.
    const QList<Case> cases{
        {WindowType::document, true, {true, true, true, true}},
        {WindowType::modal, true, {true, false, true, true}},
        {WindowType::palette, false, {true, false, true, false}},
        {WindowType::sheet, true, {false, false, false, true}},
    };
    for (const Case &each : cases) {
        FormDefinition form(QStringLiteral("F"), std::nullopt, each.kind, 400, 300, each.resizable);
        EXPECT_EQ(FormWindowGroup::rows(form), each.rows) << each.kind.rawValue().toStdString();
    }
}

TEST(FormWindowGroup, KindsExplainThemselves)
{
    EXPECT_EQ(FormWindowGroup::kindExplanation(WindowType::modal),
              QStringLiteral("forms.open waits until this closes and gives back what form.close(…) was passed."));
    // A set swallows duplicates, so its size matches the number of kinds only if no two share a
    // text. Looping over allCases brings a newly added kind into the check without touching the
    // test.
    QSet<QString> seen;
    for (const WindowType kind : WindowType::allCases())
        seen.insert(FormWindowGroup::kindExplanation(kind));
    EXPECT_EQ(seen.size(), WindowType::allCases().size());
}

TEST(FormWindowGroup, TablesAreOfferedBySingularWithoutLinkTables)
{
    InspectorBench bench;
    Schema schema = bench.workspace->schema();
    // Relationships go together with the tables, since they would otherwise name tables that are
    // no longer in the schema.
    schema.tables.clear();
    schema.relationships.clear();
    for (const QString &name : {QStringLiteral("Categories"), QStringLiteral("Boxes"), QStringLiteral("Customers"),
                                QStringLiteral("Glass")})
        schema.tables.append(Workbench::table(QStringLiteral("t.") + name, name, QStringLiteral("title")));
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Boxes"), QStringLiteral("Glass"), QStringLiteral("glasses"),
                                 QStringLiteral("boxes"));
    // Four tables were added by hand, so a fifth must be the link table. If it were missing, the
    // comparison below would pass without showing that link tables are left out.
    ASSERT_GT(schema.tables.size(), 4) << "the many-to-many relationship adds a link table";
    // Each entry pairs the singular shown with the table name stored. The order is that of the
    // schema, not the alphabet, as Category stands before Box. The names cover different endings:
    // Categories gives Category, Boxes gives Box, and Glass must not lose its last s.
    const QList<FormWindowGroup::TableEntry> expected{
        {QStringLiteral("Nothing"), QString()},
        {QStringLiteral("Category"), QStringLiteral("Categories")},
        {QStringLiteral("Box"), QStringLiteral("Boxes")},
        {QStringLiteral("Customer"), QStringLiteral("Customers")},
        {QStringLiteral("Glass"), QStringLiteral("Glass")},
    };
    EXPECT_EQ(FormWindowGroup::tableEntries(schema), expected);
}

TEST(FormWindowGroup, WritesChangeOneFieldAndRecordNoUndo)
{
    InspectorBench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // Taken before the first write and compared after the last, so a step recorded by any setter
    // in between would show up as a difference.
    const qsizetype steps = workspace.undoStack().size();
    // Reads the form from the workspace on each call. A copy kept from the start would not show
    // the writes made after it.
    const auto form = [&] { return workspace.forms().value(start); };

    FormWindowGroup::setCloseButton(workspace, start, false);
    EXPECT_EQ(form().canClose, std::optional<bool>(false));
    FormWindowGroup::setCloseButton(workspace, start, true);
    EXPECT_EQ(form().canClose, std::nullopt);
    FormWindowGroup::setMinimizeButton(workspace, start, false);
    EXPECT_EQ(form().canMinimize, std::optional<bool>(false));
    FormWindowGroup::setHeader(workspace, start, true);
    EXPECT_EQ(form().edgeToEdgeHeader, std::optional<bool>(true));
    FormWindowGroup::setHeader(workspace, start, false);
    EXPECT_EQ(form().edgeToEdgeHeader, std::nullopt);
    FormWindowGroup::setLimit(workspace, start, Limit::minimumWidth, 320);
    EXPECT_EQ(form().minimumWidth, std::optional<double>(320));
    // A negative number goes through the same rule as an emptied limit: the 320 stored just before
    // is cleared, not replaced by -10.
    FormWindowGroup::setLimit(workspace, start, Limit::minimumWidth, -10);
    EXPECT_EQ(form().minimumWidth, std::nullopt);
    FormWindowGroup::setLimit(workspace, start, Limit::maximumHeight, 900);
    EXPECT_EQ(form().maximumHeight, std::optional<double>(900));
    FormWindowGroup::setBoundTable(workspace, start, QStringLiteral("Orders"));
    EXPECT_EQ(form().boundTable, std::optional<QString>(QStringLiteral("Orders")));
    FormWindowGroup::setBoundTable(workspace, start, QString());
    EXPECT_EQ(form().boundTable, std::nullopt);
    // The height is passed as absent and only the width is given; the half in 612.5 must survive
    // the write.
    FormWindowGroup::setSize(workspace, start, 612.5, std::nullopt);
    EXPECT_EQ(form().width, 612.5);

    // Hidden rows keep their values.
    FormWindowGroup::setKind(workspace, start, WindowType::sheet);
    FormWindowGroup::setResizable(workspace, start, false);
    // Both values were written earlier, false for the minimize button and 900 for the height.
    // Becoming a sheet that cannot be resized takes their rows away but must not clear them, or
    // switching back would lose the settings.
    EXPECT_EQ(form().canMinimize, std::optional<bool>(false));
    EXPECT_EQ(form().maximumHeight, std::optional<double>(900));
    EXPECT_EQ(workspace.undoStack().size(), steps);

    // A name that is no form changes nothing.
    const QMap<QString, FormDefinition> before = workspace.forms();
    FormWindowGroup::setTitle(workspace, QStringLiteral("Nowhere"), QStringLiteral("x"));
    EXPECT_EQ(workspace.forms(), before);
}

// An inspector of the bench's Start form with the form's groups registered, in a window.
struct WindowPanel : InspectorBench {
    // As a member of the derived struct it is destroyed before the bench it inherits from, so the
    // panel goes while the workspace it was built on still exists.
    std::unique_ptr<FormObjectInspector> inspector;
    WindowPanel()
    {
        registerFormGroups();
        // The selection reports no object and ignores attempts to choose one, which keeps the
        // panel on the form itself for the whole test.
        inspector = std::make_unique<FormObjectInspector>(
            *workspace, start, FormObjectInspector::Selection{[] { return std::optional<QString>(); }, [](const QString &) {}});
        inspector->resize(320, 900);
        inspector->show();
        settle();
    }
    // Searches anew on every call instead of keeping a pointer, because a change of settings may
    // rebuild the group. The result is null while the group has no body.
    QWidget *body() const { return inspector->findChild<QWidget *>(QStringLiteral("formWindowSettings")); }
    template <typename Kind>
    Kind *control(const QString &name) const
    {
        // Null stands for a missing body as well as a missing control. A test that expects a row
        // to be hidden therefore has to make sure first that the body exists.
        return body() ? body()->findChild<Kind *>(name) : nullptr;
    }
    FormDefinition form() const { return workspace->forms().value(start); }
};

TEST(FormWindowGroupView, TheDoneWhenWindowOfACustomerDialog)
{
    WindowPanel panel;
    panel.workspace->updateForm(start, [](FormDefinition &form) {
        // Limits and table start out absent, whatever the bench's form holds, so that the 0 shown
        // for the smallest width and the later writes have a known starting point.
        form.minimumWidth = form.minimumHeight = form.maximumWidth = form.maximumHeight = std::nullopt;
        form.boundTable = std::nullopt;
    });
    settle();
    ASSERT_NE(panel.body(), nullptr);
    // Counted after the preparation above, so only what the controls do is measured.
    const qsizetype steps = panel.workspace->undoStack().size();

    QLineEdit *title = panel.control<QLineEdit>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    title->setFocus();
    // With the old title selected, the first key replaces it; otherwise the typed letters would be
    // added to the existing text.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Cust"));
    // Checked without settling first: the write has to happen while the key is handled, not in a
    // later event.
    EXPECT_EQ(panel.form().title, QStringLiteral("Cust")) << "the title is written with every keystroke";
    QTest::keyClicks(title, QStringLiteral("omer"));
    settle();
    EXPECT_EQ(panel.form().title, QStringLiteral("Customer"));
    // The same pointer is expected after the whole word. A panel that rebuilt the field on each
    // write would take the focus and the cursor away in the middle of typing.
    EXPECT_EQ(panel.control<QLineEdit>(QStringLiteral("title")), title) << "typing keeps the field";

    QComboBox *kind = panel.control<QComboBox>(QStringLiteral("windowKind"));
    ASSERT_NE(kind, nullptr);
    // Setting the current index from code does not emit activated, which Qt reserves for a choice
    // by the user, so the test emits it itself. The index is found by the stored data, not by the
    // shown text.
    kind->activated(kind->findData(QStringLiteral("modal")));
    settle();
    EXPECT_EQ(panel.form().windowType, WindowType::modal);
    EXPECT_EQ(panel.control<QLabel>(QStringLiteral("kindExplanation"))->text(),
              FormWindowGroup::kindExplanation(WindowType::modal));
    EXPECT_EQ(panel.control<QCheckBox>(QStringLiteral("minimizeButton")), nullptr);
    EXPECT_NE(panel.control<QCheckBox>(QStringLiteral("closeButton")), nullptr);

    QComboBox *table = panel.control<QComboBox>(QStringLiteral("boundTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->itemText(0), QStringLiteral("Nothing"));
    const int customer = table->findText(QStringLiteral("Customer"));
    ASSERT_GE(customer, 0);
    table->activated(customer);
    settle();
    // The entry is found by its singular, Customer, but the form must store the table's own name,
    // Customers.
    EXPECT_EQ(panel.form().boundTable, std::optional<QString>(QStringLiteral("Customers")));
    // The combo box is looked up again after settling, since the write may have replaced it. The
    // row number in customer stays usable because the tables offered have not changed.
    table = panel.control<QComboBox>(QStringLiteral("boundTable"));
    table->activated(0);
    settle();
    EXPECT_EQ(panel.form().boundTable, std::nullopt);
    panel.control<QComboBox>(QStringLiteral("boundTable"))->activated(customer);
    settle();

    QLineEdit *smallestWidth = panel.control<QLineEdit>(QStringLiteral("minimumWidth"));
    QLineEdit *smallestHeight = panel.control<QLineEdit>(QStringLiteral("minimumHeight"));
    ASSERT_NE(smallestWidth, nullptr);
    EXPECT_EQ(smallestWidth->text(), QLocale().toString(0.0)) << "no limit shows 0";
    // setText does not emit editingFinished, so the signal is sent by hand to commit the value.
    // Numbers are formatted with the locale because the field shows them that way.
    smallestWidth->setText(QLocale().toString(400));
    emit smallestWidth->editingFinished();
    smallestHeight->setText(QLocale().toString(300));
    emit smallestHeight->editingFinished();
    settle();
    EXPECT_EQ(panel.form().minimumWidth, std::optional<double>(400));
    EXPECT_EQ(panel.form().minimumHeight, std::optional<double>(300));
    // A text that is no number goes back to the stored one.
    smallestWidth = panel.control<QLineEdit>(QStringLiteral("minimumWidth"));
    smallestWidth->setText(QStringLiteral("wide"));
    emit smallestWidth->editingFinished();
    EXPECT_EQ(smallestWidth->text(), QLocale().toString(400));
    EXPECT_EQ(panel.form().minimumWidth, std::optional<double>(400));
    EXPECT_EQ(panel.workspace->undoStack().size(), steps) << "window settings record no undo step";
    grabLightAndDark(
        panel.inspector.get(), [&] { return panel.inspector->formGroups()->section(QStringLiteral("form.window")); },
        QStringLiteral("form-window-group"));

    // A sheet hides the buttons and the header; turning resizing off hides the limits.
    panel.control<QCheckBox>(QStringLiteral("closeButton"))->setChecked(false);
    kind = panel.control<QComboBox>(QStringLiteral("windowKind"));
    kind->activated(kind->findData(QStringLiteral("sheet")));
    settle();
    EXPECT_EQ(panel.control<QCheckBox>(QStringLiteral("closeButton")), nullptr);
    EXPECT_EQ(panel.control<QCheckBox>(QStringLiteral("header")), nullptr);
    panel.control<QCheckBox>(QStringLiteral("resizable"))->setChecked(false);
    settle();
    EXPECT_EQ(panel.control<QLineEdit>(QStringLiteral("minimumWidth")), nullptr);
    EXPECT_EQ(panel.control<QLabel>(QStringLiteral("limitNote")), nullptr);
    // The limit rows are gone, but the 400 typed earlier is still in the form.
    EXPECT_EQ(panel.form().minimumWidth, std::optional<double>(400));
    panel.control<QComboBox>(QStringLiteral("windowKind"))->activated(0);
    panel.control<QCheckBox>(QStringLiteral("resizable"))->setChecked(true);
    settle();
    ASSERT_NE(panel.control<QCheckBox>(QStringLiteral("closeButton")), nullptr);
    // The returned controls are filled from the stored values: the close button is still off and
    // the smallest width still reads 400, not the defaults of on and 0.
    EXPECT_FALSE(panel.control<QCheckBox>(QStringLiteral("closeButton"))->isChecked());
    EXPECT_EQ(panel.control<QLineEdit>(QStringLiteral("minimumWidth"))->text(), QLocale().toString(400));
}

} // namespace brevastol::test::formwindow
