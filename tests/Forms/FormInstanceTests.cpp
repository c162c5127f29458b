/*
 * Exercises the state behind a form window without a view: entries per object and tab page, change
 * signals, problem marks, page visibility, frames, and values read from or written to a record.
 * Tests that need stored data use FormInstanceRecordTest, which opens a session first; the others
 * build a form directly. Where signals matter, a SignalLog is attached and take() empties it, so
 * an expectation covers just what was announced since the previous take. Writes leave the form
 * through its runtime interface, which RecordingRuntime answers by noting the calls.
 */
#include "../Data/SessionTestSupport.h"
#include "FormStateTestSupport.h"

#include "Data/FieldCodec.h"
#include "FormModel/PagePath.h"

#include <QTimeZone>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Midnight UTC on a day of May 2024, so results do not depend on the machine's time zone. The day
// must be 1 to 31, or the date is invalid.
QDateTime moment(int day)
{
    return QDateTime(QDate(2024, 5, day), QTime(0, 0), QTimeZone::utc());
}

// Remembers what the form asked of the running application.
class RecordingRuntime : public FormInstance::Runtime {
public:
    // The answer mayEdit gives; tests change it between writes.
    bool allowsEditing = true;
    // Both methods append here, so the list also shows that permission was asked before the write.
    QStringList calls;

    bool mayEdit(const RecordPointer &record, FormInstance &, const QString &objectName) override
    {
        // Noted before answering, so a refused edit leaves a trace too.
        calls.append(QStringLiteral("mayEdit ") + record->tableName() + u' ' + objectName);
        return allowsEditing;
    }
    void writeBoundValue(const FormValue &value, const QString &binding, const RecordPointer &record) override
    {
        // The record itself is not changed, so a test can still check that it has no changed
        // columns after a write was requested.
        calls.append(QStringLiteral("write ") + binding + QStringLiteral(" = ") + value.toText() + QStringLiteral(" in ")
                     + record->tableName());
    }
};

class FormInstanceRecordTest : public ::testing::Test {
protected:
    // Declared before the session because the session's initializer uses it. Members are destroyed
    // in reverse order, so the fixture's hold on the session goes first.
    SessionFile file;
    std::shared_ptr<DatabaseSession> session = file.open();

    // Stores a plain Qt value the way the schema wants it: the field is looked up by table and
    // name, and the codec converts the value by that field's definition.
    void put(const RecordPointer &record, const QString &field, const QVariant &value)
    {
        const std::optional<Field> found = session->schema().storedField(record->tableName(), field);
        // Keeps the next line from dereferencing an empty optional. A failed ASSERT leaves only
        // this helper, so the calling test is marked failed but carries on.
        ASSERT_TRUE(found) << field.toStdString();
        record->setStoredValue(FieldCodec::storageValue(value, *found, record->tableName()), field);
    }
};

} // namespace

// MARK: Creation

TEST(FormInstanceTest, CreationGivesEveryObjectAndPageAState)
{
    EXPECT_TRUE(FormInstance(formWith({})).states().isEmpty());

    // Hidden first and then repeated as a visible but disabled label, so each of the two flags
    // shows which object supplied it.
    FormObject hidden = formObject(QStringLiteral("note"), FormObjectKind::textArea);
    hidden.isVisible = false;
    FormObject sameNameLater = formObject(QStringLiteral("note"), FormObjectKind::label);
    sameNameLater.isEnabled = false;
    FormObject disabled = formObject(QStringLiteral("save"), FormObjectKind::button);
    disabled.isEnabled = false;
    const FormInstance form(formWith({hidden, sameNameLater, disabled,
                                      tabsObject(QStringLiteral("Tabs"), QStringList{QStringLiteral("one"),
                                                                                     QStringLiteral("two")}),
                                      tabsObject(QStringLiteral("Empty"), QStringList{}),
                                      tabsObject(QStringLiteral("Unset"), std::nullopt)}));

    // Six objects have five different names, since "note" occurs twice, and the two pages of Tabs
    // add an entry each: 5 + 2 = 7. Tabs objects with an empty or unset page list add no page
    // entries.
    EXPECT_EQ(form.states().size(), 7);
    // Two objects of one name share an entry; the later one's flags win.
    EXPECT_TRUE(form.state(QStringLiteral("note"))->isVisible);
    EXPECT_FALSE(form.state(QStringLiteral("note"))->isEnabled);
    EXPECT_FALSE(form.state(QStringLiteral("save"))->isEnabled);
    // A tabs object starts with its first page as its value.
    EXPECT_EQ(form.value(QStringLiteral("Tabs")), FormValue(QStringLiteral("one")));
    // A page has an entry of its own under "object/page", starting with the default state, so it
    // can be hidden or marked like an object.
    EXPECT_EQ(*form.state(QStringLiteral("Tabs/one")), FormInstance::ObjectState());
    EXPECT_EQ(*form.state(QStringLiteral("Tabs/two")), FormInstance::ObjectState());
    // With no first page to choose, the value stays empty.
    EXPECT_EQ(form.value(QStringLiteral("Empty")), FormValue());
    EXPECT_EQ(form.value(QStringLiteral("Unset")), FormValue());
    // An unknown name gives a null pointer here but an empty value from value(), so callers of
    // state() must check before they dereference.
    EXPECT_EQ(form.state(QStringLiteral("missing")), nullptr);
    EXPECT_EQ(form.value(QStringLiteral("missing")), FormValue());

    EXPECT_EQ(form.currentSize(), QSizeF(400, 300));
    EXPECT_EQ(form.readAtWriteGeneration(), -1);
    EXPECT_EQ(form.problemGeneration(), 0);
    EXPECT_EQ(form.focusRequestCount(), 0);
    EXPECT_FALSE(form.focusRequestName());
    EXPECT_FALSE(form.isClosed());
    EXPECT_FALSE(form.closeWasRefused());
    EXPECT_EQ(form.result(), FormValue());
    EXPECT_FALSE(form.id().isNull());
    // The id belongs to the window and not to its definition, so two windows built from equal
    // definitions differ.
    EXPECT_NE(form.id(), FormInstance(formWith({})).id());
}

