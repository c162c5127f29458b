// The programs' style: the outline of an unticked check box or radio button reads against
// the window in the dark palette as in the light one.

#include "../../Forms/Views/PixelTesting.h"
#include "Kit/LookColors.h"
#include "Kit/Views/LookStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <gtest/gtest.h>
#include <memory>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// How far the indicator's outline stands from the window: the strongest difference down
// the middle of the indicator's left edge, drawn in the given style (the program's own
// when none is given).
template <typename Button>
int outlineContrast(const LookColors &colors, QStyle::SubElement indicator, QStyle *style = nullptr)
{
    Button button(QStringLiteral("Checkmark at start"));
    if (style)
        button.setStyle(style);
    button.setPalette(colors.palette());
    button.resize(button.sizeHint());
    const QImage image = picture(button);
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect box = button.style()->subElementRect(indicator, &option, &button);
    int strongest = 0;
    for (int y = box.top() + box.height() / 3; y <= box.bottom() - box.height() / 3; ++y) {
        for (int x = box.left(); x <= box.left() + 1; ++x)
            strongest = std::max(strongest, distance(image.pixelColor(x, y), colors.windowBackground));
    }
    return strongest;
}

// Fusion by itself, for comparison: not the application's style, so it is not routed
// through the program's.
QStyle *plainFusion()
{
    static const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion.get();
}

constexpr int readable = 45;

} // namespace

TEST(LookStyle, UntickedIndicatorsReadInBothPalettes)
{
    ASSERT_TRUE(qobject_cast<LookStyle *>(QApplication::style()));
    for (const LookColors &colors : {LookColors::light(), LookColors::dark()}) {
        const char *name = colors.isDark ? "dark" : "light";
        EXPECT_GE(outlineContrast<QCheckBox>(colors, QStyle::SE_CheckBoxIndicator), readable) << name;
        EXPECT_GE(outlineContrast<QRadioButton>(colors, QStyle::SE_RadioButtonIndicator), readable) << name;
    }
    // What it mends: Fusion alone draws the dark outline barely off the window.
    EXPECT_LT(outlineContrast<QCheckBox>(LookColors::dark(), QStyle::SE_CheckBoxIndicator, plainFusion()), readable);
}

TEST(LookStyle, TheLightPaletteDrawsAsTheDesktopStyleDoes)
{
    for (const bool ticked : {false, true}) {
        QCheckBox box(QStringLiteral("Enabled at start"));
        box.setChecked(ticked);
        box.setPalette(LookColors::light().palette());
        box.resize(box.sizeHint());
        const QImage ours = picture(box);
        box.setStyle(plainFusion());
        EXPECT_EQ(picture(box), ours) << ticked;
    }
}
