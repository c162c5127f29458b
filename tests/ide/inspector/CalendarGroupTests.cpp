// The Calendar group: the field menus' entries, the views' edits, the hours and their
// clamping, the steppers; and the group on screen.

#include "KindSettingsTestSupport.h"
#include "Kit/LookColors.h"
#include "inspector/CalendarGroup.h"
#include "inspector/ChartGroup.h"
#include "inspector/InspectorLook.h"
#include "inspector/ListSourcePicker.h"
#include "inspector/PictureGroup.h"
#include "inspector/TimerGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

// Covers the calendar settings in three steps: the rules as plain functions on a settings object,
// the same rules driven through the inspector's controls, and what is left in the project after
// saving and opening it again. The view tests find controls by object name, act on them as a user
// would and then read the stored object. Two of the tests also set up a barcode, a timer and a
// chart, and compare the saved settings exactly, so an extra key fails them too. Every test builds
// its own settings or bench, so none depends on another.
TEST(CalendarGroupRules, AFieldMenuOffersTheFieldsAndAStoredPathLast)
{
    const QStringList fields{QStringLiteral("start"), QStringLiteral("end")};
    const QString nothing = QStringLiteral("nothing");
    struct Case {
        bool required;
        std::optional<QString> value;
        QList<CalendarGroup::Entry> entries;
        QString selection;
    };
    // "required" only changes the text of the first entry, whose data is empty either way. A
    // stored path that is one of the fields adds nothing. "room.name" is not, so it is added last,
    // and so is "End", because names are compared with their case. In those two cases the
    // selection stays empty although the path is in the menu.
    const Case cases[] = {
        {true, std::nullopt, {{QStringLiteral("— required —"), {}}, {"start", "start"}, {"end", "end"}}, {}},
        {false, QString(), {{nothing, {}}, {"start", "start"}, {"end", "end"}}, {}},
        {false, QStringLiteral("end"), {{nothing, {}}, {"start", "start"}, {"end", "end"}}, QStringLiteral("end")},
        {false, QStringLiteral("room.name"),
         {{nothing, {}}, {"start", "start"}, {"end", "end"}, {"room.name", "room.name"}}, {}},
        {false, QStringLiteral("End"), {{nothing, {}}, {"start", "start"}, {"end", "end"}, {"End", "End"}}, {}},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(CalendarGroup::fieldEntries(each.required, fields, each.value), each.entries);
        EXPECT_EQ(CalendarGroup::fieldSelection(fields, each.value), each.selection);
    }
    ObjectSettings settings;
    // The member pointer says which setting to write, so one function serves all the field menus.
    // An empty text removes the setting instead of storing an empty path.
    CalendarGroup::setMapping(settings, &ObjectSettings::calendarLane, QStringLiteral("room.name"));
    EXPECT_EQ(settings.calendarLane, QStringLiteral("room.name"));
    CalendarGroup::setMapping(settings, &ObjectSettings::calendarLane, QString());
    EXPECT_FALSE(settings.calendarLane);
}

