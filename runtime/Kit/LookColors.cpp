/*
 * Works out the named colours for the light or dark appearance, either from fixed values or from a
 * desktop palette, and can turn them back into a palette. Label colours are one text colour at
 * several alpha values, so they suit whatever ground they are painted on. Where a palette needs
 * plain colours, palette() mixes them over their ground first. The isDark flag steers the label
 * strengths and the hue table, so it has to be set before either is used.
 */
#include "Kit/LookColors.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>
#include <array>

namespace brevastol {

namespace {

// Strength of primary, secondary, tertiary and quaternary text, and of separators.
struct LabelStrengths {
    double primary, secondary, tertiary, quaternary, separator;
};
// Alpha values between 0 and 1, in the order of the fields above.
constexpr LabelStrengths lightStrengths{0.85, 0.50, 0.26, 0.10, 0.10};
// Light text on a dark ground reads stronger, so the middle steps are a little firmer.
constexpr LabelStrengths darkStrengths{0.85, 0.55, 0.25, 0.10, 0.10};

// Takes the colour by value, so the caller's own stays as it was. The alpha is replaced, not
// multiplied.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The colour that a translucent colour gives over an opaque ground.
QColor over(const QColor &top, const QColor &ground)
{
    // Plain alpha mixing per channel, with an opaque result. Black at 0.50 over a window of 236
    // gives 0 × 0.50 + 236 × 0.50 = 118.
    const double a = top.alphaF();
    auto mix = [a](double t, double g) { return t * a + g * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), ground.redF())), float(mix(top.greenF(), ground.greenF())),
                            float(mix(top.blueF(), ground.blueF())));
}

// Derives the four label colours and the separator from one text colour. It reads colors.isDark,
// so callers set that first. Any alpha the text colour brings along is dropped and does not weaken
// the strengths further.
void setLabels(LookColors &colors, const QColor &text)
{
    const LabelStrengths &s = colors.isDark ? darkStrengths : lightStrengths;
    QColor opaque = text.toRgb();
    opaque.setAlphaF(1);
    colors.label = withAlpha(opaque, s.primary);
    colors.secondaryLabel = withAlpha(opaque, s.secondary);
    colors.tertiaryLabel = withAlpha(opaque, s.tertiary);
    colors.quaternaryLabel = withAlpha(opaque, s.quaternary);
    colors.separator = withAlpha(opaque, s.separator);
}

// The bright hues, in the order of LookColors::Hue.
constexpr std::array<QRgb, 13> lightHues{0xFF3B30, 0xFF9500, 0xFFCC00, 0x28CD41, 0x00C7BE, 0x59ADC4, 0x55BEF0,
                                         0x007AFF, 0x5856D6, 0xAF52DE, 0xFF2D55, 0xA2845E, 0x8E8E93};
// Both tables need one entry per Hue, in the order of the enum, as the enum value is the index:
// blue is 7 and finds 0x0A84FF here. The values carry no alpha byte, which is fine because QColor
// built from a QRgb ignores it and is opaque.
constexpr std::array<QRgb, 13> darkHues{0xFF453A, 0xFF9F0A, 0xFFD60A, 0x32D74B, 0x66D4CF, 0x6AC4DC, 0x5AC8F5,
                                        0x0A84FF, 0x5E5CE6, 0xBF5AF2, 0xFF375F, 0xAC8E68, 0x98989D};

} // namespace

// Uses no palette, so the result is the same on any desktop and thread.
LookColors LookColors::light()
{
    LookColors colors;
    colors.isDark = false;
    setLabels(colors, QColor(Qt::black));
    colors.textBackground = QColor(Qt::white);
    colors.controlBackground = QColor(Qt::white);
    colors.windowBackground = QColor(0xEC, 0xEC, 0xEC);
    colors.accent = QColor(lightHues[size_t(Hue::blue)]);
    colors.onAccent = QColor(Qt::white);
    return colors;
}

LookColors LookColors::dark()
{
    LookColors colors;
    // Set before setLabels(), which would otherwise pick the light strengths.
    colors.isDark = true;
    setLabels(colors, QColor(Qt::white));
    colors.textBackground = QColor(0x1E, 0x1E, 0x1E);
    colors.controlBackground = QColor(0x1E, 0x1E, 0x1E);
    colors.windowBackground = QColor(0x32, 0x32, 0x32);
    colors.accent = QColor(darkHues[size_t(Hue::blue)]);
    colors.onAccent = QColor(Qt::white);
    return colors;
}

