/*
 * Turns a table and the developer's choices into a recipe for FormBuilder, and answers the sheet's
 * questions about the result. Derived values are not cached: each getter works from the stored
 * choices, the current schema and forms, and the size settings, so a listener just reads again
 * after changed. start() has to run first, because the names and the items are empty until then.
 * Simple setters store and announce through change(), while item edits build a new list and pass
 * it to setItems(). The preview, the natural size and create() share one recipe function, which
 * keeps what is shown and what is made in step.
 */
#include "formdesigner/FormGeneratorState.h"

#include "Project/SchemaRename.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Support/RuntimeText.h"
#include "workspace/FormGeneration.h"
#include "workspace/ProjectWorkspace.h"

#include <QSet>
#include <QSettings>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Touches the first character alone: "orderLines" becomes "OrderLines", with the inner capital
// kept.
QString upperFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// Blank means empty or made of spaces and tabs. Other white space, such as a line break, counts as
// text here.
bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

// The plain form is for exactly one, so zero reads "0 fields". The noun has to be one that takes a
// bare "s".
QString plural(qsizetype count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// The order matters: paletteIndex() returns a position in this list, so adding, removing or moving
// an entry changes the colour proposed for existing table names.
const QList<FormGeneratorState::PaletteColor> &FormGeneratorState::palette()
{
    static const QList<PaletteColor> colors = {
        {QStringLiteral("Blue"), QStringLiteral("#2F6BFF")},   {QStringLiteral("Teal"), QStringLiteral("#12907F")},
        {QStringLiteral("Violet"), QStringLiteral("#7C4DFF")}, {QStringLiteral("Orange"), QStringLiteral("#E8710A")},
        {QStringLiteral("Slate"), QStringLiteral("#5A6B7C")},  {QStringLiteral("Red"), QStringLiteral("#C0392B")},
    };
    return colors;
}

qsizetype FormGeneratorState::paletteIndex(const QString &tableName)
{
    // FNV-1a over the UTF-16 units: Qt's own string hash is seeded per process.
    quint32 hash = 2166136261u;
    for (const QChar c : tableName) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    // The remainder is between 0 and 5 for the six colours, so it is a valid index into palette()
    // for an empty name too.
    return qsizetype(hash % quint32(palette().size()));
}

FormGeneratorState::FormGeneratorState(ProjectWorkspace &workspace, const QString &tableName, Shape initialShape,
                                       QSettings &settings, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_tableName(tableName), m_initialShape(initialShape),
      m_settings(settings)
{
    // Both signals are passed on as changed without touching the choices. A form added elsewhere
    // can therefore turn the current name into a problem, and listeners find out by reading
    // problem() again.
    connect(&workspace, &ProjectWorkspace::schemaChanged, this, &FormGeneratorState::changed);
    connect(&workspace, &ProjectWorkspace::formsChanged, this, &FormGeneratorState::changed);
}

// Fills the members directly instead of through the setters, so listeners hear one change at the
// end and never see half of the proposal.
void FormGeneratorState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_shape = m_initialShape;
    const QString base = upperFirst(SchemaBuilder::singular(m_tableName));
    // Each name is checked against the project's forms, not against the other one; the different
    // endings keep the two apart. With the base "Customer" the proposals are "CustomerSheet" and
    // "CustomerList", or "CustomerSheet2" when the first is taken.
    m_entryName = uniqueFormName(base + QStringLiteral("Sheet"));
    m_listName = uniqueFormName(base + QStringLiteral("List"));
    m_symbolName = FormBuilder::Header::symbol(m_tableName);
    m_color = palette().at(paletteIndex(m_tableName)).hex;
    const QStringList candidates = candidateForms();
    // A form to open is proposed when exactly one is bound to the table. With none or several the
    // choice stays empty, which recipe() treats as opening nothing.
    m_opensForm = candidates.size() == 1 ? candidates.first() : QString();
    // If the table is not found the item list stays empty, and problem() then asks for a ticked
    // field, which blocks Create.
    if (const std::optional<Table> found = table()) {
        for (const QString &name : FormBuilder::offerableFields(*found, m_workspace.schema()))
            m_items.append(FormGeneratorItem::field(name));
    }
    change();
}

// --- The choices

const QString &FormGeneratorState::name() const
{
    // The names are kept separately, so editing one leaves the other alone. setName() picks by the
    // same test.
    return m_shape == Shape::list ? m_listName : m_entryName;
}

void FormGeneratorState::setName(const QString &name)
{
    if (m_shape == Shape::list)
        setListName(name);
    else
        setEntryName(name);
}

// Each setter returns early on an equal value. That lets a widget refreshed from the state write
// the same value back without setting off another round of changed. The member is stored before
// the signal, so listeners read the new value.
#define FORM_GENERATOR_SETTER(function, member, type)                                                                  \
    void FormGeneratorState::function(type value)                                                                      \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        change();                                                                                                      \
    }

