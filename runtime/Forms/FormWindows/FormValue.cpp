/*
 * Implements the single value type that form state and scripts exchange. The payload sits in a
 * variant whose position is also the kind, so the two cannot disagree. The typed readers never
 * fail: they hand out an empty value when the kind is another one, and the conversions and the
 * comparison pick a branch by kind before they use them. Exchange with QVariant recurses through
 * lists and maps, so nested values follow the same rules as outer ones.
 */
#include "Forms/FormWindows/FormValue.h"

#include "Data/FieldCodec.h"
#include "SQLite/SQLiteValue.h"
#include "Schema/CanonicalFormat.h"
#include "Support/TextPieces.h"

#include <QDate>
#include <QStringList>
#include <QTimeZone>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>

namespace brevastol {

namespace {

// Readers that return a reference need an object that outlives the call when the kind does not
// match. One constant per type, built on first use, serves all values; a local variable would
// leave the reference dangling.
template <typename T>
const T &emptyOf()
{
    static const T empty{};
    return empty;
}

} // namespace

// Conversion to UTC keeps the moment and drops the original zone: 12:00 at an offset of +02:00 is
// held as 10:00 UTC. Since invalid dates turn into null, a value made here with kind date holds a
// valid one.
FormValue::FormValue(const QDateTime &value)
{
    if (value.isValid())
        m_storage = value.toUTC();
    else
        m_storage = Null{};
}

FormValue::FormValue(const RecordPointer &value)
{
    // Without a record the storage keeps its default, so the kind is none, not null.
    if (value)
        m_storage = value;
}

FormValue FormValue::nullValue()
{
    FormValue value;
    value.m_storage = Null{};
    return value;
}

bool FormValue::asBoolean() const
{
    const bool *found = std::get_if<bool>(&m_storage);
    return found && *found;
}

// A result of 0 may mean the number 0 or a value of another kind; only the kind tells them apart.
double FormValue::asNumber() const
{
    const double *found = std::get_if<double>(&m_storage);
    return found ? *found : 0;
}

// The reference points into this value when it holds a text, so it must not be used after the
// value is reassigned or destroyed.
const QString &FormValue::asText() const
{
    const QString *found = std::get_if<QString>(&m_storage);
    return found ? *found : emptyOf<QString>();
}

QDateTime FormValue::asDate() const
{
    const QDateTime *found = std::get_if<QDateTime>(&m_storage);
    return found ? *found : QDateTime();
}

const StoredFile &FormValue::asFile() const
{
    const StoredFile *found = std::get_if<StoredFile>(&m_storage);
    return found ? *found : emptyOf<StoredFile>();
}

const RecordPointer &FormValue::asRecord() const
{
    const RecordPointer *found = std::get_if<RecordPointer>(&m_storage);
    return found ? *found : emptyOf<RecordPointer>();
}

const QByteArray &FormValue::asData() const
{
    const QByteArray *found = std::get_if<QByteArray>(&m_storage);
    return found ? *found : emptyOf<QByteArray>();
}

const FormValue::List &FormValue::asList() const
{
    const List *found = std::get_if<List>(&m_storage);
    return found ? *found : emptyOf<List>();
}

const FormValue::Map &FormValue::asMap() const
{
    const Map *found = std::get_if<Map>(&m_storage);
    return found ? *found : emptyOf<Map>();
}

QString FormValue::toText() const
{
    switch (kind()) {
    case text: return asText();
    case number: return FieldCodec::describeNumber(asNumber());
    case boolean: return asBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case date: return CanonicalFormat::timestampText(asDate());
    default: return QString();
    }
}

double FormValue::toNumber() const
{
    switch (kind()) {
    case number: return asNumber();
    case boolean: return asBoolean() ? 1 : 0;
    // Text that does not parse as a number reads as 0, the same as the text "0".
    case text: return SQLiteValue::text(asText()).doubleValue().value_or(0);
    default: return 0;
    }
}

std::optional<QDateTime> FormValue::toDate() const
{
    if (kind() == date)
        return asDate();
    return std::nullopt;
}

bool FormValue::toBool() const
{
    switch (kind()) {
    case boolean: return asBoolean();
    // NaN is not zero, as a number object holding it says.
    case number: return asNumber() != 0;
    // Texts land here too, so "1" is no as a yes/no although it reads as 1 when taken as a number.
    default: return false;
    }
}

// The order of the tests matters. Exact types come first, so a bool stays a yes/no, then numbers,
// then the two native types, and conversion to text is the last resort because Qt can write many
// types as text.
FormValue FormValue::fromVariant(const QVariant &value)
{
    if (!value.isValid())
        return FormValue();
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::Nullptr: return nullValue();
    case QMetaType::Bool: return FormValue(value.toBool());
    case QMetaType::QString: return FormValue(value.toString());
    // An invalid date and time needs no test here, as the constructor turns it into null.
    case QMetaType::QDateTime: return FormValue(value.toDateTime());
    case QMetaType::QDate: {
        // A calendar day is midnight UTC, as the script engine takes it.
        const QDate day = value.toDate();
        return day.isValid() ? FormValue(QDateTime(day, QTime(0, 0), QTimeZone::utc())) : nullValue();
    }
    case QMetaType::QByteArray: return FormValue(value.toByteArray());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        List items;
        // Qt converts a string list to a variant list as well, so both cases share one loop.
        const QVariantList source = value.toList();
        items.reserve(source.size());
        for (const QVariant &item : source)
            items.append(fromVariant(item));
        return FormValue(items);
    }
    case QMetaType::QVariantMap: {
        Map entries;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            entries.insert(it.key(), fromVariant(it.value()));
        return FormValue(entries);
    }
    case QMetaType::QVariantHash: {
        Map entries;
        const QVariantHash source = value.toHash();
        // A hash has no fixed order; the entries come out sorted by key, as in any QMap.
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            entries.insert(it.key(), fromVariant(it.value()));
        return FormValue(entries);
    }
    default: break;
    }
    // This has to precede the text fallback, or an integer 3 would arrive as the text "3".
    if (isNumericVariant(value))
        return FormValue(value.toDouble());
    // The ids of these types are assigned at run time, so they cannot be case labels in the switch
    // above.
    if (type == QMetaType::fromType<StoredFile>())
        return FormValue(value.value<StoredFile>());
    if (type == QMetaType::fromType<RecordPointer>())
        return FormValue(value.value<RecordPointer>());
    if (value.canConvert<QString>())
        return FormValue(value.toString());
    return FormValue();
}