TEST(CalendarGroupRules, ViewEditsNeverLeaveTheListEmpty)
{
    ObjectSettings settings;
    // With nothing stored, Week and Agenda count as shown and the first of them is the one to open
    // on.
    EXPECT_EQ(CalendarGroup::shownViews(settings), (QList<CalendarViewKind>{CalendarViewKind::week, CalendarViewKind::agenda}));
    EXPECT_EQ(CalendarGroup::opensOn(settings), CalendarViewKind::week);
    // The edit starts from the views shown, not from those stored. Nothing is stored yet, so
    // removing Agenda writes the default list without it: just Week.
    settings.calendarViews = CalendarGroup::withView(CalendarGroup::shownViews(settings), CalendarViewKind::agenda, false);
    EXPECT_EQ(settings.calendarViews, QList<CalendarViewKind>{CalendarViewKind::week});
    // Removing the only view left gives the same list back.
    settings.calendarViews = CalendarGroup::withView(CalendarGroup::shownViews(settings), CalendarViewKind::week, false);
    EXPECT_EQ(settings.calendarViews, QList<CalendarViewKind>{CalendarViewKind::week});

    // A newly ticked view goes to the end, so the order is that of ticking. One already in the
    // list is not added twice, and an empty list accepts its first view.
    EXPECT_EQ(CalendarGroup::withView({CalendarViewKind::week, CalendarViewKind::agenda}, CalendarViewKind::month, true),
              (QList<CalendarViewKind>{CalendarViewKind::week, CalendarViewKind::agenda, CalendarViewKind::month}));
    EXPECT_EQ(CalendarGroup::withView({CalendarViewKind::week, CalendarViewKind::agenda}, CalendarViewKind::week, true), (QList<CalendarViewKind>{CalendarViewKind::week, CalendarViewKind::agenda}));
    EXPECT_EQ(CalendarGroup::withView({}, CalendarViewKind::day, true), QList<CalendarViewKind>{CalendarViewKind::day});

    // A stored empty list is not treated like an unset one: the defaults do not step in, and there
    // is no view to open on.
    settings.calendarViews = QList<CalendarViewKind>{};
    EXPECT_EQ(CalendarGroup::opensOn(settings), std::nullopt);
    settings.calendarViews = QList<CalendarViewKind>{CalendarViewKind::day, CalendarViewKind::month};
    EXPECT_EQ(CalendarGroup::opensOn(settings), CalendarViewKind::day);
    // Lanes is not among Day and Month, so the stored choice gives no answer; it does not fall
    // back to the first view.
    settings.calendarView = CalendarViewKind::lanes;
    EXPECT_EQ(CalendarGroup::opensOn(settings), std::nullopt);
}

TEST(CalendarGroupRules, OfficeHoursAreShownWithinTheHours)
{
    // The shown hours read, in order: first, last as stored, the end actually used, office start
    // and office end. The third differs from the second only when the stored end is unusable.
    struct Case {
        std::optional<qint64> first, last, officeFrom, officeTo;
        CalendarGroup::Hours shown;
    };
    // Unset hours span the whole day, 0 to 24. With 20 and 8 the end lies before the start, so 8
    // is still reported but 20 + 1 = 21 is used. Office hours left unset take the whole span, 6 to
    // 22 is cut down to 8 to 18, and 9 to 17 already fits and stays.
    const Case cases[] = {
        {{}, {}, {}, {}, {0, 24, 24, 0, 24}},
        {8, 18, {}, {}, {8, 18, 18, 8, 18}},
        {20, 8, {}, {}, {20, 8, 21, 20, 21}},
        {8, 18, 6, 22, {8, 18, 18, 8, 18}},
        {8, 18, 9, 17, {8, 18, 18, 9, 17}},
    };
    for (const Case &each : cases) {
        ObjectSettings settings;
        settings.calendarFirstHour = each.first;
        settings.calendarLastHour = each.last;
        settings.calendarOfficeFrom = each.officeFrom;
        settings.calendarOfficeTo = each.officeTo;
        EXPECT_EQ(CalendarGroup::hours(settings), each.shown);
    }
    EXPECT_EQ(CalendarGroup::hourLabel(7), QStringLiteral("07:00"));
    // The end of the day is written 24:00 and does not wrap round to 00:00.
    EXPECT_EQ(CalendarGroup::hourLabel(24), QStringLiteral("24:00"));
    EXPECT_EQ(CalendarGroup::stepped(15, 5, 1, 60), 20);
    // 5 - 5 = 0 is below the lowest value and becomes 1. In the same way 60 + 5 stays at 60, and
    // 470 + 15 = 485 is held at 480.
    EXPECT_EQ(CalendarGroup::stepped(5, -5, 1, 60), 1);
    EXPECT_EQ(CalendarGroup::stepped(60, 5, 1, 60), 60);
    EXPECT_EQ(CalendarGroup::stepped(470, 15, 5, 480), 480);
}