FORM_GENERATOR_SETTER(setEntryName, m_entryName, const QString &)
FORM_GENERATOR_SETTER(setListName, m_listName, const QString &)
FORM_GENERATOR_SETTER(setWantsHeader, m_wantsHeader, bool)
FORM_GENERATOR_SETTER(setHeaderToTheTop, m_headerToTheTop, bool)
FORM_GENERATOR_SETTER(setSymbolName, m_symbolName, const QString &)
FORM_GENERATOR_SETTER(setColor, m_color, const QString &)
FORM_GENERATOR_SETTER(setWantsRowActions, m_wantsRowActions, bool)
FORM_GENERATOR_SETTER(setWantsSearchBox, m_wantsSearchBox, bool)
FORM_GENERATOR_SETTER(setOpensForm, m_opensForm, const QString &)
FORM_GENERATOR_SETTER(setPaging, m_paging, Paging)
FORM_GENERATOR_SETTER(setItems, m_items, const QList<FormGeneratorItem> &)

#undef FORM_GENERATOR_SETTER

void FormGeneratorState::setPickedSymbol(const std::optional<QString> &name)
{
    // Goes through the setter, so picking the symbol already in use announces nothing.
    setSymbolName(name.value_or(QStringLiteral("tablecells")));
}

// --- The items

void FormGeneratorState::setAllFields(bool on)
{
    QList<FormGeneratorItem> items = m_items;
    for (FormGeneratorItem &item : items) {
        if (item.isField())
            item.isOn = on;
    }
    setItems(items);
}

void FormGeneratorState::addHeading()
{
    // The number is one more than the headings present now: with two headings in the list, the new
    // one is "Group 3". It goes to the end, so it has no fields under it until some are dragged
    // there.
    const auto headings = std::count_if(m_items.cbegin(), m_items.cend(),
                                        [](const FormGeneratorItem &item) { return item.isGroup(); });
    QList<FormGeneratorItem> items = m_items;
    items.append(FormGeneratorItem::group(QStringLiteral("Group ") + QString::number(headings + 1)));
    setItems(items);
}

// Takes out the one row and leaves the fields below it in place. As groups() reads from top to
// bottom, those fields then belong to the heading before it, or to none. An unknown id leaves the
// list equal, and nothing is announced.
void FormGeneratorState::removeHeading(const QUuid &id)
{
    QList<FormGeneratorItem> items = m_items;
    items.removeIf([&id](const FormGeneratorItem &item) { return item.id == id; });
    setItems(items);
}

// Splits the rows into moved and rest, then inserts the moved ones as one block in their old
// relative order. Moving row 0 of A B C D to 3 lowers the destination to 2, as A leaves a gap
// above it, and gives B C A D.
void FormGeneratorState::moveItems(const QList<qsizetype> &fromOffsets, qsizetype toOffset)
{
    QList<qsizetype> offsets;
    for (const qsizetype offset : fromOffsets) {
        // Offsets outside the list and repeated ones are dropped, so a stale drag cannot reach
        // past the end or count a row twice.
        if (offset >= 0 && offset < m_items.size() && !offsets.contains(offset))
            offsets.append(offset);
    }
    if (offsets.isEmpty())
        return;
    std::sort(offsets.begin(), offsets.end());
    toOffset = std::clamp<qsizetype>(toOffset, 0, m_items.size());
    QList<FormGeneratorItem> moved;
    QList<FormGeneratorItem> rest;
    qsizetype destination = toOffset;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (offsets.contains(i)) {
            moved.append(m_items.at(i));
            // The destination counts rows before the move, while the insert below works on the
            // list without them. Each moved row that stood above it therefore shifts it up by one.
            if (i < toOffset)
                --destination;
        } else {
            rest.append(m_items.at(i));
        }
    }
    for (qsizetype i = 0; i < moved.size(); ++i)
        rest.insert(destination + i, moved.at(i));
    setItems(rest);
}

