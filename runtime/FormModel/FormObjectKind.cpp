/*
 * Answers what each kind of form object is called, how large it starts and what it can do. Names,
 * symbols and sizes come from one table indexed by the kind's number; abilities come from lists of
 * kinds, and events and fill meaning from switches. A new kind therefore needs a table row at its
 * place in the enumeration and a decision in each list and switch, since a kind left out of a list
 * simply lacks that ability. Nothing here changes after start, so the answers depend on the kind
 * alone.
 */
#include "FormModel/FormObjectKind.h"

#include "FormModel/FormEvent.h"
#include "FormModel/FormReading.h"

#include <QHashFunctions>
#include <initializer_list>

namespace brevastol {

namespace {

// One row of the table; the kind's numeric value is the row's index.
struct Facts {
    // Also the text stored in form files, so changing it makes forms already saved with the old
    // text unreadable.
    const char *rawValue;
    const char *displayName;
    const char *symbol;
    double width;
    double height;
};

// In declaration order, which is also the order of allCases.
constexpr Facts facts[] = {
    {"textField", "Text Field", "character.cursor.ibeam", 200, 24},
    {"passwordField", "Password Field", "key", 200, 24},
    {"textArea", "Text Area", "text.alignleft", 260, 90},
    {"numberField", "Number Field", "number", 200, 24},
    {"dateField", "Date Field", "calendar", 200, 24},
    {"checkbox", "Checkbox", "checkmark.square", 160, 22},
    {"popupMenu", "Popup Menu", "chevron.up.chevron.down", 200, 24},
    {"recordField", "Record Field", "rectangle.and.text.magnifyingglass", 240, 24},
    {"label", "Label", "textformat", 120, 20},
    {"image", "Image", "photo", 140, 140},
    {"button", "Button", "rectangle.roundedtop", 120, 30},
    {"list", "List", "list.bullet.rectangle", 380, 200},
    {"box", "Box", "rectangle.dashed", 300, 160},
    {"tabs", "Tabs", "rectangle.topthird.inset.filled", 420, 240},
    {"radioGroup", "Radio Buttons", "circle.circle", 180, 90},
    {"segmented", "Segmented Control", "square.split.2x1", 240, 24},
    {"progress", "Progress Bar", "progress.indicator", 240, 20},
    {"timer", "Timer", "timer", 90, 30},
    {"separator", "Separator", "minus", 300, 1},
    {"slider", "Slider", "slider.horizontal.3", 220, 24},
    {"stepper", "Stepper", "plusminus", 120, 24},
    {"searchField", "Search Field", "magnifyingglass", 220, 24},
    {"fileWell", "File", "doc", 240, 56},
    {"chart", "Chart", "chart.bar.xaxis", 360, 220},
    {"card", "Card", "rectangle.fill.on.rectangle.fill", 260, 120},
    {"sparkline", "Sparkline", "waveform.path.ecg", 120, 34},
    {"calendar", "Calendar", "calendar.day.timeline.left", 640, 420},
};
constexpr int caseCount = sizeof facts / sizeof facts[0];
// Checks the number of rows, not their order: calendar is the last case with value 26, so 27 rows
// are needed. Two swapped rows would still compile and give each kind the other's name and size.
static_assert(caseCount == FormObjectKind::calendar + 1);

// An empty list gives false. The comparison works on the enumeration value that a kind converts
// to.
bool among(FormObjectKind kind, std::initializer_list<FormObjectKind::Case> kinds)
{
    for (const FormObjectKind::Case candidate : kinds) {
        if (kind == candidate)
            return true;
    }
    return false;
}

using K = FormObjectKind;

} // namespace

QList<FormObjectKind> FormObjectKind::allCases()
{
    QList<FormObjectKind> result;
    result.reserve(caseCount);
    // The cast is valid because the cases number from 0 without gaps.
    for (int i = 0; i < caseCount; ++i)
        result.append(static_cast<Case>(i));
    return result;
}

std::optional<FormObjectKind> FormObjectKind::fromRawValue(const QString &rawValue)
{
    // The index of the matching row is the kind itself, so raw values must stay unique; of two
    // equal ones the later could not be read back.
    for (int i = 0; i < caseCount; ++i) {
        if (rawValue == QLatin1String(facts[i].rawValue))
            return FormObjectKind(static_cast<Case>(i));
    }
    return std::nullopt;
}

QString FormObjectKind::rawValue() const { return QLatin1String(facts[m_case].rawValue); }
QString FormObjectKind::displayName() const { return QLatin1String(facts[m_case].displayName); }
QString FormObjectKind::symbol() const { return QLatin1String(facts[m_case].symbol); }
QSizeF FormObjectKind::defaultSize() const { return {facts[m_case].width, facts[m_case].height}; }

// Not the same set as `isBindable`: passwordField, list, tabs and searchField hold a value but
// cannot be bound, while label and image can be bound but hold none.
bool FormObjectKind::hasValue() const
{
    return among(*this, {K::textField, K::passwordField, K::textArea, K::numberField, K::dateField, K::checkbox,
                         K::popupMenu, K::recordField, K::list, K::tabs, K::radioGroup, K::segmented, K::progress,
                         K::slider, K::stepper, K::searchField, K::fileWell});
}

bool FormObjectKind::isBindable() const
{
    return among(*this, {K::textField, K::textArea, K::numberField, K::dateField, K::checkbox, K::popupMenu,
                         K::recordField, K::label, K::image, K::radioGroup, K::segmented, K::progress, K::slider,
                         K::stepper, K::fileWell});
}

// A subset of the kinds with a value; list, tabs, progress, slider and stepper are left out.
// passwordField and searchField are in, although they cannot be bound.
bool FormObjectKind::takesRequired() const
{
    return among(*this, {K::textField, K::passwordField, K::textArea, K::numberField, K::dateField, K::checkbox,
                         K::popupMenu, K::recordField, K::radioGroup, K::segmented, K::searchField, K::fileWell});
}

// No kind takes both a caption and its own text; tabs, timer and separator take neither.
bool FormObjectKind::takesCaption() const
{
    return among(*this, {K::textField, K::passwordField, K::textArea, K::numberField, K::dateField, K::popupMenu,
                         K::recordField, K::image, K::list, K::radioGroup, K::segmented, K::progress, K::slider,
                         K::stepper, K::searchField, K::fileWell, K::chart, K::sparkline, K::calendar});
}

// card is the one kind that takes a placeholder as well as its own text.
bool FormObjectKind::takesPlaceholder() const
{
    return among(*this, {K::textField, K::passwordField, K::textArea, K::numberField, K::recordField,
                         K::searchField, K::card});
}

bool FormObjectKind::takesOwnText() const
{
    return among(*this, {K::checkbox, K::label, K::button, K::box, K::card});
}

bool FormObjectKind::takesSymbol() const { return among(*this, {K::box, K::card}); }

bool FormObjectKind::takesBorder() const { return m_case == box; }

bool FormObjectKind::takesAlignment() const
{
    return among(*this, {K::textField, K::textArea, K::numberField, K::dateField, K::label, K::image});
}

// Wider than `namesItsTable`: recordField, card and sparkline read records without naming a table
// in `listTable`.
bool FormObjectKind::readsRecords() const
{
    return among(*this, {K::recordField, K::list, K::chart, K::card, K::sparkline, K::calendar});
}

bool FormObjectKind::namesItsTable() const { return among(*this, {K::list, K::chart, K::calendar}); }

// calendar and image are not in the list although they offer click events, so offering clicks does
// not make a kind opaque.
bool FormObjectKind::isOpaque() const { return among(*this, {K::list, K::fileWell, K::chart, K::card}); }

bool FormObjectKind::isContainer() const { return among(*this, {K::box, K::tabs}); }

QList<FormEvent> FormObjectKind::events() const
{
    using E = FormEvent;
    // There is no default label, so a compiler that warns about unhandled enumeration values can
    // point out a new kind here.
    switch (m_case) {
    case textField:
    case passwordField:
    case textArea:
    case numberField:
    case dateField:
    case recordField:
        return {E::onGettingFocus, E::onValidate, E::onChanged, E::onLosingFocus};
    case checkbox:
    case popupMenu:
    case tabs:
    case radioGroup:
    case segmented:
    case stepper:
        return {E::onValidate, E::onChanged};
    case label: return {E::onClick, E::onDoubleClick};
    case image: return {E::onClick, E::onDoubleClick, E::onDropped};
    case button:
    case card:
    case sparkline:
        return {E::onClick};
    case list: return {E::onSelectionChange, E::onRowDoubleClick, E::onRowsChanged, E::onCellChanged};
    case box:
    case progress:
    case separator:
        return {};
    case timer: return {E::onTimer};
    case slider: return {E::onChanged};
    // Order matters to callers: this kind puts onChanged first, unlike the text fields, and offers
    // no onValidate.
    case searchField: return {E::onChanged, E::onGettingFocus, E::onLosingFocus};
    case fileWell: return {E::onDoubleClick, E::onDropped, E::onChanged};
    case chart: return {E::onDoubleClick};
    case calendar:
        return {E::onSelectionChange, E::onAppointmentClick, E::onAppointmentDoubleClick, E::onAppointmentMoved,
                E::onNewAppointment, E::onDateRangeChanged, E::onDropped};
    }
    // Reached only by a value outside the enumeration, which then offers no events.
    return {};
}

FormObjectKind::FillMeaning FormObjectKind::fillMeaning() const
{
    switch (m_case) {
    case button: return FillMeaning::fillsTheControl;
    case card: return FillMeaning::gradient;
    case list:
    case fileWell:
    case chart:
    case sparkline:
        return FillMeaning::ignored;
    // A new kind lands here without any warning. timer and separator do too, though `takesStyle`
    // refuses them, so ask that first.
    default: return FillMeaning::behind;
    }
}

bool FormObjectKind::takesStyle() const
{
    return m_case != timer && m_case != separator;
}

QList<FormObjectKind> FormObjectKind::styleableKinds()
{
    // Written out by hand because the order differs from the declaration. It must hold exactly the
    // kinds `takesStyle` accepts: 27 less timer and separator gives 25.
    return {label, button, card, box, tabs, textField, textArea, numberField, dateField, passwordField,
            searchField, checkbox, popupMenu, radioGroup, segmented, slider, stepper, recordField, fileWell,
            image, list, chart, sparkline, progress, calendar};
}

FormObjectKind FormObjectKind::read(const JsonReader &reader)
{
    // The second argument completes the failure text, as in “Button” is not a form object kind;
    // the stored text is button in lower case.
    return FormCoding::readCase<FormObjectKind>(reader, "form object kind");
}

size_t qHash(FormObjectKind kind, size_t seed)
{
    // The leading :: reaches Qt's overload for int, which this namespace's own qHash functions
    // would otherwise hide.
    return ::qHash(static_cast<int>(kind), seed);
}

} // namespace brevastol
