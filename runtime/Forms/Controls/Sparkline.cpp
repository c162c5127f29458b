/*
 * Turns a list value into a sparkline's points and picks its colour: values() filters the numbers
 * and points() scales them to the given size.
 */
#include "Forms/Controls/Sparkline.h"

#include "FormModel/Look/FormBackground.h"

#include <algorithm>

namespace brevastol {

QList<double> Sparkline::values(const FormValue &value)
{
    if (value.kind() != FormValue::list)
        return {};
    QList<double> numbers;
    for (const FormValue &entry : value.asList()) {
        if (entry.kind() == FormValue::number)
            numbers.append(entry.asNumber());
    }
    return numbers;
}

QList<QPointF> Sparkline::points(const QList<double> &values, const QSizeF &size)
{
    const qsizetype count = values.size();
    if (count < 2)
        return {};
    // Safe to dereference only because shorter lists have already returned; the same check keeps
    // count - 1 above zero.
    const auto [lowest, highest] = std::minmax_element(values.cbegin(), values.cend());
    const double low = *lowest;
    const double span = *highest - low;
    QList<QPointF> points;
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Equal values have no span to divide by, so they take the middle. For 2, 4, 6 in 100 by
        // 40 the fractions are 0, 0.5, 1 and the points (0, 40), (50, 20), (100, 0).
        const double fraction = span > 0 ? (values[i] - low) / span : 0.5;
        points.append({size.width() / double(count - 1) * double(i), size.height() - size.height() * fraction});
    }
    return points;
}

QColor Sparkline::color(const std::optional<QString> &textColor, const LookColors &colors)
{
    if (textColor) {
        if (const std::optional<QColor> chosen = FormBackground::readColor(*textColor))
            return *chosen;
    }
    return colors.accent;
}

} // namespace brevastol
