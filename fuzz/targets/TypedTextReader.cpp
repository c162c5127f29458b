// Text typed into a list cell, read for a field of the type the first byte picks.
#include "FuzzSupport.h"

#include "Data/Queries/TypedText.h"
#include "Schema/Field.h"

// Draws a field's type and scale from the front of the input, then reads the remaining bytes as
// text, first for that field and then as a date and a timestamp whatever the type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::Input input(data, size);
    const QList<FieldType> types = FieldType::allCases();
    Field field;
    field.id = QStringLiteral("F1");
    field.name = QStringLiteral("value");
    field.type = types.at(qsizetype(input.choice(size_t(types.size()))));
    // Gives a scale from 0 to 7, drawn for every type.
    field.scale = qint64(input.choice(8));
    const QString text = QString::fromUtf8(input.rest());

    fuzz::run([&] { (void)TypedText::value(text, field, QStringLiteral("Items")); });
    fuzz::run([&] {
        // Text that is no date gives an empty result and passes; only a returned value must be
        // valid.
        if (const auto day = TypedText::date(text))
            fuzz::expect(day->isValid(), "a date read is a valid moment");
        if (const auto moment = TypedText::timestamp(text))
            fuzz::expect(moment->isValid(), "a timestamp read is a valid moment");
    });
    return 0;
}
