#pragma once

#include <QProxyStyle>

namespace brevastol {

// The widget style of every Brevastol program: the desktop's own, with one change. Qt's
// Fusion style outlines check boxes and radio buttons a shade darker than the window,
// which on a dark window is all but invisible; under a dark palette that outline is
// drawn halfway between the window and its text instead. Every other style, and the light
// palette, are left as they are.
class LookStyle : public QProxyStyle {
    Q_OBJECT
public:
    LookStyle();

    // Makes it the application's style (which then owns it). Call once, after the
    // application object exists.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace brevastol