// Compares lightness strictly, so equal values count as light. A window of 50 with white text of
// 255 is dark.
bool LookColors::isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// Colours are read from the active group, so they do not fade when the palette's current group is
// inactive or disabled. Only the text colour is reworked, into the label strengths; the others are
// taken over unchanged.
LookColors LookColors::from(const QPalette &palette)
{
    LookColors colors;
    colors.isDark = isDarkPalette(palette);
    setLabels(colors, palette.color(QPalette::Active, QPalette::WindowText));
    colors.textBackground = palette.color(QPalette::Active, QPalette::Base);
    colors.controlBackground = palette.color(QPalette::Active, QPalette::Base);
    colors.windowBackground = palette.color(QPalette::Active, QPalette::Window);
    colors.accent = palette.color(QPalette::Active, QPalette::Highlight);
    colors.onAccent = palette.color(QPalette::Active, QPalette::HighlightedText);
    return colors;
}

LookColors LookColors::current()
{
    // The palette belongs to the application's own thread; elsewhere, and without a
    // windowed application, there is no desktop to follow.
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // The cast also gives null for an application object without a graphical part, so that case
    // ends here too.
    if (!application || QThread::currentThread() != application->thread())
        return light();
    return from(QGuiApplication::palette());
}

// Picks the table by isDark alone; the accent taken from a desktop palette has no influence on it.
QColor LookColors::hue(Hue hue) const
{
    return QColor(isDark ? darkHues[size_t(hue)] : lightHues[size_t(hue)]);
}

// Fills the same roles for all three colour groups. Only text, button text and the highlight
// differ when disabled, so a disabled control keeps its ground and loses its contrast.
QPalette LookColors::palette() const
{
    QPalette palette;
    // The label is translucent, so it is mixed separately for each ground it will stand on. In the
    // light appearance it comes to about 35 on the window of 236, but about 38 on white paper.
    const QColor text = over(label, windowBackground);
    const QColor fieldText = over(label, textBackground);
    const QColor faint = over(tertiaryLabel, windowBackground);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, windowBackground);
        palette.setColor(group, QPalette::WindowText, disabled ? faint : text);
        palette.setColor(group, QPalette::Base, textBackground);
        // Alternate rows are the paper with a tenth of the text colour mixed in: white becomes
        // about 230 in the light appearance.
        palette.setColor(group, QPalette::AlternateBase, over(quaternaryLabel, textBackground));
        palette.setColor(group, QPalette::Text, disabled ? faint : fieldText);
        palette.setColor(group, QPalette::PlaceholderText, over(tertiaryLabel, textBackground));
        palette.setColor(group, QPalette::Button, controlBackground);
        palette.setColor(group, QPalette::ButtonText, disabled ? faint : over(label, controlBackground));
        palette.setColor(group, QPalette::BrightText, onAccent);
        palette.setColor(group, QPalette::Highlight, disabled ? over(quaternaryLabel, windowBackground) : accent);
        palette.setColor(group, QPalette::HighlightedText, onAccent);
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::LinkVisited, hue(Hue::purple));
        palette.setColor(group, QPalette::ToolTipBase, controlBackground);
        palette.setColor(group, QPalette::ToolTipText, over(label, controlBackground));
        // In the dark appearance the faint fill is raised by 30 percent: 50 with a tenth of white
        // gives about 70, and then about 92.
        palette.setColor(group, QPalette::Light, isDark ? over(quaternaryLabel, windowBackground).lighter(130)
                                                        : QColor(Qt::white));
        // Midlight, Mid and Dark step from the window colour towards the text colour. In the light
        // appearance they come to about 212, 175 and 118; in the dark one, about 70, 101 and 163.
        palette.setColor(group, QPalette::Midlight, over(quaternaryLabel, windowBackground));
        palette.setColor(group, QPalette::Mid, over(tertiaryLabel, windowBackground));
        palette.setColor(group, QPalette::Dark, over(secondaryLabel, windowBackground));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, isDark ? 160 : 90));
    }
    return palette;
}

} // namespace brevastol
