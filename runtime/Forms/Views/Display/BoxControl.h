#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

#include <optional>

namespace brevastol {

// The box: a tinted rounded panel with a border, and a header row when it has a title:
// an optional symbol, the title, and at the right end the text of the box's value when
// a script gave it one. The objects over the box are not its children; the window draws
// them above it.
class BoxControl : public FormControl {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 8;
    static constexpr double headerHeight = 26;
    static constexpr double headerPadding = 10;
    static constexpr double headerSpacing = 6;
    static constexpr double symbolSize = 11;
    static constexpr double titleSize = 12;
    static constexpr double valueSize = 11;
    // The colour at `strength` of its own opacity: the tint of a panel, which the tab
    // control's page area shares.
    static QColor faded(QColor color, double strength);

    explicit BoxControl(FormObjectView &view);

    bool hasBorder() const;
    QString title() const;
    std::optional<QString> valueText() const;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevastol
