/*
 * Tests what the inspector stores, says and writes, without building its widgets: its width, which
 * groups are open, the short summary called a group's essence, the rows for events and script
 * actions, and changes to objects found by id. The model tests build an InspectorBench, change its
 * form or scripts and ask the model again, so the answers have to follow the workspace's present
 * state. Many calls take an object by value, and such an object need not be in the form. The
 * settings tests share one InspectorSettings object and the standard defaults, so they put
 * PrivateSettings in place first and disconnect their listeners before they end.
 */
#include "InspectorTestSupport.h"

#include "FormModel/Look/StyleSheet.h"
#include "workspace/EditorTab.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace brevastol::test {
namespace {


// The order is kept, so comparing the result with a list of ids also checks the order in which the
// groups are shown.
QStringList ids(const QList<InspectorGroup> &groups)
{
    QStringList ids;
    for (const InspectorGroup &group : groups)
        ids.append(group.id);
    return ids;
}

// The object's id is fixed as l, by which the test looks it up later; the name is what goes into
// its script file names.
FormObject listObject(const QString &name, QList<RowAction> actions)
{
    FormObject list = designObject(QStringLiteral("l"), name, FormObjectKind::list, {10, 10, 300, 200});
    list.settings.rowActions = std::move(actions);
    return list;
}

// A missing title or symbol and an empty one are different inputs: nullopt lets the model use its
// fallback, while an empty string is taken as given. The id is new on each call, so two actions
// with equal arguments still differ.
RowAction rowAction(RowActionKind kind, std::optional<QString> scriptName, std::optional<QString> title = std::nullopt,
                    std::optional<QString> symbol = std::nullopt)
{
    return RowAction(QUuid::createUuid(), kind, std::move(title), std::move(symbol), true, true, std::nullopt,
                     std::move(scriptName));
}

TEST(InspectorSettings, TheWidthIsStoredAsDraggedAndShownWithinItsLimits)
{
    // Declared before the shared settings are touched, so that it is in place for the whole test.
    // The key is removed as well, since the first checks need the default of 300 and not a stored
    // width.
    PrivateSettings settings;
    InspectorSettings &inspector = InspectorSettings::shared();
    UserDefaults::standard()->remove(InspectorSettings::widthKey);
    EXPECT_EQ(inspector.storedWidth(), 300);
    EXPECT_EQ(inspector.shownWidth(), 300);

    // Dragging 500 to the left stops at 620, 200 to the right at 240; every step of one
    // drag is measured from where it began.
    EXPECT_EQ(InspectorSettings::draggedWidth(300, -500), 620);
    // The offset is subtracted from the starting width: 300 - 200 is 100, raised to 240. In the
    // line before, 300 + 500 is 800, cut to 620.
    EXPECT_EQ(InspectorSettings::draggedWidth(300, 200), 240);
    // A drag of 500 to the left and 300 back is a total of -200, which gives 500. Measured from
    // the capped 620 instead, the way back would give 320.
    EXPECT_EQ(InspectorSettings::draggedWidth(300, -500 + 300), 500);

    // Stored values beyond the limits are shown within them and left as they are.
    int announced = 0;
    // The context object is the shared settings, which outlive this test, so the connection would
    // not end by itself. It is cut below because the lambda holds a reference to the local
    // counter.
    QObject::connect(&inspector, &InspectorSettings::widthChanged, &inspector, [&announced] { ++announced; });
    inspector.setStoredWidth(1000);
    EXPECT_EQ(inspector.shownWidth(), 620);
    EXPECT_EQ(inspector.storedWidth(), 1000);
    inspector.setStoredWidth(100);
    EXPECT_EQ(inspector.shownWidth(), 240);
    EXPECT_EQ(announced, 2);
    // Storing the value that is already there sends no signal, so the count stays at 2.
    inspector.setStoredWidth(100);
    EXPECT_EQ(announced, 2);
    QObject::disconnect(&inspector, &InspectorSettings::widthChanged, &inspector, nullptr);

    // Whatever is not a number reads as the default.
    UserDefaults::standard()->setValue(InspectorSettings::widthKey, QStringLiteral("wide"));
    EXPECT_EQ(inspector.storedWidth(), 300);
    // Qt's text to number conversion accepts nan as a number, and comparing a NaN with the limits
    // does not bring it within them. It needs a check of its own, apart from text that fails to
    // convert.
    UserDefaults::standard()->setValue(InspectorSettings::widthKey, QStringLiteral("nan"));
    EXPECT_EQ(inspector.shownWidth(), 300);
}

TEST(InspectorSettings, EveryGroupStartsAsItsDefaultAndThenKeepsTheDevelopersChoice)
{
    PrivateSettings settings;
    const QList<std::pair<QString, bool>> defaults = FormObjectInspectorModel::groupDefaults();
    // The ids are the keys under which the state is stored, so two groups with the same id would
    // open and close together. A new group changes the count here.
    ASSERT_EQ(defaults.size(), 23);
    QStringList seen;
    for (const auto &[id, expanded] : defaults) {
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.append(id);
        // Nothing is stored yet, so the default passed in comes back.
        EXPECT_EQ(InspectorSettings::shared().isExpanded(id, expanded), expanded) << id.toStdString();
    }
    const QStringList collapsed{QStringLiteral("form.behavior"), QStringLiteral("form.variables"),
                                QStringLiteral("object.layout"), QStringLiteral("object.behavior")};
    // Checked in both directions: the four listed ids start closed and the others open. A new
    // group that starts closed has to be added to the list.
    for (const auto &[id, expanded] : defaults)
        EXPECT_EQ(expanded, !collapsed.contains(id)) << id.toStdString();

    // A toggle is stored for the id and read back by every reader, also a later program.
    QStringList announced;
    QObject::connect(&InspectorSettings::shared(), &InspectorSettings::expansionChanged, &InspectorSettings::shared(),
                     [&announced](const QString &id) { announced.append(id); });
    // The default is passed along because the id has no stored state yet: the group counts as
    // open, so the toggle stores false.
    InspectorSettings::shared().toggleExpanded(QStringLiteral("object.content"), true);
    QObject::disconnect(&InspectorSettings::shared(), &InspectorSettings::expansionChanged, &InspectorSettings::shared(),
                        nullptr);
    EXPECT_EQ(announced, QStringList{QStringLiteral("object.content")});
    // The default passed here is true, yet the answer is false: a stored choice wins over the
    // default. The key is the fixed start inspector.expanded. followed by the id, and the value is
    // kept as text.
    EXPECT_FALSE(InspectorSettings::shared().isExpanded(QStringLiteral("object.content"), true));
    EXPECT_EQ(UserDefaults::standard()->value(QStringLiteral("inspector.expanded.object.content")).toString(),
              QStringLiteral("false"));
    EXPECT_TRUE(InspectorSettings::shared().isExpanded(QStringLiteral("object.appearance"), true));
}

TEST(FormObjectInspectorModel, TheFormsGroupsSumItUp)
{
    InspectorBench bench;
    bench.workspace->updateForm(start, [](FormDefinition &form) {
        form.width = 619.8;
        form.height = 440;
    });
    QList<InspectorGroup> groups = bench.model.formGroups();
    ASSERT_EQ(ids(groups), (QStringList{QStringLiteral("form.window"), QStringLiteral("form.background"),
                                        QStringLiteral("form.behavior"), QStringLiteral("form.variables")}));
    // The fraction is cut off and not rounded: 619.8 reads 619.
    EXPECT_EQ(groups.at(0).essence, QStringLiteral("619×440"));
    EXPECT_EQ(groups.at(0).title, QStringLiteral("Window"));
    EXPECT_TRUE(groups.at(0).help);
    EXPECT_EQ(groups.at(1).essence, QStringLiteral("system"));
    EXPECT_FALSE(groups.at(1).help);
    // The form's group names its number of events even though onOpen has code on a new bench, as
    // the event rows test shows. An object's behavior group counts the scripted ones instead.
    EXPECT_EQ(groups.at(2).essence, QStringLiteral("8 events"));
    EXPECT_EQ(groups.at(3).essence, QStringLiteral("none"));
    for (const InspectorGroup &group : groups) {
        // The default stands both in the group and in this table, and the two have to agree for
        // the same id.
        for (const auto &[id, expanded] : FormObjectInspectorModel::groupDefaults()) {
            if (id == group.id)
                EXPECT_EQ(group.defaultExpanded, expanded) << id.toStdString();
        }
    }

    // Sizes that are no whole numbers are brought within range first.
    bench.workspace->updateForm(start, [](FormDefinition &form) {
        // Converting infinity, NaN or a double that is too large straight to an integer is
        // undefined in C++. wholeNumber therefore gives the largest qint64 for infinity and 0 for
        // NaN.
        form.width = std::numeric_limits<double>::infinity();
        form.height = std::numeric_limits<double>::quiet_NaN();
    });
    EXPECT_EQ(bench.model.formGroups().at(0).essence, QStringLiteral("9223372036854775807×0"));
    EXPECT_EQ(FormObjectInspectorModel::wholeNumber(-1e300), std::numeric_limits<qint64>::min());
    // Cut toward zero: rounding down would give -3.
    EXPECT_EQ(FormObjectInspectorModel::wholeNumber(-2.7), -2);

    // The model has to notice that its form is gone: form() is then empty and the list of groups
    // too, with no leftover from the calls before.
    bench.workspace->deleteForm(start);
    EXPECT_FALSE(bench.model.form());
    EXPECT_TRUE(bench.model.formGroups().isEmpty());
}

TEST(FormObjectInspectorModel, AnObjectGetsTheGroupsOfItsKind)
{
    // kindEssence is compared just for kinds with five groups. It is left empty for the text field
    // and the box, which have no kind group, and for segmented, whose kind group has an empty
    // essence.
    struct Case {
        FormObjectKind kind;
        QStringList groups;
        QString kindEssence;
    };
    const QString content = QStringLiteral("object.content"), appearance = QStringLiteral("object.appearance"),
                  layout = QStringLiteral("object.layout"), behavior = QStringLiteral("object.behavior");
    const QList<Case> cases{
        {FormObjectKind::textField, {content, appearance, layout, behavior}, {}},
        {FormObjectKind::list, {content, QStringLiteral("object.kind.list"), appearance, layout, behavior},
         QStringLiteral("0 columns")},
        {FormObjectKind::segmented, {content, QStringLiteral("object.kind.choices"), appearance, layout, behavior}, {}},
        {FormObjectKind::calendar, {content, QStringLiteral("object.kind.calendar"), appearance, layout, behavior},
         QStringLiteral("no “from” field")},
        {FormObjectKind::box, {content, appearance, layout, behavior}, {}},
    };
    InspectorBench bench;
    for (const Case &each : cases) {
        const FormObject object = designObject(QStringLiteral("o"), QStringLiteral("thing"), each.kind, {0, 0, 10, 10});
        const QList<InspectorGroup> groups = bench.model.objectGroups(object);
        EXPECT_EQ(ids(groups), each.groups) << each.kind.rawValue().toStdString();
        // The fifth group is the one for the kind, and it sits at index 1, between content and
        // appearance.
        if (groups.size() == 5)
            EXPECT_EQ(groups.at(1).essence, each.kindEssence) << each.kind.rawValue().toStdString();
    }

    FormObject pages = tabStrip(QStringLiteral("p"), QStringLiteral("pages"), {0, 0, 100, 100},
                                {tabPage(QStringLiteral("one"), QStringLiteral("One"))});
    EXPECT_EQ(bench.model.kindGroup(pages)->essence, QStringLiteral("1 pages"));
    FormObject calendar = designObject(QStringLiteral("c"), QStringLiteral("diary"), FormObjectKind::calendar, {});
    calendar.settings.calendarFrom = QStringLiteral("starts");
    EXPECT_EQ(bench.model.kindGroup(calendar)->essence, QStringLiteral("from starts"));
    // An empty name that is present is not the same as none: it gives "from " with nothing after
    // it, while the missing value in the table above gives the text about no field.
    calendar.settings.calendarFrom = QString();
    EXPECT_EQ(bench.model.kindGroup(calendar)->essence, QStringLiteral("from "));
}

TEST(FormObjectInspectorModel, TheEssencesOfContentLayoutAndAppearance)
{
    InspectorBench bench;
    bench.workspace->setStyles(StyleSheet{});
    FormObject field = designObject(QStringLiteral("f"), QStringLiteral("price"), FormObjectKind::textField,
                                    {12.9, 0, 100, 20.5});
    // As with the form's size, fractions are cut: 12.9 becomes 12 and 20.5 becomes 20.
    EXPECT_EQ(bench.model.layoutGroup(field).essence, QStringLiteral("x 12 y 0 · 100×20"));
    EXPECT_FALSE(bench.model.layoutGroup(field).defaultExpanded);
    EXPECT_EQ(bench.model.contentGroup(field).essence, QString());
    field.text = QStringLiteral("Price");
    EXPECT_EQ(bench.model.contentGroup(field).essence, QStringLiteral("Price"));
    // The field now has both a text and a binding, and the binding wins. Without a binding the
    // text is shown, and without either the essence is empty.
    field.binding = QStringLiteral("price");
    EXPECT_EQ(bench.model.contentGroup(field).essence, QStringLiteral("price"));

    EXPECT_EQ(bench.model.appearanceGroup(field).essence, QStringLiteral("system"));
    // The button beside the title is offered once the object has something of its own to give up.
    // With no style it leads back to the system, with a style back to that style by name.
    EXPECT_FALSE(bench.model.appearanceAccessoryTitle(field));
    field.settings.fontSize = 13.7;
    EXPECT_EQ(bench.model.appearanceGroup(field).essence, QStringLiteral("13 pt"));
    EXPECT_EQ(bench.model.appearanceAccessoryTitle(field), QStringLiteral("Use System"));

    StyleSheet styles;
    ObjectStyle body(QUuid::createUuid(), QStringLiteral("Body"), QString(), std::nullopt, 13.0, std::nullopt, false);
    styles.styles.append(body);
    bench.workspace->setStyles(styles);
    // The object refers to the style by id, and the name comes from the workspace's sheet. Its own
    // font size is reset, so that the essence is the plain style name before changes are counted.
    field.settings.styleID = body.id;
    field.settings.fontSize.reset();
    EXPECT_EQ(bench.model.appearanceGroup(field).essence, QStringLiteral("Body"));
    // Size and italic are two settings of the object's own on top of the style, hence "2 changed".
    field.settings.fontSize = 20;
    field.settings.isItalic = true;
    EXPECT_EQ(bench.model.appearanceGroup(field).essence, QStringLiteral("Body · 2 changed"));
    EXPECT_EQ(bench.model.appearanceAccessoryTitle(field), QStringLiteral("Follow Body"));
}

TEST(FormObjectInspectorModel, TheBehaviorGroupCountsWrittenScripts)
{
    InspectorBench bench({designObject(QStringLiteral("i"), QStringLiteral("photo"), FormObjectKind::image, {0, 0, 50, 50})});
    // This copy is taken once and passed again after each script change. The differing answers
    // therefore come from the workspace's scripts and not from the object.
    const FormObject photo = *bench.model.object(QStringLiteral("i"));
    InspectorGroup behavior = bench.model.behaviorGroup(photo);
    EXPECT_EQ(behavior.id, QStringLiteral("object.behavior"));
    EXPECT_EQ(behavior.essence, QStringLiteral("3 events"));
    EXPECT_FALSE(behavior.defaultExpanded);

    // The file name is the object's name, the event and .js. One line of code beside the comment
    // is enough for the event to count as scripted.
    bench.setScript(QStringLiteral("photo.onDropped.js"), QStringLiteral("// dropped\nlog(1);\n"));
    behavior = bench.model.behaviorGroup(photo);
    // With a script written the group gets another id, so its open or closed state is kept apart
    // from that of the unscripted group and it can start open.
    EXPECT_EQ(behavior.id, QStringLiteral("object.behavior.scripted"));
    EXPECT_EQ(behavior.essence, QStringLiteral("1 of 3 scripted"));
    EXPECT_TRUE(behavior.defaultExpanded);

    // Comments and blank lines are not code, indented ones included, so the count falls back to
    // none although the file is still there.
    bench.setScript(QStringLiteral("photo.onDropped.js"), QStringLiteral("// dropped\n\n   // later\n"));
    EXPECT_EQ(bench.model.behaviorGroup(photo).essence, QStringLiteral("3 events"));

    FormObject box = designObject(QStringLiteral("x"), QStringLiteral("frame"), FormObjectKind::box, {});
    EXPECT_EQ(bench.model.behaviorGroup(box).essence, QString());
    // A box has no events to count, so its essence is made of the states that differ from normal,
    // joined by a dot.
    box.isVisible = false;
    box.isEnabled = false;
    EXPECT_EQ(bench.model.behaviorGroup(box).essence, QStringLiteral("hidden · disabled"));
    EXPECT_TRUE(bench.model.objectEventRows(box).isEmpty());
    EXPECT_TRUE(bench.model.scriptActionRows(box).isEmpty());
}

TEST(FormObjectInspectorModel, TheFormsEventRowsOpenTheirScripts)
{
    InspectorBench bench;
    const QList<FormObjectInspectorModel::EventRow> rows = bench.model.formEventRows();
    QStringList files;
    QStringList refusing;
    for (const auto &row : rows) {
        files.append(row.file);
        if (row.mayRefuse)
            refusing.append(row.event.rawValue());
    }
    EXPECT_EQ(files, (QStringList{QStringLiteral("form.onOpen.js"), QStringLiteral("form.onClose.js"),
                                  QStringLiteral("form.onRecordLoaded.js"), QStringLiteral("form.onBeforeSave.js"),
                                  QStringLiteral("form.onSaved.js"), QStringLiteral("form.onActivated.js"),
                                  QStringLiteral("form.onDeactivated.js"), QStringLiteral("form.onResized.js")}));
    EXPECT_EQ(refusing, (QStringList{QStringLiteral("onClose"), QStringLiteral("onBeforeSave")}));
    EXPECT_TRUE(rows.at(0).hasCode);
    EXPECT_FALSE(rows.at(1).hasCode);

    // A missing script starts from its starter text; one that holds only comments stays.
    const auto undoSteps = bench.workspace->undoStack().size();
    // nullopt in place of an object name means the form itself, which gives the file
    // form.onClose.js. The starter text is written and the tab opened without a new undo step.
    bench.model.openEventScript(FormEvent::onClose, std::nullopt);
    EXPECT_EQ(bench.workspace->formScripts().value(QStringLiteral("forms/Start/form.onClose.js")),
              FormEvent(FormEvent::onClose).starterCode());
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::formScript(start, QStringLiteral("form.onClose.js")));
    EXPECT_EQ(bench.workspace->undoStack().size(), undoSteps);

