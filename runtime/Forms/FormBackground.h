#pragma once

#include "Forms/FormBackgroundStyle.h"
#include "Forms/GradientDirection.h"

#include <QJsonObject>
#include <QString>

namespace brevastol {

class JsonReader;

// A window's own background: one colour, or a two-colour gradient. Colours are hex
// texts ("#" and six digits) kept exactly as written; the end colour and the
// direction are kept while the background is solid.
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

    bool operator==(const FormBackground &) const = default;
    // All four members are always written and required when read.
    QJsonObject toJson() const;
    static FormBackground fromJson(const QJsonValue &json);
    static FormBackground read(const JsonReader &reader);
};

} // namespace brevastol
