#pragma once

#include "FormModel/Look/StyleSheet.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace brevastol {

class StylesDocument;

// The styles tab without its widgets: which half is on show, which style is selected, the
// rows of the style list, and the adding, duplicating and deleting of styles. Every action
// reads the style sheet, changes it and writes the whole sheet back; the sheet is not part
// of undo, so none of this records an undo step.
class StylesEditing {
public:
    enum class Half { styles, defaults };

    // One row of the style list.
    struct Row {
        ObjectStyle style;
        // The name, or "Unnamed" for an empty one.
        QString title;
        QString essence;
        // How many object kinds take the style as their default; the badge shows it when above 0.
        int defaultKinds = 0;
        bool operator==(const Row &) const = default;
    };

    explicit StylesEditing(StylesDocument &styles);

    const StyleSheet &sheet() const;
    // No style at all: the tab shows its empty state whichever half is set.
    bool isEmpty() const { return sheet().styles.isEmpty(); }

    Half half() const { return m_half; }
    void setHalf(Half half) { m_half = half; }
    // May name an id no style carries any more; the views take that for no style.
    const std::optional<QUuid> &selectedStyleID() const { return m_selected; }
    void select(const std::optional<QUuid> &id) { m_selected = id; }
    // Delete and duplicate need a selection, not an existing style.
    bool hasSelection() const { return m_selected.has_value(); }
    // Each time the tab comes on screen: the first style when nothing is selected.
    void selectFirstStyleIfNone();

    void addUsualSet();
    void addNewStyle();
    void duplicateSelectedStyle();
    void deleteSelectedStyle();

    QList<Row> rows() const;
    // The badge's help text: "The default for 3 kinds of object".
    static QString badgeHelp(int kinds);
    // The name drawn in the row: the style's font, weight, slant and text colour, at its
    // own size up to 15 points (13 without one), without its fill.
    static ObjectStyle rowNameStyle(const ObjectStyle &style);
    // The swatch's corner: the style's radius (6 without one), at most 13.
    static double swatchCornerRadius(const ObjectStyle &style);

private:
    void change(const std::function<void(StyleSheet &)> &edit);

    StylesDocument &m_styles;
    Half m_half = Half::styles;
    std::optional<QUuid> m_selected;
};

} // namespace brevastol
