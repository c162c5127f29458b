/*
 * Checks the small widgets the field editor is built from: a layout that wraps like text, the
 * marks for a field's rules, and a titled block. The arithmetic is tested through static functions
 * without widgets, then the same classes are tried on real ones.
 */
#include "SchemaDesignerTestSupport.h"

#include "schemadesigner/FieldMarks.h"
#include "schemadesigner/FlowRow.h"
#include "schemadesigner/SettingsBlock.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

TEST(FlowRow, MeasuresAndPlacesLikeWordsOfASentence)
{
    struct Case {
        const char *name;
        QList<QSizeF> items;
        std::optional<double> width;
        QSizeF needed;
        QList<QPointF> placed;
    };
    // Three items of 50 in 110: two take 50 + 4 + 50 = 104, a third would need 158, so it starts a
    // line at 10 + 4 = 14 and the height is 14 + 12 = 26. An item is centred against the tallest
    // one so far on its line, which puts the third of heights 10, 20, 10 at (20 - 10) / 2 = 5
    // while the first stays at 0.
    const QList<Case> cases{
        {"nothing", {}, 100.0, {0, 0}, {}},
        {"no width: one line", {{40, 10}, {60, 10}, {80, 10}}, std::nullopt, {40 + 60 + 80 + 2 * 4, 10}, {}},
        {"heights 10, 20, 10 on one line", {{20, 10}, {20, 20}, {20, 10}}, 200.0, {68, 20}, {{0, 0}, {24, 0}, {48, 5}}},
        {"wrapping onto a second line", {{50, 10}, {50, 10}, {50, 12}}, 110.0, {104, 26}, {{0, 0}, {54, 0}, {0, 14}}},
        {"too wide and first: stays, not shrunk", {{150, 10}, {20, 10}}, 100.0, {150, 24}, {{0, 0}, {0, 14}}},
        {"too wide after others: a line of its own", {{20, 10}, {150, 10}}, 100.0, {150, 24}, {{0, 0}, {0, 14}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlowRow::measure(c.items, c.width, 4, 4), c.needed);
        if (c.width && !c.placed.isEmpty())
            EXPECT_EQ(FlowRow::place(c.items, QRectF(0, 0, *c.width, 100), 4, 4), c.placed);
    }
    // Placing starts at the bounds' corner.
    EXPECT_EQ(FlowRow::place({{10, 10}}, QRectF(5, 7, 100, 100), 4, 4), QList<QPointF>{QPointF(5, 7)});
}

TEST(FlowRow, LaysOutWidgetsAtTheirIdealSizes)
{
    QWidget host;
    auto *row = new FlowRow(6, 4, &host);
    QList<QWidget *> children;
    for (int i = 0; i < 3; ++i) {
        auto *child = new QWidget(&host);
        child->setFixedSize(60, 20);
        row->addWidget(child);
        children.append(child);
    }
    // All three need 3 * 60 + 2 * 6 = 192. At 130 only two fit, with 126, so the height is 20 + 4
    // + 20 = 44.
    EXPECT_EQ(row->heightForWidth(200), 20);
    EXPECT_EQ(row->heightForWidth(130), 44);
    row->setGeometry(QRect(0, 0, 130, 44));
    EXPECT_EQ(children.at(1)->geometry(), QRect(66, 0, 60, 20));
    EXPECT_EQ(children.at(2)->geometry(), QRect(0, 24, 60, 20));
}

TEST(FieldMarks, ShowsTheRulesOfAFieldInTheirOrder)
{
    Field field;
    EXPECT_TRUE(FieldMarks::marks(field).isEmpty());
    field.required = field.unique = field.indexed = true;
    field.computation = FieldComputation::makeExpression(QStringLiteral("1 + 1"));
    const QList<FieldMarks::Mark> expected{{QStringLiteral("asterisk"), QStringLiteral("Required")},
                                           {QStringLiteral("diamond"), QStringLiteral("Unique")},
                                           {QStringLiteral("key"), QStringLiteral("Indexed")},
                                           {QStringLiteral("function"), QStringLiteral("Works itself out")}};
    EXPECT_EQ(FieldMarks::marks(field), expected);

    FieldMarks view(field);
    QStringList tips;
    // Children are found in the order they were added, so this checks the shown order too.
    for (const QLabel *mark : view.findChildren<QLabel *>())
        tips.append(mark->toolTip());
    EXPECT_EQ(tips, (QStringList{"Required", "Unique", "Indexed", "Works itself out"}));
}

TEST(SettingsBlock, ShowsItsTitleUpperCasedAboveItsContent)
{
    auto *content = new QLabel(QStringLiteral("content"));
    SettingsBlock block(QStringLiteral("Rules"), content);
    EXPECT_EQ(block.shownTitle(), QStringLiteral("RULES"));
    EXPECT_EQ(block.content(), content);
    // Geometry is settled only once the block is laid out, hence the resizing and showing.
    block.resize(300, block.sizeHint().height());
    block.show();
    // The first label found must be the title, as the content is a label too. QRect's bottom() is
    // the last row inside, so 9 more means a gap of at least 8.
    EXPECT_GE(content->geometry().top(), block.findChild<QLabel *>()->geometry().bottom() + 9);
    EXPECT_EQ(block.layout()->contentsMargins(), QMargins(0, 0, 0, 18));
}