// MARK: Change signals

TEST(FormInstanceTest, SettersAnnounceOnlyRealChanges)
{
    FormInstance form(formWith({formObject(QStringLiteral("name"), FormObjectKind::textField),
                                formObject(QStringLiteral("people"), FormObjectKind::list),
                                formObject(QStringLiteral("chart"), FormObjectKind::chart),
                                formObject(QStringLiteral("planner"), FormObjectKind::calendar)}));
    SignalLog log(form);
    const QString name = QStringLiteral("name");
    const QUuid style = QUuid::createUuid();
    const RecordPointer ann = std::make_shared<BrevastolRecord>(QStringLiteral("Customer"), QUuid::createUuid(),
                                                               QHash<QString, SQLiteValue>{}, false);
    // Has the table and id of ann but is a separate object, which shows that records are compared
    // by object and not by id.
    const RecordPointer annAgain =
        std::make_shared<BrevastolRecord>(ann->tableName(), ann->id(), QHash<QString, SQLiteValue>{}, false);
    const Query customers(QStringLiteral("Customer"));
    const QList<ChartData::Slice> slices{{QStringLiteral("a"), 1}};

    // One change together with the signals it should cause. An empty list means silence, and the
    // text names the step in a failure message.
    struct Step {
        const char *what;
        std::function<void()> change;
        QStringList announced;
    };
    // The steps share one form and build on each other, so their order matters: a "same" step is
    // silent only because the step before it set that value. A value's kind counts as well as its
    // content, so going from "Ann" to the number 1 is a change. An unknown name neither announces
    // anything nor creates an entry.
    const QList<Step> steps{
        {"value", [&] { form.setValue(name, FormValue(QStringLiteral("Ann"))); }, {QStringLiteral("value:name")}},
        {"same value", [&] { form.setValue(name, FormValue(QStringLiteral("Ann"))); }, {}},
        {"value of another kind", [&] { form.setValue(name, FormValue(1)); }, {QStringLiteral("value:name")}},
        {"unknown name", [&] { form.setValue(QStringLiteral("nobody"), FormValue(1)); }, {}},
        {"visibility", [&] { form.setVisible(name, false); }, {QStringLiteral("visible:name")}},
        {"same visibility", [&] { form.setVisible(name, false); }, {}},
        {"enabled", [&] { form.setEnabled(name, false); }, {QStringLiteral("enabled:name")}},
        {"same enabled", [&] { form.setEnabled(name, false); }, {}},
        {"style", [&] { form.setStyleID(name, style); }, {QStringLiteral("style:name")}},
        {"same style", [&] { form.setStyleID(name, style); }, {}},
        {"requirement", [&] { form.setRequirement(name, FormObjectRequirement::optional); },
         {QStringLiteral("requirement:name")}},
        {"same requirement", [&] { form.setRequirement(name, FormObjectRequirement::optional); }, {}},
        {"requirement back to the design", [&] { form.setRequirement(name, std::nullopt); },
         {QStringLiteral("requirement:name")}},
        {"size", [&] { form.setCurrentSize(QSizeF(500, 300)); }, {QStringLiteral("size")}},
        {"same size", [&] { form.setCurrentSize(QSizeF(500, 300)); }, {}},
        {"record", [&] { form.setRecord(ann); }, {QStringLiteral("record")}},
        {"same record object", [&] { form.setRecord(ann); }, {}},
        {"another object of that record", [&] { form.setRecord(annAgain); }, {QStringLiteral("record")}},
        {"no record", [&] { form.setRecord(nullptr); }, {QStringLiteral("record")}},
        {"still no record", [&] { form.setRecord(nullptr); }, {}},
        {"list query", [&] { form.setListQuery(QStringLiteral("people"), customers); },
         {QStringLiteral("listQuery:people")}},
        {"same list query", [&] { form.setListQuery(QStringLiteral("people"), customers); }, {}},
        {"list query removed", [&] { form.setListQuery(QStringLiteral("people"), std::nullopt); },
         {QStringLiteral("listQuery:people")}},
        {"chart series", [&] { form.setChartSeries(QStringLiteral("chart"), slices); },
         {QStringLiteral("chartSeries:chart")}},
        {"same chart series", [&] { form.setChartSeries(QStringLiteral("chart"), slices); }, {}},
        {"selection", [&] { form.setListSelection(QStringLiteral("people"), {ann}); },
         {QStringLiteral("listSelection:people")}},
        {"same selection", [&] { form.setListSelection(QStringLiteral("people"), {ann}); }, {}},
        {"selection of another object", [&] { form.setListSelection(QStringLiteral("people"), {annAgain}); },
         {QStringLiteral("listSelection:people")}},
        {"calendar date", [&] { form.setCalendarDate(QStringLiteral("planner"), moment(3)); },
         {QStringLiteral("calendarDate:planner")}},
        {"same moment in another zone",
         [&] {
             // 3 May 00:00 UTC is 2 May 23:00 one hour to the west. The written date differs but
             // the instant does not, so no change is announced.
             form.setCalendarDate(QStringLiteral("planner"),
                                  moment(3).toTimeZone(QTimeZone(-3600)));
         },
         {}},
        {"calendar view", [&] { form.setCalendarView(QStringLiteral("planner"), CalendarViewKind::week); },
         {QStringLiteral("calendarView:planner")}},
        {"same calendar view", [&] { form.setCalendarView(QStringLiteral("planner"), CalendarViewKind::week); }, {}},
        {"generation read", [&] { form.setReadAtWriteGeneration(4); }, {QStringLiteral("readAt")}},
        {"same generation", [&] { form.setReadAtWriteGeneration(4); }, {}},
        {"close refused", [&] { form.setCloseWasRefused(true); }, {QStringLiteral("closeWasRefused")}},
        {"still refused", [&] { form.setCloseWasRefused(true); }, {}},
        // Whole replacements and the result always tell.
        {"result", [&] { form.setResult(FormValue(true)); }, {QStringLiteral("result")}},
        {"same result", [&] { form.setResult(FormValue(true)); }, {QStringLiteral("result")}},
        {"states replaced", [&] { form.setStates(form.states()); }, {QStringLiteral("states")}},
        {"closed", [&] { form.markClosed(); }, {QStringLiteral("closed")}},
        {"closed again", [&] { form.markClosed(); }, {}},
    };
    for (const Step &step : steps) {
        step.change();
        // Taking the log after each step keeps one step's signals from being counted in the next.
        EXPECT_EQ(log.take(), step.announced) << step.what;
    }
    // The number set in the third step is still there, so neither the later setters nor the
    // replacement of the states by themselves disturbed it.
    EXPECT_EQ(form.value(name), FormValue(1));
    EXPECT_TRUE(form.isClosed());
}

