/*
 * Answers separately which font, fill, text colour and corner radius a style asks for. An empty
 * optional tells the caller to leave that attribute alone, and only the fill depends on the
 * object's kind.
 */
#include "Forms/Controls/StyledText.h"

#include "FormModel/Look/FormBackground.h"
#include "FormModel/ObjectSettings.h"

namespace brevastol {

StyledText::StyledText(const ObjectSettings &settings, std::optional<FormObjectKind> kind)
    : style(settings), kind(kind)
{
}

std::optional<LookFont> StyledText::font() const
{
    const bool hasName = style.fontName.has_value() && !style.fontName->isEmpty();
    // Tests whether the slant is set, not whether it is true: an explicit "not italic" still
    // produces a font, at standard size and regular weight unless the style says otherwise.
    if (!style.fontSize && !style.fontWeight && !style.isItalic && !hasName)
        return std::nullopt;
    const double size = style.fontSize.value_or(LookFont::standardSize);
    const FontWeight weight = style.fontWeight.value_or(FontWeight::regular);
    LookFont font = hasName ? LookFont::named(*style.fontName, size, weight) : LookFont::system(size, weight);
    font.isItalic = style.isItalic.value_or(false);
    return font;
}

std::optional<QColor> StyledText::background() const
{
    // Checked before the colour, so a fill set on one of these kinds is ignored. Without a kind,
    // as for a caption line, the colour alone decides.
    if (kind) {
        switch (*kind) {
        case FormObjectKind::button:
        case FormObjectKind::list:
        case FormObjectKind::fileWell:
        case FormObjectKind::chart:
        case FormObjectKind::card:
        case FormObjectKind::sparkline:
            return std::nullopt;
        default:
            break;
        }
    }
    if (!style.backgroundColor || style.backgroundColor->isEmpty())
        return std::nullopt;
    return FormBackground::color(*style.backgroundColor);
}

std::optional<QColor> StyledText::foreground() const
{
    if (!style.textColor || style.textColor->isEmpty())
        return std::nullopt;
    return FormBackground::color(*style.textColor);
}

double StyledText::cornerRadius() const
{
    return style.cornerRadius.value_or(defaultCornerRadius);
}

} // namespace brevastol
