// The `form` object of a window: the forms prelude builds it over the natives of that
// one window, which read and change the window's state (and through an object's value,
// its record) and leave the requests that lists, charts and calendars take up when they
// next draw.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/DatabaseSession.h"
#include "Data/StoredFile.h"
#include "Forms/Calendar/CalendarControl.h"
#include "Forms/FormWindows/FormTimers.h"
#include "Forms/FormWindows/FormValidation.h"
#include "Forms/FormWindows/FormWindowHost.h"
#include "FormModel/Calendar/CalendarFile.h"
#include "Schema/Schema.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/QueryDescriptor.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"

#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

using Neutral = NativeFunction::Neutral;

// Looks the name up in the form's design, so a name that no object carries is simply no timer. The
// flag natives ask this first, because a timer's "enabled" is kept by the window's timers and not
// in the object's state.
bool isTimer(const FormInstance &form, const QString &name)
{
    const std::optional<FormObject> object = form.definition().object(name);
    return object && object->kind == FormObjectKind::timer;
}

// Takes only a value that already is a date and time. A text such as "2024-05-01" is not parsed,
// and a date that is not valid counts as none too. The calendar natives treat none as "not given"
// and do nothing, or work out a value of their own.
std::optional<QDateTime> dateOf(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<QDateTime>())
        return std::nullopt;
    const QDateTime date = value.toDateTime();
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The one shape in which scripts get a span of time, shared by the visible range and the free
// slots, so both are read through `from` and `to`.
QVariantMap interval(const DateInterval &span)
{
    return {{QStringLiteral("from"), span.start}, {QStringLiteral("to"), span.end}};
}

// A script's number as a chart draws it: anything that is no finite number counts as 0.
double chartValue(const QVariant &value)
{
    bool isNumber = false;
    // QVariant would gladly turn the text "12" into 12, so texts are sorted out before the
    // conversion and leave `isNumber` false. A chart entry with the value "12" is therefore drawn
    // as 0, while 12 stays 12.
    const double number = value.metaType() == QMetaType::fromType<QString>() ? 0 : value.toDouble(&isNumber);
    // The conversion can succeed and still give NaN or an infinity, which has no place on a
    // chart's scale, so both conditions are needed.
    return isNumber && std::isfinite(number) ? number : 0;
}

} // namespace

// MARK: Making the form object

ScriptValue ApplicationRuntime::makeFormObject(FormInstance &instance)
{
    // Has to come before the call of `__makeForm` below: the natives have the same names for every
    // window, and the prelude must find the ones that hold this window when it builds the object.
    installFormFunctions(instance);
    const FormDefinition &definition = instance.definition();
    QStringList objectNames;
    QVariantMap pagesByStrip;
    // One pass fills both lists: the names of all objects, tab strips included, in design order,
    // and for the strips also the names of their pages.
    for (const FormObject &object : definition.objects) {
        objectNames.append(object.name);
        if (object.kind != FormObjectKind::tabs)
            continue;
        QStringList pages;
        if (object.settings.pages) {
            for (const TabPage &page : *object.settings.pages)
                pages.append(page.name);
        }
        // A strip without pages is entered with an empty list, so every strip of the form has an
        // entry and the prelude can tell a strip from other objects by it.
        pagesByStrip.insert(object.name, pages);
    }
    // The starting values come from the design each time a form object is made. A form that
    // declares no variables goes through the same call with an empty list.
    const QVariantMap declared =
        VariableDeclaration::startingValues(definition.variables.value_or(QList<VariableDeclaration>{}));
    // The arguments go by position, so their order here and the parameters of `__makeForm` in the
    // prelude have to change together.
    return m_script->callFunction(QStringLiteral("__makeForm"),
                                  {definition.name, objectNames, pagesByStrip, instance.idText(), declared});
}

