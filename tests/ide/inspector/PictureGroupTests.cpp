// The Picture group of an image object: the source switch and what it keeps, the barcode
// warning, the thumbnail's decoding; and the group on screen.

#include "KindSettingsTestSupport.h"
#include "FormModel/Look/FormBackground.h"
#include "Forms/Views/Display/BarcodeView.h"
#include "inspector/PictureGroup.h"

#include <QBuffer>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Takes the settings by value, so the caller's start stays as it was and can serve several paths.
// The sources are applied in list order, each on the result of the one before: with {symbol,
// barcode} the second switch also has to clear what the first one stored.
ObjectSettings switched(ObjectSettings settings, std::initializer_list<PictureGroup::Source> sources)
{
    for (PictureGroup::Source source : sources)
        PictureGroup::applySource(settings, source);
    return settings;
}

} // namespace

TEST(PictureGroupRules, TheSourceIsReadFromTheSettingsABarcodeWinning)
{
    // One settings object grows through the three checks. With neither optional set the source is
    // picture, a symbol name makes it symbol, and a barcode kind added on top wins although
    // "heart" is still stored.
    ObjectSettings settings;
    EXPECT_EQ(PictureGroup::source(settings), PictureGroup::Source::picture);
    settings.symbolName = QStringLiteral("heart");
    EXPECT_EQ(PictureGroup::source(settings), PictureGroup::Source::symbol);
    settings.barcodeKind = BarcodeKind::aztec;
    EXPECT_EQ(PictureGroup::source(settings), PictureGroup::Source::barcode);
    // Untouched settings have to show a real choice, the same one the scaling menu displays for a
    // new image object in the view test below.
    EXPECT_EQ(PictureGroup::scalingShown(ObjectSettings()), ImageScaling::fitProportionally);
}

TEST(PictureGroupRules, SwitchingKeepsTheAssetTheColourAndTheScaling)
{
    // The three values that must survive are set before the first switch, so a switch that dropped
    // one of them would fail in whichever row it happens.
    ObjectSettings start;
    start.assetName = QStringLiteral("logo.png");
    start.symbolColor = QStringLiteral("#112233");
    start.scaling = ImageScaling::stretch;
    struct Case {
        std::initializer_list<PictureGroup::Source> path;
        std::optional<QString> symbol;
        std::optional<BarcodeKind> barcode;
    };
    // A row holds the path and the two optionals expected at its end. Take symbol then barcode:
    // the first step stores "star", the second clears it and stores qr. A path that ends in
    // picture leaves both unset, which is how source() recognises a picture.
    const Case cases[] = {
        {{PictureGroup::Source::symbol}, QStringLiteral("star"), std::nullopt},
        {{PictureGroup::Source::symbol, PictureGroup::Source::picture}, std::nullopt, std::nullopt},
        {{PictureGroup::Source::barcode}, std::nullopt, BarcodeKind::qr},
        {{PictureGroup::Source::symbol, PictureGroup::Source::barcode}, std::nullopt, BarcodeKind::qr},
        {{PictureGroup::Source::barcode, PictureGroup::Source::picture}, std::nullopt, std::nullopt},
    };
    for (const Case &each : cases) {
        const ObjectSettings result = switched(start, each.path);
        // Compared as optionals, so nullopt matches only an unset name. A switch that stored an
        // empty string instead of clearing the name would fail here.
        EXPECT_EQ(result.symbolName, each.symbol);
        EXPECT_EQ(result.barcodeKind, each.barcode);
        EXPECT_EQ(result.assetName, start.assetName);
        EXPECT_EQ(result.symbolColor, start.symbolColor);
        EXPECT_EQ(result.scaling, start.scaling);
    }
    // A chosen symbol and a chosen kind survive choosing their source again.
    ObjectSettings chosen;
    // "heart" differs from the "star" that a first switch fills in, so a switch that wrote its
    // default over an existing choice would be noticed.
    chosen.symbolName = QStringLiteral("heart");
    EXPECT_EQ(switched(chosen, {PictureGroup::Source::symbol}).symbolName, QStringLiteral("heart"));
    // The symbol goes before the barcode kind comes, so the second check starts from settings with
    // one source. pdf417 is used because it is not the default kind, qr.
    chosen.symbolName.reset();
    chosen.barcodeKind = BarcodeKind::pdf417;
    EXPECT_EQ(switched(chosen, {PictureGroup::Source::barcode}).barcodeKind, BarcodeKind::pdf417);
}

