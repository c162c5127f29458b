// The inspector's kit and the form object inspector as widgets, under the offscreen
// platform. With BREVASTOL_GRAB_DIR set, the form view and the object view are saved as
// pictures there.

#include "InspectorTestSupport.h"
#include "../shell/ShellTestSupport.h"
#include "formdesigner/FormDesignerController.h"
#include "formdesigner/FormDesignerView.h"
#include "inspector/CompactNumberField.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/FormGroups.h"
#include "inspector/FormObjectListView.h"
#include "inspector/InspectorAccent.h"
#include "inspector/InspectorColumn.h"
#include "inspector/InspectorGroupList.h"
#include "inspector/InspectorSectionView.h"
#include "inspector/ScriptRowList.h"
#include "navigator/RenameFormSheet.h"
#include "Kit/LookColors.h"
#include "workspace/EditorTab.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {


// Without the environment variable this returns at once, so an ordinary run writes no files.
// Otherwise the folder is created if needed and the picture is named after the given name, so
// "inspector-object" becomes inspector-object.png. The result of save() is not looked at, so a
// picture that cannot be written does not fail the test.
void grab(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Pending layout and paint events are handled before the picture is taken; otherwise it could
    // show the widget halfway through a change.
    QCoreApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Lets the queued refresh run and what was let go of go.
void settle()
{
    // The refresh runs first; the layouts it asks for come after it.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    // Outside a running event loop, processEvents() does not by itself carry out deleteLater().
    // Flushing those deletions here keeps a later findChild() from meeting a widget that has
    // already been given up.
    flushDeferredDeletes();
}

// Makes a bare group whose id doubles as its title. It has no help text, accessory or body; a test
// that needs them sets them on the returned value before handing it to a list.
InspectorGroup group(const QString &id, const QString &essence, bool expanded = true)
{
    InspectorGroup made;
    made.id = id;
    made.title = id;
    made.accent = InspectorAccent::kind();
    made.essence = essence;
    made.defaultExpanded = expanded;
    return made;
}

// A body that writes into the form on every keystroke, as the content groups do.
InspectorGroup::View titleField(FormObjectInspectorModel &model)
{
    InspectorGroup::View view;
    // The string does not depend on the title, so a keystroke changes the form but not the
    // structure of this body. The typing test relies on the same field surviving the refresh.
    view.structure = QStringLiteral("title");
    // Brings the field up to the form's title, for both make and refresh. A focused field is left
    // alone, since setText() would move the cursor to the end under the user's hands, and a form
    // that no longer exists leaves the last text standing.
    const auto show = [&model](QLineEdit *field) {
        if (field->hasFocus() || !model.form())
            return;
        // Writing the stored title into the field is not an edit, so its signals are held back
        // while the text is set.
        const QSignalBlocker blocker(field);
        field->setText(model.form()->title);
    };
    // Both closures hold the model by reference, so the model has to outlive the view and the
    // field made from it.
    view.make = [&model, show] {
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("titleField"));
        show(field);
        // textEdited is emitted for typing but not for setText(), so showing the title cannot
        // write it back into the form.
        QObject::connect(field, &QLineEdit::textEdited, field, [&model](const QString &text) {
            model.workspace().updateForm(model.formName(), [&text](FormDefinition &form) { form.title = text; });
        });
        return field;
    };
    // The cast is unchecked: it holds because the widget handed in is the QLineEdit that make
    // returned.
    view.refresh = [show](QWidget *made) { show(static_cast<QLineEdit *>(made)); };
    return view;
}

// An inspector of the bench's Start form, with the selection held here, in a window.
struct InspectorWindow : InspectorBench {
    // The inspector reads this through the first function of its Selection and writes it through
    // the second. No value means that the form itself is shown. Assigning to it tells the
    // inspector nothing, which is why select() also asks for a refresh.
    std::optional<QString> selected;
    // Declared after selected and held in the derived struct, so it is destroyed before the
    // selection its callbacks use and before the bench's workspace.
    std::unique_ptr<FormObjectInspector> inspector;

