/*
 * Converts an object's optional settings to and from JSON and works out the values that apply
 * where a setting is absent or out of range. A single walk over the members serves both
 * directions: toJson hands each present member to encode, read hands each key it finds to decode,
 * and both choose their branch from the member's type at compile time. The default rules further
 * down leave the stored members untouched, so a value out of range is corrected only in the result
 * and toJson still writes it as it was set.
 */
#include "FormModel/ObjectSettings.h"

#include "FormModel/FormReading.h"
#include "Schema/Schema.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <type_traits>

namespace brevastol {

namespace {

// The one list of members with their keys, in declaration order: writing, reading
// and the list of names all walk it, so a member cannot be forgotten in one of them.
template <typename Settings, typename Visit>
void forEachMember(Settings &settings, Visit &&visit)
{
    // Each text is the stored JSON key as well as the name memberNames returns: renaming one makes
    // read ignore values saved under the old key. Settings is deduced as const from toJson and as
    // mutable from read, so one list serves both.
    visit(QStringLiteral("decimals"), settings.decimals);
    visit(QStringLiteral("isCurrency"), settings.isCurrency);
    visit(QStringLiteral("includesTime"), settings.includesTime);
    visit(QStringLiteral("assetName"), settings.assetName);
    visit(QStringLiteral("symbolName"), settings.symbolName);
    visit(QStringLiteral("barcodeKind"), settings.barcodeKind);
    visit(QStringLiteral("symbolColor"), settings.symbolColor);
    visit(QStringLiteral("styleID"), settings.styleID);
    visit(QStringLiteral("fontName"), settings.fontName);
    visit(QStringLiteral("fontSize"), settings.fontSize);
    visit(QStringLiteral("fontWeight"), settings.fontWeight);
    visit(QStringLiteral("isItalic"), settings.isItalic);
    visit(QStringLiteral("textColor"), settings.textColor);
    visit(QStringLiteral("backgroundColor"), settings.backgroundColor);
    visit(QStringLiteral("cornerRadius"), settings.cornerRadius);
    visit(QStringLiteral("scaling"), settings.scaling);
    visit(QStringLiteral("alignment"), settings.alignment);
    visit(QStringLiteral("hasBorder"), settings.hasBorder);
    visit(QStringLiteral("choicesFromTable"), settings.choicesFromTable);
    visit(QStringLiteral("choicesLabelField"), settings.choicesLabelField);
    visit(QStringLiteral("choices"), settings.choices);
    visit(QStringLiteral("choiceLabels"), settings.choiceLabels);
    visit(QStringLiteral("pages"), settings.pages);
    visit(QStringLiteral("isHorizontal"), settings.isHorizontal);
    visit(QStringLiteral("isIndeterminate"), settings.isIndeterminate);
    visit(QStringLiteral("interval"), settings.interval);
    visit(QStringLiteral("repeats"), settings.repeats);
    visit(QStringLiteral("startsAutomatically"), settings.startsAutomatically);
    visit(QStringLiteral("minimumValue"), settings.minimumValue);
    visit(QStringLiteral("maximumValue"), settings.maximumValue);
    visit(QStringLiteral("step"), settings.step);
    visit(QStringLiteral("chartKind"), settings.chartKind);
    visit(QStringLiteral("categoryPath"), settings.categoryPath);
    visit(QStringLiteral("function"), settings.function);
    visit(QStringLiteral("captionPosition"), settings.captionPosition);
    visit(QStringLiteral("placeholder"), settings.placeholder);
    visit(QStringLiteral("isDefaultButton"), settings.isDefaultButton);
    visit(QStringLiteral("isCancelButton"), settings.isCancelButton);
    visit(QStringLiteral("calendarFrom"), settings.calendarFrom);
    visit(QStringLiteral("calendarTo"), settings.calendarTo);
    visit(QStringLiteral("calendarTitle"), settings.calendarTitle);
    visit(QStringLiteral("calendarKind"), settings.calendarKind);
    visit(QStringLiteral("calendarText"), settings.calendarText);
    visit(QStringLiteral("calendarColor"), settings.calendarColor);
    visit(QStringLiteral("calendarAllDay"), settings.calendarAllDay);
    visit(QStringLiteral("calendarLane"), settings.calendarLane);
    visit(QStringLiteral("calendarKindColors"), settings.calendarKindColors);
    visit(QStringLiteral("calendarViews"), settings.calendarViews);
    visit(QStringLiteral("calendarView"), settings.calendarView);
    visit(QStringLiteral("calendarForm"), settings.calendarForm);
    visit(QStringLiteral("calendarSnapMinutes"), settings.calendarSnapMinutes);
    visit(QStringLiteral("calendarDefaultMinutes"), settings.calendarDefaultMinutes);
    visit(QStringLiteral("calendarFirstHour"), settings.calendarFirstHour);
    visit(QStringLiteral("calendarLastHour"), settings.calendarLastHour);
    visit(QStringLiteral("calendarOfficeFrom"), settings.calendarOfficeFrom);
    visit(QStringLiteral("calendarOfficeTo"), settings.calendarOfficeTo);
    visit(QStringLiteral("columns"), settings.columns);
    visit(QStringLiteral("listTable"), settings.listTable);
    visit(QStringLiteral("allowsMultipleSelection"), settings.allowsMultipleSelection);
    visit(QStringLiteral("rowActions"), settings.rowActions);
    visit(QStringLiteral("rowActionEdge"), settings.rowActionEdge);
    visit(QStringLiteral("reorderField"), settings.reorderField);
    visit(QStringLiteral("emptyText"), settings.emptyText);
    visit(QStringLiteral("pickerStyle"), settings.pickerStyle);
    visit(QStringLiteral("detailField"), settings.detailField);
    visit(QStringLiteral("menuLimit"), settings.menuLimit);
    visit(QStringLiteral("allowsEmpty"), settings.allowsEmpty);
    visit(QStringLiteral("allowsCreating"), settings.allowsCreating);
    visit(QStringLiteral("createFormName"), settings.createFormName);
    visit(QStringLiteral("openFormName"), settings.openFormName);
}

// Recognises a QList of whatever element type, so that encode and decode can treat lists by
// calling themselves per element. QStringList matches too, being an alias of QList<QString>.
template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<QList<T>> : std::true_type {};

// The types are compared exactly, and the last branch takes whatever is left and calls its toJson.
// A member of a new type therefore needs a toJson method or a branch of its own here, and the
// matching read or branch in decode; otherwise this does not compile.
template <typename T>
QJsonValue encode(const T &value)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, double>
                  || std::is_same_v<T, qint64>) {
        return QJsonValue(value);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return FormCoding::uuidToJson(value);
    } else if constexpr (std::is_same_v<T, BarcodeKind>) {
        return barcodeKindToJson(value);
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        QJsonObject object;
        for (auto it = value.cbegin(); it != value.cend(); ++it)
            object.insert(it.key(), it.value());
        return object;
    } else if constexpr (IsList<T>::value) {
        QJsonArray array;
        // The element goes through encode again, so a list of pages becomes an array of their
        // toJson objects and a list of texts an array of strings.
        for (const auto &element : value)
            array.append(encode(element));
        return array;
    } else {
        return value.toJson();
    }
}

