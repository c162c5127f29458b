#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

class QLabel;

namespace brevastol {

// The label: its fixed text, or else the object's value as displayed text, wrapped onto
// as many lines as it needs and standing in the middle of the frame's height. The whole
// frame answers the pointer: with an onClick script the pointer becomes a hand and a
// click runs it; a double click always reports onDoubleClick.
class LabelControl : public FormControl {
    Q_OBJECT
public:
    explicit LabelControl(FormObjectView &view);

    QLabel *label() const { return m_label; }
    QString text() const;
    bool answersClicks() const;
    void refresh() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QLabel *m_label = nullptr;
};

} // namespace brevastol
