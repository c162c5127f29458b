/*
 * Supplies the fixed catalogue of field groups and the menu text for each. A helper turns UTF-8
 * literals into a block; the list is built on the first call and handed out by reference from then
 * on.
 */
#include "schemadesigner/FieldBlocks.h"

namespace brevastol {

namespace {

FieldBlocks::Block block(const char *name, const char *symbol, const char *summary,
                         const QList<std::pair<const char *, FieldType>> &fields)
{
    FieldBlocks::Block made{QString::fromUtf8(name), QString::fromUtf8(symbol), QString::fromUtf8(summary), {}};
    // Every field made here is optional and has scale 2: Money's amount starts with two decimal
    // places, and the text and date fields merely carry the number along.
    for (const auto &[fieldName, type] : fields)
        made.fields.append({QString::fromUtf8(fieldName), type, false, 2});
    return made;
}

} // namespace

const QList<FieldBlocks::Block> &FieldBlocks::blocks()
{
    static const QList<Block> all{
        block("Address", "mappin.and.ellipse", "street, postcode, town, country",
              {{"street", FieldType::text}, {"postcode", FieldType::text}, {"town", FieldType::text},
               {"country", FieldType::text}}),
        block("Contact", "person.crop.circle", "email, telephone",
              {{"email", FieldType::text}, {"telephone", FieldType::text}}),
        block("Money", "eurosign.circle", "an amount with its decimal places", {{"amount", FieldType::amount}}),
        block("Dates", "calendar", "from, until", {{"from", FieldType::date}, {"until", FieldType::date}}),
    };
    return all;
}

QString FieldBlocks::menuTitle(const Block &block)
{
    return block.name + QStringLiteral(" \u2014 ") + block.summary;
}

} // namespace brevastol
