#pragma once

#include "FormModel/Look/FontWeight.h"

#include <QFont>
#include <QString>

namespace brevastol {

// A font as forms and the development environment describe it: a family (none for the
// system font), a size, a weight and a slant. Sizes are points as forms measure them,
// which are logical pixels on screen: a 13-point label is 13 pixels high whatever the
// desktop's font scaling says, so that a form looks as it was laid out.
struct LookFont {
    // The text styles of the interface, each a system font of a fixed size and weight.
    enum class TextStyle : unsigned char {
        largeTitle, title, title2, title3, headline, subheadline, body, callout, footnote, caption, caption2
    };

    // The size of the system's standard font, which body text and controls use.
    static constexpr double standardSize = 13;

    // Empty: the system font.
    QString family;
    double size = standardSize;
    FontWeight weight = FontWeight::regular;
    bool isItalic = false;
    // The system's fixed-width font in place of the family.
    bool isMonospaced = false;

    static LookFont system(double size, FontWeight weight = FontWeight::regular);
    static LookFont named(const QString &family, double size, FontWeight weight = FontWeight::regular);
    static LookFont monospaced(double size, FontWeight weight = FontWeight::regular);
    static LookFont style(TextStyle style);
    // The font of body text and controls: the system font at the standard size.
    static LookFont standard() { return system(standardSize); }

    LookFont italic() const;
    LookFont withWeight(FontWeight weight) const;

    static QFont::Weight qtWeight(FontWeight weight);
    // The font to draw with. The pixel size is the size rounded to whole pixels (at
    // least 1). Only a windowed program can reach the desktop's fonts; elsewhere this
    // is a plain font of the same size, weight and slant.
    QFont qfont() const;
    // Whether the desktop's fonts can be reached (a windowed application exists).
    static bool fontsAreAvailable();

    bool operator==(const LookFont &) const = default;
};

} // namespace brevastol
