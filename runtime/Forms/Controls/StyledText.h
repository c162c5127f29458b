#pragma once

#include "FormModel/FormObjectKind.h"
#include "FormModel/Look/LookFont.h"
#include "FormModel/Look/ObjectStyle.h"

#include <QColor>
#include <optional>

namespace brevastol {

struct ObjectSettings;

// What a resolved look does to the view it is applied to: the font its texts take, the
// fill behind it and the colour of its texts. The object frame applies it to every
// object, the caption line applies the caption style with it, and the form designer
// draws its objects with it. Each decision stands alone, so that an attribute the
// style leaves unset changes nothing.
struct StyledText {
    // Behind a styled view whose style sets no corner radius.
    static constexpr double defaultCornerRadius = 8;

    ObjectStyle style;
    // None when the styled view is not an object (a caption line).
    std::optional<FormObjectKind> kind;

    StyledText(ObjectStyle style, std::optional<FormObjectKind> kind) : style(std::move(style)), kind(kind) {}
    // From an object's own look alone; its chosen style and its kind's default are not consulted.
    StyledText(const ObjectSettings &settings, std::optional<FormObjectKind> kind);

    // None: the style decides no font, and the view takes the standard font. A weight,
    // a slant or a font name without a size gives the standard size. An empty font name
    // counts as none.
    std::optional<LookFont> font() const;
    // None: nothing is painted behind the view. Kinds that paint their own face (button,
    // list, file well, chart, card, sparkline) never get a fill from here; an empty
    // colour text is no fill; any other text that is not a colour gives white.
    std::optional<QColor> background() const;
    // None: the view's texts keep their colour. An empty colour text is none too.
    std::optional<QColor> foreground() const;
    // The rounding of the fill's corners; 0 gives square corners.
    double cornerRadius() const;

    bool operator==(const StyledText &) const = default;
};

} // namespace brevastol