    explicit InspectorWindow(const QList<FormObject> &objects = startObjects()) : InspectorBench(objects)
    {
        inspector = std::make_unique<FormObjectInspector>(
            *workspace, start,
            FormObjectInspector::Selection{[this] { return selected; }, [this](const QString &id) { selected = id; }});
        inspector->resize(320, 760);
        inspector->show();
        settle();
    }
    // Changes the selection as the surroundings of the inspector would, from outside. The refresh
    // is only scheduled, so settle() has to run before the sections of the new selection can be
    // looked up.
    void select(std::optional<QString> id)
    {
        selected = std::move(id);
        inspector->scheduleRefresh();
        settle();
    }
    // Looks in the list of whichever view is showing, so the same call finds "form.behavior" with
    // nothing selected and "object.behavior" with an object selected. It depends on a settled
    // inspector, and callers check the pointer before using it.
    InspectorSectionView *section(const QString &id) const
    {
        InspectorGroupList *list = inspector->objectView()->isVisible() ? inspector->objectGroups()
                                                                         : inspector->formGroups();
        return list->section(id);
    }
};

// The tint follows the position in the list, not the group: positions 0 to 4 give plain, tinted,
// plain, tinted, plain.
TEST(InspectorKit, EverySecondGroupIsTintedByItsPlace)
{
    PrivateSettings settings;
    const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                          QStringLiteral("e")};
    QList<InspectorGroup> groups;
    for (const QString &id : all)
        groups.append(group(id, QString()));
    InspectorGroupList list(groups);
    QList<bool> tints;
    for (InspectorSectionView *section : list.sections())
        tints.append(section->isTinted());
    EXPECT_EQ(tints, (QList<bool>{false, true, false, true, false}));

    // Taking out "b" moves the rest up one place: "c" goes from 2 to 1 and becomes tinted, "d"
    // from 3 to 2 and loses its tint, "e" from 4 to 3 and gains one. Sections that stay in the
    // list must therefore be tinted anew.
    groups.removeAt(1);
    list.setGroups(groups);
    ASSERT_EQ(list.sections().size(), 4);
    EXPECT_TRUE(list.section(QStringLiteral("c"))->isTinted());
    EXPECT_FALSE(list.section(QStringLiteral("d"))->isTinted());
    EXPECT_TRUE(list.section(QStringLiteral("e"))->isTinted());
}

// An open group shows its accessory and body and hides the essence; a closed one does the reverse.
// A group with an empty essence keeps that label hidden even when closed.
TEST(InspectorKit, TheEssenceAndTheAccessoryShowOnlyInTheirState)
{
    PrivateSettings settings;
    InspectorGroup shown = group(QStringLiteral("kit.sample"), QStringLiteral("3 events"));
    shown.help = QStringLiteral("What it is for");
    shown.accessory.make = [] { return new QPushButton(QStringLiteral("+")); };
    shown.content.make = [] { return new QLabel(QStringLiteral("Body")); };
    InspectorGroupList list({shown, group(QStringLiteral("kit.empty"), QString())});
    list.resize(300, 200);
    // isVisible() is true only when the ancestors are shown too, so the list has to be on screen
    // before these checks mean anything.
    list.show();
    settle();
    InspectorSectionView *section = list.section(QStringLiteral("kit.sample"));
    EXPECT_EQ(section->titleButton()->objectName(), QStringLiteral("inspectorGroup.kit.sample"));
    EXPECT_EQ(section->titleButton()->toolTip(), QStringLiteral("What it is for"));
    EXPECT_FALSE(section->essenceLabel()->isVisible());
    ASSERT_TRUE(section->accessory());
    EXPECT_TRUE(section->accessory()->isVisible());
    EXPECT_TRUE(section->content()->isVisible());

    QTest::mouseClick(section->titleButton(), Qt::LeftButton);
    EXPECT_FALSE(section->isExpanded());
    EXPECT_TRUE(section->essenceLabel()->isVisible());
    EXPECT_EQ(section->essenceLabel()->text(), QStringLiteral("3 events"));
    EXPECT_FALSE(section->accessory()->isVisible());
    EXPECT_FALSE(section->content()->isVisible());

    InspectorSectionView *empty = list.section(QStringLiteral("kit.empty"));
    // The first group was closed by its title and this one is closed by its chevron, so both ways
    // of toggling are covered.
    QTest::mouseClick(empty->chevronButton(), Qt::LeftButton);
    EXPECT_FALSE(empty->isExpanded());
    EXPECT_FALSE(empty->essenceLabel()->isVisible());
    EXPECT_EQ(empty->titleButton()->toolTip(), QString());
}

