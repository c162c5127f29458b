/*
 * Checks the arithmetic behind a tab strip with real font metrics, without building a widget. The
 * first test ties the width of a tab to the measured title; the second lays out whole sets of
 * pages with tabRects, recomputes each position and asks page() which tab lies under a point.
 */
#include "FormModel/TabStripGeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

using namespace brevastol;

// With a graphical application the titles are measured in the system font at 12 pixels.
TEST(TabStripGeometryFont, TitlesAreMeasuredInTheTitleFont)
{
    const QFont font = TabStripGeometry::titleFont();
    EXPECT_EQ(font.pixelSize(), 12);
    const QFontMetricsF metrics(font);
    for (const QString &title : {QStringLiteral("General"), QStringLiteral("Wwwwwwww"), QStringLiteral("iiii"),
                                 QStringLiteral("Überblick · Daten"), QString()}) {
        const double measured = metrics.horizontalAdvance(title);
        EXPECT_DOUBLE_EQ(TabStripGeometry::measureTitle(title), measured);
        // The measured width is rounded up before the padding is added. A title measuring 40.3
        // gives 41 + 24 = 65, and with a symbol 41 + 41 = 82, so a symbol costs 17 more.
        EXPECT_DOUBLE_EQ(TabStripGeometry::titleWidth(title, false), std::ceil(measured) + 24);
        EXPECT_DOUBLE_EQ(TabStripGeometry::titleWidth(title, true), std::ceil(measured) + 41);
    }
    // Without a title just the padding is left.
    EXPECT_EQ(TabStripGeometry::titleWidth(QString(), false), 24);
    // Wide letters make wider tabs than narrow ones.
    EXPECT_GT(TabStripGeometry::titleWidth(QStringLiteral("WWWW"), false),
              TabStripGeometry::titleWidth(QStringLiteral("iiii"), false));
}

TEST(TabStripGeometryFont, LabelSetsLieSideBySide)
{
    const QList<QList<TabPage>> labelSets{
        {{"general", "General", std::nullopt}, {"notes", "Notes", QStringLiteral("note.text")}},
        {{"a", "Contact details", std::nullopt}, {"b", "Invoices", std::nullopt}, {"c", "", std::nullopt},
         {"d", "Attachments and more", QString()}},
        {{"only", "Only", std::nullopt}},
    };
    // The frame starts away from the origin, so a layout that forgot to add the frame's position
    // would show.
    const QRectF frame(40, 60, 200, 150);
    for (const QList<TabPage> &pages : labelSets) {
        const QList<TabStripGeometry::Tab> tabs = TabStripGeometry::tabRects(pages, frame);
        ASSERT_EQ(tabs.size(), pages.size());
        double x = frame.left();
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            const QRectF &rect = tabs[i].rect;
            EXPECT_EQ(tabs[i].page, pages[i]);
            // Exact comparison works because widths are whole numbers. A first tab 65 wide runs
            // from 40 to 105, and the next starts at 107.
            EXPECT_EQ(rect.left(), x);
            EXPECT_EQ(rect.top(), frame.top());
            EXPECT_EQ(rect.height(), 28);
            // Whether symbolName is set decides the width, not what it contains.
            EXPECT_EQ(rect.width(), TabStripGeometry::titleWidth(pages[i].title, pages[i].symbolName.has_value()));
            EXPECT_EQ(rect.width(), std::floor(rect.width())) << "whole points";
            // The middle of each tab finds its page.
            const auto found = TabStripGeometry::page(rect.center(), pages, frame);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->name, pages[i].name);
            x = rect.right() + 2;
        }
    }
}