TEST(FormInstanceTest, RequestsCountEveryTimeTheyAreMade)
{
    // Asking for something to be done again is an event, not a state: an equal request is not
    // dropped as an equal value would be. The counters let a view that looks later tell that there
    // was another request.
    FormInstance form(formWith({formObject(QStringLiteral("name"), FormObjectKind::textField),
                                formObject(QStringLiteral("people"), FormObjectKind::list)}));
    SignalLog log(form);
    // Wanted rows are given by id alone, so no record objects are needed for the request.
    const QList<QUuid> wanted{QUuid::createUuid()};

    EXPECT_EQ(form.listReloadCount(QStringLiteral("people")), 0);
    form.requestListReload(QStringLiteral("people"));
    form.requestListReload(QStringLiteral("people"));
    form.requestListSelection(QStringLiteral("people"), wanted);
    form.requestCalendarReload(QStringLiteral("people"));
    form.putCursor(QStringLiteral("name"));
    form.putCursor(QStringLiteral("name"));

    // Six calls give six signals in the order of the calls. The calendar reload is accepted for
    // "people" although that is a list, so the object's kind is not checked. The outer parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("listReload:people"), QStringLiteral("listReload:people"),
                                       QStringLiteral("selectionRequest:people"),
                                       QStringLiteral("calendarReload:people"), QStringLiteral("focus:name"),
                                       QStringLiteral("focus:name")}));
    EXPECT_EQ(form.listReloadCount(QStringLiteral("people")), 2);
    EXPECT_EQ(form.listSelectionRequest(QStringLiteral("people")), wanted);
    // The request and its count are kept apart: the ids say what to select, and the count tells a
    // repeated request from an old one.
    EXPECT_EQ(form.listSelectionRequestCount(QStringLiteral("people")), 1);
    EXPECT_EQ(form.calendarReloadCount(QStringLiteral("people")), 1);
    EXPECT_EQ(form.focusRequestName(), QStringLiteral("name"));
    // The name is the same after both calls, so only the count shows that the cursor was asked for
    // twice.
    EXPECT_EQ(form.focusRequestCount(), 2);
}