// The field rounds for display but keeps the exact value behind it. 12.6 reads "13", and finishing
// without a change must leave 12.6 and report no edit; otherwise merely passing through the field
// would alter the object.
TEST(InspectorKit, ACompactNumberFieldShowsWholeNumbersAndKeepsTheValue)
{
    CompactNumberField field(QStringLiteral("W"), 12.6);
    field.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(field.text(), QStringLiteral("13"));
    QList<double> edited;
    QObject::connect(&field, &CompactNumberField::valueEdited, &field, [&edited](double value) { edited.append(value); });
    // Emitting the signal by hand stands in for Return or loss of focus, so the field needs no
    // window here.
    emit field.lineEdit()->editingFinished();
    EXPECT_EQ(field.value(), 12.6);
    EXPECT_TRUE(edited.isEmpty());

    field.setValue(1234.4);
    EXPECT_EQ(field.text(), QStringLiteral("1,234"));
    // The same value is shown again with the new locale's group separator: 1234.4 rounds to 1234
    // and goes from "1,234" to "1.234".
    field.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(field.text(), QStringLiteral("1.234"));

    // Under the German locale the dot groups thousands, so this reads as 2500 and not as two and a
    // half. It differs from the held value, so one edit is reported.
    field.lineEdit()->setText(QStringLiteral("2.500"));
    emit field.lineEdit()->editingFinished();
    EXPECT_EQ(field.value(), 2500);
    EXPECT_EQ(edited, QList<double>{2500});
    // Text that is no number is dropped: the value stays 2500 and the field goes back to showing
    // it.
    field.lineEdit()->setText(QStringLiteral("wide"));
    emit field.lineEdit()->editingFinished();
    EXPECT_EQ(field.value(), 2500);
    EXPECT_EQ(field.text(), QStringLiteral("2.500"));
}

