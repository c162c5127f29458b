/*
 * Puts a SymbolView on a ground widget of known colour, renders the ground and checks what the
 * view reports against what was painted. Each case builds a Scene, reads the view's tint, tooltip,
 * placeholder state or symbol rectangle, and then searches the picture for colours or measures the
 * extent of the ink. Expected colours come from the light palette given to the ground, and
 * expected positions from the scene's size, 80 by 60 unless a case passes another.
 */
#include "../../Forms/Views/PixelTesting.h"
#include "Kit/LookColors.h"
#include "Kit/SymbolCatalogue.h"
#include "Kit/Views/SymbolView.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Pixels of the ground's picture that differ from the ground.
QRect inkBounds(const QImage &image, const QColor &ground)
{
    // Starts as a null rectangle, which a union ignores, so the first inked pixel sets the bounds.
    // A picture without ink returns it still null, with width 0. The threshold of 8 keeps faint
    // blending at the edges from widening the result.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (distance(image.pixelColor(x, y), ground) > 8)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool hasColour(const QImage &image, const QColor &colour)
{
    // Exact equality would fail on rounding when colours are blended, hence the tolerance of 2.
    // One matching pixel is enough.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), colour, 2))
                return true;
    return false;
}

// The view becomes a child of the ground, which deletes it when the scene ends. It must therefore
// be created with new and not be deleted by the test.
struct Scene {
    Ground ground{LookColors::light().palette()};
    SymbolView *view;
    explicit Scene(SymbolView *symbol, QSize size = QSize(80, 60)) : view(symbol)
    {
        // The ground needs its size first, because the view is then given the ground's whole
        // rectangle.
        ground.resize(size);
        view->setParent(&ground);
        view->setGeometry(ground.rect());
    }
    QImage picture() { return brevastol::test::picture(ground); }
    QColor window() const { return ground.palette().color(QPalette::Window); }
};

} // namespace

TEST(SymbolView, ColourTextDecidesTheTint)
{
    struct Case {
        const char *what;
        std::optional<QString> color;
        QColor expected;
    };
    const QColor primary = LookColors::light().palette().color(QPalette::WindowText);
    // An empty text and no text at all have to agree. The last case shows that colour names are
    // not looked up: "crimson" is a name QColor knows, yet white is expected.
    const QList<Case> cases{
        {"pure red", QStringLiteral("#FF0000"), QColor(255, 0, 0)},
        {"without the mark", QStringLiteral("00aa00"), QColor(0, 170, 0)},
        {"empty: primary text", QString(), primary},
        {"none: primary text", std::nullopt, primary},
        {"anything else: white", QStringLiteral("crimson"), QColor(Qt::white)},
    };
    for (const Case &c : cases) {
        Scene scene(new SymbolView(QStringLiteral("circle.fill"), c.color, ImageScaling::fitProportionally));
        EXPECT_EQ(scene.view->tint(), c.expected) << c.what;
        EXPECT_FALSE(scene.view->showsPlaceholder());
        EXPECT_TRUE(scene.view->toolTip().isEmpty());
        const QImage image = scene.picture();
        // (40, 30) is the middle of the 80 by 60 scene, well inside the filled circle, so no
        // blended edge pixel is read.
        EXPECT_TRUE(near(image.pixelColor(40, 30), c.expected, 2)) << c.what;
    }
}

TEST(SymbolView, UnknownNameShowsTheFaintPlaceholderWithATooltip)
{
    Scene scene(new SymbolView(QStringLiteral("sparkle.unicorn"), QStringLiteral("#FF0000"), ImageScaling::originalSize,
                               Qt::AlignLeft | Qt::AlignTop));
    EXPECT_TRUE(scene.view->showsPlaceholder());
    EXPECT_EQ(scene.view->toolTip(), QStringLiteral("There is no symbol called \u201Csparkle.unicorn\u201D"));
    // Fitted (and centred) whatever the scaling asked for.
    EXPECT_EQ(scene.view->symbolRect(), QRectF(10, 0, 60, 60));
    const QImage image = scene.picture();
    EXPECT_FALSE(hasColour(image, QColor(255, 0, 0)));
    const LookColors colors = LookColors::from(scene.view->palette());
    EXPECT_EQ(scene.view->tint(), colors.tertiaryLabel);
    // The tertiary label colour is laid over the window colour first, since the picture shows the
    // blended result.
    EXPECT_TRUE(hasColour(image, over(colors.tertiaryLabel, scene.window())));
    EXPECT_GT(inkBounds(image, scene.window()).width(), 30);

    // Naming a known symbol clears the tooltip.
    scene.view->setName(QStringLiteral("star"));
    EXPECT_FALSE(scene.view->showsPlaceholder());
    EXPECT_TRUE(scene.view->toolTip().isEmpty());
}

TEST(SymbolView, ThePlaceholdersOwnNameIsAnOrdinarySymbol)
{
    Scene scene(new SymbolView(QString::fromUtf16(SymbolCatalogue::placeholderName), QStringLiteral("#0000FF"),
                               ImageScaling::stretch));
    EXPECT_FALSE(scene.view->showsPlaceholder());
    EXPECT_TRUE(scene.view->toolTip().isEmpty());
    EXPECT_TRUE(hasColour(scene.picture(), QColor(0, 0, 255)));
    // The rectangle is the full view and not a centred square, so the scaling asked for does apply
    // to this name.
    EXPECT_EQ(scene.view->symbolRect(), QRectF(0, 0, 80, 60));
}

TEST(SymbolView, ScalingPlacesTheSymbol)
{
    // Original size in the bottom trailing corner: the ink sits there and nowhere else.
    Scene corner(new SymbolView(QStringLiteral("circle.fill"), QStringLiteral("#000000"), ImageScaling::originalSize,
                                Qt::AlignRight | Qt::AlignBottom));
    const QRect ink = inkBounds(corner.picture(), corner.window());
    // The ink must stay within the last 16 pixels each way, from x = 64 and y = 44. QRect's
    // right() and bottom() are inclusive, so the limits below are 79 and 59.
    EXPECT_GE(ink.left(), 80 - 16);
    EXPECT_GE(ink.top(), 60 - 16);
    EXPECT_LE(ink.right(), 79);
    EXPECT_LE(ink.bottom(), 59);
    EXPECT_GE(ink.width(), 12);

    // Fit and fill give the same picture.
    Scene fit(new SymbolView(QStringLiteral("doc.text"), QStringLiteral("#333333"), ImageScaling::fitProportionally));
    Scene fill(new SymbolView(QStringLiteral("doc.text"), QStringLiteral("#333333"), ImageScaling::fillProportionally));
    EXPECT_EQ(fit.picture(), fill.picture());

    // Stretching uses the whole width; fitting keeps the symbol square.
    Scene stretched(new SymbolView(QStringLiteral("circle.fill"), QStringLiteral("#000000"), ImageScaling::stretch),
                    QSize(120, 30));
    Scene fitted(new SymbolView(QStringLiteral("circle.fill"), QStringLiteral("#000000"), ImageScaling::fitProportionally),
                 QSize(120, 30));
    // In a view of 120 by 30 a fitted symbol is at most 30 wide, whereas a stretched one spreads
    // over nearly the whole width. The bounds of 95 and 32 leave room for the symbol's margins and
    // soft edges.
    EXPECT_GE(inkBounds(stretched.picture(), stretched.window()).width(), 95);
    EXPECT_LT(inkBounds(fitted.picture(), fitted.window()).width(), 32);
}