// The counterpart of encode, branch for branch. The type cannot be deduced from the reader, so
// each caller names it.
template <typename T>
T decode(const JsonReader &reader)
{
    if constexpr (std::is_same_v<T, QString>) {
        return reader.string();
    } else if constexpr (std::is_same_v<T, bool>) {
        return reader.boolean();
    } else if constexpr (std::is_same_v<T, double>) {
        return reader.number();
    } else if constexpr (std::is_same_v<T, qint64>) {
        return reader.integer();
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return FormCoding::readUuid(reader);
    } else if constexpr (std::is_same_v<T, BarcodeKind>) {
        const QString text = reader.string();
        if (const auto kind = barcodeKindFromRawValue(text))
            return *kind;
        // No return follows, so this branch relies on fail never coming back to it.
        reader.fail(QStringLiteral("“%1” is not a barcode kind.").arg(text));
    } else if constexpr (std::is_same_v<T, ChartKind>) {
        return FormCoding::readCase<ChartKind>(reader, "chart kind");
    } else if constexpr (std::is_same_v<T, AggregateFunction>) {
        return FormCoding::readCase<AggregateFunction>(reader, "aggregate function");
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        // Checked first because toObject gives an empty object for a value of another type, which
        // would pass for an empty map.
        if (!reader.value().isObject())
            reader.fail(QStringLiteral("Expected an object of colour texts but found another value."));
        QMap<QString, QString> map;
        const QJsonObject object = reader.value().toObject();
        // The keys come from the object, but each value is fetched through the reader, so a value
        // that is not text is handled like one in a plain string member.
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), reader.member(it.key()).string());
        return map;
    } else if constexpr (IsList<T>::value) {
        T list;
        // One element that cannot be read fails the whole list; none is skipped.
        for (const JsonReader &element : reader.elements())
            list.append(decode<typename T::value_type>(element));
        return list;
    } else {
        return T::read(reader);
    }
}

} // namespace

