#pragma once

#include "Forms/Controls/CardStyle.h"
#include "Forms/Views/FormWindows/FormControl.h"

namespace brevastol {

class HoverLift;

// The card: a tile filled with the card gradient, an optional faint symbol in its top
// right corner, and in its bottom left corner one big line (the object's value, else
// its text, else its name) over an optional smaller line (its placeholder). A click
// anywhere reports onClick; with an onClick script the card lifts under the pointer.
class CardControl : public FormControl {
    Q_OBJECT
public:
    static constexpr double inset = 16;
    static constexpr double symbolSize = 34;
    static constexpr double valueSize = 20;
    static constexpr double detailSize = 12.5;
    static constexpr double lineSpacing = 3;
    static constexpr double grownScale = 1.02;

    explicit CardControl(FormObjectView &view);

    QString valueLine() const;
    std::optional<QString> detailLine() const;
    CardStyle::Gradient gradient() const;
    double cornerRadius() const;
    HoverLift &lift() const { return *m_lift; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool answersClicks() const;

    HoverLift *m_lift = nullptr;
};

} // namespace brevastol