    bench.setScript(QStringLiteral("saveButton.onClick.js"), QStringLiteral("// later\n"));
    bench.model.openEventScript(FormEvent::onClick, QStringLiteral("saveButton"));
    EXPECT_EQ(bench.workspace->formScripts().value(QStringLiteral("forms/Start/saveButton.onClick.js")),
              QStringLiteral("// later\n"));
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::formScript(start, QStringLiteral("saveButton.onClick.js")));
    EXPECT_FALSE(bench.model.objectEventRows(*bench.model.object(QStringLiteral("b"))).at(0).hasCode);
}

TEST(FormObjectInspectorModel, OnlyScriptActionsWithAScriptNameGetARow)
{
    // Two of the four actions qualify: the second has an empty script name, and the third has a
    // name but is not of the script kind.
    InspectorBench bench({listObject(QStringLiteral("orders"),
                                     {rowAction(RowActionKind::script, QStringLiteral("archive")),
                                      rowAction(RowActionKind::script, QString()),
                                      rowAction(RowActionKind::new_, QStringLiteral("fresh")),
                                      rowAction(RowActionKind::script, QStringLiteral("mail"), QString(),
                                                QStringLiteral("envelope"))})});
    const FormObject orders = *bench.model.object(QStringLiteral("l"));
    const QList<ScriptAction> actions = FormObjectInspectorModel::scriptActions(orders);
    ASSERT_EQ(actions.size(), 2);
    // Without a title or symbol the action falls back to "Action" and "play". The file is made of
    // the list's name and the script name.
    EXPECT_EQ(actions.at(0), (ScriptAction{QStringLiteral("Action"), QStringLiteral("play"),
                                           QStringLiteral("orders.archive.js")}));
    // A present empty title is used as it is.
    EXPECT_EQ(actions.at(1), (ScriptAction{QString(), QStringLiteral("envelope"), QStringLiteral("orders.mail.js")}));

    bench.setScript(QStringLiteral("orders.mail.js"), QStringLiteral("log(2);\n"));
    const QList<FormObjectInspectorModel::ScriptActionRow> rows = bench.model.scriptActionRows(orders);
    EXPECT_EQ(rows.at(0).detail, QStringLiteral("orders.archive.js — not written yet"));
    EXPECT_FALSE(rows.at(0).hasCode);
    EXPECT_EQ(rows.at(1).detail, QStringLiteral("orders.mail.js"));
    EXPECT_TRUE(rows.at(1).hasCode);
    // Four list events and two actions, one of them written.
    EXPECT_EQ(bench.model.behaviorGroup(orders).essence, QStringLiteral("1 of 6 scripted"));

    // An action's script opens as it is, and is not made.
    bench.model.openScriptAction(actions.at(0));
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::formScript(start, QStringLiteral("orders.archive.js")));
    EXPECT_FALSE(bench.workspace->formScripts().contains(QStringLiteral("forms/Start/orders.archive.js")));
}