TEST(PictureGroupRules, CustomStartsFromTheLabelColourAndKeepsAColourOfItsOwn)
{
    // The three channels 0x22, 0x33 and 0x44 come back as the two-digit pairs of "#223344", the
    // text form in which a colour is stored.
    const QColor label(0x22, 0x33, 0x44);
    ObjectSettings settings;
    PictureGroup::chooseSymbolColor(settings, true, label);
    EXPECT_EQ(settings.symbolColor, QStringLiteral("#223344"));
    // The second call asks for a custom colour again with the same label colour. The stored text
    // has to stay exactly as it is, capitals included, because the comparison is case-sensitive.
    settings.symbolColor = QStringLiteral("#ABCDEF");
    PictureGroup::chooseSymbolColor(settings, true, label);
    EXPECT_EQ(settings.symbolColor, QStringLiteral("#ABCDEF"));
    PictureGroup::chooseSymbolColor(settings, false, label);
    EXPECT_FALSE(settings.symbolColor);
    // Turning custom off twice must be harmless: the first call clears the colour, the second
    // finds it already unset.
    PictureGroup::chooseSymbolColor(settings, false, label);
    EXPECT_FALSE(settings.symbolColor);
}

TEST(PictureGroupRules, OnlyAnUnboundBarcodeIsWarnedAbout)
{
    // A new object has no binding, and no barcode kind either, yet the answer is true. The rule
    // looks at the binding and does not ask whether the object is a barcode.
    FormObject object;
    EXPECT_TRUE(PictureGroup::showsUnboundWarning(object));
    // A null string still fills the optional, so the binding counts as present and the warning
    // goes. What matters is whether a binding is set, not whether it has text.
    object.binding = QString();
    EXPECT_FALSE(PictureGroup::showsUnboundWarning(object));
    object.binding = QStringLiteral("code");
    EXPECT_FALSE(PictureGroup::showsUnboundWarning(object));
}

TEST(PictureGroupRules, TheThumbnailIsAPictureOrNothing)
{
    // The sides differ so that swapped or squared dimensions would show in the size check.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    // The buffer writes straight into png, and it has to be open for writing before the image is
    // saved through it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The size comes back as it went in: a picture of 40 by 20 is neither enlarged nor cropped.
    EXPECT_EQ(PictureGroup::thumbnail(png).size(), QSize(40, 20));
    // Bytes that cannot be decoded and no bytes at all end the same way, in a null image, so a
    // caller has one case to test for.
    EXPECT_TRUE(PictureGroup::thumbnail(QByteArray("no picture at all")).isNull());
    EXPECT_TRUE(PictureGroup::thumbnail(QByteArray()).isNull());
}

