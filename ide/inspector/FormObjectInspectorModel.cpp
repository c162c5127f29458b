/*
 * Turns one form of the workspace, and the objects on it, into group headers, script rows and
 * symbol lookups, and carries edits back. Reads start from m_formName: form() finds the form,
 * object() searches it by id, and the group builders condense the result into a short essence
 * text. Object edits funnel through updateObject(), which hands a change function to the
 * workspace, so a caller has to read again to see the result. Group ids and default expansion
 * appear both in the builders and in groupDefaults(), and the two have to stay in agreement.
 */
#include "inspector/FormObjectInspectorModel.h"

#include "FormModel/Look/StyleSheet.h"
#include "FormModel/TabPage.h"
#include "Support/RuntimeText.h"
#include "inspector/InspectorAccent.h"
#include "workspace/EditorTab.h"
#include "workspace/ProjectWorkspace.h"

#include <cmath>
#include <limits>

namespace brevastol {

namespace {

// Sits between the parts of an essence, both in the appearance group and in behaviorEssence().
const QString separator = QStringLiteral(" · ");

// Fills the header fields of a group. The title, essence and help arrive already translated, since
// nothing here calls T(); the id is a fixed key and stays untranslated.
InspectorGroup shell(const QString &id, const QString &title, const QColor &accent, const QString &essence,
                     bool defaultExpanded, std::optional<QString> help = std::nullopt)
{
    InspectorGroup group;
    group.id = id;
    group.title = title;
    group.accent = accent;
    group.essence = essence;
    group.defaultExpanded = defaultExpanded;
    group.help = std::move(help);
    return group;
}

// Both pointers lead to string literals, so a KindGroup can be copied freely and owns nothing. The
// title is the source text, which kindGroup() passes through T() when it builds the group.
struct KindGroup {
    const char *id;
    const char *title;
};

// The group of an object's own kind; none for the kinds that have only the common groups.
std::optional<KindGroup> kindGroupOf(FormObjectKind kind)
{
    // Kinds with the same settings share one id: a popup menu, a radio group and a segmented
    // control all give "object.kind.choices", a slider and a stepper "object.kind.range". The
    // switch has no default on purpose of listing: a new kind needs a line here, or it falls to
    // the return below and gets no group of its own.
    switch (kind) {
    case FormObjectKind::passwordField: return KindGroup{"object.kind.password", "Password"};
    case FormObjectKind::numberField: return KindGroup{"object.kind.number", "Number"};
    case FormObjectKind::dateField: return KindGroup{"object.kind.date", "Date"};
    case FormObjectKind::popupMenu:
    case FormObjectKind::radioGroup:
    case FormObjectKind::segmented: return KindGroup{"object.kind.choices", "Choices"};
    case FormObjectKind::recordField: return KindGroup{"object.kind.recordField", "Record picker"};
    case FormObjectKind::image: return KindGroup{"object.kind.picture", "Picture"};
    case FormObjectKind::list: return KindGroup{"object.kind.list", "List"};
    case FormObjectKind::tabs: return KindGroup{"object.kind.pages", "Pages"};
    case FormObjectKind::progress: return KindGroup{"object.kind.progress", "Progress"};
    case FormObjectKind::timer: return KindGroup{"object.kind.timer", "Timer"};
    case FormObjectKind::slider:
    case FormObjectKind::stepper: return KindGroup{"object.kind.range", "Range"};
    case FormObjectKind::searchField: return KindGroup{"object.kind.search", "Search"};
    case FormObjectKind::chart: return KindGroup{"object.kind.chart", "Chart"};
    case FormObjectKind::calendar: return KindGroup{"object.kind.calendar", "Calendar"};
    case FormObjectKind::textField:
    case FormObjectKind::textArea:
    case FormObjectKind::checkbox:
    case FormObjectKind::label:
    case FormObjectKind::button:
    case FormObjectKind::box:
    case FormObjectKind::separator:
    case FormObjectKind::fileWell:
    case FormObjectKind::card:
    case FormObjectKind::sparkline: return std::nullopt;
    }
    // Reached by a kind that matches no case above; it is treated like a kind without a group.
    return std::nullopt;
}

} // namespace

// The fixed ids come first, then the kind groups in the order in which allCases() first yields
// them. The flags repeat what the builders pass to shell(), so a group whose default changes has
// to change in both places.
QList<std::pair<QString, bool>> FormObjectInspectorModel::groupDefaults()
{
    // Behavior of an object has two ids because its default depends on the object: closed without
    // code, open with it. behaviorGroup() picks between them.
    QList<std::pair<QString, bool>> defaults{
        {QStringLiteral("form.window"), true},         {QStringLiteral("form.background"), true},
        {QStringLiteral("form.behavior"), false},      {QStringLiteral("form.variables"), false},
        {QStringLiteral("object.content"), true},      {QStringLiteral("object.appearance"), true},
        {QStringLiteral("object.layout"), false},      {QStringLiteral("object.behavior"), false},
        {QStringLiteral("object.behavior.scripted"), true}};
    QStringList kindIDs;
    // Several kinds can map to one id, so an id already collected is skipped. Popup menu, radio
    // group and segmented control together add a single "object.kind.choices".
    for (FormObjectKind kind : FormObjectKind::allCases()) {
        if (const std::optional<KindGroup> group = kindGroupOf(kind); group && !kindIDs.contains(QLatin1String(group->id)))
            kindIDs.append(QLatin1String(group->id));
    }
    // Kind groups start expanded, as kindGroup() also says.
    for (const QString &id : kindIDs)
        defaults.append({id, true});
    return defaults;
}

// The workspace is held by reference and has to outlive the model. The name is not checked here;
// one without a form simply makes form() return null.
FormObjectInspectorModel::FormObjectInspectorModel(ProjectWorkspace &workspace, QString formName)
    : m_workspace(workspace), m_formName(std::move(formName))
{
}

// The pointer leads into the workspace's forms. Use it at once and do not keep it across a call
// that changes them.
const FormDefinition *FormObjectInspectorModel::form() const
{
    const auto &forms = m_workspace.forms();
    const auto found = forms.constFind(m_formName);
    return found == forms.cend() ? nullptr : &*found;
}

// Returns a copy, so changing the result does not touch the form; edits go through updateObject().
// The search is linear and ends at the first match, the same object that updateObject() would
// change.
std::optional<FormObject> FormObjectInspectorModel::object(const std::optional<QString> &id) const
{
    const FormDefinition *edited = form();
    if (!id || !edited)
        return std::nullopt;
    for (const FormObject &each : edited->objects) {
        if (each.id == *id)
            return each;
    }
    return std::nullopt;
}

// --- Groups

QList<InspectorGroup> FormObjectInspectorModel::formGroups() const
{
    const FormDefinition *edited = form();
    if (!edited)
        return {};
    // A form without a variables list and one with an empty list both count 0 and read "none".
    const qsizetype variables = edited->variables ? edited->variables->size() : 0;
    return {
        shell(QStringLiteral("form.window"), T(QStringLiteral("Window")), InspectorAccent::window(),
              windowEssence(*edited), true,
              T(QStringLiteral("A form's window type is part of its design, not something code decides. That way, "
                               "reading the form tells you how it behaves."))),
        shell(QStringLiteral("form.background"), T(QStringLiteral("Background")), InspectorAccent::appearance(),
              edited->background ? T(QStringLiteral("custom")) : T(QStringLiteral("system")), true),
        shell(QStringLiteral("form.behavior"), T(QStringLiteral("Behavior")), InspectorAccent::behavior(),
              T(QStringLiteral("%@ events"), QString::number(FormEvent::formEvents().size())), false),
        shell(QStringLiteral("form.variables"), T(QStringLiteral("Variables")), InspectorAccent::behavior(),
              variables > 0 ? QString::number(variables) : T(QStringLiteral("none")), false,
              T(QStringLiteral("form.variable.… — what this window remembers while it is open. Declaring a name buys "
                               "completion, a starting value and a checker that can spot a typo; an undeclared name "
                               "still works."))),
    };
}

// The order of the list is content, the kind's own group if it has one, appearance, layout,
// behavior. The kind group is the one entry that may be missing, so a group's position is no key;
// use its id.
QList<InspectorGroup> FormObjectInspectorModel::objectGroups(const FormObject &object) const
{
    QList<InspectorGroup> groups{contentGroup(object)};
    if (std::optional<InspectorGroup> kind = kindGroup(object))
        groups.append(std::move(*kind));
    groups.append(appearanceGroup(object));
    groups.append(layoutGroup(object));
    groups.append(behaviorGroup(object));
    return groups;
}

InspectorGroup FormObjectInspectorModel::contentGroup(const FormObject &object) const
{
    // A binding wins over the object's text, even when the binding is present but empty. With
    // neither, the essence is empty.
    return shell(QStringLiteral("object.content"), T(QStringLiteral("Content")), InspectorAccent::content(),
                 object.binding ? *object.binding : object.text.value_or(QString()), true);
}

std::optional<InspectorGroup> FormObjectInspectorModel::kindGroup(const FormObject &object) const
{
    // The same table feeds groupDefaults(), so an id built here is also listed there.
    const std::optional<KindGroup> kind = kindGroupOf(object.kind);
    if (!kind)
        return std::nullopt;
    QString essence;
    // Three kinds have something to count or name; for the others the essence stays empty. Missing
    // columns or pages count as 0, so a new list reads "0 columns".
    switch (object.kind) {
    case FormObjectKind::list:
        essence = T(QStringLiteral("%@ columns"),
                    QString::number(object.settings.columns ? object.settings.columns->size() : 0));
        break;
    case FormObjectKind::tabs:
        essence = T(QStringLiteral("%@ pages"), QString::number(object.settings.pages ? object.settings.pages->size() : 0));
        break;
    case FormObjectKind::calendar:
        essence = object.settings.calendarFrom ? T(QStringLiteral("from %@"), *object.settings.calendarFrom)
                                               : T(QStringLiteral("no “from” field"));
        break;
    default:
        break;
    }
    return shell(QLatin1String(kind->id), T(QLatin1String(kind->title)), InspectorAccent::kind(), essence, true);
}

InspectorGroup FormObjectInspectorModel::appearanceGroup(const FormObject &object) const
{
    const StyleSheet &styles = m_workspace.styles();
    // The style named by the object governs; if that lookup finds none, the default style of the
    // kind takes its place. appearanceAccessoryTitle() repeats this choice, and the two have to
    // match so that the header and its button name the same style.
    std::optional<ObjectStyle> governing = styles.style(object.settings.styleID);
    if (!governing)
        governing = styles.defaultStyle(object.kind);
    QString essence;
    // With a governing style the essence is its name and the number of settings that differ, for
    // example "Heading · 2 changed". A font size of the object's own is not shown in that case, as
    // it is looked at only when no style governs.
    if (governing) {
        essence = governing->name;
        if (const int overrides = styles.overrides(object.settings, object.kind); overrides > 0)
            essence += separator + T(QStringLiteral("%@ changed"), QString::number(overrides));
    } else if (object.settings.fontSize) {
        // The fraction is dropped, so 12.5 reads "12 pt".
        essence = T(QStringLiteral("%@ pt"), QString::number(wholeNumber(*object.settings.fontSize)));
    } else {
        essence = T(QStringLiteral("system"));
    }
    return shell(QStringLiteral("object.appearance"), T(QStringLiteral("Appearance")), InspectorAccent::appearance(),
                 essence, true,
                 T(QStringLiteral("A style is the base and anything set here is an exception to it. Left empty, each "
                                  "follows the style, and then the system.")));
}

std::optional<QString> FormObjectInspectorModel::appearanceAccessoryTitle(const FormObject &object) const
{
    // Without appearance of its own the object has nothing to give up, so there is no button and
    // no style lookup.
    if (!object.settings.hasOwnAppearance())
        return std::nullopt;
    const StyleSheet &styles = m_workspace.styles();
    std::optional<ObjectStyle> governing = styles.style(object.settings.styleID);
    if (!governing)
        governing = styles.defaultStyle(object.kind);
    // The wording tells what the object falls back to: the governing style if there is one, the
    // system's look otherwise.
    return governing ? T(QStringLiteral("Follow %@"), governing->name) : T(QStringLiteral("Use System"));
}

InspectorGroup FormObjectInspectorModel::layoutGroup(const FormObject &object) const
{
    return shell(QStringLiteral("object.layout"), T(QStringLiteral("Layout")), InspectorAccent::layout(),
                 layoutEssence(object), false);
}

InspectorGroup FormObjectInspectorModel::behaviorGroup(const FormObject &object) const
{
    // Both row lists are built afresh, and each row asks the workspace whether its script has
    // code. The count is therefore current, at the price of one query per event and per script
    // action.
    const QList<EventRow> events = objectEventRows(object);
    const QList<ScriptActionRow> actions = scriptActionRows(object);
    int scripted = 0;
    for (const EventRow &row : events)
        scripted += row.hasCode ? 1 : 0;
    for (const ScriptActionRow &row : actions)
        scripted += row.hasCode ? 1 : 0;
    // Candidates are the scripts the object could have. With 2 events and 1 script action, one of
    // them written, scripted is 1 and candidates 3, which reads "1 of 3 scripted".
    const int candidates = int(events.size() + actions.size());
    // The first script with code changes the group's id as well as its default expansion. Code
    // that looks for this group by id has to accept both ids.
    return shell(scripted > 0 ? QStringLiteral("object.behavior.scripted") : QStringLiteral("object.behavior"),
                 T(QStringLiteral("Behavior")), InspectorAccent::behavior(),
                 behaviorEssence(scripted, candidates, object.isVisible, object.isEnabled), scripted > 0);
}

// Converting a double outside the range of qint64 is undefined behavior in C++, so the ends are
// dealt with before the cast. Truncation goes toward zero: 10.9 gives 10 and -3.7 gives -3.
qint64 FormObjectInspectorModel::wholeNumber(double value)
{
    // Has to come first: comparisons with NaN are false, so it would pass both range checks and
    // reach the cast.
    if (std::isnan(value))
        return 0;
    // 2^63 is the first double beyond the range; every double below it truncates safely.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    // The comparison is strict because -2^63 is itself a valid qint64 and converts exactly.
    // Negative infinity ends here, positive infinity in the check above.
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

QString FormObjectInspectorModel::windowEssence(const FormDefinition &form)
{
    return QString::number(wholeNumber(form.width)) + QStringLiteral("×") + QString::number(wholeNumber(form.height));
}

QString FormObjectInspectorModel::layoutEssence(const FormObject &object)
{
    // An object at 10.9, -3.7 with size 120 by 24.5 reads "x 10 y -3 · 120×24". The arguments are
    // numbers, so none can bring in a placeholder that a later arg() would fill.
    return QStringLiteral("x %1 y %2 · %3×%4")
        .arg(wholeNumber(object.x))
        .arg(wholeNumber(object.y))
        .arg(wholeNumber(object.width))
        .arg(wholeNumber(object.height));
}

QString FormObjectInspectorModel::behaviorEssence(int scripted, int candidates, bool isVisible, bool isEnabled)
{
    // The counts give at most one part: the scripted form if there is code, else the plain number
    // of events, else nothing. One script of three on a hidden object reads "1 of 3 scripted ·
    // hidden"; an object with no candidates that is visible and enabled gives an empty text.
    QStringList parts;
    if (scripted > 0)
        parts.append(T(QStringLiteral("%@ of %@ scripted"), QString::number(scripted), QString::number(candidates)));
    else if (candidates >= 1)
        parts.append(T(QStringLiteral("%@ events"), QString::number(candidates)));
    if (!isVisible)
        parts.append(T(QStringLiteral("hidden")));
    if (!isEnabled)
        parts.append(T(QStringLiteral("disabled")));
    return parts.join(separator);
}

// --- Scripts

QString FormObjectInspectorModel::formEventFile(FormEvent event)
{
    return QStringLiteral("form.") + event.rawValue() + QStringLiteral(".js");
}

// The name is built from the object's current name, so after a rename the rows look for files
// under the new name.
QString FormObjectInspectorModel::objectEventFile(const QString &objectName, FormEvent event)
{
    return objectName + QLatin1Char('.') + event.rawValue() + QStringLiteral(".js");
}

QList<ScriptAction> FormObjectInspectorModel::scriptActions(const FormObject &object)
{
    QList<ScriptAction> actions;
    // Actions of another kind, and script actions that yield no file, are left out. They therefore
    // appear neither in the rows nor in the candidates that behaviorGroup() counts.
    for (const RowAction &action : object.settings.rowActions.value_or(QList<RowAction>())) {
        if (action.kind != RowActionKind::script)
            continue;
        const std::optional<QString> file = action.scriptFile(object.name);
        if (!file)
            continue;
        actions.append({action.effectiveTitle(), action.effectiveSymbol(), *file});
    }
    return actions;
}

QList<FormObjectInspectorModel::EventRow> FormObjectInspectorModel::formEventRows() const
{
    QList<EventRow> rows;
    for (FormEvent event : FormEvent::formEvents()) {
        const QString file = formEventFile(event);
        rows.append({event, file, m_workspace.scriptHasCode(m_formName, file), event.canVeto()});
    }
    return rows;
}

QList<FormObjectInspectorModel::EventRow> FormObjectInspectorModel::objectEventRows(const FormObject &object) const
{
    QList<EventRow> rows;
    // The events come from the object's kind, so two objects of one kind have the same rows apart
    // from the file names and the code state.
    for (FormEvent event : object.kind.events()) {
        const QString file = objectEventFile(object.name, event);
        rows.append({event, file, m_workspace.scriptHasCode(m_formName, file), event.canVeto()});
    }
    return rows;
}

QList<FormObjectInspectorModel::ScriptActionRow> FormObjectInspectorModel::scriptActionRows(const FormObject &object) const
{
    QList<ScriptActionRow> rows;
    for (const ScriptAction &action : scriptActions(object)) {
        const bool hasCode = m_workspace.scriptHasCode(m_formName, action.file);
        rows.append({action, hasCode, hasCode ? action.file : action.file + T(QStringLiteral(" — not written yet"))});
    }
    return rows;
}

void FormObjectInspectorModel::openEventScript(FormEvent event, const std::optional<QString> &objectName)
{
    m_workspace.openEventScript(event, m_formName, objectName);
}

void FormObjectInspectorModel::openScriptAction(const ScriptAction &action)
{
    // The file is the one scriptActions() worked out when the row was built; it is not derived
    // again from the object.
    m_workspace.openTab(EditorTab::formScript(m_formName, action.file));
}

QString FormObjectInspectorModel::codePath(const FormObject &object)
{
    return QStringLiteral("form.") + object.name;
}

// --- Writing

void FormObjectInspectorModel::updateObject(const QString &id, const std::function<void(FormObject &)> &change)
{
    // The lambda captures by reference, which relies on updateForm() running it before it returns.
    // It stops after the first match, so a second object with the same id stays as it is. For an
    // unknown id the workspace is still called, but change is not.
    m_workspace.updateForm(m_formName, [&](FormDefinition &form) {
        for (FormObject &each : form.objects) {
            if (each.id == id) {
                change(each);
                return;
            }
        }
    });
}

void FormObjectInspectorModel::clearAppearance(const QString &id)
{
    updateObject(id, [](FormObject &object) { object.settings.clearAppearance(); });
}

void FormObjectInspectorModel::setIncludesTime(const QString &id, bool includesTime)
{
    updateObject(id, [includesTime](FormObject &object) { object.settings.includesTime = includesTime; });
}

void FormObjectInspectorModel::revealObject(const FormObject &object)
{
    // The object is passed on by name here, not by id as in the writing methods.
    m_workspace.setRevealFormObject(object.name);
}

void FormObjectInspectorModel::duplicateForm()
{
    // m_formName stays as it is, so the model goes on showing the original and not the copy.
    m_workspace.duplicateForm(m_formName);
}

void FormObjectInspectorModel::deleteForm()
{
    // The name is kept afterwards. Once the workspace no longer holds the form, form() returns
    // null and formGroups() is empty until setFormName() gives another name.
    m_workspace.deleteForm(m_formName);
}

// --- Symbol targets

std::optional<qsizetype> FormObjectInspectorModel::symbolPage(const QString &target)
{
    static const QString prefix = QStringLiteral("page:");
    if (!target.startsWith(prefix))
        return std::nullopt;
    const QStringView digits = QStringView(target).mid(prefix.size());
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong() also accepts a sign. "page:-1" would otherwise give a
    // negative index, which passes the upper bound checks in symbolName() and setSymbolName().
    for (QChar each : digits) {
        if (each < QLatin1Char('0') || each > QLatin1Char('9'))
            return std::nullopt;
    }
    bool isNumber = false;
    // Leading zeros do no harm: "page:007" is page 7. As the text holds digits alone, the
    // conversion can fail only by overflow.
    const qlonglong index = digits.toLongLong(&isNumber);
    // Too many digits for a whole number: a page that no list holds.
    return isNumber ? qsizetype(index) : std::numeric_limits<qsizetype>::max();
}

std::optional<QString> FormObjectInspectorModel::symbolName(const QString &objectID, const QString &target) const
{
    const std::optional<FormObject> found = object(objectID);
    if (!found)
        return std::nullopt;
    const std::optional<qsizetype> page = symbolPage(target);
    // A target that symbolPage() does not recognize means the object's own symbol, whatever its
    // text.
    if (!page)
        return found->settings.symbolName;
    const std::optional<QList<TabPage>> &pages = found->settings.pages;
    // The upper bound is enough, since symbolPage() never returns a negative index. With 3 pages,
    // index 2 is the last one read; 3 and the maximum used for overlong numbers give none.
    if (!pages || *page >= pages->size())
        return std::nullopt;
    return pages->at(*page).symbolName;
}

void FormObjectInspectorModel::setSymbolName(const QString &objectID, const QString &target,
                                             const std::optional<QString> &name)
{
    // The target does not depend on the form, so it is parsed once, before the update.
    const std::optional<qsizetype> page = symbolPage(target);
    updateObject(objectID, [&](FormObject &object) {
        if (!page) {
            // The name is stored as given; an empty optional removes the symbol.
            object.settings.symbolName = name;
            return;
        }
        // The bounds are checked inside the change, against the pages of the object being written,
        // and not against a copy read earlier.
        std::optional<QList<TabPage>> &pages = object.settings.pages;
        if (pages && *page < pages->size())
            (*pages)[*page].symbolName = name;
    });
}

} // namespace brevastol