// The width is the width at the press minus the distance moved to the right since then, kept
// between 240 and 620. Moving left widens the column.
TEST(InspectorColumnTest, DraggingTheLineMeasuresFromWhereTheDragBegan)
{
    PrivateSettings settings;
    InspectorColumn column(new QLabel(QStringLiteral("Inspector")));
    column.resize(column.width(), 400);
    column.show();
    settle();
    EXPECT_EQ(column.content()->width(), 300);
    QWidget *grab = column.grabArea();
    EXPECT_EQ(grab->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(grab->width(), InspectorColumn::grabWidth);
    const QPointF at(4, 100);
    const QPointF global = grab->mapToGlobal(at);
    // The local position stays the same and only the global one moves. The grip travels with the
    // edge it drags, so a local position would not give a steady measure of the distance.
    const auto send = [&](QEvent::Type type, double dx, Qt::MouseButtons held) {
        QMouseEvent event(type, at, global + QPointF(dx, 0), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(grab, &event);
        QCoreApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    // A fraction of a pixel leaves the width alone: 300 less 0.4 rounds back to 300.
    send(QEvent::MouseMove, 0.4, Qt::LeftButton);
    EXPECT_EQ(InspectorSettings::shared().storedWidth(), 300);
    // 300 plus 500 would be 800, which is held at the upper limit of 620.
    send(QEvent::MouseMove, -500, Qt::LeftButton);
    EXPECT_EQ(column.content()->width(), 620);
    // Counted from the press this is 300 plus 200, so 500. Counting from the previous move would
    // instead take 300 off the limited 620 and give 320.
    send(QEvent::MouseMove, -200, Qt::LeftButton);
    EXPECT_EQ(column.content()->width(), 500);
    send(QEvent::MouseButtonRelease, -200, Qt::NoButton);
    // A second press starts a new measurement from the present 500. Moving 400 to the right would
    // leave 100, which is held at the lower limit of 240, and the stored width agrees.
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    send(QEvent::MouseMove, 400, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 400, Qt::NoButton);
    EXPECT_EQ(column.content()->width(), 240);
    EXPECT_EQ(InspectorSettings::shared().storedWidth(), 240);
}

TEST(FormObjectInspectorTest, TheFormViewListsTheFormsObjects)
{
    // The form starts without objects so that the zero count and the empty label can be seen
    // first. The three objects then arrive through the workspace, which shows that the inspector
    // follows changes it did not make.
    InspectorWindow bench(QList<FormObject>{});
    FormObjectInspector &inspector = *bench.inspector;
    EXPECT_TRUE(inspector.formView()->isVisible());
    EXPECT_FALSE(inspector.objectView()->isVisible());
    EXPECT_EQ(inspector.formTitle()->text(), start);
    EXPECT_EQ(inspector.objectList()->countLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(inspector.objectList()->emptyLabel()->isVisible());

    bench.workspace->updateForm(start, [](FormDefinition &form) { form.objects = startObjects(); });
    settle();
    EXPECT_FALSE(inspector.objectList()->emptyLabel()->isVisible());
    ASSERT_EQ(inspector.objectList()->rows().size(), 3);
    EXPECT_EQ(inspector.objectList()->countLabel()->text(), QStringLiteral("3"));

    // A click on a row selects the object and asks the designer to show it.
    QTest::mouseClick(inspector.objectList()->rows().at(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(bench.selected, QStringLiteral("t"));
    // The designer took the request at once.
    EXPECT_EQ(bench.designer->selectedObjectID(), QStringLiteral("t"));
    EXPECT_TRUE(inspector.objectView()->isVisible());
    EXPECT_TRUE(inspector.objectList()->rows().at(2)->isSelected());
    EXPECT_EQ(inspector.objectTitle()->text(), QStringLiteral("nameField"));
    EXPECT_EQ(inspector.objectSubtitle()->text(), FormObjectKind(FormObjectKind::textField).displayName());

    // Rename… opens the rename sheet on the form's name, once.
    bench.select(std::nullopt);
    QTest::mouseClick(inspector.renameButton(), Qt::LeftButton);
    auto *sheet = qobject_cast<RenameFormSheet *>(inspector.renameSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->field()->text(), start);
    // A second click while the sheet is open must hand back the same sheet rather than stack
    // another on top of it.
    QTest::mouseClick(inspector.renameButton(), Qt::LeftButton);
    EXPECT_EQ(inspector.renameSheet(), sheet);
    sheet->reject();
    settle();
    EXPECT_FALSE(inspector.renameSheet());

    // Duplicate and Delete are steps of the workspace; the pane of a deleted form is empty.
    const qsizetype before = bench.workspace->forms().size();
    QTest::mouseClick(inspector.duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(bench.workspace->forms().size(), before + 1);
    const qsizetype forms = bench.workspace->forms().size();
    // The inspector stays on the form it was made for after duplicating, so this deletes Start and
    // not the copy.
    QTest::mouseClick(inspector.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(bench.workspace->forms().size(), forms - 1);
    EXPECT_FALSE(bench.workspace->forms().contains(start));
    settle();
    EXPECT_FALSE(inspector.formView()->isVisible());
    EXPECT_FALSE(inspector.objectList()->isVisible());
    // One undo takes back the deletion alone. The inspector still goes by the form's name, so its
    // view returns as soon as that form exists again.
    bench.workspace->undo();
    settle();
    EXPECT_TRUE(inspector.formView()->isVisible());
}

// Walks one inspector through a scripted button, an unscripted text field and the button once more
// without its script. Each part builds on the scripts and open groups left by the one before, so
// the order matters.
TEST(FormObjectInspectorTest, ASelectedButtonShowsItsGroupsAndOpensItsScript)
{
    InspectorWindow bench;
    bench.select(QStringLiteral("b"));
    FormObjectInspector &inspector = *bench.inspector;
    // Id and essence are joined so that one comparison covers the set of groups, their order and
    // their summaries. The appearance summary is asked of the model; the others are spelled out.
    QStringList shown;
    for (InspectorSectionView *section : inspector.objectGroups()->sections())
        shown.append(section->group().id + QLatin1Char('=') + section->group().essence);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("object.content="), QStringLiteral("object.appearance=") +
                                                                           bench.model.appearanceGroup(*bench.object(QStringLiteral("b"))).essence,
                                  QStringLiteral("object.layout=x 100 y 300 · 100×22"),
                                  QStringLiteral("object.behavior.scripted=1 of 1 scripted")}));
    EXPECT_EQ(inspector.codePath()->toolTip(), QStringLiteral("form.saveButton"));

    // The copy button leaves the path alone on the clipboard, as plain text.
    auto *before = new QMimeData;
    // The clipboard is filled with HTML and an image first, so a copy that merely added its text
    // would leave extra formats behind and fail the check below.
    before->setHtml(QStringLiteral("<b>old</b>"));
    before->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(before);
    QTest::mouseClick(inspector.copyButton(), Qt::LeftButton);
    const QMimeData *after = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(after->text(), QStringLiteral("form.saveButton"));
    EXPECT_EQ(after->formats(), QStringList{QStringLiteral("text/plain")});

    // The scripted Behavior group starts open; its onClick row opens the script.
    InspectorSectionView *behavior = bench.section(QStringLiteral("object.behavior.scripted"));
    ASSERT_TRUE(behavior && behavior->isExpanded());
    auto *rows = qobject_cast<ScriptRowList *>(behavior->content());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->buttons().size(), 1);
    EXPECT_EQ(rows->buttons().at(0)->headingLabel()->text(), QStringLiteral("onClick"));
    EXPECT_TRUE(rows->buttons().at(0)->row().hasCode);
    QTest::mouseClick(rows->buttons().at(0), Qt::LeftButton);
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::formScript(start, QStringLiteral("saveButton.onClick.js")));

    // A text field's events have no scripts yet: a click makes one from its starter text.
    bench.select(QStringLiteral("t"));
    InspectorSectionView *fieldBehavior = bench.section(QStringLiteral("object.behavior"));
    ASSERT_TRUE(fieldBehavior);
    EXPECT_EQ(fieldBehavior->group().essence, QStringLiteral("4 events"));
    // Without scripts the Behavior group starts closed. It is opened and settled before its rows
    // are asked for.
    QTest::mouseClick(fieldBehavior->titleButton(), Qt::LeftButton);
    settle();
    rows = qobject_cast<ScriptRowList *>(fieldBehavior->content());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->buttons().size(), 4);
    EXPECT_EQ(rows->buttons().at(1)->badgeLabel()->text(), QStringLiteral("may refuse"));
    EXPECT_FALSE(rows->buttons().at(2)->badgeLabel()->isVisible());
    QTest::mouseClick(rows->buttons().at(2), Qt::LeftButton);
    // Scripts are stored under the form's folder, then object and event: nameField and onChanged
    // give forms/Start/nameField.onChanged.js. Row 2 is the onChanged row.
    EXPECT_EQ(bench.workspace->formScripts().value(QStringLiteral("forms/Start/nameField.onChanged.js")),
              FormEvent(FormEvent::onChanged).starterCode(QStringLiteral("nameField")));
    settle();
    // The starter text is comments only: nothing is written yet. The first line of code
    // makes the group the scripted one.
    EXPECT_EQ(bench.section(QStringLiteral("object.behavior"))->group().essence, QStringLiteral("4 events"));
    bench.setScript(QStringLiteral("nameField.onChanged.js"), QStringLiteral("log(1);\n"));
    settle();
    InspectorSectionView *scripted = bench.section(QStringLiteral("object.behavior.scripted"));
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->group().essence, QStringLiteral("1 of 4 scripted"));
    grab(bench.inspector.get(), QStringLiteral("inspector-object"));
    {
        const DarkDesktop dark;
        // The change of look is handled before the picture is taken, so the two grabs differ in
        // colours and not in content.
        settle();
        grab(bench.inspector.get(), QStringLiteral("inspector-object-dark"));
    }

    // Without its script, the button's onClick row makes one from the starter text.
    QMap<QString, QString> scripts = bench.workspace->formScripts();
    // With its one script gone the button has no code, so its group goes by the id
    // "object.behavior" again instead of the scripted one.
    scripts.remove(QStringLiteral("forms/Start/saveButton.onClick.js"));
    bench.workspace->setFormScripts(scripts);
    bench.select(QStringLiteral("b"));
    InspectorSectionView *buttonBehavior = bench.section(QStringLiteral("object.behavior"));
    ASSERT_TRUE(buttonBehavior);
    // Whether a group is open is remembered by its id, and the text field's group with this same
    // id was opened above. It may therefore be open already, and an unconditional toggle() would
    // close it.
    if (!buttonBehavior->isExpanded())
        buttonBehavior->toggle();
    settle();
    rows = qobject_cast<ScriptRowList *>(buttonBehavior->content());
    ASSERT_TRUE(rows && rows->buttons().size() == 1);
    EXPECT_FALSE(rows->buttons().at(0)->row().hasCode);
    QTest::mouseClick(rows->buttons().at(0), Qt::LeftButton);
    EXPECT_EQ(bench.workspace->formScripts().value(QStringLiteral("forms/Start/saveButton.onClick.js")),
              FormEvent(FormEvent::onClick).starterCode(QStringLiteral("saveButton")));
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::formScript(start, QStringLiteral("saveButton.onClick.js")));
}

