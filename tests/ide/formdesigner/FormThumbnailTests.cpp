// The schematic picture of a form: its scale, which objects appear, and the marks' places.

#include "formdesigner/FormThumbnail.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

namespace brevastol::test {
namespace {

// Checks a form's thumbnail at two levels: the static functions that work out scale, rectangles
// and marks, and the finished picture. The helpers build small forms in memory, with an object's
// name doubling as its id. Geometry tests compare the returned rectangles with worked numbers,
// while painting tests render into a transparent image and read single pixels or look for any
// paint at all. Each test builds its own forms and shares nothing, so they can run in any order.
FormObject placed(const QString &name, FormObjectKind kind, QRectF frame, std::optional<QString> page = std::nullopt)
{
    FormObject object(name, name, kind, frame.x(), frame.y(), frame.width(), frame.height(), Anchors());
    object.page = std::move(page);
    return object;
}

// The list is handed over in the order given, and that order matters: the painting tests rely on
// later entries lying over earlier ones.
FormDefinition formOf(double width, double height, QList<FormObject> objects = {})
{
    return FormDefinition(QStringLiteral("Form"), std::nullopt, WindowType::document, width, height, true,
                          std::move(objects));
}

// Compares each part within a tiny tolerance, because scaled values such as 22 times 0.4 are exact
// only up to floating-point rounding.
void expectNear(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// The target rectangle covers the whole image from its corner, so a pixel position in the result
// is also a position in the thumbnail.
QImage drawn(const FormThumbnail &thumbnail, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An image made from a size alone holds undefined pixels. Clearing it to transparent makes
    // every later non-transparent pixel proof that something was painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    thumbnail.paint(painter, QRectF(QPointF(), QSizeF(size)), LookColors::light());
    // The painter has to let go of the image before it is returned, since it still refers to its
    // pixels until then.
    painter.end();
    return image;
}

// Looks at alpha and not at colour, so opaque black counts as drawn. One painted pixel is enough
// to end the search.
bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

TEST(FormThumbnail, ScalesEveryObjectByTheDrawnWidth)
{
    // Drawn 240 wide, a form of 600 has the scale 240 / 600 = 0.4. The object's 100, 50, 200 and
    // 22 become 40, 20, 80 and 8.8, and the form's height of 400 becomes 160. Height follows the
    // width's scale and has none of its own.
    const FormDefinition form = formOf(600, 400, {placed(QStringLiteral("a"), FormObjectKind::textField, {100, 50, 200, 22})});
    const std::optional<double> scale = FormThumbnail::scale(form, 240);
    // Asserted, not just expected, because the next lines read the value inside.
    ASSERT_TRUE(scale);
    EXPECT_DOUBLE_EQ(*scale, 0.4);
    expectNear(FormThumbnail::scaled(form.objects.first(), *scale), {40, 20, 80, 8.8});
    EXPECT_DOUBLE_EQ(FormThumbnail::heightFor(form, 240), 160);
}

TEST(FormThumbnail, AFormWithoutAUsableSizeDrawsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinite = std::numeric_limits<double>::infinity();
    // Zero and negative sizes are the plain cases. NaN is listed because every ordered comparison
    // with it is false, so a test for "zero or less" alone lets it through, and infinity because
    // it passes any test for a positive size.
    for (const auto &[width, height] : QList<std::pair<double, double>>{{0, 300}, {-400, 300}, {400, 0}, {nan, 300},
                                                                        {400, infinite}, {infinite, 300}}) {
        const FormDefinition form = formOf(width, height, {placed(QStringLiteral("a"), FormObjectKind::button, {10, 10, 80, 30})});
        EXPECT_FALSE(FormThumbnail::scale(form, 240));
        EXPECT_EQ(FormThumbnail::heightFor(form, 240), 0);
        // The image keeps a real size of 240 by 160 although the height for the form is 0, so any
        // stray paint would show up here.
        EXPECT_TRUE(isBlank(drawn(FormThumbnail{form, 240}, {240, 160})));
    }
    // A usable form draws its ground inside the border.
    const QImage empty = drawn(FormThumbnail{formOf(600, 400), 240}, {240, 160});
    EXPECT_FALSE(isBlank(empty));
    // The centre is far from the border and the form holds no objects, so this pixel can only be
    // the ground.
    EXPECT_EQ(empty.pixelColor(120, 80), LookColors::light().windowBackground);
}

TEST(FormThumbnail, ShowsTheFirstPageOfTheFirstTabStrip)
{
    // A page is named by its strip and its own id, as in "tabs/a". Both strips have a page "a", so
    // the ids alone would not tell their objects apart.
    FormObject first = placed(QStringLiteral("tabs"), FormObjectKind::tabs, {0, 0, 300, 200});
    first.settings.pages = QList<TabPage>{{QStringLiteral("a"), QStringLiteral("A"), std::nullopt},
                                          {QStringLiteral("b"), QStringLiteral("B"), std::nullopt}};
    FormObject second = placed(QStringLiteral("more"), FormObjectKind::tabs, {0, 210, 300, 100});
    second.settings.pages = QList<TabPage>{{QStringLiteral("a"), QStringLiteral("A"), std::nullopt}};
    const QList<FormObject> objects{first,
                                    second,
                                    placed(QStringLiteral("free"), FormObjectKind::label, {10, 10, 50, 20}),
                                    placed(QStringLiteral("onA"), FormObjectKind::label, {10, 40, 50, 20}, QStringLiteral("tabs/a")),
                                    placed(QStringLiteral("onB"), FormObjectKind::label, {10, 70, 50, 20}, QStringLiteral("tabs/b")),
                                    placed(QStringLiteral("other"), FormObjectKind::label, {10, 220, 50, 20}, QStringLiteral("more/a"))};
    // Keeps the order of the objects, so the comparison below checks the drawing order as well as
    // the choice.
    const auto names = [](const QList<FormObject> &shown) {
        QStringList result;
        for (const FormObject &object : shown)
            result.append(object.name);
        return result;
    };
    // Both strips and "free" belong to no page and stay. "onA" is on the first page of the first
    // strip. "onB" is on its second page and drops out, and so does "other", although "more/a" is
    // the first page of its own strip.
    const FormThumbnail paged{formOf(400, 300, objects), 240};
    EXPECT_EQ(names(paged.objectsToDraw()),
              (QStringList{QStringLiteral("tabs"), QStringLiteral("more"), QStringLiteral("free"), QStringLiteral("onA")}));

    // A first tab strip without pages: everything is drawn.
    QList<FormObject> withoutPages = objects;
    // Only the copy changes; the original list is still needed for the expected count. With no
    // page to choose, all six objects are drawn, even those that name a page.
    withoutPages[0].settings.pages = QList<TabPage>();
    const FormThumbnail unpaged{formOf(400, 300, withoutPages), 240};
    EXPECT_EQ(unpaged.objectsToDraw().size(), objects.size());
}

TEST(FormThumbnail, SpacesTabButtonsByTheStripWidth)
{
    const QRectF strip(10, 20, 300, 100);
    // With ten buttons the strip's width decides. Taking 4 off each side of 300 leaves 292, a
    // tenth of that is a step of 29.2, and a gap of 2 leaves buttons 27.2 wide. The first starts
    // at 10 + 4 = 14.
    const QList<QRectF> ten = FormThumbnail::tabButtons(strip, 10);
    ASSERT_EQ(ten.size(), 10);
    EXPECT_DOUBLE_EQ(ten.first().left(), 14);
    for (qsizetype i = 0; i < ten.size(); ++i) {
        EXPECT_NEAR(ten.at(i).width(), 27.2, 1e-9);
        EXPECT_EQ(ten.at(i).top(), 23);
        EXPECT_EQ(ten.at(i).height(), 13);
        if (i > 0) {
            EXPECT_NEAR(ten.at(i).left() - ten.at(i - 1).left(), 29.2, 1e-9);
        }
    }
    // Two buttons could each have a step of 146, but the width stops at 56 and the step at 58, so
    // a few tabs stay small at the left instead of filling the strip.
    const QList<QRectF> two = FormThumbnail::tabButtons(strip, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(0).width(), 56);
    EXPECT_EQ(two.at(1).left() - two.at(0).left(), 58);
    EXPECT_TRUE(FormThumbnail::tabButtons(strip, 0).isEmpty());
    // The line starts where the buttons end, 23 + 13 = 36, and is inset by 1 at both sides: 10 + 1
    // = 11 and 300 - 2 = 298.
    EXPECT_EQ(FormThumbnail::tabUnderline(strip), QRectF(11, 36, 298, 1));
}

TEST(FormThumbnail, PlacesListLinesAndFieldMarks)
{
    // A line at 6 would still fit inside a height of 9, yet none is drawn: 3 below a line's top is
    // too little room.
    EXPECT_TRUE(FormThumbnail::listRows({0, 0, 100, 9}).isEmpty());
    QList<double> tops;
    // In a height of 30 the lines sit 6 apart, and the last is at 24 because one at 30 would lie
    // on the edge. Each is inset by 3 at both sides, so 5 becomes 8 and 100 becomes 94.
    for (const QRectF &row : FormThumbnail::listRows({5, 10, 100, 30})) {
        tops.append(row.top() - 10);
        EXPECT_EQ(row.left(), 8);
        EXPECT_EQ(row.width(), 94);
        EXPECT_EQ(row.height(), 1);
    }
    EXPECT_EQ(tops, (QList<double>{6, 12, 18, 24}));

    FormObject field = placed(QStringLiteral("f"), FormObjectKind::textField, {0, 0, 100, 8});
    // Without a caption there is no bar and the field takes the whole frame.
    EXPECT_EQ(FormThumbnail::fieldMark(field, {0, 0, 100, 8}), (FormThumbnail::FieldMark{std::nullopt, {0, 0, 100, 8}}));
    // An empty caption is not the same as none: it still claims its bar and pushes the field down.
    field.caption = QString();
    const FormThumbnail::FieldMark captioned = FormThumbnail::fieldMark(field, {0, 0, 100, 8});
    EXPECT_EQ(captioned.captionBar, QRectF(0, 1, 34, 2));
    // The field starts at 6, which leaves only 2 of the frame's 8. It is still given a height of
    // 3, so in a very low frame it reaches 1 below the edge.
    EXPECT_EQ(captioned.field, QRectF(0, 6, 100, 3));
    // The bar is 20 wide in a frame of 50 but only 34 in one of 100, so it does not keep growing
    // in proportion.
    EXPECT_EQ(FormThumbnail::fieldMark(field, {0, 0, 50, 30}).captionBar, QRectF(0, 1, 20, 2));
    // The bar takes 70 of the 100 in width, and its height of 2 is centred on the middle of the
    // frame: 10 + 20 / 2 - 1 = 19.
    EXPECT_EQ(FormThumbnail::labelBar({10, 10, 100, 20}), QRectF(10, 19, 70, 2));
}

TEST(FormThumbnail, LaterObjectsLieOverEarlierOnes)
{
    FormObject card = placed(QStringLiteral("card"), FormObjectKind::card, {0, 0, 300, 200});
    FormObject list = placed(QStringLiteral("list"), FormObjectKind::list, {100, 50, 100, 100});
    // The form is 300 wide and drawn 300 wide, so the scale is 1 and the pixels read below are the
    // form's own coordinates.
    const FormThumbnail cardOnTop{formOf(300, 200, {list, card}), 300};
    const FormThumbnail listOnTop{formOf(300, 200, {card, list}), 300};
    const QImage a = drawn(cardOnTop, {300, 200});
    const QImage b = drawn(listOnTop, {300, 200});
    // The middle of the list is its paper only when the list is on top.
    EXPECT_EQ(b.pixelColor(150, 53), LookColors::light().textBackground);
    // The point is 3 below the list's top, above its first line at 6, so it meets plain paper.
    // With the card on top the same point is covered.
    EXPECT_NE(a.pixelColor(150, 53), LookColors::light().textBackground);
    // A card without its own colour takes the fixed blue.
    const QColor blue = a.pixelColor(10, 10);
    // The point lies in the card but outside the list. The second check is needed because white
    // also has full blue; only a real blue has more blue than red.
    EXPECT_NEAR(blue.blueF(), 1.0, 0.05);
    EXPECT_GT(blue.blueF(), blue.redF());
}

} // namespace
} // namespace brevastol::test
