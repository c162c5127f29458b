/*
 * Turns the state of a soft popup or segment bar into plain values: colours, the text on the face
 * and lists of items. Each function works from its arguments alone and stores nothing, so they can
 * be called in any order.
 */
#include "Kit/SoftControl.h"

#include <algorithm>

namespace brevastol {

QColor SoftControl::fill(bool hovering, const LookColors &colors)
{
    return fill(hovering ? 1.0 : 0.0, colors);
}

QColor SoftControl::fill(double hoverAmount, const LookColors &colors)
{
    const double amount = std::clamp(hoverAmount, 0.0, 1.0);
    // Blends linearly between the two strengths: an amount of 0.5 gives 0.22 + 0.12 * 0.5 = 0.28.
    const double strength = restingStrength + (hoveringStrength - restingStrength) * amount;
    QColor color = colors.quaternaryLabel;
    color.setAlphaF(float(colors.quaternaryLabel.alphaF() * strength));
    return color;
}

QColor SoftControl::paper(const LookColors &colors)
{
    return colors.textBackground;
}

QString SoftControl::popupText(const QList<Choice> &choices, const QString &value, const QString &placeholder)
{
    // An empty value is looked up too, so a choice whose value is empty shows its own label rather
    // than the placeholder.
    for (const Choice &choice : choices) {
        if (choice.value == value)
            return choice.label;
    }
    if (!value.isEmpty())
        return value;
    return placeholder;
}

bool SoftControl::popupTextIsFaint(const QString &value, const QString &placeholder)
{
    return value.isEmpty() && !placeholder.isEmpty();
}

QList<SoftControl::Choice> SoftControl::popupMenu(const QList<Choice> &choices, bool showsEmpty)
{
    QList<Choice> items;
    items.reserve(choices.size() + 1);
    if (showsEmpty)
        items.append({QStringLiteral(" "), QString()});
    items.append(choices);
    return items;
}

QList<SoftControl::Segment> SoftControl::segments(const QStringList &labels, const QStringList &values,
                                                   const QString &value)
{
    QList<Segment> result;
    result.reserve(values.size());
    // Labels {"A"} with values {"a", "b"} give the titles "A" and "b".
    for (qsizetype i = 0; i < values.size(); ++i)
        result.append({i < labels.size() ? labels[i] : values[i], values[i], values[i] == value});
    return result;
}

} // namespace brevastol
