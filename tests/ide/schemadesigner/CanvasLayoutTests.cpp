/*
 * Pins down the geometry of the schema canvas: where tables are placed automatically, how high
 * their cards are taken to be, and where a relationship line leaves and enters two cards. Tables
 * are sorted into rows by their depth below parents, and each row's tallest card decides where the
 * next one starts. The tests build small schemas and compare exact coordinates, so a change to any
 * spacing shows up in several of them.
 */
#include "SchemaDesignerTestSupport.h"

#include "schemadesigner/CanvasLayout.h"
#include "schemadesigner/RelationshipPath.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

QStringList fields(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("f%1").arg(i));
    return names;
}

// Each table's row, as its y, by name.
QMap<QString, double> rowsOf(const Schema &schema)
{
    // Positions are keyed by table id, while the result is keyed by name, so tables sharing a name
    // would collapse into one entry.
    const QMap<QString, QPointF> positions = CanvasLayout::automaticPositions(schema);
    QMap<QString, double> rows;
    for (const Table &table : schema.tables) {
        if (positions.contains(table.id))
            rows.insert(table.name, positions.value(table.id).y());
    }
    return rows;
}

} // namespace

TEST(CanvasLayout, PlacesParentsAboveChildrenAndLeavesLinkTablesOut)
{
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Customer"), fields(3)), designTable(QStringLiteral("Order"), fields(5)),
                     designTable(QStringLiteral("Note"))};
    Table linkTable = designTable(QStringLiteral("link_Order_notes"), {QStringLiteral("a"), QStringLiteral("b")});
    // Being managed by a relationship is what keeps this table off the canvas; the comparison of
    // whole maps below fails if it gets a position.
    linkTable.managedByRelationship = QStringLiteral("Order.notes");
    schema.tables.append(linkTable);
    schema.relationships = {link(QStringLiteral("Customer"), QStringLiteral("Order")),
                            link(QStringLiteral("Order"), QStringLiteral("Note"), Relationship::Kind::manyToMany)};

    const QMap<QString, QPointF> positions = CanvasLayout::automaticPositions(schema);
    // Customer has three fields and is 26 × 3 + 68 = 146 high, so the second row starts at 60 +
    // 146 + 70 = 276. The many-to-many relationship does not push Note below Order; it stays in
    // the first row, one column of 340 to the right.
    const QMap<QString, QPointF> expected{{QStringLiteral("t.Customer"), {60, 60}},
                                          {QStringLiteral("t.Note"), {400, 60}},
                                          {QStringLiteral("t.Order"), {60, 276}}};
    EXPECT_EQ(positions, expected);
}

TEST(CanvasLayout, EstimatesCardHeightsAsTheCanvasDrawsThem)
{
    // The height is 26 per drawn field plus 68, with room for at least one field: none and one
    // both give 94, three give 146.
    EXPECT_EQ(CanvasLayout::cardHeightEstimate(designTable(QStringLiteral("Empty"))), 94);
    EXPECT_EQ(CanvasLayout::cardHeightEstimate(designTable(QStringLiteral("One"), fields(1))), 94);
    EXPECT_EQ(CanvasLayout::cardHeightEstimate(designTable(QStringLiteral("Three"), fields(3))), 146);
    Table keyed = designTable(QStringLiteral("Keyed"), fields(2));
    keyed.fields[1].managedByRelationship = QStringLiteral("r");
    EXPECT_EQ(CanvasLayout::cardHeightEstimate(keyed), 94) << "a key field a relationship keeps is not drawn";
}