TEST(FormObjectInspectorModel, WritesFindTheObjectByIdAndMissNothingElse)
{
    InspectorBench bench;
    EXPECT_FALSE(bench.model.object(QStringLiteral("gone")));
    EXPECT_FALSE(bench.model.object(std::nullopt));
    // The whole form is compared, so a write for an unknown id may not land on some other object
    // either.
    const FormDefinition before = bench.form();
    bench.model.setIncludesTime(QStringLiteral("gone"), true);
    EXPECT_EQ(bench.form(), before);

    bench.model.setIncludesTime(QStringLiteral("t"), false);
    EXPECT_EQ(bench.object(QStringLiteral("t"))->settings.includesTime, false);
    // The object is reached by position here and by id in the next line. Index 2 has to be the
    // object t of the bench's form, or the check after clearing would say nothing.
    bench.workspace->updateForm(start, [](FormDefinition &form) { form.objects[2].settings.fontSize = 30; });
    bench.model.clearAppearance(QStringLiteral("t"));
    EXPECT_FALSE(bench.object(QStringLiteral("t"))->settings.hasOwnAppearance());
    EXPECT_EQ(FormObjectInspectorModel::codePath(*bench.object(QStringLiteral("t"))), QStringLiteral("form.nameField"));

    // The designer takes the request at once and selects the object.
    bench.model.revealObject(*bench.object(QStringLiteral("b")));
    EXPECT_EQ(bench.designer->selectedObjectID(), QStringLiteral("b"));
    EXPECT_FALSE(bench.workspace->revealFormObject());
}

