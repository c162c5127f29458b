#pragma once

#include "Forms/Controls/ButtonAppearance.h"
#include "Forms/Views/FormWindows/FormControl.h"

#include <QAbstractButton>
#include <optional>

namespace brevastol {

// A form button's face, drawn here rather than by the desktop's style so that its three
// looks hold on every desktop: bordered, filled with its tint (the accent colour when it
// has none), or bordered with a red title; a large button (designed 30 points high or
// more) has rounder corners.
class FormButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FormButton(QWidget *parent = nullptr);

    ButtonAppearance::Emphasis emphasis() const { return m_emphasis; }
    std::optional<QColor> tint() const { return m_tint; }
    ButtonAppearance::ControlSize controlSize() const { return m_controlSize; }
    // A style's text colour; none: the look's own.
    std::optional<QColor> foreground() const { return m_foreground; }
    void setLook(ButtonAppearance::Emphasis emphasis, std::optional<QColor> tint,
                 ButtonAppearance::ControlSize controlSize, std::optional<QColor> foreground);

    // What the face is filled with and the title drawn in, at rest.
    QColor faceColor() const;
    QColor titleColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ButtonAppearance::Emphasis m_emphasis = ButtonAppearance::Emphasis::normal;
    std::optional<QColor> m_tint;
    ButtonAppearance::ControlSize m_controlSize = ButtonAppearance::ControlSize::regular;
    std::optional<QColor> m_foreground;
    bool m_hovering = false;
};

// The button object: titled with its text (even an empty one) or else its name, filling
// its frame. A press reports onClick; the default button answers Return from anywhere in
// its window, otherwise a cancel button answers Escape.
class ButtonControl : public FormControl {
    Q_OBJECT
public:
    explicit ButtonControl(FormObjectView &view);

    FormButton *button() const { return m_button; }
    void refresh() override;
    QWidget *focusTarget() override;

private:
    FormButton *m_button = nullptr;
};

} // namespace brevastol