QStringList ObjectSettings::memberNames()
{
    QStringList names;
    // An empty value is enough here, since the walk visits absent members as well.
    ObjectSettings settings;
    forEachMember(settings, [&](const QString &key, const auto &) { names.append(key); });
    return names;
}

bool ObjectSettings::hasOwnAppearance() const
{
    // Presence counts, not the value: isItalic set to false or a cornerRadius of 0 is still an
    // appearance of its own.
    return fontName || fontSize || fontWeight || isItalic || textColor || backgroundColor || cornerRadius;
}

void ObjectSettings::clearAppearance()
{
    // These must remain the same seven members that hasOwnAppearance tests, so that it answers
    // false afterwards.
    fontName.reset();
    fontSize.reset();
    fontWeight.reset();
    isItalic.reset();
    textColor.reset();
    backgroundColor.reset();
    cornerRadius.reset();
}

QJsonObject ObjectSettings::toJson() const
{
    QJsonObject object;
    // The test is for presence, so false, 0 and empty texts are written: decimals set to 0 gives
    // "decimals": 0, while absent decimals give no key.
    forEachMember(*this, [&](const QString &key, const auto &member) {
        if (member)
            object.insert(key, encode(*member));
    });
    return object;
}

ObjectSettings ObjectSettings::read(const JsonReader &reader)
{
    ObjectSettings settings;
    // The type inside each optional selects the decode branch. A key that is not found leaves its
    // member absent, as it was in the new value.
    forEachMember(settings, [&](const QString &key, auto &member) {
        using Value = typename std::decay_t<decltype(member)>::value_type;
        if (const auto found = reader.optionalMember(key))
            member = decode<Value>(*found);
    });
    return settings;
}

ObjectSettings ObjectSettings::fromJson(const QJsonValue &json)
{
    // The reader is created inside the lambda, so readFormPart encloses its construction as well
    // as the reading.
    return readFormPart([&] { return read(JsonReader(json)); });
}

std::optional<QList<ObjectSettings::Choice>> ObjectSettings::fixedChoices() const
{
    if (!choices)
        return std::nullopt;
    QList<Choice> result;
    result.reserve(choices->size());
    for (qsizetype i = 0; i < choices->size(); ++i) {
        const QString &value = choices->at(i);
        // The label list may be shorter or longer than the choices: choices a, b, c with labels A,
        // B give A/a, B/b and c/c, and surplus labels are ignored. An empty label at a position is
        // kept and not replaced by the value.
        const bool labelled = choiceLabels && i < choiceLabels->size();
        result.append({labelled ? choiceLabels->at(i) : value, value});
    }
    return result;
}

QString ObjectSettings::choiceLabelField(const Schema &schema) const
{
    // A set label field is returned as it stands, without looking it up in the schema.
    if (choicesLabelField)
        return *choicesLabelField;
    if (choicesFromTable) {
        if (const auto table = schema.table(*choicesFromTable)) {
            // The order of visibleFields decides, and only the type text qualifies; a table
            // without such a field falls through to "id".
            for (const Field &field : table->visibleFields()) {
                if (field.type == FieldType::text)
                    return field.name;
            }
        }
    }
    return QStringLiteral("id");
}

namespace {

// True only when a field is present, which is what lets the callers read boundField->scale without
// a check of their own.
bool hasScale(const std::optional<Field> &field)
{
    return field && (field->type == FieldType::decimal || field->type == FieldType::amount);
}

} // namespace

bool ObjectSettings::showsMoney(const std::optional<Field> &boundField) const
{
    return isCurrency.value_or(false) || (boundField && boundField->type == FieldType::amount);
}

