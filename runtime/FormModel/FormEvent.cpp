/*
 * Holds what is known about each form event and answers questions from it: name, explanation,
 * whether a script may refuse, and the text a new script starts with. One table, indexed by the
 * event's case, feeds the small accessors, and fromRawValue searches the same table backwards. The
 * order of its rows must therefore match the declaration order of the cases. starterCode has
 * longer texts for some events and falls back on the table's explanation for the rest.
 */
#include "FormModel/FormEvent.h"

#include <QHashFunctions>

namespace brevastol {

namespace {

// One row per event. Plain character pointers let the whole table be a compile-time constant; the
// accessors turn them into QString on each call.
struct Facts {
    // Also the event's part of a script's file name, as in “save.onClick.js”, and what
    // fromRawValue looks for. Changing one would leave existing scripts under a name that no event
    // answers to.
    const char *rawValue;
    // Whether the event comes before something that a script can still stop by returning false.
    bool canVeto;
    // Must stay on one line, because starterCode may put it behind a single “//”: a second line
    // would end up in the script as code.
    const char *explanation;
};

// In declaration order, which is also the order of allCases.
constexpr Facts facts[] = {
    {"onOpen", false, R"t(The window has opened and its record is loaded.)t"},
    {"onClose", true, R"t(The window is about to close. Return false to keep it open.)t"},
    {"onRecordLoaded", false, R"t(The record on show has changed.)t"},
    {"onBeforeSave", true, R"t(About to write the record. Return false to stop the save.)t"},
    {"onSaved", false, R"t(The record has been written.)t"},
    {"onActivated", false, R"t(This window became the front window.)t"},
    {"onDeactivated", false, R"t(This window stopped being the front window.)t"},
    {"onResized", false, R"t(The window was resized.)t"},
    {"onGettingFocus", false, R"t(The cursor arrived in this object.)t"},
    {"onValidate", true, R"t(The value is about to be written. Return false to reject it.)t"},
    {"onChanged", false, R"t(The value changed. In a text field, on every keystroke.)t"},
    {"onLosingFocus", false, R"t(The cursor left this object.)t"},
    {"onClick", false, R"t(The button was pressed.)t"},
    {"onDoubleClick", false, R"t(The object was double-clicked.)t"},
    {"onDropped", false, R"t(Something was dropped onto the object: a file onto a well or a picture (event.value is its path), a record onto a calendar (event.record, event.from, event.to, event.lane).)t"},
    {"onSelectionChange", false, R"t(Another row was selected.)t"},
    {"onRowDoubleClick", false, R"t(A row was double-clicked.)t"},
    {"onRowsChanged", false, R"t(A row action added, copied or removed a row.)t"},
    {"onCellChanged", false, R"t(Somebody typed in an editable column and the value was accepted. event.column, event.record and event.previous say what happened.)t"},
    {"onTimer", false, R"t(The timer's interval has passed.)t"},
    {"onAppointmentClick", false, R"t(An appointment was clicked.)t"},
    {"onAppointmentDoubleClick", false, R"t(An appointment was double-clicked. A script here replaces opening the form.)t"},
    {"onAppointmentMoved", false, R"t(An appointment was dragged and the write was accepted. event.change says "moved" or "resized".)t"},
    {"onNewAppointment", false, R"t(An appointment is being made by dragging or double-clicking empty space. The record exists and its times are filled in.)t"},
    {"onDateRangeChanged", false, R"t(The visible stretch of time moved.)t"},
};
constexpr int caseCount = sizeof facts / sizeof facts[0];
// Stops the build when a row is missing or left over. It checks the number only, so two swapped
// rows would pass and give both events the wrong facts. A case added after onDateRangeChanged has
// to be named here in its place.
static_assert(caseCount == FormEvent::onDateRangeChanged + 1);

// Takes the text by value because replace changes it in place. All occurrences are filled in, and
// a text without the placeholder comes back as it was.
QString withObject(QString text, const QString &objectName)
{
    return text.replace(QStringLiteral("‹object›"), objectName);
}

} // namespace

QList<FormEvent> FormEvent::allCases()
{
    QList<FormEvent> result;
    result.reserve(caseCount);
    // The cast relies on the cases being numbered from 0 without gaps, as does the indexing of the
    // table.
    for (int i = 0; i < caseCount; ++i)
        result.append(static_cast<Case>(i));
    return result;
}

// Undoes rawValue. The match is exact and case-sensitive: “onClick” is found, “onclick” gives
// nullopt.
std::optional<FormEvent> FormEvent::fromRawValue(const QString &rawValue)
{
    for (int i = 0; i < caseCount; ++i) {
        if (rawValue == QLatin1String(facts[i].rawValue))
            return FormEvent(static_cast<Case>(i));
    }
    return std::nullopt;
}

QList<FormEvent> FormEvent::formEvents()
{
    // FormDefinition::eventFileNames makes one file name for each of these, in this order and
    // ahead of those of the objects, so an event added here gets a script file on every form.
    return {onOpen, onClose, onRecordLoaded, onBeforeSave, onSaved, onActivated, onDeactivated, onResized};
}

std::optional<FormEvent> FormEvent::primary(FormObjectKind kind)
{
    const QList<FormEvent> offered = kind.events();
    // The order of this list decides, not the order in which the kind offers its events. A kind
    // that offers onGettingFocus and then onChanged gets onChanged.
    for (const FormEvent preferred : {onClick, onChanged, onSelectionChange, onDoubleClick}) {
        if (offered.contains(preferred))
            return preferred;
    }
    // None of the preferred events is offered, so the kind's first event stands in. An empty list
    // has no first element and must be ruled out before that.
    if (offered.isEmpty())
        return std::nullopt;
    return offered.first();
}

QString FormEvent::rawValue() const { return QLatin1String(facts[m_case].rawValue); }

QString FormEvent::explanation() const { return QString::fromUtf8(facts[m_case].explanation); }

bool FormEvent::canVeto() const { return facts[m_case].canVeto; }

QString FormEvent::starterCode(const std::optional<QString> &objectName) const
{
    // An event of the form itself comes without an object name, and “form” takes its place.
    const QString name = objectName.value_or(QStringLiteral("form"));
    switch (m_case) {
    // The raw strings run flush to the left margin because indentation inside them would become
    // part of the script.
    case onOpen:
        return withObject(QStringLiteral(R"js(// The window has opened and its record is loaded. Fill anything that is not
// bound to a field — labels, charts, a list's contents.
)js"), name);
    // The texts here are JavaScript comments throughout, examples included, so a script that still
    // holds only its starter text does nothing. Here that means no value is refused until somebody
    // puts the example line into use.
    case onValidate:
        return withObject(QStringLiteral(R"js(// About to write this value. Return false to refuse it.
// `event.value` is what is being proposed; the field still holds the old one.
//
// if (String(event.value).length < 3) { return false; }
)js"), name);
    // With an object named city, the example line reads “form.city.value”.
    case onChanged:
        return withObject(QStringLiteral(R"js(// The value changed. In a text field this runs on every keystroke, so keep
// it cheap — no queries in a loop.
//
// form.‹object›.value
)js"), name);
    case onClick:
        return withObject(QStringLiteral(R"js(// The button was pressed.
)js"), name);
    case onSelectionChange:
        return withObject(QStringLiteral(R"js(// The chosen row changed. `form.‹object›.value` is the record, or null when
// nothing is chosen.
//
// const chosen = form.‹object›.value;
// log(chosen ? "row " + chosen.id : "nothing chosen");
)js"), name);
    case onRowDoubleClick:
        return withObject(QStringLiteral(R"js(// A row was double-clicked. The usual thing is to open it — put the name of
// one of this project's own windows in place of the one below.
//
// const record = form.‹object›.value;
// if (record) { forms.open("SomeSheet", record); }
)js"), name);
    case onRowsChanged:
        return withObject(QStringLiteral(R"js(// Rows were added or removed. The list has reloaded itself already; this is
// where whatever depends on it catches up — a count, a total, a chart.
//
// log(form.‹object›.selection.length + " of them selected");
)js"), name);
    case onCellChanged:
        return withObject(QStringLiteral(R"js(// Somebody typed in an editable column and the value was accepted.
// The table's own onValidate has already had its say — this is where the
// *window* catches up: recalculate a total, fill another field, color a row.
//
//   event.column    the column that was edited, e.g. "creditLimit"
//   event.record    the row it happened in
//   event.previous  what was in it before
//
// if (event.column === "creditLimit") {
//     log(event.column + " was " + event.previous);
// }
)js"), name);
    case onAppointmentClick:
        return withObject(QStringLiteral(R"js(// An appointment was clicked once.
//
//   event.record   the appointment
//
// form.detailLabel.value = event.record.subject;)js"), name);
    case onAppointmentDoubleClick:
        return withObject(QStringLiteral(R"js(// An appointment was double-clicked.
//
// **Writing anything here replaces the calendar's own behaviour**, which is
// to open the form named in the inspector. Leave this empty and that keeps
// working — this is for when you want something else.
//
//   event.record   the appointment
//
// forms.open("AppointmentSheet", { record: event.record });)js"), name);
    case onAppointmentMoved:
        return withObject(QStringLiteral(R"js(// The appointment has been dragged, and it is already written.
//
// Refusing a move is not done here — it belongs on the table, in
// tables/<table>/onValidate.js, because the calendar writes through the
// same funnel as the form, the import and every script. A rule only the
// mouse obeys is not a rule.
//
//   event.record        the appointment, with its new times
//   event.previousFrom  where it started
//   event.previousTo    where it ended
//   event.change        "moved" or "resized"
//
// log(event.record.subject + " moved from " + event.previousFrom);)js"), name);
    case onNewAppointment:
        return withObject(QStringLiteral(R"js(// Somebody dragged over empty space, or double-clicked it.
//
// The record already exists and its from/to are filled in. Fill in whatever
// else your table needs — this is the place for "whose appointment is it".
//
//   event.record   the new appointment
//   event.from     the time that was dragged from
//   event.to       the time that was dragged to
//
// event.record.kind = "Visit";
// event.record.employee = application.variable.signedInPerson;
//
// event.refuse();   // drops it again, if it should not be made)js"), name);
    case onDateRangeChanged:
        return withObject(QStringLiteral(R"js(// The visible stretch of time moved — a month flipped, a view switched.
//
//   event.from   first moment on screen
//   event.to     first moment after it
//   event.view   "month", "week", "day" or "agenda"
//
// form.headingLabel.value = event.from.toLocaleDateString();)js"), name);
    // Takes the events without a text of their own. For onClose the result is one line: “// The
    // window is about to close. Return false to keep it open.”
    default:
        return QStringLiteral("// ") + explanation() + QLatin1Char('\n');
    }
}

size_t qHash(FormEvent event, size_t seed)
{
    // The leading “::” is needed: inside this namespace the name qHash finds this function first
    // and hides Qt's overload for int. Hashing the case number fits equality by case and lets
    // events be keys in Qt's hash containers.
    return ::qHash(static_cast<int>(event), seed);
}

} // namespace brevastol
