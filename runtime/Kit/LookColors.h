#pragma once

#include <QColor>

class QPalette;

namespace brevastol {

// The named colours that forms, their controls and the development environment paint
// with, for one appearance (light or dark). Views never pick literal colours for text,
// fills and lines: they take them from here, so that a window follows the appearance
// of the desktop, or the one its form insists on.
//
// The label colours are the text colour at decreasing strength (primary text, then
// secondary, tertiary and quaternary for ever fainter text and fills); the plain
// colours are the desktop's bright hues tuned for the appearance.
struct LookColors {
    enum class Hue : unsigned char { red, orange, yellow, green, mint, teal, cyan, blue, indigo, purple, pink, brown, gray };

    bool isDark = false;
    QColor label;
    QColor secondaryLabel;
    QColor tertiaryLabel;
    QColor quaternaryLabel;
    // Thin dividing lines.
    QColor separator;
    // Behind editable text (fields, text areas, soft controls' paper).
    QColor textBackground;
    // The face of raised controls (the chosen segment, buttons, timer faces).
    QColor controlBackground;
    QColor windowBackground;
    // The desktop's highlight: focus rings, chosen rows, tinted symbols.
    QColor accent;
    // Text drawn on the accent colour.
    QColor onAccent;

    // The fixed appearances, for pictures that must not depend on the desktop (the form
    // designer's previews, forms that insist on light or dark).
    static LookColors light();
    static LookColors dark();
    static LookColors forAppearance(bool dark) { return dark ? LookColors::dark() : light(); }
    // The appearance of a palette: dark when its window is darker than its text. The
    // palette's text, base, window, button and highlight colours are taken as they are,
    // so a desktop theme carries through.
    static LookColors from(const QPalette &palette);
    static bool isDarkPalette(const QPalette &palette);
    // The application's palette on its own thread in a windowed program; the light
    // appearance everywhere else (the server, worker threads, core tests).
    static LookColors current();

    QColor hue(Hue hue) const;
    // A palette carrying these colours, for a window whose form insists on an appearance.
    QPalette palette() const;

    bool operator==(const LookColors &) const = default;
};

} // namespace brevastol