TEST(FormInstanceTest, EveryObjectThatReadsRecordsCanBeAskedToReadAgain)
{
    // One text field, which holds a single value, next to the four kinds that read records for
    // themselves.
    FormInstance form(formWith({formObject(QStringLiteral("name"), FormObjectKind::textField),
                                formObject(QStringLiteral("people"), FormObjectKind::list),
                                formObject(QStringLiteral("customer"), FormObjectKind::recordField),
                                formObject(QStringLiteral("sales"), FormObjectKind::chart),
                                formObject(QStringLiteral("planner"), FormObjectKind::calendar)}));
    SignalLog log(form);
    form.requestReloadOfRecordReaders();
    // The signals follow the order of the objects in the form. The calendar is told through the
    // list reload too, not through its separate calendar reload.
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("listReload:people"), QStringLiteral("listReload:customer"),
                                       QStringLiteral("listReload:sales"), QStringLiteral("listReload:planner")}));
    // The text field was passed over without its counter moving.
    EXPECT_EQ(form.listReloadCount(QStringLiteral("name")), 0);
}

TEST(FormInstanceTest, ACalendarControllerIsHeldWeakly)
{
    FormInstance form(formWith({formObject(QStringLiteral("planner"), FormObjectKind::calendar)}));
    SignalLog log(form);
    // A plain int will do as the controller, since the form only stores and returns the pointer.
    // This variable holds the one strong reference.
    auto controller = std::make_shared<int>(7);
    form.setCalendarController(QStringLiteral("planner"), controller);
    form.setCalendarController(QStringLiteral("planner"), controller);
    // Two calls with the same living controller make one announcement.
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("calendarController:planner")});
    EXPECT_EQ(form.calendarController(QStringLiteral("planner")), controller);

    // Drops the last strong reference; if the form held one of its own, the controller would still
    // be found below.
    controller.reset();
    EXPECT_EQ(form.calendarController(QStringLiteral("planner")), nullptr);
    // A name without a controller gives the same null as an expired one, so callers need a single
    // check.
    EXPECT_EQ(form.calendarController(QStringLiteral("elsewhere")), nullptr);
    // A new controller after the old one went is news, even if it lands at the same address.
    auto next = std::make_shared<int>(8);
    form.setCalendarController(QStringLiteral("planner"), next);
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("calendarController:planner")});
}

// MARK: Problem marks

TEST(FormInstanceTest, ProblemMarksMoveTheGenerationOncePerChange)
{
    FormInstance form(formWith({formObject(QStringLiteral("name"), FormObjectKind::textField),
                                formObject(QStringLiteral("city"), FormObjectKind::textField),
                                tabsObject(QStringLiteral("Tabs"), QStringList{QStringLiteral("one")})}));
    SignalLog log(form);

    // Clearing with nothing marked changes nothing.
    form.clearProblems();
    // The generation tells a view that marks have changed, so a clear that removes nothing must
    // leave it alone.
    EXPECT_EQ(form.problemGeneration(), 0);
    EXPECT_TRUE(log.take().isEmpty());

    // mark() returns whether anything changed. The three calls after this one return false: the
    // same text again, an unknown name, and removing a mark that is not there.
    EXPECT_TRUE(form.mark(QStringLiteral("name"), QStringLiteral("“Name” is needed.")));
    EXPECT_FALSE(form.mark(QStringLiteral("name"), QStringLiteral("“Name” is needed.")));
    EXPECT_FALSE(form.mark(QStringLiteral("nobody"), QStringLiteral("x")));
    EXPECT_FALSE(form.mark(QStringLiteral("city"), std::nullopt));
    EXPECT_EQ(form.problemGeneration(), 1);
    // The object's own signal comes first and the generation's after it.
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("problem:name"), QStringLiteral("problemGeneration")}));

    // A different text on a marked object is a change as well, so the generation goes from 1 to 2,
    // and the page's mark takes it to 3.
    EXPECT_TRUE(form.mark(QStringLiteral("name"), QStringLiteral("Being edited by Ann.")));
    EXPECT_TRUE(form.mark(QStringLiteral("Tabs/one"), QStringLiteral("A page can carry a mark too.")));
    EXPECT_EQ(form.problemGeneration(), 3);
    // Two marked entries, "name" and "Tabs/one"; replacing a text does not add to the count.
    EXPECT_EQ(form.problemCount(), 2);
    EXPECT_EQ(form.state(QStringLiteral("name"))->problem, QStringLiteral("Being edited by Ann."));
    // Throws away the signals of the two marks above so that the next take holds only those of the
    // clear.
    log.take();

    form.clearProblems();
    // Clearing two marks is one change to the window, so the generation moves from 3 to 4 and not
    // to 5.
    EXPECT_EQ(form.problemGeneration(), 4);
    EXPECT_EQ(form.problemCount(), 0);
    QStringList announced = log.take();
    // The generation is announced once, after the signals of the cleared objects.
    EXPECT_EQ(announced.takeLast(), QStringLiteral("problemGeneration"));
    // The order among the cleared objects is not relied on. After sorting, the capital T puts
    // "Tabs/one" ahead of "name".
    announced.sort();
    EXPECT_EQ(announced, (QStringList{QStringLiteral("problem:Tabs/one"), QStringLiteral("problem:name")}));
}