TEST(CalendarGroupView, FieldsMappedViewsUntickedAndHoursSet)
{
    FormObject calendar = kindObject(QStringLiteral("cal"), QStringLiteral("planner"), FormObjectKind::calendar);
    // The table chosen here supplies the fields in the menus below, such as "number".
    calendar.settings.listTable = QStringLiteral("Orders");
    KindInspector bench(calendar, QStringLiteral("cal"));
    // The source heads the group, with the list's own picker.
    ListSourcePicker *source = bench.inspector->findChild<ListSourcePicker *>();
    ASSERT_TRUE(source);
    EXPECT_GT(source->menu()->count(), 1);
    auto *from = bench.find<QComboBox>(QStringLiteral("field.menu.From"));
    auto *lane = bench.find<QComboBox>(QStringLiteral("field.menu.Lane"));
    ASSERT_TRUE(from && lane);
    EXPECT_EQ(from->currentText(), QStringLiteral("— required —"));
    EXPECT_EQ(lane->currentText(), QStringLiteral("nothing"));
    const int number = from->findData(QStringLiteral("number"));
    // A missing entry gives -1 and the "required" line is 0, so only a positive index is a real
    // field.
    ASSERT_GT(number, 0);
    // Changing a combo box's index from code does not send the signal for a user's choice, so the
    // test sends it itself.
    emit from->activated(number);
    EXPECT_EQ(bench.object().settings.calendarFrom, QStringLiteral("number"));
    // Menu and text field show one setting, so a choice in the menu must reach the field as well.
    EXPECT_EQ(bench.find<QLineEdit>(QStringLiteral("field.path.From"))->text(), QStringLiteral("number"));

    // A path typed into the field is kept while typing and shows in the menu as its last entry.
    auto *path = bench.find<QLineEdit>(QStringLiteral("field.path.Lane"));
    path->setFocus();
    QTest::keyClicks(path, QStringLiteral("room.name"));
    settleInspector();
    // The same pointer shows that the refresh after each key kept this control. A rebuilt one
    // would lose the focus and the cursor in the middle of typing.
    EXPECT_EQ(bench.find<QLineEdit>(QStringLiteral("field.path.Lane")), path);
    EXPECT_EQ(path->text(), QStringLiteral("room.name"));
    EXPECT_EQ(bench.object().settings.calendarLane, QStringLiteral("room.name"));
    // "room.name" is no field of the table, so the menu stays on "nothing" and merely offers the
    // path at its end.
    EXPECT_EQ(lane->currentIndex(), 0);
    EXPECT_EQ(lane->itemText(lane->count() - 1), QStringLiteral("room.name"));
    path->clear();
    // Clearing from code does not send the signal for a user's edit, so it is sent by hand; the
    // empty text then removes the setting.
    emit path->textEdited(QString());
    EXPECT_FALSE(bench.object().settings.calendarLane);

    // Agenda is ticked although no views are stored, so this click unticks it and writes the rest
    // of the default list.
    bench.find<QCheckBox>(QStringLiteral("view.agenda"))->click();
    EXPECT_EQ(bench.object().settings.calendarViews, QList<CalendarViewKind>{CalendarViewKind::week});
    // Week is now the last view. The click must leave the stored list alone and the box must end
    // up ticked again, or the screen would disagree with the setting.
    bench.find<QCheckBox>(QStringLiteral("view.week"))->click();
    EXPECT_EQ(bench.object().settings.calendarViews, QList<CalendarViewKind>{CalendarViewKind::week});
    EXPECT_TRUE(bench.find<QCheckBox>(QStringLiteral("view.week"))->isChecked());

    bench.find<QSpinBox>(QStringLiteral("firstHour"))->setValue(8);
    bench.find<QSpinBox>(QStringLiteral("lastHour"))->setValue(18);
    EXPECT_EQ(bench.object().settings.calendarFirstHour, 8);
    EXPECT_EQ(bench.object().settings.calendarLastHour, 18);
    // The office hours are still unset. The 08:00 and 18:00 below are only worked out from the
    // first and last hour for display, and showing them must not store them.
    EXPECT_FALSE(bench.object().settings.calendarOfficeFrom);
    EXPECT_EQ(bench.find<QSpinBox>(QStringLiteral("officeFrom"))->text(), QStringLiteral("08:00"));
    EXPECT_EQ(bench.find<QSpinBox>(QStringLiteral("officeTo"))->text(), QStringLiteral("18:00"));
    EXPECT_EQ(bench.find<QSpinBox>(QStringLiteral("snap"))->text(), QStringLiteral("15 min"));
    auto *opens = bench.find<QComboBox>(QStringLiteral("opensForm"));
    EXPECT_EQ(opens->currentText(), QStringLiteral("nothing"));
    // Entry 0 is "nothing", so a form is found at 1 or later.
    EXPECT_GE(opens->findData(start), 1);
    grabKindGroup(bench.inspector.get(), QStringLiteral("calendar-group"));
}

