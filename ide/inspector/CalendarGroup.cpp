/*
 * Builds the inspector controls for a calendar object and holds the rules that turn its optional
 * settings into the values shown. A user's change goes from a control's signal through a shared
 * update function to the model, addressed by object id. The way back is the body's show function,
 * which fetches the object again and runs one closure per section to refill the controls. Defaults
 * are applied only while reading, so showing an object leaves its unset settings unset. Refilling
 * must not count as editing, so the handlers either listen to signals that only the user triggers
 * or are blocked meanwhile.
 */
#include "inspector/CalendarGroup.h"

#include "FormModel/Lists/ListSource.h"
#include "Kit/Views/ReportViewKit.h"
#include "Schema/Schema.h"
#include "Support/RuntimeText.h"
#include "inspector/KindRows.h"
#include "inspector/ListSourcePicker.h"
#include "workspace/ProjectWorkspace.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace brevastol {

namespace CalendarGroup {

QList<FieldRow> fieldRows()
{
    // The flag on From only changes the wording of the menu's empty entry; choosing that entry
    // still clears the setting.
    return {{T(QStringLiteral("From")), &ObjectSettings::calendarFrom, true},
            {T(QStringLiteral("To")), &ObjectSettings::calendarTo, false},
            {T(QStringLiteral("Subject")), &ObjectSettings::calendarTitle, false},
            {T(QStringLiteral("Kind")), &ObjectSettings::calendarKind, false},
            {T(QStringLiteral("Text")), &ObjectSettings::calendarText, false},
            {T(QStringLiteral("Color")), &ObjectSettings::calendarColor, false},
            {T(QStringLiteral("Lane")), &ObjectSettings::calendarLane, false}};
}

QList<Entry> fieldEntries(bool isRequired, const QStringList &fields, const std::optional<QString> &value)
{
    QList<Entry> entries{{isRequired ? T(QStringLiteral("— required —")) : T(QStringLiteral("nothing")), QString()}};
    for (const QString &field : fields)
        entries.append({field, field});
    // With the fields start and end and the stored value room.name, the entries are the empty one,
    // start, end and room.name, so a stored path stays listed.
    if (value && !value->isEmpty() && !fields.contains(*value))
        entries.append({*value, *value});
    return entries;
}

QString fieldSelection(const QStringList &fields, const std::optional<QString> &value)
{
    // An unset value and one that names no field both give the empty tag. For room.name the menu
    // therefore rests on its empty entry while the path box beside it shows the full text.
    return value && fields.contains(*value) ? *value : QString();
}

void setMapping(ObjectSettings &settings, std::optional<QString> ObjectSettings::*setting, const QString &text)
{
    // The pointer to member lets one function serve every row of fieldRows, for menu picks and
    // typed paths alike.
    settings.*setting = text.isEmpty() ? std::nullopt : std::optional(text);
}

QStringList offeredFields(const FormObjectInspectorModel &model, const FormObject &object)
{
    // Resolving the list source takes a form definition. Without one in the model, a definition
    // carrying only the form's name stands in; it is declared out here because the pointer below
    // still refers to it after the if block.
    FormDefinition nameOnly;
    const FormDefinition *form = model.form();
    if (!form) {
        nameOnly.name = model.formName();
        form = &nameOnly;
    }
    const Schema &schema = model.workspace().schema();
    const ListSource source = ListSource::of(object, *form, schema);
    QStringList names;
    if (source.kind == ListSource::Kind::nothing)
        return names;
    // A source that names a table the schema does not have ends in an empty list too, and the
    // menus then offer just the empty entry and any stored value.
    if (const std::optional<Table> table = schema.table(source.table)) {
        for (const Field &field : table->fields)
            names.append(field.name);
    }
    return names;
}

QList<CalendarViewKind> shownViews(const ObjectSettings &settings)
{
    // Only an unset setting gets the default pair. A stored empty list comes back empty, which is
    // why opensOn checks for that before it takes the first view.
    return settings.calendarViews.value_or(QList<CalendarViewKind>{CalendarViewKind::week, CalendarViewKind::agenda});
}

QList<CalendarViewKind> withView(const QList<CalendarViewKind> &shown, CalendarViewKind view, bool on)
{
    // Order matters, because opensOn falls back to the first view. From week and agenda, ticking
    // month gives week, agenda, month; unticking week then leaves agenda first, and the calendar
    // opens on agenda if no view is stored for that.
    QList<CalendarViewKind> views = shown;
    if (on) {
        if (!views.contains(view))
            views.append(view);
    } else {
        views.removeAll(view);
    }
    // Unticking the last view, say day, stores week instead, so the result is never empty.
    if (views.isEmpty())
        views.append(CalendarViewKind::week);
    return views;
}

std::optional<CalendarViewKind> opensOn(const ObjectSettings &settings)
{
    const QList<CalendarViewKind> views = shownViews(settings);
    // Spelling out CalendarViewKind gives both arms of the conditional the same type. A stored
    // month with only week and agenda shown passes through here and is turned down by the check
    // below.
    const CalendarViewKind opens = settings.calendarView.value_or(views.isEmpty() ? CalendarViewKind(CalendarViewKind::week) : views.first());
    if (!views.contains(opens))
        return std::nullopt;
    return opens;
}

Hours hours(const ObjectSettings &settings)
{
    Hours hours{};
    hours.first = settings.calendarFirstHour.value_or(0);
    hours.last = settings.calendarLastHour.value_or(24);
    // Keeping top at least one above first guarantees a valid range for the two clamps, since
    // std::clamp is undefined when its lower bound exceeds the upper. With first 22 and last 10,
    // top is 23, while last itself stays 10 as stored.
    hours.top = std::max(hours.first + 1, hours.last);
    hours.officeFrom = std::clamp(settings.calendarOfficeFrom.value_or(hours.first), hours.first, hours.top);
    // Only the returned value is limited; the setting keeps what was stored. With hours 7 to 19
    // and a stored office end of 20, this gives 19, and 20 shows again once the last hour is
    // raised.
    hours.officeTo = std::clamp(settings.calendarOfficeTo.value_or(hours.top), hours.first, hours.top);
    return hours;
}

QString hourLabel(qint64 hour)
{
    // Pads to two digits, so 7 becomes "07:00" and 24 becomes "24:00".
    return QString::asprintf("%02lld:00", static_cast<long long>(hour));
}

qint64 snapShown(const ObjectSettings &settings)
{
    return settings.calendarSnapMinutes.value_or(15);
}

qint64 newAppointmentShown(const ObjectSettings &settings)
{
    return settings.calendarDefaultMinutes.value_or(60);
}

qint64 stepped(qint64 value, qint64 delta, qint64 lower, qint64 upper)
{
    // The sum is limited, not the step: 55 plus 15 within 1 to 60 gives 60. The lower bound must
    // not exceed the upper.
    return std::clamp(value + delta, lower, upper);
}

QStringList formNames(const FormObjectInspectorModel &model)
{
    QStringList names = model.workspace().forms().keys();
    // QString's own ordering compares character codes, so upper case comes before lower case:
    // "Visits" sorts ahead of "appointments".
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// These titles are for display only. The menu data and the checkbox names use rawValue, so a title
// can change without affecting what is looked up.
QString viewTitle(CalendarViewKind view)
{
    switch (view) {
    case CalendarViewKind::month: return T(QStringLiteral("Month"));
    case CalendarViewKind::week: return T(QStringLiteral("Week"));
    case CalendarViewKind::day: return T(QStringLiteral("Day"));
    case CalendarViewKind::agenda: return T(QStringLiteral("Agenda"));
    case CalendarViewKind::lanes: return T(QStringLiteral("Board"));
    }
    return {};
}

// Hours as "07:00"; the value counts in whole hours.
class HourBox : public QSpinBox {
public:
    explicit HourBox(QWidget *parent) : QSpinBox(parent)
    {
        // Without keyboard tracking, valueChanged waits until the entry is finished. Otherwise
        // typing 19 would first store 1, and the refresh that follows could shift the ranges of
        // the office hour boxes in the middle of typing.
        setKeyboardTracking(false);
        setFont(InspectorLook::monospacedFont(*parent, 11));
        setAlignment(Qt::AlignRight);
    }

protected:
    QString textFromValue(int value) const override { return hourLabel(value); }
    // Just the part before the colon counts: "07:30" and "7" both give 7.
    int valueFromText(const QString &text) const override { return text.section(QLatin1Char(':'), 0, 0).trimmed().toInt(); }
    QValidator::State validate(QString &text, int &) const override
    {
        bool ok = false;
        const int value = text.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
        // An emptied box has to stay editable, and toInt fails on empty text, so this test must
        // come before the one on ok.
        if (text.trimmed().isEmpty())
            return QValidator::Intermediate;
        if (!ok)
            return QValidator::Invalid;
        // A number outside the range is only intermediate, because it may be the start of a valid
        // one: with a minimum of 7, the 1 of 19 has to be accepted as a keystroke.
        return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
};

QSpinBox *minutesBox(int lower, int upper, int step, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setKeyboardTracking(false);
    box->setRange(lower, upper);
    box->setSingleStep(step);
    box->setSuffix(T(QStringLiteral(" min")));
    box->setAlignment(Qt::AlignRight);
    return box;
}

void setBox(QSpinBox *box, int lower, int upper, int value)
{
    // Both a new range that cuts off the current value and setValue emit valueChanged, which would
    // write the shown value into the settings as if the user had entered it.
    const QSignalBlocker blocker(box);
    // The range comes first, because setValue limits its argument to the range in force.
    box->setRange(lower, upper);
    // A focused box that already has the right value is left alone, so a refresh does not rewrite
    // text that is being typed.
    if (!box->hasFocus() || box->value() != value)
        box->setValue(value);
}

// The returned layout has no parent yet; the form layout it is added to takes it over. The label
// gets the body as its parent here.
QHBoxLayout *pairRow(QSpinBox *from, QSpinBox *to, QWidget *body)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(from);
    auto *word = new QLabel(T(QStringLiteral("to")), body);
    KindBody::tint(word, &InspectorLook::secondary);
    row->addWidget(word);
    row->addWidget(to);
    row->addStretch(1);
    return row;
}

KindBody *makeBody(FormObjectInspectorModel &model, const QString &id)
{
    auto *body = new KindBody;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // The model is held by reference and has to outlive the body. The change is also passed on by
    // reference, and callers capture locals such as tag the same way, so updateObject must run it
    // before returning.
    const auto update = [&model, id](const std::function<void(ObjectSettings &)> &change) {
        model.updateObject(id, [&change](FormObject &object) { change(object.settings); });
    };
    // Each section below appends the closure that refills its own controls. They run in this order
    // whenever the body is shown.
    QList<std::function<void(const FormObject &)>> shows;

    // Where the appointments come from, as a list chooses its records.
    auto *source = new ListSourcePicker(
        [&model, id](const std::function<void(FormObject &)> &change) { model.updateObject(id, change); }, body);
    stack->addWidget(source);
    shows.append([&model, source](const FormObject &object) {
        if (const FormDefinition *form = model.form())
            source->showSource(object, *form, model.workspace().schema());
    });

    auto *fields = new QFormLayout;
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->setVerticalSpacing(4);
    for (const FieldRow &row : fieldRows()) {
        auto *controls = new QHBoxLayout;
        controls->setSpacing(4);
        auto *menu = new QComboBox(body);
        menu->setObjectName(QStringLiteral("field.menu.") + row.label);
        menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        menu->setMinimumContentsLength(6);
        auto *path = new QLineEdit(body);
        path->setObjectName(QStringLiteral("field.path.") + row.label);
        path->setPlaceholderText(T(QStringLiteral("or a path")));
        path->setFixedWidth(92);
        controls->addWidget(menu, 1);
        controls->addWidget(path);
        fields->addRow(row.label, controls);
        // The row belongs to a temporary list that is gone after the loop, so the handlers and the
        // show closure take copies of what they need from it.
        const auto setting = row.setting;
        // The activated signal, like textEdited below, comes only from the user, so refilling the
        // menu or the path box does not write back. Both controls write one setting, and the next
        // refresh brings the other into line.
        QObject::connect(menu, &QComboBox::activated, body, [update, menu, setting](int index) {
            const QString tag = menu->itemData(index).toString();
            update([&](ObjectSettings &settings) { setMapping(settings, setting, tag); });
        });
        QObject::connect(path, &QLineEdit::textEdited, body, [update, setting](const QString &text) {
            update([&](ObjectSettings &settings) { setMapping(settings, setting, text); });
        });
        shows.append([&model, menu, path, setting, required = row.isRequired](const FormObject &object) {
            const QStringList offered = offeredFields(model, object);
            const std::optional<QString> &value = object.settings.*setting;
            QList<std::pair<QString, QString>> entries;
            for (const Entry &entry : fieldEntries(required, offered, value))
                entries.append({entry.title, entry.tag});
            KindRows::setEntries(menu, entries, fieldSelection(offered, value));
            KindRows::setText(path, value.value_or(QString()));
        });
    }
    stack->addLayout(fields);
    stack->addWidget(KindRows::note(T(QStringLiteral("A lane turns the Board view into a planning board: one day, one column per value. Point it through a relationship — room.name — and every room gets a column, even the ones with nothing in them.")), body));
    stack->addWidget(KindRows::note(T(QStringLiteral("A colour on the appointment wins over its kind’s. Write a name — blue, green, orange, purple, red, teal, pink, brown, indigo, graphite — or a hex code like #3B76E8. Anything else is not a colour, and the kind decides.")), body));
    stack->addWidget(ReportViewKit::divider(Qt::Horizontal, body));

    auto *settings = new QFormLayout;
    settings->setVerticalSpacing(6);
    // Five checkboxes fit the column neither on one line nor beside a label: the row's
    // label stands above them, three, then two.
    auto *views = new QGridLayout;
    views->setHorizontalSpacing(8);
    views->setVerticalSpacing(2);
    QList<std::pair<CalendarViewKind, QCheckBox *>> toggles;
    for (CalendarViewKind view : CalendarViewKind::allCases()) {
        auto *toggle = new QCheckBox(viewTitle(view), body);
        toggle->setObjectName(QStringLiteral("view.") + view.rawValue());
        // The count before appending is the index of this checkbox: 0 to 2 land in the first row,
        // 3 and 4 in the second. Appending first would shift them all by one cell.
        views->addWidget(toggle, int(toggles.size()) / 3, int(toggles.size()) % 3);
        toggles.append({view, toggle});
        QObject::connect(toggle, &QCheckBox::toggled, body, [update, view, body](bool on) {
            // Starting from the shown views keeps the defaults when nothing is stored: ticking day
            // for the first time stores week, agenda and day.
            update([&](ObjectSettings &settings) { settings.calendarViews = withView(shownViews(settings), view, on); });
            // Unticking the only view writes what is stored already, so no refresh follows.
            body->show();
        });
    }
    // Column 3 holds no checkbox and takes up the spare width, which keeps the others together on
    // the left.
    views->setColumnStretch(3, 1);
    stack->addWidget(new QLabel(T(QStringLiteral("Views")), body));
    views->setContentsMargins(8, 0, 0, 0);
    stack->addLayout(views);
    stack->addLayout(settings);
    auto *opensOnMenu = new QComboBox(body);
    opensOnMenu->setObjectName(QStringLiteral("opensOn"));
    opensOnMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    settings->addRow(T(QStringLiteral("Opens on")), opensOnMenu);
    QObject::connect(opensOnMenu, &QComboBox::activated, body, [update, opensOnMenu](int index) {
        const std::optional<CalendarViewKind> view = CalendarViewKind::fromRawValue(opensOnMenu->itemData(index).toString());
        update([&](ObjectSettings &settings) { settings.calendarView = view; });
    });
    shows.append([toggles, opensOnMenu](const FormObject &object) {
        const QList<CalendarViewKind> shown = shownViews(object.settings);
        for (const auto &[view, toggle] : toggles) {
            // Unlike activated, toggled is also emitted for setChecked, so without the blocker a
            // refresh would store the view list.
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(shown.contains(view));
        }
        QList<std::pair<QString, QString>> entries;
        // The menu offers only the ticked views, in list order, and so changes with the checkboxes
        // above.
        for (CalendarViewKind view : shown)
            entries.append({viewTitle(view), view.rawValue()});
        const std::optional<CalendarViewKind> opens = opensOn(object.settings);
        KindRows::setEntries(opensOnMenu, entries, opens ? std::optional(opens->rawValue()) : std::nullopt);
    });

    auto *firstHour = new HourBox(body);
    auto *lastHour = new HourBox(body);
    auto *officeFrom = new HourBox(body);
    auto *officeTo = new HourBox(body);
    firstHour->setObjectName(QStringLiteral("firstHour"));
    lastHour->setObjectName(QStringLiteral("lastHour"));
    officeFrom->setObjectName(QStringLiteral("officeFrom"));
    officeTo->setObjectName(QStringLiteral("officeTo"));
    settings->addRow(T(QStringLiteral("Hours")), pairRow(firstHour, lastHour, body));
    settings->addRow(T(QStringLiteral("Office hours")), pairRow(officeFrom, officeTo, body));
    // One connection per box, each writing its own setting and no other. Conflicts between the
    // hours are settled when hours reads them, not here.
    const auto writes = [update](QSpinBox *box, std::optional<qint64> ObjectSettings::*setting) {
        QObject::connect(box, &QSpinBox::valueChanged, box, [update, setting](int value) {
            update([&](ObjectSettings &settings) { settings.*setting = value; });
        });
    };
    writes(firstHour, &ObjectSettings::calendarFirstHour);
    writes(lastHour, &ObjectSettings::calendarLastHour);
    writes(officeFrom, &ObjectSettings::calendarOfficeFrom);
    writes(officeTo, &ObjectSettings::calendarOfficeTo);
    shows.append([=](const FormObject &object) {
        const Hours shown = hours(object.settings);
        // A first hour of at most 23 leaves room for top within the day. The office boxes take
        // their limits from the hours above: with 7 to 19 shown, they accept 7 to 19.
        setBox(firstHour, 0, 23, int(shown.first));
        setBox(lastHour, 1, 24, int(shown.last));
        setBox(officeFrom, int(shown.first), int(shown.top), int(shown.officeFrom));
        setBox(officeTo, int(shown.first), int(shown.top), int(shown.officeTo));
    });

    QFormLayout *opening = settings;
    auto *opens = new QComboBox(body);
    opens->setObjectName(QStringLiteral("opensForm"));
    opening->addRow(T(QStringLiteral("Opens")), opens);
    QObject::connect(opens, &QComboBox::activated, body, [update, opens](int index) {
        const QString name = opens->itemData(index).toString();
        update([&](ObjectSettings &settings) { settings.calendarForm = name.isEmpty() ? std::nullopt : std::optional(name); });
    });
    // The note stands between "Opens" and "Snap" across the whole row, so that the rows
    // around it keep one column of labels.
    opening->addRow(KindRows::note(T(QStringLiteral("Double-clicking an appointment opens this form, and so does making one by dragging. Leave it at nothing and write onAppointmentDoubleClick instead.")), body));
    QFormLayout *minutes = settings;
    // The range is set before writes connects the box, so the initial adjustment of its value
    // reaches no setting.
    auto *snap = minutesBox(1, 60, 5, body);
    snap->setObjectName(QStringLiteral("snap"));
    auto *length = minutesBox(5, 480, 15, body);
    length->setObjectName(QStringLiteral("newAppointment"));
    for (auto [label, box] : {std::pair{T(QStringLiteral("Snap")), snap}, std::pair{T(QStringLiteral("New appointment")), length}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(box);
        row->addStretch(1);
        minutes->addRow(label, row);
    }
    writes(snap, &ObjectSettings::calendarSnapMinutes);
    writes(length, &ObjectSettings::calendarDefaultMinutes);
    shows.append([&model, opens, snap, length](const FormObject &object) {
        QList<std::pair<QString, QString>> entries{{T(QStringLiteral("nothing")), QString()}};
        for (const QString &name : formNames(model))
            entries.append({name, name});
        KindRows::setEntries(opens, entries, object.settings.calendarForm.value_or(QString()));
        // setBox sets the range anew on each refresh, so these limits replace those given to
        // minutesBox and the two must be changed together.
        setBox(snap, 1, 60, int(snapShown(object.settings)));
        setBox(length, 5, 480, int(newAppointmentShown(object.settings)));
    });

    // The list of closures is copied here, so a section appended after this point would never be
    // refreshed. If the object no longer exists, the controls keep their last values.
    body->show = [&model, id, shows] {
        const std::optional<FormObject> object = model.object(id);
        if (!object)
            return;
        for (const auto &show : shows)
            show(*object);
    };
    return body;
}

} // namespace

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID)
{
    // The id arrives as a reference, so the lambda keeps its own copy for whenever the body gets
    // built.
    return KindBody::view(QStringLiteral("calendar"), [&model, objectID] { return makeBody(model, objectID); });
}

} // namespace CalendarGroup

} // namespace brevastol