TEST(FormObjectInspectorModel, SymbolTargetsNameTheObjectOrOneOfItsPages)
{
    EXPECT_EQ(FormObjectInspectorModel::symbolPage(QStringLiteral("page:2")), 2);
    EXPECT_EQ(FormObjectInspectorModel::symbolPage(QStringLiteral("page:0")), 0);
    // After the exact, lower case "page:" there must be digits and nothing else. Qt's own toInt
    // would let a sign or a leading space through, so it is not enough as a check.
    for (const char *text : {"page:", "page:x", "page:-1", "page:+1", "page: 1", "p", "Page:1"})
        EXPECT_FALSE(FormObjectInspectorModel::symbolPage(QString::fromUtf8(text))) << text;
    // Too many digits for an integer still count as a page number, a very large one. Were it no
    // page at all, the write with this target further down would change the strip's own symbol.
    EXPECT_GT(*FormObjectInspectorModel::symbolPage(QStringLiteral("page:99999999999999999999999")), 2);

    InspectorBench bench({tabStrip(QStringLiteral("p"), QStringLiteral("pages"), {0, 0, 300, 200},
                                   {tabPage(QStringLiteral("one"), QStringLiteral("One")),
                                    tabPage(QStringLiteral("two"), QStringLiteral("Two"))})});
    const QString strip = QStringLiteral("p");
    // Pages are counted from 0, so page:1 is the one called two.
    bench.model.setSymbolName(strip, QStringLiteral("page:1"), QStringLiteral("star"));
    EXPECT_EQ(bench.object(strip)->settings.pages->at(1).symbolName, QStringLiteral("star"));
    EXPECT_EQ(bench.model.symbolName(strip, QStringLiteral("page:1")), QStringLiteral("star"));

    const FormDefinition before = bench.form();
    // The strip has pages 0 and 1, so page:2 is well formed but out of range: reading gives
    // nothing and writing changes nothing.
    EXPECT_FALSE(bench.model.symbolName(strip, QStringLiteral("page:2")));
    bench.model.setSymbolName(strip, QStringLiteral("page:2"), QStringLiteral("bolt"));
    bench.model.setSymbolName(strip, QStringLiteral("page:99999999999999999999999"), QStringLiteral("bolt"));
    EXPECT_EQ(bench.form(), before);

    // A target that does not read as a page means the object itself, so the symbol goes to the
    // strip's own settings. The object's id as target does the same.
    bench.model.setSymbolName(strip, QStringLiteral("page:b"), QStringLiteral("bolt"));
    EXPECT_EQ(bench.object(strip)->settings.symbolName, QStringLiteral("bolt"));
    EXPECT_EQ(bench.model.symbolName(strip, strip), QStringLiteral("bolt"));
    EXPECT_FALSE(bench.model.symbolName(QStringLiteral("gone"), strip));
}

} // namespace
} // namespace brevastol::test
