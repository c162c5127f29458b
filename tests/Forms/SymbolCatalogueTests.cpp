/*
 * Checks which symbol names can be drawn, which built-in icon and SVG text each one leads to, and
 * where a symbol lands in a given space. The lookups knows, iconName and svg have to agree: a
 * known name has an icon and a drawing, an unknown one has neither. One test gathers the symbols
 * named by the model's enumerations and by the form builder and looks them all up. The catalogue
 * is called without an instance, so nothing needs setting up.
 */
#include "FormPrinting.h"
#include "FormModel/Look/CaptionPosition.h"
#include "FormModel/FormBuilder.h"
#include "FormModel/FormObjectKind.h"
#include "FormModel/ObjectArrangement.h"
#include "FormModel/Lists/RowActionEdge.h"
#include "FormModel/Lists/RowActionKind.h"
#include "Kit/SymbolCatalogue.h"
#include "Schema/ChartKind.h"
#include "Reports/ReportObjectKind.h"
#include "Schema/FieldType.h"
#include "Schema/TableEvent.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace brevastol;

// Takes the catalogue's own list as its input, so a name added there without a usable icon fails
// here by name.
TEST(SymbolCatalogue, EveryNameHasABuiltInIcon)
{
    const QStringList names = SymbolCatalogue::names();
    // Stops the test at once, since an empty list would pass the loop without checking anything.
    ASSERT_GT(names.size(), 200);
    // Sorted by QString's plain comparison of code units, not by the rules of a language.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Anchored at both ends: a folder, one slash, then lower-case letters, digits and hyphens, as
    // in "filled/arrow-up-circle".
    const QRegularExpression iconShape(QStringLiteral("^(outline|filled)/[a-z0-9-]+$"));
    for (const QString &name : names) {
        EXPECT_TRUE(SymbolCatalogue::knows(name)) << name.toStdString();
        const std::optional<QString> icon = SymbolCatalogue::iconName(name);
        // An ASSERT, because the next line reads through the optional.
        ASSERT_TRUE(icon.has_value()) << name.toStdString();
        EXPECT_TRUE(iconShape.match(*icon).hasMatch()) << name.toStdString() << " → " << icon->toStdString();
        const QByteArray svg = SymbolCatalogue::svg(name);
        EXPECT_TRUE(svg.contains("<svg")) << name.toStdString();
        // In SVG currentColor takes the colour from the surroundings; an icon with a fixed colour
        // could not follow the text colour.
        EXPECT_TRUE(svg.contains("currentColor")) << name.toStdString();
    }
}

// Names match exactly: a trailing blank, a capital, an added letter, an icon's own path and a path
// leading out of the folder are all unknown, and all three lookups must say so.
TEST(SymbolCatalogue, UnknownNamesAreNotGuessed)
{
    for (const QString &name : {QString(), QStringLiteral("doc.text "), QStringLiteral("Doc.Text"),
                                QStringLiteral("doc"), QStringLiteral("doc.texts"), QStringLiteral("no.such.symbol"),
                                QStringLiteral("outline/file-text"), QStringLiteral("../LICENSE")}) {
        if (name == QStringLiteral("doc"))
            continue; // a real symbol of its own
        EXPECT_FALSE(SymbolCatalogue::knows(name)) << name.toStdString();
        EXPECT_FALSE(SymbolCatalogue::iconName(name).has_value()) << name.toStdString();
        EXPECT_TRUE(SymbolCatalogue::svg(name).isEmpty()) << name.toStdString();
    }
    EXPECT_TRUE(SymbolCatalogue::knows(QStringLiteral("doc")));
    // The placeholder is kept as UTF-16 text that ends in a zero, hence the conversion. It has to
    // be a known symbol itself.
    EXPECT_TRUE(SymbolCatalogue::knows(QString::fromUtf16(SymbolCatalogue::placeholderName)));
    // The escapes are the curly quotation marks around the name.
    EXPECT_EQ(SymbolCatalogue::unknownNameToolTip(QStringLiteral("no.such")),
              QStringLiteral("There is no symbol called \u201Cno.such\u201D"));
}

// Whatever the symbol picker offers draws in a built application: every icon of the set
// but its brand logos, "-" read as "." and the filled ones ending in ".fill".
TEST(SymbolCatalogue, KnowsTheWholeIconSet)
{
    // "arrow.up.circle.fill" loses its ending, which selects the filled set, and its dots become
    // hyphens: "filled/arrow-up-circle". "arrow.forward" leads to arrow-right, which this rule
    // alone would not give. A doubled ".fill" finds nothing.
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("bike"), QStringLiteral("outline/bike")},
        {QStringLiteral("heart.fill"), QStringLiteral("filled/heart")},
        {QStringLiteral("arrow.up.circle.fill"), QStringLiteral("filled/arrow-up-circle")},
        // The system's own names keep their icons.
        {QStringLiteral("arrow.forward"), QStringLiteral("outline/arrow-right")},
        {QStringLiteral("brand.github"), std::nullopt},
        {QStringLiteral("bike.fill.fill"), std::nullopt},
    };
    for (const auto &[name, icon] : cases) {
        EXPECT_EQ(SymbolCatalogue::iconName(name), icon) << name.toStdString();
        EXPECT_EQ(SymbolCatalogue::knows(name), icon.has_value()) << name.toStdString();
        // For an unknown name the SVG is empty, so startsWith is false and matches the missing
        // icon.
        EXPECT_EQ(SymbolCatalogue::svg(name).startsWith("<svg"), icon.has_value()) << name.toStdString();
    }
    EXPECT_GT(SymbolCatalogue::names().size(), 6000);
}