// A barcode, a timer, a chart and a calendar set up, saved and opened again: the form file holds
// exactly the settings the groups wrote.
TEST(KindSettingsGroups, TheWrittenSettingsAreExactlyWhatIsSavedAndReopened)
{
    // The positions matter: the checks after reopening read the objects by index, 0 for the
    // picture up to 3 for the calendar.
    const QList<FormObject> objects{kindObject(QStringLiteral("i"), QStringLiteral("code"), FormObjectKind::image),
                                    kindObject(QStringLiteral("tm"), QStringLiteral("ticker"), FormObjectKind::timer),
                                    kindObject(QStringLiteral("c"), QStringLiteral("sales"), FormObjectKind::chart),
                                    kindObject(QStringLiteral("cal"), QStringLiteral("planner"), FormObjectKind::calendar)};
    InspectorBench bench(objects);
    // The changes go through the model with the groups' own functions where they have one, so this
    // checks what those rules store without any control on screen.
    bench.model.updateObject(QStringLiteral("i"), [](FormObject &object) {
        PictureGroup::applySource(object.settings, PictureGroup::Source::barcode);
        object.settings.barcodeKind = BarcodeKind::code128;
        object.binding = QStringLiteral("code");
    });
    bench.model.updateObject(QStringLiteral("tm"), [](FormObject &object) {
        object.settings.interval = TimerGroup::storedInterval(2.5);
        TimerGroup::setStartsWithForm(object.settings, true);
    });
    bench.model.updateObject(QStringLiteral("c"), [](FormObject &object) {
        object.settings.chartKind = ChartKind::donut;
        object.settings.function = AggregateFunction::count;
        ChartGroup::setGroupedBy(object.settings, QStringLiteral("region"));
    });
    bench.model.updateObject(QStringLiteral("cal"), [](FormObject &object) {
        CalendarGroup::setMapping(object.settings, &ObjectSettings::calendarFrom, QStringLiteral("starts"));
        CalendarGroup::setMapping(object.settings, &ObjectSettings::calendarTo, QStringLiteral("ends"));
        // Nothing is stored for the views yet, so the default Week and Agenda are the starting
        // point and only "week" is written.
        object.settings.calendarViews =
            CalendarGroup::withView(CalendarGroup::shownViews(object.settings), CalendarViewKind::agenda, false);
        object.settings.calendarFirstHour = 8;
        object.settings.calendarLastHour = 18;
    });
    bench.workspace->save();
    // Without this check a failed save would surface only later, as puzzling differences in the
    // reopened project.
    ASSERT_FALSE(bench.workspace->lastError());

    // A second workspace opened from the same path has to read what was saved; the first one's
    // memory cannot stand in for it.
    const std::unique_ptr<ProjectWorkspace> reopened = ProjectWorkspace::open(bench.path);
    const FormDefinition &form = reopened->forms().value(start);
    // Stops here if the count is wrong, because the lines below index the list without checking.
    ASSERT_EQ(form.objects.size(), 4);
    const auto settings = [&form](int index) { return form.objects[index].settings.toJson(); };
    // Whole objects are compared, so a setting written without need would fail as well. The
    // binding is not part of the settings and is checked on its own.
    EXPECT_EQ(settings(0), (QJsonObject{{"barcodeKind", "code128"}}));
    EXPECT_EQ(form.objects[0].binding, QStringLiteral("code"));
    EXPECT_EQ(settings(1), (QJsonObject{{"interval", 2.5}, {"startsAutomatically", true}}));
    EXPECT_EQ(settings(2), (QJsonObject{{"chartKind", "donut"}, {"function", "count"}, {"categoryPath", "region"}}));
    // Only what was set appears. The office hours and the view to open on were left alone, so they
    // have no keys.
    EXPECT_EQ(settings(3), (QJsonObject{{"calendarFrom", "starts"},
                                        {"calendarTo", "ends"},
                                        {"calendarViews", QJsonArray{"week"}},
                                        {"calendarFirstHour", 8},
                                        {"calendarLastHour", 18}}));
}

