#pragma once

#include "FormModel/WindowType.h"

#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

struct FormDefinition;

// How the window of an open form looks and behaves, decided by the running application
// from the form's definition and carried out by the window system, which only maps the
// flags onto its own windows.
struct FormWindowStyle {
    // The appearance a form with a background asks for, so that its texts stay readable.
    enum class Appearance { light, dark };

    WindowType windowType = WindowType::document;
    QString title;
    // The content's design size, in points.
    QSizeF contentSize;
    // Every form window has a title bar; the rest follow the definition and window type.
    bool isClosable = true;
    bool isMinimizable = true;
    bool isResizable = true;
    // A palette: a small utility panel that floats above the other windows and stays
    // visible while the application is not the active one.
    bool isUtilityPanel = false;
    // The content runs under a transparent title bar whose title is hidden.
    bool hasFullSizeContent = false;
    // Each only when both of its members are given.
    std::optional<QSizeF> minimumSize;
    std::optional<QSizeF> maximumSize;
    // None: the system's own.
    std::optional<Appearance> appearance;

    bool operator==(const FormWindowStyle &) const = default;

    // Closable unless the form says no (never a sheet); minimisable only as a document
    // window that does not say no; resizable as the form says; full-size content only
    // outside sheets.
    static FormWindowStyle of(const FormDefinition &definition);
};

} // namespace brevastol
