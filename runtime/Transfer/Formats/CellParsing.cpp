/*
 * Converts one cell's text into the value stored for its field, choosing the reading by the
 * field's type. Numbers and dates pass through a chain of attempts in which the first that
 * succeeds wins, so the order decides how an ambiguous cell is read. Text that no attempt can read
 * ends in a BrevastolError quoting the cell.
 */
#include "Transfer/Formats/CellParsing.h"

#include "Data/FieldCodec.h"
#include "Schema/Field.h"
#include "Support/BrevastolError.h"
#include "Transfer/Formats/BooleanParsing.h"
#include "Support/DateParsing.h"
#include "Support/NumberParsing.h"

namespace brevastol {

SQLiteValue CellParsing::parse(const QString &text, const Field &field, const QString &tableName,
                               const std::optional<QString> &dateFormat)
{
    switch (field.type) {
    case FieldType::integer:
    case FieldType::decimal:
    case FieldType::amount: {
        // A whole number goes in exactly, and so does a plain decimal amount; only other
        // fractions, exponents or a local way of writing numbers are read through a double.
        const QString trimmed = DateParsing::trimmedOfBlanks(text);
        if (const auto whole = SQLiteValue::text(trimmed).integerValue())
            return FieldCodec::storageValue(QVariant::fromValue<qint64>(*whole), field, tableName);
        // The minor units found here only decide the branch; the trimmed text itself goes to the
        // codec, so no double comes between.
        if (field.type == FieldType::amount && FieldCodec::exactMinorUnits(trimmed, field.scale))
            return FieldCodec::storageValue(trimmed, field, tableName);
        const auto number = NumberParsing::parse(text);
        if (!number)
            throw BrevastolError(QStringLiteral("“%@” is not a number."), {text});
        return FieldCodec::storageValue(*number, field, tableName);
    }
    case FieldType::date:
    case FieldType::time:
    case FieldType::timestamp: {
        if (field.type == FieldType::time) {
            if (const auto time = DateParsing::timeOfDay(text))
                return SQLiteValue::text(*time);
        }
        // The chosen pattern goes before the general ones, so it settles whether 08/04/2026 is
        // April or August. A cell that does not fit it is not refused but tried further below.
        if (dateFormat) {
            if (const auto moment = DateParsing::parse(text, *dateFormat))
                return FieldCodec::storageValue(*moment, field, tableName);
        }
        // A refusal by the codec is expected here and only moves on to the next attempt; other
        // exceptions still reach the caller.
        try {
            return FieldCodec::storageValue(text, field, tableName);
        } catch (const BrevastolError &) {
            // The codec takes only the stored forms; the lenient patterns come next.
        }
        const auto moment = DateParsing::parse(text);
        if (!moment) {
            throw BrevastolError(QStringLiteral("“%@” is not a date Brevastol recognizes. Dates are read as 2026-08-04, 04.08.2026 or 08/04/2026."), {text});
        }
        return FieldCodec::storageValue(*moment, field, tableName);
    }
    case FieldType::boolean: {
        const auto answer = BooleanParsing::parse(text);
        if (!answer)
            throw BrevastolError(QStringLiteral("“%@” is not a yes or a no. Yes, true, 1, ja and x all count as yes."),
                                 {text});
        return SQLiteValue::integer(*answer ? 1 : 0);
    }
    case FieldType::text:
    case FieldType::image:
    case FieldType::file:
    case FieldType::uuid:
        return FieldCodec::storageValue(text, field, tableName, FieldCodec::ValueSource::elsewhere);
    }
    // Each case above returns or throws, so only a type that none of them names gets here.
    return FieldCodec::storageValue(text, field, tableName);
}

} // namespace brevastol