TEST(CalendarGroupView, NotesFollowThePaletteWhenItTurnsDark)
{
    KindInspector bench(kindObject(QStringLiteral("cal"), QStringLiteral("planner"), FormObjectKind::calendar),
                        QStringLiteral("cal"));
    // The palette changes after the group has been built, so colours picked once at construction
    // would now be the light ones.
    bench.inspector->setPalette(LookColors::dark().palette());
    settleInspector();
    auto *snap = bench.find<QSpinBox>(QStringLiteral("snap"));
    ASSERT_TRUE(snap);
    // The notes have no names to look for, so they are picked out among the labels beside the snap
    // control by their word wrap.
    for (QLabel *label : snap->parentWidget()->findChildren<QLabel *>()) {
        if (label->wordWrap())
            EXPECT_EQ(label->palette().color(QPalette::WindowText), InspectorLook::tertiary(*label->parentWidget()));
    }
}

TEST(CalendarGroupView, ARelationshipOffersItsTablesFieldsAndOpensOnFollowsTheTickedViews)
{
    // Start shows a customer; the calendar shows that customer's orders.
    FormObject calendar = kindObject(QStringLiteral("cal"), QStringLiteral("planner"), FormObjectKind::calendar);
    // No list table is set here. The fields have to be found by following the relationship
    // "orders" to its target table.
    calendar.binding = QStringLiteral("orders");
    KindInspector bench(calendar, QStringLiteral("cal"));
    // Adds forms with known names, so that the "Opens" menu has more than the start form to list
    // and to sort.
    bench.workspace->addForm(QStringLiteral("Appointment"), QStringLiteral("Orders"));
    bench.workspace->addForm(QStringLiteral("Zone"), QStringLiteral("Orders"));
    settleInspector();
    const QStringList offered = CalendarGroup::offeredFields(bench.model, bench.object());
    const std::optional<Table> orders = bench.workspace->schema().table(QStringLiteral("Orders"));
    ASSERT_TRUE(orders);
    QStringList expected;
    // The expected names come from the schema itself, in its order, so the test follows if the
    // table gains a field.
    for (const Field &field : orders->fields)
        expected.append(field.name);
    EXPECT_EQ(offered, expected) << "every field of the target table, the key field included";
    EXPECT_TRUE(offered.contains(QStringLiteral("customer")));
    auto *from = bench.find<QComboBox>(QStringLiteral("field.menu.From"));
    ASSERT_TRUE(from);
    // One more than the fields, for the "required" line at the top. No path is stored, so none is
    // added at the end.
    EXPECT_EQ(from->count(), 1 + offered.size());

    // "Opens" lists every form of the project, this one included, by name.
    auto *opens = bench.find<QComboBox>(QStringLiteral("opensForm"));
    QStringList forms;
    // Starts at 1 to leave out "nothing", which is not a form.
    for (int index = 1; index < opens->count(); ++index)
        forms.append(opens->itemText(index));
    EXPECT_EQ(forms, CalendarGroup::formNames(bench.model));
    EXPECT_TRUE(std::is_sorted(forms.begin(), forms.end()));
    EXPECT_TRUE(forms.contains(start));
    emit opens->activated(opens->findData(QStringLiteral("Zone")));
    EXPECT_EQ(bench.object().settings.calendarForm, QStringLiteral("Zone"));
    // The menu is looked up again after the edit, so the test does not rely on the earlier control
    // having outlived the refresh.
    opens = bench.find<QComboBox>(QStringLiteral("opensForm"));
    // Entry 0 stands for no form and removes the setting.
    emit opens->activated(0);
    EXPECT_FALSE(bench.object().settings.calendarForm);

    // The first tick writes out the default views together with the new one, which goes last.
    bench.find<QCheckBox>(QStringLiteral("view.month"))->click();
    EXPECT_EQ(bench.object().settings.calendarViews,
              (QList<CalendarViewKind>{CalendarViewKind::week, CalendarViewKind::agenda, CalendarViewKind::month}));
    auto *opensOn = bench.find<QComboBox>(QStringLiteral("opensOn"));
    QStringList views;
    // The menu must hold just the ticked views, in their stored order, with no empty entry in
    // front.
    for (int index = 0; index < opensOn->count(); ++index)
        views.append(opensOn->itemText(index));
    EXPECT_EQ(views, (QStringList{QStringLiteral("Week"), QStringLiteral("Agenda"), QStringLiteral("Month")}));
    // No opening view is stored, so the first ticked one is shown.
    EXPECT_EQ(opensOn->currentText(), QStringLiteral("Week"));

    // Snap steps by five and never leaves 1 to 60; a new appointment by fifteen within 5 to 480.
    auto *snap = bench.find<QSpinBox>(QStringLiteral("snap"));
    // Nothing is stored yet, so the step starts from the default: 15 + 5 = 20.
    snap->stepBy(1);
    EXPECT_EQ(bench.object().settings.calendarSnapMinutes, 20);
    // Four steps down from 20 reach 0, which is held at the lowest value, 1. The result is not
    // rounded back to a multiple of five.
    bench.find<QSpinBox>(QStringLiteral("snap"))->stepBy(-4);
    EXPECT_EQ(bench.object().settings.calendarSnapMinutes, 1);
    auto *length = bench.find<QSpinBox>(QStringLiteral("newAppointment"));
    // A hundred steps of fifteen are 1500 minutes, far past the limit, so the value stops at 480.
    length->stepBy(100);
    EXPECT_EQ(bench.object().settings.calendarDefaultMinutes, 480);
    EXPECT_EQ(bench.find<QSpinBox>(QStringLiteral("newAppointment"))->text(), QStringLiteral("480 min"));
}

