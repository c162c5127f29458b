#pragma once

#include "FormModel/FormDefinition.h"
#include "Reports/Design/DirectManipulation.h"
#include "formdesigner/DesignObjectView.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace brevastol {

class FormDesignerController;

// The form as a window on the designer's canvas: its body, its title bar as the window
// type will have it, every object of the edited page with the designer's marks, and the
// handle that previews another window size. Clicks and drags go to the controller's
// gestures in form coordinates, whose origin lies `contentOrigin` into the canvas.
//
// The canvas is the design surface that holds the keyboard focus: arrows nudge, Delete
// and Backspace delete, Escape ends the selection; other keys go to the parent.
class FormDesignerCanvas : public QWidget {
    Q_OBJECT
public:
    // The picture of one object as the running form would draw it.
    using FaceMaker = std::function<DesignObjectView(const FormObject &)>;

    static constexpr QPointF contentOrigin{40, 40};
    // Room around the window on each side, added to the window's size.
    static constexpr double margin = 40;
    static constexpr double resizeHandleSide = 9;
    static constexpr double previewHandleSide = 18;
    static constexpr double resizeHandleDistance = 2;
    static constexpr double previewHandleDistance = 10;

    FormDesignerCanvas(FormDesignerController &controller, FaceMaker face, QWidget *parent = nullptr);

    // The title bar's height for the form: 0 when it shows none.
    static double titleBarHeight(const FormDefinition &form);
    // The frame of an object in form coordinates, as the running window of the shown
    // size gives it.
    QRectF objectFrame(const FormObject &object) const;
    // The object whose picture lies under a point of the canvas, topmost first.
    std::optional<FormObject> objectAt(QPointF canvasPoint) const;
    // Where the handles lie, in canvas coordinates; empty when not shown.
    QRectF resizeHandleRect() const;
    QRectF previewHandleRect() const;
    // The text of the tooltip over an object.
    QString tooltip(const FormObject &object) const;
    // The menu of an object, its entries bound to the controller.
    QMenu *objectMenu(const FormObject &object, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    enum class Handle { none, resize, preview };

    void refresh();
    void forgetGesture();
    DirectManipulation &manipulation(const QString &id);
    // The objects in the order they are drawn: tab strips, boxes, then the rest.
    QList<FormObject> paintOrder() const;
    QRectF windowRect() const;
    LookColors windowColors() const;
    void paintWindow(QPainter &painter, const FormDefinition &form, const LookColors &colors) const;
    void paintTitleBar(QPainter &painter, const FormDefinition &form, const LookColors &colors) const;
    void paintObject(QPainter &painter, const FormObject &object, const LookColors &colors,
                     const LookColors &designerColors) const;
    void paintPreviewHandle(QPainter &painter, const LookColors &designerColors) const;

    FormDesignerController &m_controller;
    FaceMaker m_face;
    QHash<QString, DirectManipulation> m_manipulations;
    // The object whose manipulation the pointer is feeding.
    std::optional<QString> m_pressedObject;
    Qt::KeyboardModifiers m_modifiers;
    Handle m_handle = Handle::none;
    QPointF m_handleStart;
    bool m_handleDragging = false;
    std::optional<QString> m_handleObject;
};

} // namespace brevastol
