#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/StoredFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

namespace brevastol {

// What an object of an open window holds, in the shapes its scripts see: nothing, the
// script's null, a yes/no, a number, a text, a date, a stored file, a record, raw
// bytes, or a list or map of such values (a sparkline's numbers, what a modal window
// hands back). The form state, its views and the script bridge all pass this one value.
//
// Towards the script bridge it travels as the QVariant shapes of FieldCodec and
// ScriptConversion (fromVariant, toVariant); records and stored files stay native
// there (RecordPointer, StoredFile) for the bridge to wrap in their script objects.
class FormValue {
public:
    enum Kind : unsigned char { none, null, boolean, number, text, date, file, record, data, list, map };
    using List = QList<FormValue>;
    using Map = QMap<QString, FormValue>;

    FormValue() = default;
    FormValue(bool value) : m_storage(value) {}
    FormValue(int value) : m_storage(double(value)) {}
    FormValue(qint64 value) : m_storage(double(value)) {}
    FormValue(double value) : m_storage(value) {}
    FormValue(const QString &value) : m_storage(value) {}
    // Kept in UTC; an invalid date is the script's null, as an Invalid Date has no time.
    FormValue(const QDateTime &value);
    FormValue(const StoredFile &value) : m_storage(value) {}
    // An empty pointer is no value.
    FormValue(const RecordPointer &value);
    FormValue(const QByteArray &value) : m_storage(value) {}
    FormValue(const List &value) : m_storage(value) {}
    FormValue(const Map &value) : m_storage(value) {}
    // A pointer would quietly become a yes/no; say which value is meant.
    template <typename T>
    FormValue(T *) = delete;
    static FormValue nullValue();

    Kind kind() const { return Kind(m_storage.index()); }
    // No value at all, or the script's null.
    bool isNothing() const { return kind() == none || kind() == null; }

    // The payload of each kind; an empty value of the type for a value of another kind.
    bool asBoolean() const;
    double asNumber() const;
    const QString &asText() const;
    QDateTime asDate() const;
    const StoredFile &asFile() const;
    const RecordPointer &asRecord() const;
    const QByteArray &asData() const;
    const List &asList() const;
    const Map &asMap() const;

    // How a control reads the value. Text: a text as it is, a number as its own
    // decimal text (2, 2.5; a yes/no as 1 or 0), a date as its canonical timestamp
    // text, anything else as the empty text.
    QString toText() const;
    // A number or yes/no by value; a text that is a whole floating-point literal in the
    // C locale (no blank around it, no decimal comma); anything else 0.
    double toNumber() const;
    // A date; nothing for any other value.
    std::optional<QDateTime> toDate() const;
    // A yes/no as it is, a number when it is not zero; anything else no.
    bool toBool() const;

    // Host and script values in the shapes FieldCodec describes: an invalid QVariant is
    // no value, a null pointer the null object, every arithmetic type a number,
    // QVariantList and QStringList a list, QVariantMap and QVariantHash a map. Other
    // values that Qt can write as text become that text; the rest no value.
    static FormValue fromVariant(const QVariant &value);
    // The inverse: numbers as double, dates in UTC, records as RecordPointer.
    QVariant toVariant() const;

    // Same kind and equal payload: texts exactly, numbers by value (a NaN equals a
    // NaN, so storing it twice is no change), dates by the moment, records by identity
    // (the same record object), stored files and bytes by content, lists and maps
    // entry by entry. A yes/no never equals a number.
    bool operator==(const FormValue &other) const;

private:
    struct Null {
        bool operator==(const Null &) const = default;
    };
    // In the order of Kind.
    using Storage = std::variant<std::monostate, Null, bool, double, QString, QDateTime, StoredFile, RecordPointer,
                                 QByteArray, List, Map>;
    Storage m_storage;
};

} // namespace brevastol