// The same walk on screen: each setting chosen in its group's controls, saved and opened
// again, and the form file holds those settings and no others.
TEST(KindSettingsGroups, WhatTheControlsWriteIsWhatIsSavedAndReopened)
{
    FormObject calendar = kindObject(QStringLiteral("cal"), QStringLiteral("planner"), FormObjectKind::calendar);
    calendar.settings.listTable = QStringLiteral("Orders");
    KindInspector bench(kindObject(QStringLiteral("i"), QStringLiteral("code"), FormObjectKind::image), QStringLiteral("i"));
    // The inspector opens on the picture. The other three objects are added to the same form
    // afterwards and are reached by changing the selection.
    bench.workspace->updateForm(start, [&](FormDefinition &form) {
        form.objects.append(kindObject(QStringLiteral("tm"), QStringLiteral("ticker"), FormObjectKind::timer));
        form.objects.append(kindObject(QStringLiteral("c"), QStringLiteral("sales"), FormObjectKind::chart));
        form.objects.append(calendar);
    });
    // Setting the id alone does not bring up the new object's controls: a refresh has to be
    // scheduled and then allowed to run before anything is looked up.
    const auto select = [&bench](const QString &id) {
        bench.selected = id;
        bench.inspector->scheduleRefresh();
        settleInspector();
    };

    // A barcode, warned about until it is bound to "code", then Code 128 with its note.
    clickSegment(bench.find<SoftSegments>(QStringLiteral("source")), QStringLiteral("barcode"));
    EXPECT_TRUE(bench.find<QWidget>(QStringLiteral("unboundWarning"))->isVisible());
    // The binding is changed in the model and not in a control, so this also shows that the
    // warning follows changes made elsewhere.
    bench.model.updateObject(QStringLiteral("i"), [](FormObject &object) { object.binding = QStringLiteral("code"); });
    EXPECT_FALSE(bench.find<QWidget>(QStringLiteral("unboundWarning"))->isVisible());
    auto *kind = bench.find<QComboBox>(QStringLiteral("barcodeKind"));
    emit kind->activated(kind->findData(QStringLiteral("code128")));
    EXPECT_TRUE(bench.find<QWidget>(QStringLiteral("code128Note"))->isVisible());

    // A timer of 2.5 seconds that starts with the form.
    select(QStringLiteral("tm"));
    auto *interval = bench.find<QLineEdit>(QStringLiteral("interval"));
    // The number is written in the field's own locale, since the decimal sign may be a comma there
    // and "2.5" might not be read as two and a half.
    interval->setText(interval->locale().toString(2.5));
    // Setting the text from code does not count as finishing an edit, so the signal is sent by
    // hand to have the value stored.
    emit interval->editingFinished();
    bench.find<QCheckBox>(QStringLiteral("startsAutomatically"))->click();

    // A ring of counts grouped by region.
    select(QStringLiteral("c"));
    auto *shape = bench.find<QComboBox>(QStringLiteral("shape"));
    // Entries are found by their data and not by their text, so the wording of the menu can change
    // without breaking this walk.
    emit shape->activated(shape->findData(QStringLiteral("donut")));
    auto *value = bench.find<QComboBox>(QStringLiteral("value"));
    emit value->activated(value->findData(QStringLiteral("count")));
    QTest::keyClicks(bench.find<QLineEdit>(QStringLiteral("groupedBy")), QStringLiteral("region"));

    // A calendar from start to end, without Agenda, from 8 to 18.
    select(QStringLiteral("cal"));
    QTest::keyClicks(bench.find<QLineEdit>(QStringLiteral("field.path.From")), QStringLiteral("starts"));
    QTest::keyClicks(bench.find<QLineEdit>(QStringLiteral("field.path.To")), QStringLiteral("ends"));
    // Agenda starts out ticked by default, so one click is enough to leave it out.
    bench.find<QCheckBox>(QStringLiteral("view.agenda"))->click();
    bench.find<QSpinBox>(QStringLiteral("firstHour"))->setValue(8);
    bench.find<QSpinBox>(QStringLiteral("lastHour"))->setValue(18);

    bench.workspace->save();
    ASSERT_FALSE(bench.workspace->lastError());
    const std::unique_ptr<ProjectWorkspace> reopened = ProjectWorkspace::open(bench.path);
    // Keyed by object id, so the checks do not depend on the order of the objects in the reopened
    // form.
    QMap<QString, QJsonObject> settings;
    QMap<QString, std::optional<QString>> bindings;
    for (const FormObject &object : reopened->forms().value(start).objects) {
        settings.insert(object.id, object.settings.toJson());
        bindings.insert(object.id, object.binding);
    }
    EXPECT_EQ(settings.value(QStringLiteral("i")), (QJsonObject{{"barcodeKind", "code128"}}));
    EXPECT_EQ(bindings.value(QStringLiteral("i")), QStringLiteral("code"));
    EXPECT_EQ(settings.value(QStringLiteral("tm")), (QJsonObject{{"interval", 2.5}, {"startsAutomatically", true}}));
    EXPECT_EQ(settings.value(QStringLiteral("c")),
              (QJsonObject{{"chartKind", "donut"}, {"function", "count"}, {"categoryPath", "region"}}));
    // A chart that counts has no field to add up, so nothing may have been bound along the way.
    EXPECT_EQ(bindings.value(QStringLiteral("c")), std::nullopt);
    // Unlike the calendar in the test without controls, this one was given a table at the start,
    // so "listTable" is expected as well.
    EXPECT_EQ(settings.value(QStringLiteral("cal")), (QJsonObject{{"listTable", "Orders"},
                                                                  {"calendarFrom", "starts"},
                                                                  {"calendarTo", "ends"},
                                                                  {"calendarViews", QJsonArray{"week"}},
                                                                  {"calendarFirstHour", 8},
                                                                  {"calendarLastHour", 18}}));
}