TEST(FormInstanceTest, ListenersSeeTheWholeWindowClearedAndMayMarkAgain)
{
    FormInstance form(formWith({formObject(QStringLiteral("a"), FormObjectKind::textField),
                                formObject(QStringLiteral("b"), FormObjectKind::textField)}));
    form.mark(QStringLiteral("a"), QStringLiteral("x"));
    form.mark(QStringLiteral("b"), QStringLiteral("y"));
    QList<int> countsSeen;
    // Marking from inside the listener sends problemChanged again, so without this guard the
    // listener would mark again on its own signal.
    bool markedAgain = false;
    // Declared after everything the lambda captures and therefore destroyed first, which ends the
    // connection while those variables still exist.
    QObject context;
    QObject::connect(&form, &FormInstance::problemChanged, &context, [&](const QString &) {
        // Runs inside clearProblems, so it sees the form as it stands in the middle of sending its
        // signals.
        countsSeen.append(form.problemCount());
        if (!markedAgain) {
            markedAgain = true;
            form.mark(QStringLiteral("a"), QStringLiteral("again"));
        }
    });
    form.clearProblems();
    // Had the marks been removed one at a time between signals, the first listener would still
    // have counted the other one.
    EXPECT_EQ(countsSeen.first(), 0);
    // The mark set by the listener survives the rest of the clear, so the remaining signals do not
    // wipe entries again.
    EXPECT_EQ(form.problemCount(), 1);
    EXPECT_EQ(form.state(QStringLiteral("a"))->problem, QStringLiteral("again"));
}

// MARK: Tab pages and frames