// A round trip keeps the value but not always the original QVariant type: an int comes back as a
// double, a string list as a variant list and a hash as a map.
QVariant FormValue::toVariant() const
{
    switch (kind()) {
    case none: return QVariant();
    // Null needs an object of its own, since an invalid QVariant already stands for no value and
    // would be read back as that.
    case null: return FieldCodec::nullObject();
    case boolean: return QVariant(asBoolean());
    case number: return QVariant(asNumber());
    case text: return QVariant(asText());
    case date: return QVariant(asDate());
    case file: return QVariant::fromValue(asFile());
    case record: return QVariant::fromValue(asRecord());
    case data: return QVariant(asData());
    case list: {
        QVariantList items;
        items.reserve(asList().size());
        for (const FormValue &item : asList())
            items.append(item.toVariant());
        return items;
    }
    case map: {
        QVariantMap entries;
        for (auto it = asMap().cbegin(); it != asMap().cend(); ++it)
            entries.insert(it.key(), it.value().toVariant());
        return entries;
    }
    }
    // The switch names every kind and has no default, which lets a compiler warn when a kind is
    // added without a branch.
    return QVariant();
}

bool FormValue::operator==(const FormValue &other) const
{
    // Different kinds are never converted to match: a yes differs from 1, and no value differs
    // from null.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case none:
    case null: return true;
    case boolean: return asBoolean() == other.asBoolean();
    case number: {
        const double left = asNumber();
        const double right = other.asNumber();
        // NaN is unequal even to itself, so without the second test a stored NaN would look
        // changed at every comparison.
        return left == right || (std::isnan(left) && std::isnan(right));
    }
    case text: return asText() == other.asText();
    case date: return asDate().toMSecsSinceEpoch() == other.asDate().toMSecsSinceEpoch();
    case file: return asFile() == other.asFile();
    case record: return asRecord() == other.asRecord();
    case data: return asData() == other.asData();
    // Entries are compared with this same operator, so the rules for kinds and NaN hold at every
    // depth.
    case list: return asList() == other.asList();
    case map: return asMap() == other.asMap();
    }
    return false;
}

} // namespace brevastol