// Wraps the body of a native with the checks that they all need, so a body can rely on a window
// that is open when it starts. The neutral answer is used twice: by the wrapper when the window is
// closed or gone, and by defineFunction, which gets it as its own argument.
void ApplicationRuntime::defineFormFunction(const QString &name, const QPointer<FormInstance> &window,
                                            NativeFunction::Neutral neutral, FormFunctionBody body)
{
    m_script->defineFunction(
        name, m_lifetime,
        [this, window, neutral, body = std::move(body)](NativeCall &call) -> JSValueRef {
            // A closed window is gone for its scripts, also while something still holds it.
            if (!window || window->isClosed())
                return NativeFunction::neutralValue(call.context(), neutral);
            // Held for the call: closing the window on the way may let its last owner go.
            std::shared_ptr<FormInstance> held;
            // The weak pointer cannot keep the window alive, so the shared owner is looked up
            // among the open windows and copied. A window that is not in that list leaves `held`
            // empty, and the body still runs.
            for (const std::shared_ptr<FormInstance> &open : std::as_const(m_openForms)) {
                if (open.get() == window.data())
                    held = open;
            }
            // What the body throws is not caught here. The natives count on this when they report
            // a wrong name or value by throwing a BrevastolError.
            return body(call, *window);
        },
        neutral);
}

// The natives of one window, registered under their names for the prelude to take as it
// makes the form object. Each holds the window weakly and answers neutrally once it is
// gone.
void ApplicationRuntime::installFormFunctions(FormInstance &instance)
{
    const QPointer<FormInstance> window(&instance);
    defineFormFunction(QStringLiteral("__formGetRecord"), window, Neutral::nullValue,
                       [this](NativeCall &call, FormInstance &form) {
                           // A deleted record is still the window's record.
                           return form.record() ? call.make(valueForJavaScript(FormValue(form.record()))) : call.null();
                       });
    defineFormFunction(QStringLiteral("__formClose"), window, Neutral::undefinedValue,
                       [this](NativeCall &call, FormInstance &form) {
                           // The result is stored before the window closes, so it is already in
                           // place for whatever runs during the closing. close() without an
                           // argument, or with null, leaves an empty result, and a record given
                           // here stays the record itself.
                           form.setResult(call.isUndefined(0) || call.isNull(0) ? FormValue()
                                                                                 : valueFromJavaScript(call, 0));
                           closeWindow(form);
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formLoad"), window, Neutral::undefinedValue,
                       [this](NativeCall &call, FormInstance &form) {
                           // Null or no argument loads no record at all. Something that is neither
                           // null nor a record makes the bridge throw, so a wrong argument is not
                           // mistaken for the wish to empty the window.
                           const bool none = call.isUndefined(0) || call.isNull(0);
                           loadRecord(form, none ? RecordPointer() : m_bridge->record(call.argument(0)));
                           return call.undefined();
                       });
    // A check that cannot run finds nothing missing.
    m_script->defineFunction(QStringLiteral("__formValidate"),
                             [this, alive = std::weak_ptr<const void>(m_lifetime), window](NativeCall &call) {
                                 // This native does not go through defineFormFunction, because its
                                 // answer for a closed window is true, so it makes the checks
                                 // itself. The runtime's lifetime is asked first, since `this` may
                                 // be used only while that lasts.
                                 if (!alive.lock() || !window || window->isClosed())
                                     return call.make(true);
                                 return call.make(requirementsAreMet(*window, true));
                             });
    defineFormFunction(QStringLiteral("__formMissingFields"), window, Neutral::emptyArray,
                       [this](NativeCall &call, FormInstance &form) {
                           // Gives the names of the objects, not the objects, in the order in
                           // which the validation finds them. An empty array means that nothing is
                           // missing, and a closed window gives the same answer.
                           QVariantList names;
                           for (const FormObject &object : FormValidation::missingObjects(form, m_session->schema()))
                               names.append(object.name);
                           return call.make(QVariant(names));
                       });
    installObjectFunctions(window);
    installListFunctions(window);
    installCalendarFunctions(window);
}

// MARK: Values, visibility, requirement, marks, styles and tab pages

std::optional<Table> ApplicationRuntime::recordFieldTargetTable(const FormObject &object, const FormInstance &form) const
{
    // Finds the table whose records a record field may hold. A table named in the field's own
    // settings comes first; if the schema has no such table, the search goes on with the binding.
    // Without a binding, a base table or a relationship there is no answer, and reading the
    // field's value then gives null.
    const Schema &schema = m_session->schema();
    if (object.settings.choicesFromTable) {
        if (std::optional<Table> chosen = schema.table(*object.settings.choicesFromTable))
            return chosen;
    }
    if (!object.binding)
        return std::nullopt;
    // The table of the record now in the window counts before the one the form is designed for.
    // The designed table serves while the window has no record.
    const std::optional<QString> base = form.record() ? std::optional(form.record()->tableName())
                                                      : form.definition().boundTable;
    if (!base)
        return std::nullopt;
    // The binding is followed from the base table as a relationship. A binding to a plain field
    // yields no step, so such a field has no target table unless its settings name one.
    const std::optional<RelationshipStep> step = schema.relationshipStep(*base, *object.binding);
    if (!step)
        return std::nullopt;
    return schema.table(step->targetTable);
}

// Lets the screen catch up in the middle of a script. Without a window host there is nothing to
// draw, and the call does nothing.
void ApplicationRuntime::redrawWithoutRunningAnything()
{
    if (m_windowSystem.windows)
        m_windowSystem.windows->redrawWithoutRunningAnything();
}

void ApplicationRuntime::installObjectFunctions(const QPointer<FormInstance> &window)
{
    defineFormFunction(QStringLiteral("__formGetValue"), window, Neutral::nullValue,
                       [this](NativeCall &call, FormInstance &form) -> JSValueRef {
                           const QString name = call.text(0);
                           const FormValue value = form.value(name);
                           // Differs from `__formGetRecord`, which still hands out a deleted
                           // record: as the value of an object, a deleted record reads as null.
                           if (value.kind() == FormValue::record && value.asRecord()->isDeleted)
                               return call.null();
                           const std::optional<FormObject> object = form.definition().object(name);
                           if (!object || object->kind != FormObjectKind::recordField)
                               return call.make(valueForJavaScript(value));
                           // A related-record field keeps the chosen record's id.
                           if (value.kind() != FormValue::text || value.asText().isEmpty())
                               return call.null();
                           // The stored id does not say which table it belongs to, so the table is
                           // worked out from the design before the record can be looked up.
                           const std::optional<Table> table = recordFieldTargetTable(*object, form);
                           if (!table)
                               return call.null();
                           RecordPointer found;
                           try {
                               found = m_session->find(table->name, value.asText());
                           } catch (const std::exception &) {
                               // Not an id: no record.
                           }
                           // The id in the field can outlast the record it names. A record that
                           // was not found and one that was deleted look the same to the script:
                           // both are null.
                           if (!found || found->isDeleted)
                               return call.null();
                           return call.make(valueForJavaScript(FormValue(found)));
                       });
    defineFormFunction(
        QStringLiteral("__formSetValue"), window, Neutral::undefinedValue,
        [this](NativeCall &call, FormInstance &form) {
            const QString name = call.text(0);
            // Setting is stricter than reading: an unknown name throws here, while
            // `__formGetValue` answers null when the value is missing. A misspelled name in an
            // assignment is thus reported to the script.
            const std::optional<FormObject> object = form.definition().object(name);
            if (!object)
                throw BrevastolError(QStringLiteral("“%@” has no object called “%@”."), {form.definition().name, name});
            const bool nothing = call.isUndefined(1) || call.isNull(1);
            // Only a value that is neither null nor a text has to be a record. A text passes on to
            // the general path below and is stored as the id it is taken for, and null empties the
            // field.
            if (object->kind == FormObjectKind::recordField && !nothing && !call.isString(1)) {
                RecordPointer record;
                try {
                    // The bridge throws for anything that is no record, the number 5 for example.
                    // Its error is replaced by one that names the object, which tells the script's
                    // writer where the wrong assignment is.
                    record = m_bridge->record(call.argument(1));
                } catch (const BrevastolError &) {
                    throw BrevastolError(QStringLiteral("“%@” holds a record — assign one, or null."), {name});
                }
                // The field keeps the id as text, in lower case and without the braces that QUuid
                // adds by default. `__formGetValue` reads this text back and finds the record by
                // it.
                form.setValue(name, FormValue(record->id().toString(QUuid::WithoutBraces).toLower()));
                // This takes only the name and fetches the value from the window, so the value has
                // to be set first. The other order would write the previous value to the record.
                form.writeValueToRecord(name);
                return call.undefined();
            }
            // Null and undefined are both stored as the empty value. Anything else is converted,
            // and a record object given to an object of another kind stays a record.
            form.setValue(name, nothing ? FormValue() : valueFromJavaScript(call, 1));
            form.writeValueToRecord(name);
            // A progress bar moves while the long script that sets it still runs.
            if (object->kind == FormObjectKind::progress)
                redrawWithoutRunningAnything();
            return call.undefined();
        });
    defineFormFunction(QStringLiteral("__formGetFlag"), window, Neutral::falseValue,
                       [this](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           // A timer is enabled while it runs.
                           if (call.text(1) == QLatin1String("enabled") && isTimer(form, name))
                               return call.make(timers(form).isRunning(name));
                           // An object without state answers false for both flags, so reading a
                           // flag of an unknown name does not throw.
                           const FormInstance::ObjectState *state = form.state(name);
                           if (!state)
                               return call.make(false);
                           // Only "visible" is compared. Any other flag name reads the enabled
                           // state, and `__formSetFlag` makes the same split, so the two must be
                           // changed together.
                           return call.make(call.text(1) == QLatin1String("visible") ? state->isVisible
                                                                                     : state->isEnabled);
                       });
    defineFormFunction(QStringLiteral("__formSetFlag"), window, Neutral::undefinedValue,
                       [this](NativeCall &call, FormInstance &form) {
                           // A timer is handled apart only for "enabled", where the change goes to
                           // the window's timers. Its "visible" flag is stored in the window like
                           // that of any other object.
                           const QString name = call.text(0);
                           if (call.text(1) == QLatin1String("enabled") && isTimer(form, name))
                               timers(form).setEnabled(call.boolean(2), name);
                           else if (call.text(1) == QLatin1String("visible"))
                               form.setVisible(name, call.boolean(2));
                           else
                               form.setEnabled(name, call.boolean(2));
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formGetRequired"), window, Neutral::falseValue,
                       [this](NativeCall &call, FormInstance &form) {
                           // Whether an object is required is worked out at each call from its
                           // design, the window and the schema, so the answer follows changes in
                           // the window. An unknown name is not required.
                           const std::optional<FormObject> object = form.definition().object(call.text(0));
                           return call.make(object && FormValidation::isRequired(*object, form, m_session->schema()));
                       });
    defineFormFunction(QStringLiteral("__formSetRequired"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           if (!form.state(name))
                               return call.undefined();
                           // Three outcomes are kept apart: null takes the script's choice away so
                           // that the design decides again, while true and false both set a choice
                           // that stands in place of the design.
                           if (call.isUndefined(1) || call.isNull(1)) {
                               form.setRequirement(name, std::nullopt);
                               return call.undefined();
                           }
                           // Only booleans and numbers can make an object required. A text such as
                           // "yes" makes it optional, although JavaScript itself would take any
                           // text that is not empty as true.
                           const bool required = (call.isBoolean(1) || call.isNumber(1)) && call.boolean(1);
                           form.setRequirement(name, required ? FormObjectRequirement::required
                                                              : FormObjectRequirement::optional);
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formMarkProblem"), window, Neutral::undefinedValue,
                       [this](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           if (!form.state(name))
                               return call.undefined();
                           std::optional<QString> problem;
                           // The problem stays unset for null, for an empty text and for a value
                           // that is no text. Marking with none is how a script takes an earlier
                           // mark away.
                           if (call.isString(1) && !call.text(1).isEmpty())
                               problem = call.text(1);
                           form.mark(name, problem);
                           // Taking a mark away leaves the view and the cursor where they are.
                           // When a problem is set, the object is revealed first, so that it shows
                           // by the time the cursor goes to it.
                           if (problem) {
                               reveal(name, form);
                               form.putCursor(name);
                           }
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formGetStyle"), window, Neutral::nullValue,
                       [this](NativeCall &call, FormInstance &form) -> JSValueRef {
                           const QString name = call.text(0);
                           const std::optional<FormObject> object = form.definition().object(name);
                           if (!object)
                               return call.null();
                           // A script's choice, else the designer's, else the kind's default.
                           std::optional<ObjectStyle> style;
                           // A style chosen by a script ends the search: if its id is no longer
                           // known, the answer is null and the design is not asked.
                           if (const FormInstance::ObjectState *state = form.state(name); state && state->styleID) {
                               style = styles.style(state->styleID);
                           } else {
                               // Here a missing style does lead on. With no designed style, or one
                               // whose id is not known, the default of the object's kind is tried,
                               // and if there is none either, the answer is null.
                               style = styles.style(object->settings.styleID);
                               if (!style && styles.kindDefaults.contains(object->kind.rawValue()))
                                   style = styles.style(std::optional(styles.kindDefaults.value(object->kind.rawValue())));
                           }
                           return style ? call.make(style->name) : call.null();
                       });
    defineFormFunction(
        QStringLiteral("__formSetStyle"), window, Neutral::undefinedValue,
        [this](NativeCall &call, FormInstance &form) {
            const QString name = call.text(0);
            if (!form.state(name))
                throw BrevastolError(QStringLiteral("This form has no object called “%@”."), {name});
            if (!call.isString(1) || call.text(1).isEmpty()) {
                // The designed look comes back.
                form.setStyleID(name, std::nullopt);
                return call.undefined();
            }
            const QString styleName = call.text(1);
            // Scripts name a style by its name, while the design and the window keep ids. The name
            // is looked up once, here, and must match a style of the project.
            const std::optional<ObjectStyle> style = styles.style(styleName);
            if (!style) {
                QStringList names;
                for (const ObjectStyle &each : std::as_const(styles.styles))
                    names.append(each.name);
                // Sorted so that the list in the message has a steady order. With the styles
                // "Title" and "Accent" the sentence ends in "It has: Accent, Title."
                std::sort(names.begin(), names.end());
                // Composed in English: it names the designer's own styles.
                const QString sentence =
                    names.isEmpty()
                        ? QStringLiteral("This project has no style called “") + styleName
                              + QStringLiteral("” — it has no styles at all.")
                        : QStringLiteral("This project has no style called “") + styleName
                              + QStringLiteral("”. It has: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
                throw BrevastolError(sentence);
            }
            // The id is stored and not the name the script gave, since `__formGetStyle` looks the
            // window's choice up by id.
            form.setStyleID(name, style->id);
            return call.undefined();
        });
    defineFormFunction(QStringLiteral("__formGetPageFlag"), window, Neutral::falseValue,
                       [](NativeCall &call, FormInstance &form) {
                           // Pages have their state in the same place as objects, under a key made
                           // from the strip and the page. A page name alone would not do, as two
                           // strips can each have a page of that name.
                           const FormInstance::ObjectState *state =
                               form.state(FormInstance::pageKey(call.text(0), call.text(1)));
                           if (!state)
                               return call.make(false);
                           return call.make(call.text(2) == QLatin1String("visible") ? state->isVisible
                                                                                     : state->isEnabled);
                       });
    defineFormFunction(
        QStringLiteral("__formSetPageFlag"), window, Neutral::undefinedValue,
        [](NativeCall &call, FormInstance &form) {
            const QString strip = call.text(0);
            const QString page = call.text(1);
            const QString key = FormInstance::pageKey(strip, page);
            if (!form.state(key))
                throw BrevastolError(QStringLiteral("“%@” has no page called “%@”."), {strip, page});
            // The third argument names the flag and the fourth carries its new value, one place
            // further than in `__formSetFlag`, because a page needs two names.
            const bool on = call.boolean(3);
            if (call.text(2) != QLatin1String("visible")) {
                form.setEnabled(key, on);
                return call.undefined();
            }
            form.setVisible(key, on);
            // Only hiding the page in front calls for a move. Showing a page, or hiding one in the
            // background, leaves the strip where it is.
            if (on || form.currentPage(strip) != page)
                return call.undefined();
            // The strip moves to the first other page that shows, in design order.
            FormValue shown;
            const std::optional<FormObject> tabs = form.definition().object(strip);
            // With the pages A, B and C, B hidden and A in front, hiding A leads to C. Only
            // visibility counts, so a page that is disabled but shows can be chosen.
            for (const TabPage &each : tabs ? tabs->settings.pages.value_or(QList<TabPage>()) : QList<TabPage>()) {
                const FormInstance::ObjectState *state = form.state(FormInstance::pageKey(strip, each.name));
                if (each.name != page && state && state->isVisible) {
                    shown = FormValue(each.name);
                    break;
                }
            }
            // If no other page shows, `shown` is still empty and the strip is left without a
            // current page.
            form.setValue(strip, shown);
            return call.undefined();
        });
}

// MARK: Lists and charts

QList<RecordPointer> ApplicationRuntime::recordsOf(const ScriptValue &list) const
{
    QList<RecordPointer> records;
    if (!list.isArray())
        return records;
    // The length is read once, before the loop, and the entries are then fetched by their index as
    // property names. A value that is no array has already been answered with an empty list.
    const qint64 count = qint64(list.property(QStringLiteral("length")).toNumber());
    for (qint64 index = 0; index < count; ++index) {
        try {
            records.append(m_bridge->record(list.property(QString::number(index)).value()));
        } catch (const BrevastolError &) {
            // Entries that are no records are passed over.
        }
    }
    return records;
}

// Empty and deleted records are left out, so the script may get fewer objects than there are
// records in the list. The order of the others is kept.
QVariantList ApplicationRuntime::scriptObjects(const QList<RecordPointer> &records)
{
    QVariantList objects;
    for (const RecordPointer &record : records) {
        if (record && !record->isDeleted)
            objects.append(valueForJavaScript(FormValue(record)));
    }
    return objects;
}

void ApplicationRuntime::installListFunctions(const QPointer<FormInstance> &window)
{
    defineFormFunction(QStringLiteral("__formListShow"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           std::optional<Query> query;
                           try {
                               query = QueryDescriptor::query(call.variant(1));
                           } catch (const BrevastolError &) {
                               // A query that cannot be read: the object shows what its design says.
                           }
                           // Set before the reload is requested, so that the reload finds the new
                           // query. An unreadable query is stored as none, which is also what
                           // `__formListReload` does.
                           form.setListQuery(name, query);
                           form.requestListReload(name);
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formChartShow"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           QList<ChartData::Slice> series;
                           // Anything but a list gives an empty series, which is still a series:
                           // the chart has been told to show nothing. Only `__formListReload`
                           // takes the series away altogether.
                           const QVariant entries = call.variant(1);
                           if (entries.metaType() == QMetaType::fromType<QVariantList>()) {
                               for (const QVariant &entry : entries.toList()) {
                                   const QVariantMap fields = entry.toMap();
                                   // An entry without a category gets an empty label, and one that
                                   // is no object at all becomes an empty label with the value 0.
                                   // No entry is dropped, so the chart has as many slices as the
                                   // script gave.
                                   series.append({fields.value(QStringLiteral("category")).toString(),
                                                  chartValue(fields.value(QStringLiteral("value")))});
                               }
                           }
                           form.setChartSeries(name, series);
                           form.requestListReload(name);
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formListReload"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           // Both the query and the series are cleared, because the name may
                           // belong to a list or a chart and this native does not look which.
                           form.setListQuery(name, std::nullopt);
                           form.setChartSeries(name, std::nullopt);
                           form.requestListReload(name);
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formListRefresh"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           // Unlike `__formListReload`, this keeps the query or series that a
                           // script has set and only asks for it to be loaded again.
                           form.requestListReload(call.text(0));
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formCalendarRefresh"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           form.requestCalendarReload(call.text(0));
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formListSelection"), window, Neutral::emptyArray,
                       [this](NativeCall &call, FormInstance &form) {
                           return call.make(QVariant(scriptObjects(form.listSelection(call.text(0)))));
                       });
    defineFormFunction(QStringLiteral("__formListSelect"), window, Neutral::undefinedValue,
                       [this](NativeCall &call, FormInstance &form) {
                           QList<QUuid> ids;
                           // The selection is passed on as ids. Entries that are no records have
                           // been dropped by then, so an empty array, or a value that is no array,
                           // asks for an empty selection.
                           for (const RecordPointer &record : recordsOf(call.value(1)))
                               ids.append(record->id());
                           form.requestListSelection(call.text(0), ids);
                           return call.undefined();
                       });
    defineFormFunction(
        QStringLiteral("__formListSelectAll"), window, Neutral::undefinedValue,
        [](NativeCall &call, FormInstance &form) {
            const QString name = call.text(0);
            const std::optional<FormObject> object = form.definition().object(name);
            // A setting that was never made counts as one row at a time. An unknown name ends in
            // the same error, since there is no object that would allow more.
            if (!object || !object->settings.allowsMultipleSelection.value_or(false)) {
                throw BrevastolError(
                    QStringLiteral("“%@” shows one row at a time, so selectAll() has nothing to do. Switch on “Allow selecting several rows” in the inspector first."),
                    {name});
            }
            form.requestSelectingEveryRow(name);
            return call.undefined();
        });
}

// MARK: Calendars

void ApplicationRuntime::installCalendarFunctions(const QPointer<FormInstance> &window)
{
    // Requests kept in the window: the calendar takes them up when it next draws.
    defineFormFunction(QStringLiteral("__formCalendarShowDate"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           // A value that is no valid date changes nothing and requests no reload,
                           // so the calendar stays where it is.
                           if (const std::optional<QDateTime> when = dateOf(call.variant(1))) {
                               form.setCalendarDate(name, when);
                               form.requestCalendarReload(name);
                           }
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formCalendarSetView"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           // A text that names no view gives none, just like a value that is no
                           // text, and the current view is kept without an error.
                           const std::optional<CalendarViewKind> view =
                               call.isString(1) ? CalendarViewKind::fromRawValue(call.text(1)) : std::nullopt;
                           if (view) {
                               form.setCalendarView(name, view);
                               form.requestCalendarReload(name);
                           }
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formCalendarDate"), window, Neutral::nullValue,
                       [](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           // The calendar on screen knows best, since the user may have moved it.
                           // Before there is one, the date a script asked for is answered, so a
                           // script can read back what it has just set.
                           if (const auto calendar = CalendarControl::of(form, name))
                               return call.make(QVariant(calendar->anchor()));
                           const std::optional<QDateTime> asked = form.calendarDate(name);
                           return asked ? call.make(QVariant(*asked)) : call.null();
                       });
    defineFormFunction(QStringLiteral("__formCalendarView"), window, Neutral::nullValue,
                       [](NativeCall &call, FormInstance &form) {
                           const QString name = call.text(0);
                           // Follows the same order as the date: first the calendar on screen,
                           // then the view that a script has asked for but no calendar shows yet.
                           if (const auto calendar = CalendarControl::of(form, name))
                               return call.make(calendar->view().rawValue());
                           const std::optional<CalendarViewKind> asked = form.calendarView(name);
                           return asked ? call.make(asked->rawValue()) : call.undefined();
                       });

    // Questions and commands for the calendar on screen; without one they find nothing.
    defineFormFunction(QStringLiteral("__formCalendarAppointments"), window, Neutral::emptyArray,
                       [this](NativeCall &call, FormInstance &form) {
                           const auto calendar = CalendarControl::of(form, call.text(0));
                           return call.make(QVariant(calendar ? scriptObjects(calendar->recordsInOrder()) : QVariantList()));
                       });
    defineFormFunction(QStringLiteral("__formCalendarRange"), window, Neutral::nullValue,
                       [](NativeCall &call, FormInstance &form) {
                           const auto calendar = CalendarControl::of(form, call.text(0));
                           return calendar ? call.make(QVariant(interval(calendar->visible()))) : call.null();
                       });
    defineFormFunction(QStringLiteral("__formCalendarFreeSlots"), window, Neutral::emptyArray,
                       [](NativeCall &call, FormInstance &form) {
                           const auto calendar = CalendarControl::of(form, call.text(0));
                           if (!calendar)
                               return call.make(QVariant(QVariantList()));
                           const double asked = call.isNumber(1) ? call.number(1) : 30;
                           // Fractions are cut off, so 45.9 asks for 45 minutes, and NaN or an
                           // infinity falls back to 30. The limits of one million either way keep
                           // the number inside the range of an int, beyond which the conversion
                           // would be undefined.
                           const int minutes = std::isfinite(asked) ? int(std::clamp(std::trunc(asked), -1e6, 1e6)) : 30;
                           std::optional<QString> lane;
                           // An empty text counts as no lane given, the same as leaving the
                           // argument out.
                           if (call.isString(2) && !call.text(2).isEmpty())
                               lane = call.text(2);
                           QVariantList free;
                           for (const DateInterval &slot : calendar->freeSlots(minutes, lane))
                               free.append(interval(slot));
                           return call.make(QVariant(free));
                       });
    defineFormFunction(QStringLiteral("__formCalendarFile"), window, Neutral::nullValue,
                       [this](NativeCall &call, FormInstance &form) -> JSValueRef {
                           const auto calendar = CalendarControl::of(form, call.text(0));
                           if (!calendar)
                               return call.null();
                           const ScriptValue given = call.value(1);
                           // An array decides even when it is empty: the file then has no entries.
                           // Only when no array is given do the calendar's own records go into it,
                           // in their order.
                           const QList<RecordPointer> records =
                               given.isArray() ? recordsOf(given) : calendar->recordsInOrder();
                           // Read once, so that the file's dates and the time written into its
                           // contents are the same moment, and in UTC, so that they do not depend
                           // on the machine's time zone.
                           const QDateTime now = QDateTime::currentDateTimeUtc();
                           StoredFile file;
                           file.name = CalendarFile::fileName();
                           file.type = QStringLiteral("ics");
                           file.created = now;
                           file.modified = now;
                           file.bytes = CalendarFile::data(calendar->calendarEntries(records), now,
                                                           QStringLiteral("Brevastol"));
                           return call.make(QVariant::fromValue(m_bridge->javaScriptObject(file)));
                       });
    defineFormFunction(QStringLiteral("__formCalendarMark"), window, Neutral::undefinedValue,
                       [this](NativeCall &call, FormInstance &form) {
                           const auto calendar = CalendarControl::of(form, call.text(0));
                           // Without a calendar the argument is not even looked at, and a value
                           // that is no record is passed over in silence. Marking is a hint on
                           // screen, so neither case stops the script.
                           const RecordPointer record = calendar ? recordOrNone(call, 1) : RecordPointer();
                           if (record) {
                               // A third argument that is no text is handed on as none. An empty
                               // text is still a text here, other than in `__formMarkProblem`.
                               calendar->markAsProblem(record, call.isString(2) ? std::optional(call.text(2))
                                                                                : std::nullopt);
                           }
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formCalendarReveal"), window, Neutral::undefinedValue,
                       [this](NativeCall &call, FormInstance &form) {
                           const auto calendar = CalendarControl::of(form, call.text(0));
                           if (const RecordPointer record = calendar ? recordOrNone(call, 1) : RecordPointer())
                               calendar->reveal(record);
                           return call.undefined();
                       });
    defineFormFunction(QStringLiteral("__formCalendarScrollTo"), window, Neutral::undefinedValue,
                       [](NativeCall &call, FormInstance &form) {
                           const auto calendar = CalendarControl::of(form, call.text(0));
                           const std::optional<QDateTime> when = dateOf(call.variant(1));
                           if (calendar && when)
                               calendar->scrollIntoView(*when);
                           return call.undefined();
                       });
    defineFormFunction(
        QStringLiteral("__formCalendarNew"), window, Neutral::undefinedValue,
        [](NativeCall &call, FormInstance &form) {
            const QString name = call.text(0);
            const auto calendar = CalendarControl::of(form, name);
            const std::optional<QDateTime> from = dateOf(call.variant(1));
            // Both a calendar on screen and a valid start are needed. The end may be missing, as
            // it can be worked out from the start.
            if (!calendar || !from)
                return call.undefined();
            std::optional<QDateTime> to = dateOf(call.variant(2));
            if (!to) {
                const std::optional<FormObject> object = form.definition().object(name);
                // The designed length is in minutes and addSecs counts seconds: 45 minutes from
                // 9:00 add 2700 seconds and end at 9:45. The 60 applies only when the design has
                // no object of this name.
                const qint64 minutes = object ? object->settings.defaultAppointmentMinutes() : 60;
                to = from->addSecs(minutes * 60);
            }
            calendar->createAppointment(*from, *to, std::nullopt);
            return call.undefined();
        });
}

// For natives in which a wrong argument should just do nothing. `__formLoad` and `__formSetValue`
// ask the bridge themselves, because there the script has to learn of the mistake.
RecordPointer ApplicationRuntime::recordOrNone(const NativeCall &call, size_t index) const
{
    try {
        return m_bridge->record(call.argument(index));
    } catch (const BrevastolError &) {
        // Only the bridge's own kind of error means "not a record". Any other exception passes
        // through to the caller.
        return {};
    }
}

} // namespace brevastol