TEST(FormInstanceTest, PagePathsAreReadOneWay)
{
    struct Case {
        QString text;
        std::optional<PagePath> path;
    };
    // Empty parts at either end and between doubled slashes are skipped. The first part left names
    // the tabs object and the rest is the page, so "Tabs/a/b" means page "a/b" of Tabs. One part
    // alone gives an empty page, and no part at all gives no path.
    const QList<Case> cases{
        {QStringLiteral("Tabs/p"), PagePath{QStringLiteral("Tabs"), QStringLiteral("p")}},
        {QStringLiteral("/Tabs/p"), PagePath{QStringLiteral("Tabs"), QStringLiteral("p")}},
        {QStringLiteral("Tabs//p/"), PagePath{QStringLiteral("Tabs"), QStringLiteral("p")}},
        {QStringLiteral("Tabs/a/b"), PagePath{QStringLiteral("Tabs"), QStringLiteral("a/b")}},
        {QStringLiteral("Tabs"), PagePath{QStringLiteral("Tabs"), QString()}},
        {QStringLiteral("Tabs/"), PagePath{QStringLiteral("Tabs"), QString()}},
        {QStringLiteral("/p"), PagePath{QStringLiteral("p"), QString()}},
        {QStringLiteral("/"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &test : cases)
        EXPECT_EQ(PagePath::parse(test.text), test.path) << test.text.toStdString();
    // Both ways of building a key must agree, because it is the key under which a page's state is
    // stored.
    EXPECT_EQ(FormInstance::pageKey(QStringLiteral("Tabs"), QStringLiteral("p")), QStringLiteral("Tabs/p"));
    // The parentheses are needed because the preprocessor would take the comma between the braces
    // as a separator of macro arguments.
    EXPECT_EQ((PagePath{QStringLiteral("Tabs"), QStringLiteral("p")}.key()), QStringLiteral("Tabs/p"));
}

TEST(FormInstanceTest, ObjectsShowOnlyOnTheirTabsCurrentPage)
{
    // An existing object that is not a tabs object, for the case where a path names it as if it
    // were one.
    FormObject notTabs = formObject(QStringLiteral("Box"), FormObjectKind::box);
    // The third page is called "2" so that a numeric value can select it further down.
    FormInstance form(formWith({tabsObject(QStringLiteral("Tabs"), QStringList{QStringLiteral("one"),
                                                                               QStringLiteral("two"),
                                                                               QStringLiteral("2")}),
                                tabsObject(QStringLiteral("Empty"), QStringList{}), notTabs}));
    // The object passed in is not part of the form, so the answer rests on its page path and on
    // the state of the tabs object and page that the path names.
    auto shows = [&](const std::optional<QString> &page) {
        return form.isOnShowingPage(formObject(QStringLiteral("field"), FormObjectKind::textField, std::nullopt, page));
    };
    struct Case {
        std::optional<QString> page;
        bool shown;
    };
    // Tabs is still on its first page, "one", during these cases. "Tabs/one/extra" is hidden
    // because it names page "one/extra", which is not the current one, while "/one" names an
    // object "one" and no page.
    const QList<Case> cases{
        {std::nullopt, true},
        {QStringLiteral("Tabs/one"), true},
        {QStringLiteral("Tabs/two"), false},
        // A leading slash names the same page for showing as for layout.
        {QStringLiteral("/Tabs/one"), true},
        {QStringLiteral("/Tabs/two"), false},
        {QStringLiteral("Tabs/one/extra"), false},
        // No page named: always shown.
        {QStringLiteral("Tabs"), true},
        {QStringLiteral("/one"), true},
        {QStringLiteral("one"), true},
        // No tabs object of that name: always shown.
        {QStringLiteral("Missing/one"), true},
        {QStringLiteral("Box/one"), true},
        // A tabs object without pages shows none of them.
        {QStringLiteral("Empty/one"), false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(shows(test.page), test.shown) << test.page.value_or(QStringLiteral("(none)")).toStdString();

    // Hiding the current page's own entry hides its objects.
    form.setVisible(QStringLiteral("Tabs/one"), false);
    // Being the current page is not enough: the page's entry has to be visible too.
    EXPECT_FALSE(shows(QStringLiteral("Tabs/one")));
    // Shown again so that the next check fails only on account of the tabs object; the one after
    // it is undone for the same reason.
    form.setVisible(QStringLiteral("Tabs/one"), true);
    // So does hiding the tabs object.
    form.setVisible(QStringLiteral("Tabs"), false);
    EXPECT_FALSE(shows(QStringLiteral("Tabs/one")));
    form.setVisible(QStringLiteral("Tabs"), true);

    // A value that is not text names the page its text spells, as the tab strip reads it.
    form.setValue(QStringLiteral("Tabs"), FormValue(2));
    // The number 2 is turned into the text "2", which matches the third page by name and not by
    // position.
    EXPECT_EQ(form.currentPage(QStringLiteral("Tabs")), QStringLiteral("2"));
    EXPECT_TRUE(shows(QStringLiteral("Tabs/2")));
    EXPECT_FALSE(shows(QStringLiteral("Tabs/one")));

    // A value that names no page shows no page.
    form.setValue(QStringLiteral("Tabs"), FormValue(QStringLiteral("three")));
    // The value is kept as it was set and there is no fallback to the first page, so even the page
    // that was shown at the start is hidden.
    EXPECT_FALSE(shows(QStringLiteral("Tabs/one")));
    form.setValue(QStringLiteral("Tabs"), FormValue(QString()));
    // Empty text counts as no current page, the same answer as for a tabs object without pages and
    // for a name the form does not have.
    EXPECT_EQ(form.currentPage(QStringLiteral("Tabs")), std::nullopt);
    EXPECT_EQ(form.currentPage(QStringLiteral("Empty")), std::nullopt);
    EXPECT_EQ(form.currentPage(QStringLiteral("Missing")), std::nullopt);
}

TEST(FormInstanceTest, FramesFollowTheirAnchorsToTheWindowSize)
{
    auto anchored = [](const QString &name, Anchors anchors) {
        FormObject object = formObject(name, FormObjectKind::textField);
        object.anchors = anchors;
        return object;
    };
    // The first flag pins the left edge and the third the right edge; the other two flags are the
    // same in all four objects, so only horizontal behaviour differs.
    const FormObject both = anchored(QStringLiteral("both"), Anchors(true, true, true, false));
    const FormObject right = anchored(QStringLiteral("right"), Anchors(false, true, true, false));
    const FormObject neither = anchored(QStringLiteral("neither"), Anchors(false, true, false, false));
    const FormObject left = anchored(QStringLiteral("left"), Anchors(true, true, false, false));
    FormInstance form(formWith({both, right, neither, left}));

    // At the designed size of 400 by 300 a frame is exactly as designed, whatever its anchors.
    EXPECT_EQ(form.resolvedFrame(both), QRectF(20, 20, 100, 24));
    // Only the width grows, by 100, so the y positions and heights below must stay the same.
    form.setCurrentSize(QSizeF(500, 300));
    // Pinned on both sides, the object takes up the extra width: 100 + 100 = 200.
    EXPECT_EQ(form.resolvedFrame(both), QRectF(20, 20, 200, 24));
    // Pinned to the right only, it keeps its width and moves by the full 100, from 20 to 120.
    EXPECT_EQ(form.resolvedFrame(right), QRectF(120, 20, 100, 24));
    // Pinned to neither side, it moves by half the growth: 20 + 100 / 2 = 70.
    EXPECT_EQ(form.resolvedFrame(neither), QRectF(70, 20, 100, 24));
    EXPECT_EQ(form.resolvedFrame(left), QRectF(20, 20, 100, 24));
    form.setCurrentSize(QSizeF(10, 10));
    // The window is now 390 narrower than designed, so plain stretching would give 100 - 390 =
    // -290. The width is kept at 8 or more instead.
    EXPECT_GE(form.resolvedFrame(both).width(), 8);
}

// MARK: Values and the record

TEST_F(FormInstanceRecordTest, ValuesAreReadFromTheRecord)
{
    // City is left unset on purpose, to show what a stored field without a value reads as.
    const RecordPointer customer = session->create(QStringLiteral("Customer"));
    put(customer, QStringLiteral("name"), QStringLiteral("Ann"));
    put(customer, QStringLiteral("vip"), true);
    put(customer, QStringLiteral("born"), moment(1));
    put(customer, QStringLiteral("credit"), 12.5);
    session->save(customer);
    const RecordPointer order = session->create(QStringLiteral("Order"));
    put(order, QStringLiteral("number"), 7);
    // Links the order to its customer by id, written as a storage value directly instead of
    // through put. The path customer.name below depends on it.
    order->setStoredValue(UUIDStorage::value(customer->id()), QStringLiteral("customerId"));
    session->save(order);

    // The record is given to the constructor, which reads the bound values itself, so no load call
    // is needed before the checks.
    FormInstance customerForm(
        formWith({formObject(QStringLiteral("name"), FormObjectKind::textField, QStringLiteral("name")),
                  formObject(QStringLiteral("vip"), FormObjectKind::checkbox, QStringLiteral("vip")),
                  formObject(QStringLiteral("born"), FormObjectKind::dateField, QStringLiteral("born")),
                  formObject(QStringLiteral("credit"), FormObjectKind::numberField, QStringLiteral("credit")),
                  formObject(QStringLiteral("city"), FormObjectKind::textField, QStringLiteral("city")),
                  formObject(QStringLiteral("secret"), FormObjectKind::passwordField, QStringLiteral("name")),
                  formObject(QStringLiteral("search"), FormObjectKind::searchField, QStringLiteral("name")),
                  formObject(QStringLiteral("nowhere"), FormObjectKind::textField, QStringLiteral("noSuchField")),
                  formObject(QStringLiteral("plain"), FormObjectKind::label)},
                 QStringLiteral("Customer")),
        customer);
    EXPECT_EQ(customerForm.value(QStringLiteral("name")), FormValue(QStringLiteral("Ann")));
    // The value comes back in the field's own type, here a truth value rather than a number.
    EXPECT_EQ(customerForm.value(QStringLiteral("vip")), FormValue(true));
    EXPECT_EQ(customerForm.value(QStringLiteral("born")), FormValue(moment(1)));
    EXPECT_EQ(customerForm.value(QStringLiteral("credit")), FormValue(12.5));
    // A bound field that holds nothing reads as an explicit null, which is not the same as the
    // empty FormValue() of an object that was not read at all.
    EXPECT_EQ(customerForm.value(QStringLiteral("city")), FormValue::nullValue());
    // Password and search fields keep their value in the window only.
    EXPECT_EQ(customerForm.value(QStringLiteral("secret")), FormValue());
    EXPECT_EQ(customerForm.value(QStringLiteral("search")), FormValue());
    // A binding that names no field leaves the object empty and does not stop the others from
    // being read.
    EXPECT_EQ(customerForm.value(QStringLiteral("nowhere")), FormValue());

    FormInstance orderForm(
        formWith({formObject(QStringLiteral("number"), FormObjectKind::numberField, QStringLiteral("number")),
                  formObject(QStringLiteral("who"), FormObjectKind::label, QStringLiteral("customer.name"))},
                 QStringLiteral("Order")),
        order);
    EXPECT_EQ(orderForm.value(QStringLiteral("number")), FormValue(7));
    // The path goes from the order through its customer relationship to that customer's name.
    EXPECT_EQ(orderForm.value(QStringLiteral("who")), FormValue(QStringLiteral("Ann")));
}

TEST_F(FormInstanceRecordTest, ReloadingTouchesOnlyWhatChanged)
{
    // Neither customer is saved, so the values below come from the record objects and not from the
    // database.
    const RecordPointer ann = session->create(QStringLiteral("Customer"));
    put(ann, QStringLiteral("name"), QStringLiteral("Ann"));
    put(ann, QStringLiteral("city"), QStringLiteral("Oslo"));
    const RecordPointer bob = session->create(QStringLiteral("Customer"));
    put(bob, QStringLiteral("name"), QStringLiteral("Bob"));
    put(bob, QStringLiteral("city"), QStringLiteral("Oslo"));

    FormInstance form(formWith({formObject(QStringLiteral("name"), FormObjectKind::textField, QStringLiteral("name")),
                                formObject(QStringLiteral("city"), FormObjectKind::textField, QStringLiteral("city"))},
                               QStringLiteral("Customer")));
    SignalLog log(form);
    // Without a record nothing is read.
    form.loadValuesFromRecord();
    // Reading by name is just as harmless without a record as reading everything.
    form.reloadValues({QStringLiteral("name")});
    EXPECT_TRUE(log.take().isEmpty());

    // Unlike setRecord, which announces only the record, this also reads the bound values. The
    // record comes first, so listeners to the value signals already find the new one.
    form.replaceRecord(ann);
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("record"), QStringLiteral("value:name"),
                                       QStringLiteral("value:city")}));
    // Another customer in the same city changes only the name.
    form.replaceRecord(bob);
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("record"), QStringLiteral("value:name")}));

    // Changes the record behind the form's back; the window keeps its old values until it is told
    // to read again.
    put(bob, QStringLiteral("name"), QStringLiteral("Robert"));
    put(bob, QStringLiteral("city"), QStringLiteral("Bergen"));
    // Only the named objects are read, and a name the form does not have is ignored.
    form.reloadValues({QStringLiteral("city"), QStringLiteral("nobody")});
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("value:city")});
    // The record already says Robert, but "name" was not in the list, so the window still shows
    // Bob.
    EXPECT_EQ(form.value(QStringLiteral("name")), FormValue(QStringLiteral("Bob")));
    // An empty list means no objects, not all of them.
    form.reloadValues({});
    EXPECT_TRUE(log.take().isEmpty());
    form.loadValuesFromRecord();
    // City was brought up to date above, so the full load finds only the name changed.
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("value:name")});
}