TEST(FormObjectInspectorTest, TheFormsBehaviorRowsAndTheGrabOfTheFormView)
{
    // The form groups are registered before the inspector is built, so they are in place when it
    // first fills its list.
    registerFormGroups();
    InspectorWindow bench;
    InspectorSectionView *behavior = bench.section(QStringLiteral("form.behavior"));
    ASSERT_TRUE(behavior);
    EXPECT_FALSE(behavior->isExpanded());
    EXPECT_EQ(behavior->group().essence, QStringLiteral("8 events"));
    behavior->toggle();
    settle();
    auto *rows = qobject_cast<ScriptRowList *>(behavior->content());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->buttons().size(), 8);
    // The badges are compared in row order: the second and fourth of the eight rows may refuse,
    // the others carry no badge.
    QStringList badges;
    for (ScriptRowButton *row : rows->buttons())
        badges.append(row->row().badge);
    EXPECT_EQ(badges, (QStringList{QString(), QStringLiteral("may refuse"), QString(), QStringLiteral("may refuse"),
                                   QString(), QString(), QString(), QString()}));
    grab(bench.inspector.get(), QStringLiteral("inspector-form"));
    {
        const DarkDesktop dark;
        settle();
        grab(bench.inspector.get(), QStringLiteral("inspector-form-dark"));
        // Faint texts follow the desktop into the dark, rather than keeping their light grey.
        auto *note = bench.inspector->findChild<QLabel *>(QStringLiteral("limitNote"));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->palette().color(QPalette::WindowText), LookColors::from(LookColors::dark().palette()).tertiaryLabel);
    }
    // The rows were fetched before the change to dark and back, so this click also depends on the
    // body having been kept through those refreshes.
    QTest::mouseClick(rows->buttons().at(0), Qt::LeftButton);
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::formScript(start, QStringLiteral("form.onOpen.js")));
}