qint64 ObjectSettings::moneyFractionDigits(const std::optional<Field> &boundField) const
{
    // The decimals setting plays no part for money: with isCurrency on, an unbound object with
    // decimals 3 still gets 2 digits.
    return hasScale(boundField) ? boundField->scale : 2;
}

std::optional<qint64> ObjectSettings::numberFractionDigits(const std::optional<Field> &boundField) const
{
    // The field's scale is tried first, so a decimal field of scale 4 shows 4 digits even when
    // decimals says 1.
    if (hasScale(boundField))
        return boundField->scale;
    return decimals;
}

QString ObjectSettings::localCurrencyCode()
{
    // A default-constructed QLocale is the application's default locale, which is the system's
    // unless the program has set another.
    const QString code = QLocale().currencySymbol(QLocale::CurrencyIsoCode);
    return code.isEmpty() ? QStringLiteral("EUR") : code;
}

ObjectSettings::Range ObjectSettings::range() const
{
    const double lower = minimumValue.value_or(0);
    double upper = maximumValue.value_or(100);
    // The negated test also catches a bound that is not a number. With only minimumValue set, to
    // 150, the default upper bound of 100 lies below it and the range becomes 150 to 151.
    if (!(lower < upper))
        upper = lower + 1;
    return {lower, upper, step.value_or(1)};
}

double ObjectSettings::tickInterval() const
{
    // A stored 0 or negative interval ends up at 0.1, not at the default of 1.
    return std::max(interval.value_or(1), 0.1);
}

ObjectSettings::CalendarHours ObjectSettings::calendarHours() const
{
    // Each step keeps the next clamp valid, as std::clamp needs its lower limit not above its
    // upper one. First is at most 23 and end at least first + 1, so the grid has at least one hour
    // and stops at 24 at the latest: first 20 with last 10 gives 20 to 21.
    const qint64 first = std::clamp<qint64>(calendarFirstHour.value_or(0), 0, 23);
    const qint64 last = !calendarLastHour || *calendarLastHour > 23 ? 24 : *calendarLastHour;
    const qint64 end = std::max(first + 1, last);
    // Office hours are cut to the grid, and their end is never before their start. With a grid of
    // 8 to 18 and office hours 6 to 17, the result is 8 to 17, tinted because 17 is before 18.
    const qint64 officeStart = std::clamp(calendarOfficeFrom.value_or(first), first, end);
    const qint64 officeEnd = std::clamp(calendarOfficeTo.value_or(end), officeStart, end);
    return {first, end, officeStart, officeEnd, officeStart > first || officeEnd < end};
}

qint64 ObjectSettings::snapMinutes() const
{
    return std::max<qint64>(calendarSnapMinutes.value_or(15), 1);
}

qint64 ObjectSettings::defaultAppointmentMinutes() const
{
    // The default covers only an absent value; a stored 0 becomes 5, not 60.
    return std::max<qint64>(calendarDefaultMinutes.value_or(60), 5);
}

QList<CalendarViewKind> ObjectSettings::offeredCalendarViews() const
{
    // An empty list counts as absent, so the result has at least one view. firstCalendarView
    // depends on this when it calls first().
    if (!calendarViews || calendarViews->isEmpty())
        return {CalendarViewKind::week, CalendarViewKind::agenda};
    return *calendarViews;
}

CalendarViewKind ObjectSettings::firstCalendarView() const
{
    return calendarView.value_or(offeredCalendarViews().first());
}

RecordPickerStyle ObjectSettings::resolvedPickerStyle(std::optional<qint64> recordCount) const
{
    const RecordPickerStyle style = pickerStyle.value_or(RecordPickerStyle::automatic);
    if (style != RecordPickerStyle::automatic)
        return style;
    // Without a count there is nothing to compare, so the menu is used.
    if (!recordCount)
        return RecordPickerStyle::menu;
    // A limit below 1 asks for searching, but with one record or none there is nothing to search:
    // limit 0 gives a menu for 1 record and search for 2.
    if (menuLimit && *menuLimit < 1)
        return *recordCount > 1 ? RecordPickerStyle::search : RecordPickerStyle::menu;
    // The limit itself still fits the menu: by default 50 records give a menu, 51 give search.
    return *recordCount > menuLimit.value_or(50) ? RecordPickerStyle::search : RecordPickerStyle::menu;
}

} // namespace brevastol
