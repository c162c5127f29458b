#pragma once

#include "FormModel/Look/FormBackgroundStyle.h"
#include "FormModel/Look/GradientDirection.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class QBrush;

namespace brevastol {

class JsonReader;
struct FormBackgroundPreset;

// A window's own background: one colour, or a two-colour gradient. Colours are hex
// texts ("#" and six digits) kept exactly as written; the end colour and the
// direction are kept while the background is solid.
//
// This is also the one reader and writer of colour texts for forms, lists, styles
// and backgrounds: `color` and `hex`.
struct FormBackground {
    using Style = FormBackgroundStyle;
    using Direction = GradientDirection;

    Style style = Style::solid;
    QString startColor;
    QString endColor;
    Direction direction = Direction::topToBottom;

    FormBackground() = default;
    FormBackground(Style style, QString startColor, QString endColor, Direction direction)
        : style(style), startColor(std::move(startColor)), endColor(std::move(endColor)), direction(direction) {}

    // The fill of the window: the start colour, or a linear gradient in the background's
    // direction. The gradient is laid out in the filled shape's own bounding box, so one
    // brush fills a window of any size.
    QBrush swiftUIStyle() const;
    // Whether the background reads as light, so that the window takes the light appearance.
    bool isLight() const;

    // Reads "#" and six hexadecimal digits in either case, the "#" optional, blanks and
    // tabs around it ignored. Never fails: anything else is white.
    static QColor color(const QString &hexText);
    // The same reading, with none in place of the white that stands for an unreadable text.
    static std::optional<QColor> readColor(const QString &hexText);
    // "#RRGGBB" in upper-case digits; a colour that has no sRGB form gives "#FFFFFF".
    static QString hex(const QColor &color);
    // Brightness of an sRGB colour, 0 (black) to 1 (white), weighted as the eye sees it.
    static double brightness(const QColor &color);

    using Preset = FormBackgroundPreset;
    // The ready-made backgrounds the development environment offers, in their fixed order.
    static const QList<Preset> &presets();

    bool operator==(const FormBackground &) const = default;
    // All four members are always written and required when read.
    QJsonObject toJson() const;
    static FormBackground fromJson(const QJsonValue &json);
    static FormBackground read(const JsonReader &reader);
};

// A ready-made background with its name.
struct FormBackgroundPreset {
    QString name;
    FormBackground background;
    bool operator==(const FormBackgroundPreset &) const = default;
};

} // namespace brevastol