TEST(FormObjectInspectorTest, TypingIsNeverInterruptedByTheRefreshItCauses)
{
    // The body is set on the class, not on one inspector, so it has to be in place before the
    // window is made and is taken out again at the end for the tests that follow.
    FormObjectInspector::setGroupBody(QStringLiteral("form.window"),
                                      [](InspectorGroup &group, const FormObjectInspector::BodyContext &context) {
                                          group.content = titleField(context.model);
                                      });
    InspectorWindow bench;
    // A field gains keyboard focus only in an active window, and the checks on hasFocus() depend
    // on it.
    bench.inspector->activateWindow();
    auto *field = bench.inspector->findChild<QLineEdit *>(QStringLiteral("titleField"));
    ASSERT_TRUE(field);
    field->setFocus();
    QString typed = field->text();
    // Typing starts at the end with nothing selected, so each letter is appended and the expected
    // text can be built the same way.
    field->end(false);
    // The letters run through the alphabet and start over: index 25 gives z, 26 gives a again, and
    // the last, 199, gives r. A lost, doubled or misplaced letter shows up in the final
    // comparison.
    for (int index = 0; index < 200; ++index) {
        const QChar letter = QChar(u'a' + index % 26);
        typed.append(letter);
        QTest::keyClick(field, letter.toLatin1());
        settle();
        // Comparing the pointers tells a kept field from a rebuilt one that happens to hold the
        // same text. It is checked after every letter, since each one changes the form and so
        // causes a refresh.
        ASSERT_EQ(bench.inspector->findChild<QLineEdit *>(QStringLiteral("titleField")), field);
        ASSERT_TRUE(field->hasFocus());
    }
    EXPECT_EQ(field->text(), typed);
    EXPECT_EQ(bench.form().title, typed);
    FormObjectInspector::setGroupBody(QStringLiteral("form.window"), {});
}

