#pragma once

#include <QVariant>

namespace brevastol {

// A comparison value exactly as its producer handed it over: a script-level value in
// the shape FieldCodec describes (text, number, boolean, date, the null object, …), a
// record (RecordPointer) or a RecordReference. It lets a whole query travel between
// threads as one value; nothing changes the value once the box is made.
struct SendableBox {
    QVariant value;

    SendableBox() = default;
    explicit SendableBox(QVariant value) : value(std::move(value)) {}

    bool operator==(const SendableBox &other) const { return value == other.value; }
};

} // namespace brevastol