TEST(SymbolCatalogue, ShipsTheIconLicence)
{
    const QString licence = SymbolCatalogue::licence();
    // On failure the first 40 characters are printed, enough to see which text came instead.
    EXPECT_TRUE(licence.startsWith(QStringLiteral("MIT License"))) << licence.left(40).toStdString();
    EXPECT_TRUE(licence.contains(QStringLiteral("Permission is hereby granted, free of charge")));
}

// Every symbol the system's own enumerations name can be drawn.
TEST(SymbolCatalogue, KnowsTheSymbolsTheModelNames)
{
    // Collects first and checks in one loop at the end. Names may occur twice, which does no harm,
    // and a new enumeration value is covered as soon as allCases returns it.
    QStringList named;
    for (const FormObjectKind kind : FormObjectKind::allCases())
        named << kind.symbol();
    for (const FieldType type : FieldType::allCases())
        named << type.symbol();
    for (const TableEvent event : TableEvent::allCases())
        named << event.symbol();
    for (const RowActionKind kind : RowActionKind::allCases())
        named << kind.defaultSymbol();
    for (const RowActionEdge edge : RowActionEdge::allCases())
        named << edge.symbolName();
    for (const CaptionPosition position : CaptionPosition::allCases())
        named << position.symbolName();
    for (const ObjectArrangement::Alignment alignment : ObjectArrangement::Alignment::allCases())
        named << alignment.symbol();
    for (const ObjectArrangement::Distribution distribution : ObjectArrangement::Distribution::allCases())
        named << distribution.symbol();
    for (const ChartKind kind : ChartKind::allCases())
        named << kind.symbol();
    for (const ReportObjectKind kind : ReportObjectKind::allCases())
        named << kind.symbol();
    // The builder derives a symbol from a table's name. German and English names in upper and
    // lower case go in, and whichever symbol it picks has to be drawable.
    for (const char *table : {"Kunden", "customers", "Contacts", "Artikel", "Lager", "Rechnungen", "orderlines",
                              "Zahlungen", "categories", "Lieferanten", "Termine", "tasks", "Benutzer", "misc"})
        named << FormBuilder::Header::symbol(QString::fromLatin1(table));
    for (const QString &name : named)
        EXPECT_TRUE(SymbolCatalogue::knows(name)) << name.toStdString();
}

// The space starts at (10, 20) and measures 100 by 40; the expected frames take a natural size of
// 16 by 16.
TEST(SymbolCatalogue, FrameFollowsTheScaling)
{
    const QSizeF natural = SymbolCatalogue::naturalSize();
    const QRectF space(10, 20, 100, 40);
    struct Case {
        const char *what;
        ImageScaling scaling;
        Qt::Alignment alignment;
        QRectF frame;
    };
    // Centred: x is 10 + (100 - 16) / 2 = 52 and y is 20 + (40 - 16) / 2 = 32. Bottom trailing: 10
    // + 100 - 16 = 94 and 20 + 40 - 16 = 44. Fitted: the height allows a factor of 40 / 16 = 2.5,
    // so the side is 40 and x is 10 + (100 - 40) / 2 = 40. Filling gives the fitted frame and does
    // not crop.
    const QList<Case> cases{
        {"original size, centred", ImageScaling::originalSize, Qt::AlignCenter, QRectF(52, 32, 16, 16)},
        {"original size, bottom trailing", ImageScaling::originalSize, Qt::AlignRight | Qt::AlignBottom,
         QRectF(94, 44, 16, 16)},
        {"original size, top leading", ImageScaling::originalSize, Qt::AlignLeft | Qt::AlignTop,
         QRectF(10, 20, 16, 16)},
        {"original size, top centre", ImageScaling::originalSize, Qt::AlignHCenter | Qt::AlignTop,
         QRectF(52, 20, 16, 16)},
        {"fitted, centred whatever the alignment", ImageScaling::fitProportionally, Qt::AlignLeft | Qt::AlignTop,
         QRectF(40, 20, 40, 40)},
        {"filled shows the whole symbol too", ImageScaling::fillProportionally, Qt::AlignRight,
         QRectF(40, 20, 40, 40)},
        {"stretched fills the space", ImageScaling::stretch, Qt::AlignLeft, space},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SymbolCatalogue::frame(c.scaling, c.alignment, natural, space), c.frame) << c.what;
    // Original size keeps its size in a space too small for it, overhanging evenly.
    EXPECT_EQ(SymbolCatalogue::frame(ImageScaling::originalSize, Qt::AlignCenter, natural, QRectF(0, 0, 8, 8)),
              QRectF(-4, -4, 16, 16));
    // A space without any size must give an empty frame, not one of the symbol's natural size.
    EXPECT_TRUE(SymbolCatalogue::frame(ImageScaling::fitProportionally, Qt::AlignCenter, natural, QRectF())
                    .isEmpty());
}