TEST(FormObjectInspectorTest, AnObjectDeletedWhileItsPopupIsOpenTakesThePaneBackToTheForm)
{
    // A combo box stands in for the real body because its popup is a separate window, which may
    // still be open when the object behind it goes.
    FormObjectInspector::setGroupBody(QStringLiteral("object.content"),
                                      [](InspectorGroup &group, const FormObjectInspector::BodyContext &) {
                                          group.content.structure = QStringLiteral("choice");
                                          group.content.make = [] {
                                              auto *choice = new QComboBox;
                                              choice->addItems({QStringLiteral("One"), QStringLiteral("Two")});
                                              return choice;
                                          };
                                      });
    InspectorWindow bench;
    bench.select(QStringLiteral("t"));
    auto *choice = bench.inspector->findChild<QComboBox *>();
    ASSERT_TRUE(choice);
    choice->showPopup();
    settle();
    // The deletion comes from the designer, not from the inspector, so the pane learns of it
    // through the refresh while the popup is still up.
    bench.designer->deleteObject(QStringLiteral("t"));
    settle();
    EXPECT_TRUE(bench.inspector->formView()->isVisible());
    EXPECT_FALSE(bench.inspector->objectView()->isVisible());
    // The inspector falls back to the form because the id no longer names an object; it does not
    // clear a selection that its owner holds.
    EXPECT_EQ(bench.selected, QStringLiteral("t"));
    EXPECT_EQ(bench.inspector->objectList()->rows().size(), 2);
    FormObjectInspector::setGroupBody(QStringLiteral("object.content"), {});
}

