#pragma once

#include <QWidget>

namespace brevastol {

// A one-point line in the separator colour between the parts of an editor sheet,
// across the width (horizontal) or the height (vertical) it is given.
class EditorDivider : public QWidget {
    Q_OBJECT
public:
    explicit EditorDivider(Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
};

} // namespace brevastol
