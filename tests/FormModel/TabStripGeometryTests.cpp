#include "../Forms/FormPrinting.h"
#include "FormModel/PageVisibility.h"
#include "FormModel/TabStripGeometry.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Titles measure what the table says, so the arithmetic is tested apart from fonts.
TabStripGeometry::TitleMeasure measuring(QHash<QString, double> widths)
{
    return [widths](const QString &title) { return widths.value(title, 0); };
}

TabPage tabPage(const char *name, const char *title, std::optional<QString> symbol = std::nullopt)
{
    return {QString::fromUtf8(name), QString::fromUtf8(title), std::move(symbol)};
}

} // namespace

TEST(TabStripGeometry, TitleWidths)
{
    const auto measure = measuring({{"Short", 30.2}, {"Exact", 40}, {"Tiny", 0.0001}});
    struct Case {
        const char *title;
        bool hasSymbol;
        double width;
    };
    const QList<Case> cases{
        {"", false, 24}, {"", true, 41}, {"Short", false, 55}, {"Exact", true, 81}, {"Tiny", false, 25},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TabStripGeometry::titleWidth(QString::fromUtf8(c.title), c.hasSymbol, measure), c.width) << c.title;
}

TEST(TabStripGeometry, TabRectangles)
{
    const auto measure = measuring({{"One", 30.2}, {"Two", 40}, {"Three", 10}});
    const QRectF frame(100, 50, 120, 200);
    EXPECT_TRUE(TabStripGeometry::tabRects({}, frame, measure).isEmpty());

    // The second page has a symbol, which an empty symbol name counts as.
    const QList<TabPage> pages{tabPage("a", "One"), tabPage("b", "Two", QString()), tabPage("c", "Three")};
    const QList<TabStripGeometry::Tab> tabs = TabStripGeometry::tabRects(pages, frame, measure);
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0], (TabStripGeometry::Tab{pages[0], QRectF(100, 50, 55, 28)}));
    EXPECT_EQ(tabs[1], (TabStripGeometry::Tab{pages[1], QRectF(157, 50, 81, 28)}));
    // Tabs that do not fit run past the right edge, unshrunk.
    EXPECT_EQ(tabs[2], (TabStripGeometry::Tab{pages[2], QRectF(240, 50, 34, 28)}));

    // A rectangle given with a negative size is taken from its smallest corner.
    EXPECT_EQ(TabStripGeometry::tabRects(pages, QRectF(220, 250, -120, -200), measure), tabs);
}

TEST(TabStripGeometry, HitTest)
{
    const auto measure = measuring({{"One", 30.2}, {"Two", 40}});
    const QRectF frame(100, 50, 300, 200);
    const QList<TabPage> pages{tabPage("a", "One"), tabPage("b", "Two", QStringLiteral("star"))};
    struct Case {
        QPointF point;
        const char *page;  // nullptr: no page
    };
    const QList<Case> cases{
        {{100, 50}, "a"},      // top-left corner of the first tab
        {{154.9, 77.9}, "a"},
        {{155, 60}, nullptr},  // right edge of the first tab, in the gap
        {{156, 60}, nullptr},  // in the gap
        {{157, 60}, "b"},      // left edge of the second tab
        {{237.9, 60}, "b"},
        {{238, 60}, nullptr},  // right edge of the last tab
        {{300, 60}, nullptr},  // right of every tab
        {{120, 78}, nullptr},  // on the strip's lower boundary: on the strip but in no tab
        {{120, 49.9}, nullptr},
        {{120, 90}, nullptr},
        {{99.9, 60}, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<TabPage> found = TabStripGeometry::page(c.point, pages, frame, measure);
        if (c.page)
            EXPECT_EQ(found.value_or(TabPage()).name, QString::fromUtf8(c.page)) << c.point.x() << "," << c.point.y();
        else
            EXPECT_FALSE(found.has_value()) << c.point.x() << "," << c.point.y();
    }
    EXPECT_FALSE(TabStripGeometry::page({110, 60}, {}, frame, measure).has_value());
}

TEST(TabStripGeometry, Content)
{
    struct Case {
        QRectF frame;
        QRectF content;
    };
    const QList<Case> cases{
        {{10, 20, 420, 240}, {18, 56, 404, 196}},
        {{0, 0, 10, 30}, {8, 36, 0, 0}},
        {{0, 0, 16, 44}, {8, 36, 0, 0}},
        {{-5, -5, 100, 100}, {3, 31, 84, 56}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TabStripGeometry::content(c.frame), c.content);
}

TEST(PageVisibility, ObjectsShownWhileAPageIsEdited)
{
    const auto object = [](const char *name, std::optional<QString> page) {
        FormObject formObject;
        formObject.id = QString::fromUtf8(name);
        formObject.name = QString::fromUtf8(name);
        formObject.page = std::move(page);
        return formObject;
    };
    const QList<FormObject> objects{
        object("loose", std::nullopt),
        object("onA", QStringLiteral("tabs/A")),
        object("onB", QStringLiteral("tabs/B")),
        object("onLowerA", QStringLiteral("tabs/a")),
    };
    EXPECT_EQ(names(PageVisibility::edited(objects, std::nullopt)), (QStringList{"loose", "onA", "onB", "onLowerA"}));
    EXPECT_EQ(names(PageVisibility::edited(objects, QStringLiteral("tabs/A"))), (QStringList{"loose", "onA"}));
    EXPECT_EQ(names(PageVisibility::edited(objects, QStringLiteral("other/X"))), (QStringList{"loose"}));
    EXPECT_TRUE(PageVisibility::isEdited(objects[2], std::nullopt));
    EXPECT_FALSE(PageVisibility::isEdited(objects[2], QStringLiteral("tabs/A")));
}

TEST(TabStripGeometry, WithoutAGraphicalApplicationTitlesAreEstimated)
{
    // These tests run with a core application only: fonts cannot be measured, and the
    // geometry still answers rather than failing.
    EXPECT_EQ(TabStripGeometry::titleWidth(QStringLiteral("Notes"), false), 24 + 35);
    EXPECT_EQ(TabStripGeometry::tabRects({tabPage("a", "Ab")}, QRectF(0, 0, 100, 100)).front().rect.width(), 38);
}