// An id that belongs to a heading changes nothing, nor does an unknown one.
void FormGeneratorState::setTick(const QUuid &id, bool on)
{
    QList<FormGeneratorItem> items = m_items;
    for (FormGeneratorItem &item : items) {
        if (item.id == id && item.isField())
            item.isOn = on;
    }
    setItems(items);
}

// The counterpart of setTick() for headings: a field's text is its name in the table and is not
// changed here. A blank caption is kept as typed, and groups() turns it into no caption.
void FormGeneratorState::setCaption(const QUuid &id, const QString &caption)
{
    QList<FormGeneratorItem> items = m_items;
    for (FormGeneratorItem &item : items) {
        if (item.id == id && item.isGroup())
            item.text = caption;
    }
    setItems(items);
}

// --- Window size

double FormGeneratorState::stored(const QString &key) const
{
    bool ok = false;
    const double value = m_settings.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// The settings store does not announce its writes to the sheet, so this does. Unlike the other
// setters it has no test for an equal value: entering 100 when 320 is stored must still refresh
// the field, which shows what was typed.
void FormGeneratorState::store(const QString &key, double value)
{
    m_settings.setValue(key, value);
    change();
}

// Entry forms and lists have separate keys, so a size entered for one does not affect the other.
// Zero and negative values count as not remembered, which is how forgetSize() works.
std::optional<double> FormGeneratorState::rememberedWidth() const
{
    const double value = stored(m_shape == Shape::list ? listWidthKey : entryWidthKey);
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> FormGeneratorState::rememberedHeight() const
{
    const double value = stored(m_shape == Shape::list ? listHeightKey : entryHeightKey);
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

QSizeF FormGeneratorState::naturalSize() const
{
    const std::optional<Table> found = table();
    if (!found)
        return {620, 480};
    // The recipe is made without the remembered size; with it, the answer would be the size the
    // user entered and not the one the fields ask for.
    const FormBuilder::GeneratedForms built = FormBuilder::build(recipe(false), *found, m_workspace.schema());
    if (built.forms.isEmpty())
        return {620, 480};
    return {built.forms.first().width, built.forms.first().height};
}

// Width and height fall back separately: with a width of 800 remembered and no height, the sheet
// shows 800 by the natural height.
double FormGeneratorState::shownWidth() const
{
    return rememberedWidth().value_or(naturalSize().width());
}

double FormGeneratorState::shownHeight() const
{
    return rememberedHeight().value_or(naturalSize().height());
}

// 640.5 becomes 641, and 100 becomes 320. NaN would pass through both steps unchanged, so
// enterWidth() and enterHeight() turn away non-finite input before calling here.
double FormGeneratorState::enteredWidth(double width)
{
    return std::max(std::round(width), minimumWidth);
}

double FormGeneratorState::enteredHeight(double height)
{
    return std::max(std::round(height), minimumHeight);
}

void FormGeneratorState::enterWidth(double width)
{
    if (!std::isfinite(width))
        return;
    store(m_shape == Shape::list ? listWidthKey : entryWidthKey, enteredWidth(width));
}

void FormGeneratorState::enterHeight(double height)
{
    if (!std::isfinite(height))
        return;
    store(m_shape == Shape::list ? listHeightKey : entryHeightKey, enteredHeight(height));
}

void FormGeneratorState::forgetSize()
{
    // Written straight to the settings, with the signal left to store() on the next line.
    // Listeners then hear once, when both values are zero, and not between the two.
    m_settings.setValue(m_shape == Shape::list ? listWidthKey : entryWidthKey, 0.0);
    store(m_shape == Shape::list ? listHeightKey : entryHeightKey, 0);
}

// --- Derived values

std::optional<Table> FormGeneratorState::table() const
{
    return m_workspace.schema().table(m_tableName);
}

// Ticked fields in the order of the items, with headings ignored. problem() and summary() use it
// for entry forms as well, not just for lists.
QStringList FormGeneratorState::listFields() const
{
    QStringList names;
    for (const FormGeneratorItem &item : m_items) {
        if (item.isField() && item.isOn)
            names.append(item.text);
    }
    return names;
}

// One pass that collects ticked fields until the next heading. Given id, the heading "Address",
// street, an unticked city and a heading "Notes" with nothing under it, the result is id without a
// caption and street under "Address"; "Notes" is dropped, having no ticked field.
QList<FormBuilder::Group> FormGeneratorState::groups() const
{
    QList<FormBuilder::Group> result;
    std::optional<QString> caption;
    QStringList fields;
    const auto close = [&] {
        if (!fields.isEmpty())
            result.append({caption, fields});
        fields.clear();
    };
    for (const FormGeneratorItem &item : m_items) {
        if (item.isField()) {
            if (item.isOn)
                fields.append(item.text);
            continue;
        }
        // The fields collected so far belong to the previous heading, so they are closed off
        // before the caption is replaced.
        close();
        caption = isBlank(item.text) ? std::nullopt : std::optional<QString>(item.text);
    }
    // The last group has no heading after it to close it.
    close();
    return result;
}

// Holds the name of the shape in force alone, so problem() does not complain about the name of the
// shape that is not being made.
QStringList FormGeneratorState::namesToCreate() const
{
    return {name()};
}

QStringList FormGeneratorState::candidateForms() const
{
    QStringList names;
    const QMap<QString, FormDefinition> &forms = m_workspace.forms();
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        if (it.value().boundTable == m_tableName)
            names.append(it.key());
    }
    // Plain character order, as QString compares.
    std::sort(names.begin(), names.end());
    return names;
}

QString FormGeneratorState::title() const
{
    return T(m_shape == Shape::list ? QStringLiteral("New list from “%@”") : QStringLiteral("New entry form from “%@”"),
             m_tableName);
}

QString FormGeneratorState::summary() const
{
    QStringList parts;
    const bool entry = m_shape == Shape::entry;
    parts.append(plural(listFields().size(), entry ? QStringLiteral("field") : QStringLiteral("column")));
    const auto headings =
        std::count_if(m_items.cbegin(), m_items.cend(), [](const FormGeneratorItem &item) { return item.isGroup(); });
    // Headings count for entry forms even when no ticked field stands under them, so this number
    // can be higher than the size of groups(). A typical line is "3 fields · 1 group · colored
    // band".
    if (entry && headings > 0)
        parts.append(plural(headings, QStringLiteral("group")));
    if (m_wantsHeader)
        parts.append(QStringLiteral("colored band"));
    return parts.join(QStringLiteral(" · "));
}

// The first failure wins, so the order of the tests decides which message is seen: no ticked
// field, then a blank name, a taken one, and one the project would refuse.
std::optional<QString> FormGeneratorState::problem() const
{
    if (listFields().isEmpty())
        return T(QStringLiteral("Tick at least one field."));
    for (const QString &name : namesToCreate()) {
        if (isBlank(name))
            return T(QStringLiteral("Both forms need a name."));
        if (m_workspace.forms().contains(name))
            return T(QStringLiteral("“%@” already exists."), name);
        // The project's own rule, the one the navigator's sheets check: a refused name would
        // otherwise only show once the sheet had been left.
        if (!SchemaRename::isAcceptableName(name))
            return T(QStringLiteral("A form's name is used in code, so it can only contain letters, digits and underscores — “CustomerDetail”, not “Customer detail”."));
    }
    return std::nullopt;
}

std::optional<QString> FormGeneratorState::tallWarning() const
{
    if (m_shape != Shape::entry || m_paging != Paging::frames)
        return std::nullopt;
    const std::optional<Table> found = table();
    if (!found)
        return std::nullopt;
    const QList<FormBuilder::Group> made = groups();
    // The hint recommends tabs, so it needs at least two groups that could be pages. Ticked fields
    // above the first heading form a group without a caption and suppress it.
    if (made.size() < 2 || std::any_of(made.cbegin(), made.cend(),
                                       [](const FormBuilder::Group &group) { return !group.caption.has_value(); }))
        return std::nullopt;
    return tallWarningFor(FormBuilder::stackedHeight(made, *found, m_workspace.schema(), m_wantsHeader));
}

std::optional<QString> FormGeneratorState::tallWarningFor(double stackedHeight)
{
    // Written as a negated comparison so that NaN gives no hint either. A height of exactly 620
    // gives none, and 700.8 is reported as 700.
    if (!(stackedHeight > tallestComfortable))
        return std::nullopt;
    return T(QStringLiteral("%@ points tall — taller than most laptop screens. Tabs would fit."),
             QString::number(qint64(std::trunc(stackedHeight))));
}

QString FormGeneratorState::message() const
{
    if (const auto found = problem())
        return *found;
    return tallWarning().value_or(QString());
}

FormBuilder::Recipe FormGeneratorState::recipe() const
{
    return recipe(true);
}

// Carries both names and both kinds of fields whatever the shape; the shape tells the builder what
// to make. An unset header means no band, and an unset form to open means none was chosen, so the
// empty string is not passed on.
FormBuilder::Recipe FormGeneratorState::recipe(bool withWindowSize) const
{
    FormBuilder::Recipe made;
    made.shape = m_shape;
    made.entryName = m_entryName;
    made.listName = m_listName;
    if (m_wantsHeader)
        made.header = FormBuilder::Header{upperFirst(m_tableName), QString(), m_symbolName, m_color};
    made.edgeToEdgeHeader = m_headerToTheTop;
    made.groups = groups();
    made.paging = m_paging;
    made.listFields = listFields();
    if (withWindowSize) {
        made.windowWidth = rememberedWidth();
        made.windowHeight = rememberedHeight();
    }
    made.rowActions = m_wantsRowActions;
    made.searchBox = m_wantsSearchBox;
    if (!m_opensForm.isEmpty())
        made.opensForm = m_opensForm;
    return made;
}

// Uses the same recipe as create(), remembered window size included, so a size entered in the
// sheet shows in the preview at once.
QList<FormDefinition> FormGeneratorState::previewForms() const
{
    const std::optional<Table> found = table();
    if (!found)
        return {};
    return FormBuilder::build(recipe(), *found, m_workspace.schema()).forms;
}

QString FormGeneratorState::uniqueFormName(const QString &base) const
{
    const QMap<QString, FormDefinition> &forms = m_workspace.forms();
    if (!forms.contains(base))
        return base;
    // Counting starts at 2, as the name without a number stands for the first. The loop ends
    // because the project holds a finite number of forms.
    for (int number = 2;; ++number) {
        const QString name = base + QString::number(number);
        if (!forms.contains(name))
            return name;
    }
}

QString FormGeneratorState::symbol(const QString &field) const
{
    const std::optional<Table> found = table();
    if (!found)
        return QStringLiteral("textformat");
    for (const Field &each : found->visibleFields()) {
        if (each.name != field)
            continue;
        switch (FieldType::Case(each.type)) {
        case FieldType::text: return QStringLiteral("textformat");
        case FieldType::integer:
        case FieldType::decimal: return QStringLiteral("number");
        case FieldType::amount: return QStringLiteral("eurosign");
        case FieldType::date:
        case FieldType::time:
        case FieldType::timestamp: return QStringLiteral("calendar");
        case FieldType::boolean: return QStringLiteral("checkmark.square");
        case FieldType::image: return QStringLiteral("photo");
        case FieldType::file: return QStringLiteral("doc");
        case FieldType::uuid: return QStringLiteral("number.square");
        }
    }
    // Reached by names that are not among the visible fields, which is how a relationship gets the
    // branching arrow.
    return QStringLiteral("arrow.triangle.branch");
}

QString FormGeneratorState::detail(const QString &field) const
{
    const std::optional<Table> found = table();
    if (!found)
        return {};
    // Fields are tried before relationships. A field shows its type and whether it is required, a
    // relationship shows the table at its other end, and an unknown name shows nothing.
    for (const Field &each : found->visibleFields()) {
        if (each.name == field)
            return each.type.rawValue() + (each.required ? QStringLiteral(" · required") : QString());
    }
    if (const auto step = m_workspace.schema().relationshipStep(m_tableName, field))
        return step->targetTable;
    return {};
}

// Works on groups(), so a heading whose fields are all unticked does not count, nor does one with
// a blank caption.
bool FormGeneratorState::canChoosePaging() const
{
    const QList<FormBuilder::Group> made = groups();
    return std::any_of(made.cbegin(), made.cend(),
                       [](const FormBuilder::Group &group) { return group.caption.has_value(); });
}

QString FormGeneratorState::windowNote() const
{
    // The natural size is quoted when neither side is remembered. One remembered side is enough
    // for the other note, since the window then no longer follows its fields alone.
    if (!rememberedWidth() && !rememberedHeight()) {
        const QSizeF natural = naturalSize();
        return T(QStringLiteral("As tall as its fields — %@ × %@."), QString::number(qint64(std::trunc(natural.width()))),
                 QString::number(qint64(std::trunc(natural.height()))));
    }
    return T(QStringLiteral("Kept for next time. The fields stretch with the window, so a wider one is wider fields."));
}

QString FormGeneratorState::opensNote() const
{
    if (!m_opensForm.isEmpty())
        return T(QStringLiteral("A double click opens “%@”, and so do Add and Duplicate. The script is written for you."),
                 m_opensForm);
    return T(QStringLiteral("A double click on a row does nothing, and Add puts an empty row in the list."));
}

std::optional<QString> FormGeneratorState::searchNote() const
{
    if (!m_wantsSearchBox)
        return std::nullopt;
    const std::optional<Table> found = table();
    // An unset flag counts as not searchable, so the note appears. If the table is missing or has
    // no text field, the general wording stands in for the field name.
    if (found && found->isSearchable.value_or(false))
        return std::nullopt;
    std::optional<QString> first;
    if (found)
        first = FormBuilder::firstTextField(*found);
    return T(QStringLiteral("This table has no full-text index, so the box searches “%@” for what is typed."),
             first.value_or(T(QStringLiteral("the first text field"))));
}

QString FormGeneratorState::itemsTitle() const
{
    return m_shape == Shape::list ? T(QStringLiteral("Columns")) : T(QStringLiteral("Fields"));
}

QString FormGeneratorState::itemsHelp() const
{
    if (m_shape == Shape::list)
        return T(QStringLiteral("Drag to reorder — the order here is the order of the columns. A relationship becomes the name of the record at the other end."));
    if (m_paging == Paging::tabs)
        return T(QStringLiteral("Drag to reorder. Every heading becomes a page of the tab strip; anything above the first heading is on every page. Two headings at least, or there is nothing to tab between."));
    return T(QStringLiteral("Drag to reorder. Everything under a heading is drawn inside a frame with that heading on it; anything above the first heading stands on its own."));
}

// Decimals are cut off, not rounded, as in windowNote(): a form 620.7 wide is captioned 620.
QString FormGeneratorState::previewCaption(const FormDefinition &form)
{
    return form.name + QStringLiteral(" — ") + QString::number(qint64(std::trunc(form.width))) +
           QStringLiteral(" × ") + QString::number(qint64(std::trunc(form.height)));
}

bool FormGeneratorState::create()
{
    const std::optional<Table> found = table();
    // Checked again here even if the caller asked canCreate() earlier, as the table or the forms
    // may have changed in between. Past this point, an empty result from the workspace is the sign
    // that it refused.
    if (!found || problem())
        return false;
    return !generateForms(m_workspace, recipe(), *found).isEmpty();
}

// The place where changed is emitted for edits made here. The signal carries no detail, so
// listeners refresh whatever they show.
void FormGeneratorState::change()
{
    emit changed();
}

} // namespace brevastol

#include "moc_FormGeneratorState.cpp"
