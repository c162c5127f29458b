/*
 * Maps a form's definition onto the flags, title and sizes its window is made with, keeping no
 * state of its own.
 */
#include "Forms/FormWindows/FormWindowStyle.h"

#include "FormModel/FormDefinition.h"

namespace brevastol {

FormWindowStyle FormWindowStyle::of(const FormDefinition &definition)
{
    FormWindowStyle style;
    const WindowType type = definition.windowType;
    style.windowType = type;
    style.title = definition.title;
    style.contentSize = QSizeF(definition.width, definition.height);
    // A sheet is closed by its own buttons, never by a close box on its title bar.
    style.isClosable = type != WindowType::sheet && definition.canClose.value_or(true);
    // An unset canMinimize counts as yes, so a document window can be minimised by default; the
    // other window types cannot be, whatever the definition says.
    style.isMinimizable = type == WindowType::document && definition.canMinimize.value_or(true);
    style.isResizable = definition.isResizable;
    style.isUtilityPanel = type == WindowType::palette;
    style.hasFullSizeContent = type != WindowType::sheet && definition.edgeToEdgeHeader.value_or(false);
    // Both numbers are needed: a minimum width of 300 without a minimum height leaves minimumSize
    // unset.
    if (definition.minimumWidth && definition.minimumHeight)
        style.minimumSize = QSizeF(*definition.minimumWidth, *definition.minimumHeight);
    if (definition.maximumWidth && definition.maximumHeight)
        style.maximumSize = QSizeF(*definition.maximumWidth, *definition.maximumHeight);
    if (definition.background)
        style.appearance = definition.background->isLight() ? Appearance::light : Appearance::dark;
    return style;
}

} // namespace brevastol