TEST(PictureGroupView, TheSourceSegmentsSwitchWhatIsStoredAndTheBarcodeRowsFollow)
{
    // The test is one continuous walk from picture to symbol to barcode on the object "i". Later
    // steps rely on what earlier ones stored, so their order cannot be changed freely.
    KindInspector bench(kindObject(QStringLiteral("i"), QStringLiteral("logo"), FormObjectKind::image), QStringLiteral("i"));
    // The controls fetched here are read before the first source switch and not after it. Later
    // steps look theirs up again by name, so they do not depend on widgets outliving a switch.
    auto *scaling = bench.find<QComboBox>(QStringLiteral("scaling"));
    ASSERT_TRUE(scaling);
    EXPECT_EQ(scaling->currentText(), QStringLiteral("Fit proportionally"));
    auto *asset = bench.find<QLabel>(QStringLiteral("assetName"));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->text(), QStringLiteral("Use the field's value"));
    auto *pick = bench.find<QPushButton>(QStringLiteral("choosePicture"));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->text(), QStringLiteral("Choose Picture…"));
    grabKindGroup(bench.inspector.get(), QStringLiteral("picture-group-picture"));

    clickSegment(bench.find<SoftSegments>(QStringLiteral("source")), QStringLiteral("symbol"));
    EXPECT_EQ(bench.object().settings.symbolName, QStringLiteral("star"));
    ASSERT_TRUE(bench.find<QPushButton>(QStringLiteral("changeSymbol")));
    EXPECT_EQ(bench.find<QPushButton>(QStringLiteral("changeSymbol"))->text(), QStringLiteral("Change Symbol…"));
    EXPECT_EQ(bench.find<QLabel>(QStringLiteral("symbolName"))->text(), QStringLiteral("star"));
    // The well is found even while it is hidden, so it exists under both colour choices and just
    // its visibility changes. Since isVisible also needs visible parents, the true case below
    // proves that the symbol rows are on screen.
    EXPECT_FALSE(bench.find<QWidget>(QStringLiteral("colourWell"))->isVisible()) << "the system colour has no well";
    clickSegment(bench.find<SoftSegments>(QStringLiteral("symbolColour")), QStringLiteral("custom"));
    // The expected colour is read from the inspector's own palette, so the check holds whatever
    // colours the test platform uses.
    EXPECT_EQ(bench.object().settings.symbolColor,
              FormBackground::hex(bench.inspector->palette().color(QPalette::WindowText)));
    ASSERT_TRUE(bench.find<QWidget>(QStringLiteral("colourWell")));
    EXPECT_TRUE(bench.find<QWidget>(QStringLiteral("colourWell"))->isVisible());
    // A colour of its own survives a second click on "Custom".
    bench.model.updateObject(QStringLiteral("i"), [](FormObject &object) { object.settings.symbolColor = QStringLiteral("#3B76E8"); });
    // The stored colour now differs from the label colour. The click lands on the segment that is
    // already chosen and must not write the palette's colour again.
    clickSegment(bench.find<SoftSegments>(QStringLiteral("symbolColour")), QStringLiteral("custom"));
    EXPECT_EQ(bench.object().settings.symbolColor, QStringLiteral("#3B76E8"));
    grabKindGroup(bench.inspector.get(), QStringLiteral("picture-group-symbol"));
    clickSegment(bench.find<SoftSegments>(QStringLiteral("symbolColour")), QStringLiteral("system"));
    // The system colour is stored as the absence of a colour, so going back to it clears the
    // field.
    EXPECT_FALSE(bench.object().settings.symbolColor);
    EXPECT_FALSE(bench.find<QWidget>(QStringLiteral("colourWell"))->isVisible());

    clickSegment(bench.find<SoftSegments>(QStringLiteral("source")), QStringLiteral("barcode"));
    EXPECT_EQ(bench.object().settings.barcodeKind, BarcodeKind::qr);
    // The same click that stores qr has to drop "star", or two sources would be set at once.
    EXPECT_FALSE(bench.object().settings.symbolName);
    auto *warning = bench.find<QWidget>(QStringLiteral("unboundWarning"));
    ASSERT_TRUE(warning);
    // No binding has been set so far, so the warning is there as soon as the barcode rows are.
    EXPECT_TRUE(warning->isVisible());
    EXPECT_FALSE(bench.find<QWidget>(QStringLiteral("code128Note"))->isVisible());

    auto *kind = bench.find<QComboBox>(QStringLiteral("barcodeKind"));
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user. The signal is therefore emitted by hand, with index 1, the entry for code128.
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    EXPECT_EQ(bench.object().settings.barcodeKind, BarcodeKind::code128);
    EXPECT_TRUE(bench.find<QWidget>(QStringLiteral("code128Note"))->isVisible());
    EXPECT_EQ(bench.find<BarcodeView>(QStringLiteral("barcodeExample"))->height(), 48);
    grabKindGroup(bench.inspector.get(), QStringLiteral("picture-group-barcode"));

    bench.model.updateObject(QStringLiteral("i"), [](FormObject &object) { object.binding = QStringLiteral("code"); });
    // The binding was written through the model and not by a control of the group, so this shows
    // that the warning follows changes from outside.
    EXPECT_FALSE(bench.find<QWidget>(QStringLiteral("unboundWarning"))->isVisible());
    EXPECT_FALSE(bench.object().settings.symbolName);
}