TEST_F(FormInstanceRecordTest, WritingAsksTheRuntimeAndSkipsWhatDoesNotBelongInTheRecord)
{
    const RecordPointer customer = session->create(QStringLiteral("Customer"));
    // Declared before the form, which holds a plain pointer to it, so that it outlives the form.
    RecordingRuntime runtime;
    FormInstance form(
        formWith({formObject(QStringLiteral("name"), FormObjectKind::textField, QStringLiteral("name")),
                  formObject(QStringLiteral("secret"), FormObjectKind::passwordField, QStringLiteral("name")),
                  formObject(QStringLiteral("region"), FormObjectKind::textField, QStringLiteral("region.name")),
                  formObject(QStringLiteral("free"), FormObjectKind::textField)},
                 QStringLiteral("Customer")),
        customer, &runtime);
    // Setting a value changes the window only: the first case below finds no calls left over from
    // this loop.
    for (const QString &name : {QStringLiteral("name"), QStringLiteral("secret"), QStringLiteral("region"),
                                QStringLiteral("free")})
        form.setValue(name, FormValue(QStringLiteral("Ann")));

    struct Case {
        QString objectName;
        bool allowed;
        QStringList calls;
    };
    // The name is asked about and then written, or only asked about when editing is refused. A
    // password field, an object without a binding and an unknown name are sorted out before the
    // runtime is asked, so their lists are empty. The password field is skipped even though it is
    // bound to the same field as "name".
    const QList<Case> cases{
        {QStringLiteral("name"), true,
         {QStringLiteral("mayEdit Customer name"), QStringLiteral("write name = Ann in Customer")}},
        {QStringLiteral("name"), false, {QStringLiteral("mayEdit Customer name")}},
        {QStringLiteral("secret"), true, {}},
        {QStringLiteral("free"), true, {}},
        {QStringLiteral("nobody"), true, {}},
        // A path through a relationship is never written.
        {QStringLiteral("region"), true, {QStringLiteral("mayEdit Customer region")}},
    };
    for (const Case &test : cases) {
        // Set before each write, since the cases share one runtime and the second one refuses.
        runtime.allowsEditing = test.allowed;
        form.writeValueToRecord(test.objectName);
        // Returns the calls made so far and leaves an empty list, so each case is compared with
        // its own calls only.
        EXPECT_EQ(std::exchange(runtime.calls, {}), test.calls) << test.objectName.toStdString();
    }

    form.setRecord(nullptr);
    form.writeValueToRecord(QStringLiteral("name"));
    // Without a record there is nothing to ask about, so not even mayEdit is called.
    EXPECT_TRUE(runtime.calls.isEmpty());
    // A window without a runtime writes nothing either.
    FormInstance lone(form.definition(), customer);
    lone.writeValueToRecord(QStringLiteral("name"));
    // RecordingRuntime only notes its calls, so an empty set here shows that the form did not
    // write to the record by itself in this or in the earlier cases.
    EXPECT_TRUE(customer->changedColumns.isEmpty());
}
