/*
 * Builds font descriptions and turns them into Qt fonts. The factories all start from system, and
 * the modifiers work on copies, so a description can be shared and varied freely. Qt's font
 * database is touched only in qfont, behind a check for a graphical application.
 */
#include "FormModel/Look/LookFont.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

struct StyleFacts {
    double size;
    FontWeight weight;
};

// Sizes are in the form's points, which qfont later uses as pixels. Headline and body share size
// 13 and differ only in weight.
StyleFacts facts(LookFont::TextStyle style)
{
    using S = LookFont::TextStyle;
    switch (style) {
    case S::largeTitle: return {26, FontWeight::regular};
    case S::title: return {22, FontWeight::regular};
    case S::title2: return {17, FontWeight::regular};
    case S::title3: return {15, FontWeight::regular};
    case S::headline: return {13, FontWeight::bold};
    case S::subheadline: return {11, FontWeight::regular};
    case S::body: return {13, FontWeight::regular};
    case S::callout: return {12, FontWeight::regular};
    case S::footnote: return {10, FontWeight::regular};
    case S::caption: return {10, FontWeight::regular};
    case S::caption2: return {10, FontWeight::regular};
    }
    return {LookFont::standardSize, FontWeight::regular};
}

} // namespace

LookFont LookFont::system(double size, FontWeight weight)
{
    LookFont font;
    font.size = size;
    font.weight = weight;
    return font;
}

LookFont LookFont::named(const QString &family, double size, FontWeight weight)
{
    LookFont font = system(size, weight);
    font.family = family;
    return font;
}

LookFont LookFont::monospaced(double size, FontWeight weight)
{
    LookFont font = system(size, weight);
    font.isMonospaced = true;
    return font;
}

LookFont LookFont::style(TextStyle style)
{
    const StyleFacts f = facts(style);
    return system(f.size, f.weight);
}

// Changes a copy and leaves this font alone, so style(TextStyle::headline).italic() keeps size 13
// and bold.
LookFont LookFont::italic() const
{
    LookFont font = *this;
    font.isItalic = true;
    return font;
}

LookFont LookFont::withWeight(FontWeight weight) const
{
    LookFont font = *this;
    font.weight = weight;
    return font;
}

QFont::Weight LookFont::qtWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::regular: return QFont::Normal;
    case FontWeight::medium: return QFont::Medium;
    case FontWeight::semibold: return QFont::DemiBold;
    case FontWeight::bold: return QFont::Bold;
    }
    return QFont::Normal;
}

// Asked anew on each call: before the application object exists the answer is false, as the cast
// of a null pointer gives null.
bool LookFont::fontsAreAvailable()
{
    // The font database aborts the process when it is reached without a graphical
    // application object, which the server and the core tests do not have.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QFont LookFont::qfont() const
{
    QFont font;
    if (fontsAreAvailable()) {
        // The fixed-width flag is tested first and so wins over a family that is also set.
        if (isMonospaced)
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        else if (family.isEmpty())
            font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        else
            font = QFont(family);
    } else if (!family.isEmpty() && !isMonospaced) {
        font.setFamily(family);
    }
    // An infinite or NaN size falls back to 13. Otherwise 13.5 becomes 14, and 0.2 rounds to 0 and
    // is raised to 1. The clamp comes before the conversion to int, which is undefined for a
    // double out of range.
    const double pixels = std::isfinite(size) ? std::round(size) : standardSize;
    font.setPixelSize(int(std::clamp(pixels, 1.0, 4096.0)));
    // Weight and slant are set after the base font is chosen, because a system font brings its
    // own.
    font.setWeight(qtWeight(weight));
    font.setItalic(isItalic);
    return font;
}

} // namespace brevastol