TEST(CanvasLayout, DeepensInExactlyFourPasses)
{
    // The expected rows follow from walking the relationships in stored order four times, each
    // time moving a child to at least one below its parent. Stored child first, the chain gains
    // one level per pass: E and F both end at 4. Stored parent first, a single pass already
    // carries F to 5.
    struct Case {
        const char *name;
        QStringList tables;
        // The first name is the parent and the second the child, as in link().
        QList<std::pair<QString, QString>> links;
        // The y of each table's row; rows follow each other without gaps.
        QMap<QString, int> depth;
    };
    const auto pair = [](const char *a, const char *b) { return std::pair{QString::fromUtf8(a), QString::fromUtf8(b)}; };
    // Depths that no table has take up no row. Self reaches depth 4 but lands in row 1, and A and
    // B, pointing at each other, end at 8 and 7 and so fill rows 1 and 0.
    const QList<Case> cases{
        {"a table related to itself sinks to depth four",
         {QStringLiteral("Self"), QStringLiteral("Other")}, {pair("Self", "Self")},
         {{QStringLiteral("Other"), 0}, {QStringLiteral("Self"), 1}}},
        {"two tables pointing at each other",
         {QStringLiteral("A"), QStringLiteral("B")}, {pair("A", "B"), pair("B", "A")},
         {{QStringLiteral("B"), 0}, {QStringLiteral("A"), 1}}},
        {"a chain stored child first stops after four passes",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
          QStringLiteral("F")},
         {pair("E", "F"), pair("D", "E"), pair("C", "D"), pair("B", "C"), pair("A", "B")},
         {{QStringLiteral("A"), 0}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 2}, {QStringLiteral("D"), 3},
          {QStringLiteral("E"), 4}, {QStringLiteral("F"), 4}}},
        {"the same chain stored parent first",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
          QStringLiteral("F")},
         {pair("A", "B"), pair("B", "C"), pair("C", "D"), pair("D", "E"), pair("E", "F")},
         {{QStringLiteral("A"), 0}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 2}, {QStringLiteral("D"), 3},
          {QStringLiteral("E"), 4}, {QStringLiteral("F"), 5}}},
        {"a relationship naming no table is ignored",
         {QStringLiteral("A")}, {pair("A", "Ghost"), pair("Ghost", "A")}, {{QStringLiteral("A"), 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Schema schema;
        for (const QString &name : c.tables)
            schema.tables.append(designTable(name));
        for (const auto &[from, to] : c.links)
            schema.relationships.append(link(from, to));
        // Every card without fields is 94 high, so row k lies at 60 + 164 k.
        QMap<QString, int> depth;
        // The step of 164 is a card of 94 plus the gap of 70; a table at y 224 is therefore in row
        // 1.
        const QMap<QString, double> rows = rowsOf(schema);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            depth.insert(it.key(), int((it.value() - 60) / 164));
        // Whole maps are compared, so a missing table or an extra one fails as well as a wrong
        // row.
        EXPECT_EQ(depth, c.depth);
    }
}

// Names compare by character code, not by the rules of a language: capitals come before small
// letters, and Ä comes after both. Six tables in one row reach x = 60 + 5 × 340 = 1760 without
// starting a second line.
TEST(CanvasLayout, OrdersARowByNameWithCapitalsFirstAndNeverWraps)
{
    Schema schema;
    for (const char *name : {"apple", "Zone", "Beta", "\u00c4rger", "Alpha"})
        schema.tables.append(designTable(QString::fromUtf8(name)));
    // The same name twice keeps data model order.
    Table twin = designTable(QStringLiteral("Beta"));
    // Positions are stored by id, so the twin needs its own or it would share one entry with the
    // first Beta.
    twin.id = QStringLiteral("t.Beta2");
    schema.tables.append(twin);

    const QMap<QString, QPointF> positions = CanvasLayout::automaticPositions(schema);
    const QList<std::pair<QString, double>> expected{
        {QStringLiteral("t.Alpha"), 60},  {QStringLiteral("t.Beta"), 400},  {QStringLiteral("t.Beta2"), 740},
        {QStringLiteral("t.Zone"), 1080}, {QStringLiteral("t.apple"), 1420}, {QString::fromUtf8("t.\u00c4rger"), 1760}};
    for (const auto &[id, x] : expected) {
        SCOPED_TRACE(id.toStdString());
        // An id without a position yields the point (0, 0), which matches no expected place, so a
        // missing table fails here too.
        EXPECT_EQ(positions.value(id), QPointF(x, 60));
    }
    EXPECT_TRUE(CanvasLayout::automaticPositions(Schema()).isEmpty());
}

TEST(CanvasLayout, TheTallestCardOfARowSetsTheNextRow)
{
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Parent"), fields(1)), designTable(QStringLiteral("Wide"), fields(10)),
                     designTable(QStringLiteral("Child"))};
    // Wide has no part in the relationship, yet it still pushes Child down. Parent alone is 94
    // high and would put it at 224 instead of 458.
    schema.relationships = {link(QStringLiteral("Parent"), QStringLiteral("Child"))};
    const QMap<QString, QPointF> positions = CanvasLayout::automaticPositions(schema);
    // Row 0 holds Parent and Wide; Wide is 26 × 10 + 68 = 328 high.
    EXPECT_EQ(positions.value(QStringLiteral("t.Child")), QPointF(60, 60 + 328 + 70));
}

TEST(RelationshipPath, LeavesThroughTheFacingEdges)
{
    struct Case {
        const char *name;
        QRectF a;
        QRectF b;
        RelationshipPath path;
    };
    const QRectF card(0, 0, 250, 100);
    // Sets the fields one by one, so the expected path does not come from the two-rectangle
    // constructor being tested.
    const auto path = [](QPointF start, QPointF end, bool horizontal) {
        RelationshipPath made;
        made.start = start;
        made.end = end;
        made.startIsHorizontal = horizontal;
        return made;
    };
    // The larger distance between the cards decides the direction, and a tie goes to horizontal.
    // At 200 across and 200 down the line runs from the right edge of a at x 250 back to the left
    // edge of b at x 200. With no distance at all, b counts as lying to the left, so the line goes
    // from the left edge to the right edge of the same card.
    const QList<Case> cases{
        {"b to the right", card, card.translated(400, 50), path({250, 50}, {400, 100}, true)},
        {"b to the left", card.translated(400, 0), card, path({400, 50}, {250, 50}, true)},
        {"b lower", card, card.translated(0, 300), path({125, 100}, {125, 300}, false)},
        {"b higher", card.translated(0, 300), card, path({125, 300}, {125, 100}, false)},
        {"as far across as down", card, card.translated(200, 200), path({250, 50}, {200, 250}, true)},
        {"the same card", card, card, path({0, 50}, {250, 50}, true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RelationshipPath(c.a, c.b), c.path);
    }
}