// Two project windows, each with a form designer and its inspector.
struct TwoWindows : ShopWindow {
    ProjectWindow *second = nullptr;
    TwoWindows()
    {
        // The form editor has to be registered before the form tabs are opened below, since they
        // are what creates the designers.
        registerFormDesigner(EditorRegistry::shared());
        layOutStart(workspace(), startObjects());
        const QString other = shop(QStringLiteral("Second.brevastol"));
        program->openProjectWindow(other);
        second = program->projectWindow(other);
        // A fatal ASSERT returns from the function and cannot be used in a constructor, so this is
        // an EXPECT.
        EXPECT_TRUE(second);
        second->show();
        layOutStart(*second->workspace(), startObjects());
        for (ProjectWindow *each : {window, second}) {
            each->resize(1180, 760);
            each->workspace()->openTab(EditorTab::form(start));
        }
        settle();
    }
    // The registry is shared by the whole process, so the editor is taken out again to keep it
    // from reaching other tests.
    ~TwoWindows() { EditorRegistry::shared().setEditor(EditorRegistry::Editor::form, {}); }
    static FormDesignerView *designer(ProjectWindow *window) { return window->findChild<FormDesignerView *>(); }
};

TEST(FormObjectInspectorTest, AGroupCollapsedAndAColumnDraggedInOneWindowFollowInTheOther)
{
    TwoWindows windows;
    FormDesignerView *first = TwoWindows::designer(windows.window);
    FormDesignerView *second = TwoWindows::designer(windows.second);
    ASSERT_TRUE(first && second && first->inspector() && second->inspector());
    EXPECT_TRUE(first->inspectorColumn()->isVisible());
    // The windows select different objects, a button and a text field. Both have an
    // "object.content" group, so what follows shows that the open state belongs to the group's id
    // and not to the object.
    first->controller().select(QStringLiteral("b"), {});
    second->controller().select(QStringLiteral("t"), {});
    settle();
    InspectorSectionView *content = first->inspector()->objectGroups()->section(QStringLiteral("object.content"));
    InspectorSectionView *other = second->inspector()->objectGroups()->section(QStringLiteral("object.content"));
    ASSERT_TRUE(content && other);
    EXPECT_TRUE(other->isExpanded());
    QTest::mouseClick(content->titleButton(), Qt::LeftButton);
    // There is no settle() in between: the other window has to follow within the click itself.
    EXPECT_FALSE(other->isExpanded());
    // isHidden() looks at the chevron's own flag, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_FALSE(other->chevronButton()->isHidden());
    // What the next start reads.
    EXPECT_EQ(UserDefaults::standard()->value(QStringLiteral("inspector.expanded.object.content")).toString(),
              QStringLiteral("false"));

    QWidget *line = first->inspectorColumn()->grabArea();
    const QPointF at(4, 50);
    const QPointF global = line->mapToGlobal(at);
    // One drag of 60 to the left, as press, move and release. The column begins at 300, so both
    // windows and the stored width should end at 360. On release the button no longer counts as
    // held.
    for (const auto &[type, dx] : {std::pair{QEvent::MouseButtonPress, 0.0}, std::pair{QEvent::MouseMove, -60.0},
                                   std::pair{QEvent::MouseButtonRelease, -60.0}}) {
        QMouseEvent event(type, at, global + QPointF(dx, 0), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(line, &event);
    }
    settle();
    grab(windows.window, QStringLiteral("form-designer-with-inspector"));
    EXPECT_EQ(first->inspector()->width(), 360);
    EXPECT_EQ(second->inspector()->width(), 360);
    EXPECT_EQ(windows.view().storedInspectorWidth(), 360);

    // The toolbar's switch hides the column.
    windows.workspace().setShowsInspector(false);
    EXPECT_FALSE(first->inspectorColumn()->isVisible());
}

} // namespace
} // namespace brevastol::test
