/*
 * Translates stored label texts to hues through a fixed table and lists the texts on offer.
 */
#include "navigator/ColorLabel.h"

namespace brevastol {

std::optional<LookColors::Hue> colorHue(const std::optional<QString> &forLabel)
{
    if (!forLabel)
        return std::nullopt;
    using enum LookColors::Hue;
    // Built once, on the first call. The comparison is case-sensitive, so "Blue" finds no hue.
    static const std::pair<QLatin1StringView, LookColors::Hue> labels[] = {
        {QLatin1StringView("blue"), blue},     {QLatin1StringView("green"), green}, {QLatin1StringView("orange"), orange},
        {QLatin1StringView("purple"), purple}, {QLatin1StringView("red"), red},     {QLatin1StringView("teal"), teal},
    };
    for (const auto &[name, hue] : labels) {
        if (*forLabel == name)
            return hue;
    }
    return std::nullopt;
}

// Each text must also be in colorHue()'s table, or an offered label would have no colour.
QStringList colorLabels()
{
    return {QStringLiteral("blue"),   QStringLiteral("green"), QStringLiteral("orange"),
            QStringLiteral("purple"), QStringLiteral("red"),   QStringLiteral("teal")};
}

} // namespace brevastol
