#pragma once

#include <QWidget>

namespace brevastol {

// The frame of the single-line entry fields (text, password and number fields): a
// rounded field of the text background colour with a thin faint border, in place of
// the platform's bezel. The field inside loses its own frame and fill, keeps 6 points
// of room left and right, and stretches to the frame's size.
class FormFieldBezel : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 5;
    static constexpr int padding = 6;
    static constexpr double borderWidth = 1;

    explicit FormFieldBezel(QWidget *field = nullptr, QWidget *parent = nullptr);

    // The frame takes ownership.
    void setField(QWidget *field);
    QWidget *field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_field = nullptr;
};

} // namespace brevastol
