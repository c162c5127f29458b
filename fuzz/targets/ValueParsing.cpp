// The values of imported cells: numbers, dates, yes and no, and a cell converted for a field
// of each type. The first byte picks the field type; an input holding a zero byte carries a
// date pattern before it.
#include "FuzzSupport.h"

#include "Schema/Field.h"
#include "Transfer/Formats/BooleanParsing.h"
#include "Transfer/Formats/CellParsing.h"
#include "Support/DateParsing.h"
#include "Support/NumberParsing.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::Input input(data, size);
    const QList<FieldType> types = FieldType::allCases();
    Field field;
    field.id = QStringLiteral("F1");
    field.name = QStringLiteral("value");
    field.type = types.at(qsizetype(input.choice(size_t(types.size()))));
    field.scale = qint64(input.choice(8));
    const QByteArray withPattern = input.rest();
    const qsizetype zero = withPattern.indexOf('\0');
    const std::optional<QString> pattern = zero < 0 ? std::nullopt
                                                    : std::optional<QString>(QString::fromUtf8(withPattern.first(zero)));
    const QString text = QString::fromUtf8(zero < 0 ? withPattern : withPattern.sliced(zero + 1));

    fuzz::run([&] {
        if (const auto number = NumberParsing::parse(text))
            fuzz::expect(!std::isnan(*number), "a number read is a number");
        (void)NumberParsing::wholeNumber(text);
        if (const auto moment = DateParsing::parse(text))
            fuzz::expect(moment->isValid(), "a date read is a valid moment");
        if (pattern)
            (void)DateParsing::parse(text, *pattern);
        (void)BooleanParsing::parse(text);
        (void)DateParsing::separators(text);
    });
    fuzz::run([&] { (void)CellParsing::parse(text, field, QStringLiteral("Items"), pattern); });
    return 0;
}
