/*
 * Shows the form being designed at its window size and turns pointer, key and menu input into
 * calls on the controller. The controller holds the form, the selection and the preview size; each
 * change it signals leads to a refresh and a repaint. Painting and hit tests share the same frames
 * and stacking order, so a click lands on what is seen. A press chooses a handle or an object, and
 * the moves and the release that follow go to that choice until it ends or the controller drops
 * the gesture. Window and handle rectangles are in canvas coordinates, object frames in form
 * coordinates.
 */
#include "formdesigner/FormDesignerCanvas.h"

#include "FormModel/FormEvent.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "formdesigner/DesignPainting.h"
#include "formdesigner/FormDesignerController.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace brevastol {

namespace {

constexpr double windowRadius = 8;

// Takes a canvas point into the space of the object frames, whose zero is the window's top left
// corner. Handles are tested against the unconverted point.
QPointF formPoint(QPointF canvasPoint)
{
    return canvasPoint - FormDesignerCanvas::contentOrigin;
}

// A rectangle whose top and bottom corners are rounded by their own radii (0: square).
QPainterPath roundedPath(const QRectF &r, double top, double bottom)
{
    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    // Qt measures arc angles counterclockwise from three o'clock, so a sweep of -90 from 90 runs
    // clockwise from the top to the right. With a radius of 0 the arc's box is empty and the two
    // straight edges simply meet.
    path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + top);
    path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

// Black at a third, blurred 8 points and 3 points down, as under the running window.
void paintShadow(QPainter &painter, const QRectF &window)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    constexpr int rings = 8;
    // The rings overlap, so the shadow grows darker towards the window. Each has an alpha of 6 out
    // of 255, as 0.33 * 255 / 12.8 is cut to a whole number.
    for (int ring = rings; ring >= 1; --ring) {
        const double grow = ring;
        QPainterPath ringPath;
        // The shift of 3 makes the shadow lopsided: the largest ring reaches 5 points above the
        // window, 8 to each side and 11 below.
        const QRectF bounds = window.adjusted(-grow, -grow + 3, grow, grow + 3);
        ringPath.addRoundedRect(bounds, windowRadius + grow, windowRadius + grow);
        painter.setBrush(QColor(0, 0, 0, int(0.33 * 255 / (rings * 1.6))));
        painter.drawPath(ringPath);
    }
    painter.restore();
}

} // namespace

FormDesignerCanvas::FormDesignerCanvas(FormDesignerController &controller, FaceMaker face, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_face(std::move(face))
{
    setFocusPolicy(Qt::ClickFocus);
    // Move events then arrive only while a button is held, so mouseMoveEvent never has to deal
    // with plain hovering.
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&m_controller, &FormDesignerController::changed, this, &FormDesignerCanvas::refresh);
    connect(&m_controller, &FormDesignerController::focusRequested, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(&m_controller, &FormDesignerController::gestureDropped, this, &FormDesignerCanvas::forgetGesture);
    // Sets the minimum size from the present form, without waiting for the first change signal.
    refresh();
}

double FormDesignerCanvas::titleBarHeight(const FormDefinition &form)
{
    // An edge to edge header leaves no separate bar, so the height is 0, though paintTitleBar
    // still draws its buttons over the content.
    if (form.windowType == WindowType::sheet || form.edgeToEdgeHeader.value_or(false))
        return 0;
    return form.windowType == WindowType::palette ? 20 : 28;
}

QRectF FormDesignerCanvas::objectFrame(const FormObject &object) const
{
    const FormDefinition *form = m_controller.form();
    if (!form)
        return object.frame();
    // The stored frame belongs to the form's designed size. The anchors carry it over to the size
    // shown now, which differs while another size is previewed.
    return object.anchors.resolve(object.frame(), QSizeF(form->width, form->height), m_controller.windowSize());
}

QList<FormObject> FormDesignerCanvas::paintOrder() const
{
    // Tab objects lie at the bottom, boxes above them and the other kinds on top, so a control
    // inside a box stays visible and clickable wherever the list has it. Within each group the
    // controller's order is kept.
    const QList<FormObject> visible = m_controller.visibleObjects();
    QList<FormObject> ordered;
    for (const FormObject &object : visible) {
        if (object.kind == FormObjectKind::tabs)
            ordered.append(object);
    }
    for (const FormObject &object : visible) {
        if (object.kind == FormObjectKind::box)
            ordered.append(object);
    }
    for (const FormObject &object : visible) {
        if (object.kind != FormObjectKind::tabs && object.kind != FormObjectKind::box)
            ordered.append(object);
    }
    return ordered;
}

std::optional<FormObject> FormDesignerCanvas::objectAt(QPointF canvasPoint) const
{
    const QPointF at = formPoint(canvasPoint);
    const QList<FormObject> ordered = paintOrder();
    // Walks from the top of the stack down, so where objects overlap the one painted last is hit.
    for (auto object = ordered.crbegin(); object != ordered.crend(); ++object) {
        // paintObject derives its rectangle in the same way. The two must change together, or
        // clicks would miss the drawn object.
        if (DirectManipulation::placed(objectFrame(*object)).frame().contains(at))
            return *object;
    }
    return std::nullopt;
}

QRectF FormDesignerCanvas::windowRect() const
{
    return {contentOrigin, m_controller.windowSize()};
}

QRectF FormDesignerCanvas::resizeHandleRect() const
{
    // Objects cannot be resized during a preview. The empty rectangle contains no point, so it
    // also turns off the hit test in mousePressEvent.
    if (m_controller.previewSize() || !m_controller.selectedObjectID())
        return {};
    for (const FormObject &object : m_controller.visibleObjects()) {
        if (object.id != *m_controller.selectedObjectID())
            continue;
        const QPointF corner = objectFrame(object).bottomRight() + contentOrigin;
        // The handle's far corner lies 4 points beyond the object's corner, so part of it can fall
        // outside the window.
        return {corner.x() + 4 - resizeHandleSide, corner.y() + 4 - resizeHandleSide, resizeHandleSide,
                resizeHandleSide};
    }
    return {};
}

QRectF FormDesignerCanvas::previewHandleRect() const
{
    if (!m_controller.form())
        return {};
    const QPointF corner = windowRect().bottomRight();
    // Centred on the window's corner, with three of its quarters outside the window.
    return {corner.x() - previewHandleSide / 2, corner.y() - previewHandleSide / 2, previewHandleSide, previewHandleSide};
}

QString FormDesignerCanvas::tooltip(const FormObject &object) const
{
    QString text = object.name + QStringLiteral(" — ") + object.kind.displayName();
    const QStringList events = m_controller.scriptedEventNames(object.name);
    if (!events.isEmpty())
        text += QLatin1Char('\n') + T(QStringLiteral("Code on: %@"), events.join(QStringLiteral(", ")));
    return text;
}

QMenu *FormDesignerCanvas::objectMenu(const FormObject &object, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The actions keep the id and not the object, which may have changed or gone by the time one
    // is chosen.
    const QString id = object.id;
    // Kinds without a primary event get no script entry, and the menu starts with Duplicate.
    if (const std::optional<FormEvent> event = FormEvent::primary(object.kind)) {
        menu->addAction(T(QStringLiteral("Edit %@ Script"), event->rawValue()),
                        [this, id, event] { m_controller.openScript(id, *event); });
    }
    menu->addAction(T(QStringLiteral("Duplicate")), [this, id] { m_controller.duplicate(id); });
    menu->addSeparator();
    menu->addAction(SymbolImage::icon(QStringLiteral("trash"), LookColors::from(palette()).hue(LookColors::Hue::red)), T(QStringLiteral("Delete")),
                    [this, id] { m_controller.deleteObject(id); });
    return menu;
}

QSize FormDesignerCanvas::sizeHint() const
{
    const QSizeF window = m_controller.windowSize();
    // Rounded up so that a window with a fractional size is not cut off at its far edges.
    return {int(std::ceil(window.width() + 3 * margin)), int(std::ceil(window.height() + 3 * margin))};
}

void FormDesignerCanvas::refresh()
{
    const QSize least = sizeHint();
    // Setting the size only when it differs spares the layout needless work, as refresh runs on
    // each change, including those during a drag.
    if (minimumSize() != least)
        setMinimumSize(least);
    // Objects that went away take their pointer state with them.
    for (auto it = m_manipulations.begin(); it != m_manipulations.end();) {
        bool present = false;
        if (const FormDefinition *form = m_controller.form()) {
            for (const FormObject &object : form->objects)
                present = present || object.id == it.key();
        }
        // The pressed object's entry stays even when the form no longer lists the object. Without
        // it, the next move would create a new manipulation that never saw the press. An empty
        // optional equals no key, so with nothing pressed only the objects in the form count.
        if (present || it.key() == m_pressedObject)
            ++it;
        else
            it = m_manipulations.erase(it);
    }
    update();
}

void FormDesignerCanvas::forgetGesture()
{
    // Removes the gesture's state as well, so the next press on this object starts with a new
    // manipulation. Once the fields below are cleared, further moves and the release find neither
    // a handle nor an object and do nothing.
    if (m_pressedObject)
        m_manipulations.remove(*m_pressedObject);
    m_pressedObject.reset();
    m_handle = Handle::none;
    m_handleDragging = false;
    m_handleObject.reset();
}

DirectManipulation &FormDesignerCanvas::manipulation(const QString &id)
{
    // An object's manipulation is created at its first press and kept afterwards, so it can carry
    // what it knows from one press to the next.
    auto found = m_manipulations.find(id);
    if (found != m_manipulations.end())
        return *found;
    // Looks the object up at each call, because its frame may have changed since the manipulation
    // was created. An object that has gone gives an empty rectangle.
    const auto frameNow = [this, id]() -> QRectF {
        if (const FormDefinition *form = m_controller.form()) {
            for (const FormObject &object : form->objects) {
                if (object.id == id)
                    return objectFrame(object);
            }
        }
        return {};
    };
    // The selection callback reads m_modifiers when it runs, so the mouse handlers must store the
    // event's modifiers before they pass the event on.
    DirectManipulation gesture(
        QStringLiteral("form"), [this, id] { m_controller.select(id, m_modifiers); },
        [this, id, frameNow](QPointF at) { m_controller.selectPage(id, at, frameNow()); },
        [this, id] { m_controller.openPrimaryScript(id); },
        [this, id](QSizeF translation) { m_controller.moveObject(id, translation); },
        [this, id] { m_controller.finishMove(id); });
    return *m_manipulations.insert(id, std::move(gesture));
}

// --- Painting

LookColors FormDesignerCanvas::windowColors() const
{
    const FormDefinition *form = m_controller.form();
    // Only a form with its own background sets its appearance here; without one the colours follow
    // this widget's palette.
    if (form && form->background)
        return LookColors::forAppearance(!form->background->isLight());
    return LookColors::from(palette());
}

void FormDesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookColors designerColors = LookColors::from(palette());
    const QColor underPage = designerColors.isDark ? designerColors.windowBackground.darker(125)
                                                   : designerColors.windowBackground.darker(106);
    // Filled before the form is looked up, so a canvas without a form still shows a plain page.
    painter.fillRect(rect(), underPage);
    const FormDefinition *form = m_controller.form();
    if (!form)
        return;
    const LookColors colors = windowColors();
    paintWindow(painter, *form, colors);
    painter.save();
    // The clip is given in canvas coordinates and must be set before the painter moves to the
    // form's origin.
    painter.setClipRect(windowRect());
    painter.translate(contentOrigin);
    for (const FormObject &object : paintOrder())
        paintObject(painter, object, colors, designerColors);
    painter.restore();
    // What lies beyond the window (during a smaller preview) is not in it, even where an
    // object's own drawing set a clip of its own.
    const double bar = titleBarHeight(*form);
    // The area to cover is the whole widget less the window and its title bar. Without the bar in
    // the inner rectangle, the page colour would be painted over it.
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inside;
    inside.addRect(windowRect().adjusted(0, -bar, 0, 0));
    painter.save();
    painter.setClipPath(outside.subtracted(inside));
    painter.fillRect(rect(), underPage);
    // The fill has just wiped out the shadow drawn by paintWindow, so it is drawn again. The clip
    // keeps it off the window.
    paintShadow(painter, windowRect().adjusted(0, -bar, 0, 0));
    painter.restore();
    // Handles come after the cover because they reach past the window's edge and would be partly
    // painted over.
    const QRectF handle = resizeHandleRect();
    if (!handle.isEmpty())
        painter.fillRect(handle, designerColors.accent);
    paintTitleBar(painter, *form, colors);
    paintPreviewHandle(painter, designerColors);
}

void FormDesignerCanvas::paintWindow(QPainter &painter, const FormDefinition &form, const LookColors &colors) const
{
    // Under a title bar the body's top corners are the bar's.
    const double bar = titleBarHeight(form);
    const QRectF window = windowRect();
    paintShadow(painter, window.adjusted(0, -bar, 0, 0));
    const QPainterPath body = roundedPath(window, bar > 0 ? 0 : windowRadius, windowRadius);
    const QBrush fill = form.background ? form.background->swiftUIStyle() : QBrush(colors.windowBackground);
    painter.save();
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawPath(body);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.separator, 1));
    // The inset of half a point keeps the 1-point border inside the window, and the smaller radius
    // keeps its curve parallel to the body's.
    painter.drawPath(roundedPath(window.adjusted(0.5, 0.5, -0.5, -0.5), bar > 0 ? 0 : windowRadius - 0.5,
                                 windowRadius - 0.5));
    painter.restore();
}

void FormDesignerCanvas::paintTitleBar(QPainter &painter, const FormDefinition &form, const LookColors &colors) const
{
    if (form.windowType == WindowType::sheet)
        return;
    const QRectF window = windowRect();
    const bool header = form.edgeToEdgeHeader.value_or(false);
    // The buttons the desktop's title bar will show, at its trailing end.
    QStringList glyphs;
    // An edge to edge header may show the minimize button for any window type but a sheet, which
    // has already returned. Otherwise only document windows have it. Settings left unset count as
    // allowed.
    if (header ? form.canMinimize.value_or(true)
               : form.windowType == WindowType::document && form.canMinimize.value_or(true))
        glyphs.append(QStringLiteral("minus"));
    if (form.isResizable)
        glyphs.append(QStringLiteral("square"));
    if (form.canClose.value_or(true))
        glyphs.append(QStringLiteral("xmark"));
    const bool isPalette = form.windowType == WindowType::palette;
    const double glyph = isPalette ? 7 : 9;
    const auto paintGlyphs = [&](double right, double centreY) {
        // Finds the left end of the row from its right end: three glyphs of 9 with two gaps of 7
        // take 41 points. Drawing then runs left to right, so the close glyph stands last.
        double x = right - glyphs.size() * glyph - (glyphs.size() - 1) * 7;
        for (const QString &name : glyphs) {
            SymbolImage::paint(painter, QRectF(x, centreY - glyph / 2, glyph, glyph), name, colors.secondaryLabel,
                               FontWeight::semibold);
            x += glyph + 7;
        }
    };
    // With an edge to edge header there is no bar to draw, so the glyphs go straight onto the
    // window's top right corner.
    if (header) {
        paintGlyphs(window.right() - 13, window.top() + 11 + glyph / 2);
        return;
    }
    const double height = titleBarHeight(form);
    const QRectF bar(window.left(), window.top() - height, window.width(), height);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.windowBackground);
    // Only the top corners are rounded; the square bottom meets the body, whose top paintWindow
    // leaves square when there is a bar.
    painter.drawPath(roundedPath(bar, windowRadius, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.separator, 1));
    painter.drawPath(roundedPath(bar.adjusted(0.5, 0.5, -0.5, 0), windowRadius - 0.5, 0));
    painter.restore();
    DesignPainting paint(painter, colors);
    paint.divider(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1));
    // The glyphs at the trailing end are balanced by as much room at the leading end, so
    // the title stands in the middle.
    const double reserved = 9 + 3 * glyph + 14 + 4;
    const QString title = form.title.isEmpty() ? form.name : form.title;
    // The reserve always counts three glyphs, their two gaps and the margin, 54 points a side with
    // glyphs of 9. The title therefore keeps its place when a button is switched off. A form
    // without a title shows its name.
    paint.text(bar.adjusted(reserved, 0, -reserved, 0), title,
               LookFont::system(isPalette ? 9 : 11, FontWeight::medium), colors.secondaryLabel, Qt::AlignCenter);
    paintGlyphs(bar.right() - 9, bar.center().y());
}

void FormDesignerCanvas::paintObject(QPainter &painter, const FormObject &object, const LookColors &colors,
                                     const LookColors &designerColors) const
{
    const QRectF frame = DirectManipulation::placed(objectFrame(object)).frame();
    const bool primary = m_controller.selectedObjectID() == object.id;
    // The primary object is left out here, so it gets the solid outline even when the controller
    // lists it among the others.
    const bool also = !primary && m_controller.alsoSelected().contains(object.id);
    painter.save();
    // Hidden objects stay visible enough to select. The restore after the drawing brings back full
    // opacity for the corner and the outline.
    painter.setOpacity(object.isVisible ? 1.0 : 0.4);
    m_face(object).paint(painter, frame, colors);
    painter.restore();
    if (!m_controller.previewSize() && !m_controller.scriptedEventNames(object.name).isEmpty())
        DesignObjectView::paintScriptedCorner(painter, frame, colors);

    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen pen;
    // Selection outlines use the designer's accent, while the faint outline of other objects takes
    // the form's own colours so that it suits the form's background.
    if (primary)
        pen = QPen(designerColors.accent, 1.5);
    else if (also)
        pen = DesignPainting::dashed(designerColors.accent, 1.5, 4, 3);
    else
        pen = DesignPainting::dashed(DesignPainting::faded(colors.secondaryLabel, 0.35), 0.5, 3, 3);
    painter.setPen(pen);
    // Half the pen's width keeps the whole outline inside the object's frame.
    const double inset = pen.widthF() / 2;
    painter.drawRect(frame.adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

void FormDesignerCanvas::paintPreviewHandle(QPainter &painter, const LookColors &designerColors) const
{
    const QRectF handle = previewHandleRect();
    if (handle.isEmpty())
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(designerColors.accent);
    painter.drawRoundedRect(handle, 4, 4);
    painter.restore();
    SymbolImage::paint(painter, handle.adjusted(4.5, 4.5, -4.5, -4.5), QStringLiteral("arrow.up.left.and.arrow.down.right"),
                       Qt::white, FontWeight::bold);
}

// --- Pointer

void FormDesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Stored before the manipulation hears of the press, since its selection callback reads them.
    m_modifiers = event->modifiers();
    const QPointF at = event->position();
    m_handleDragging = false;
    // The handles are drawn over the objects, so they are tested first, and the preview handle,
    // which is painted last, comes before the resize handle.
    if (previewHandleRect().contains(at)) {
        m_handle = Handle::preview;
        m_handleStart = at;
        return;
    }
    if (resizeHandleRect().contains(at)) {
        m_handle = Handle::resize;
        m_handleStart = at;
        // Remembers which object the drag began on, so the drag stays with it even if the
        // selection changes.
        m_handleObject = m_controller.selectedObjectID();
        return;
    }
    m_handle = Handle::none;
    if (const std::optional<FormObject> object = objectAt(at)) {
        m_pressedObject = object->id;
        manipulation(object->id).pointerPressed(formPoint(at));
        return;
    }
    m_pressedObject.reset();
    // A click on the page around the window keeps the selection; only an empty spot within the
    // window clears it.
    if (windowRect().contains(at))
        m_controller.clearSelection();
    setFocus(Qt::MouseFocusReason);
}

void FormDesignerCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The manipulation tells double clicks apart by itself, from two presses.
    mousePressEvent(event);
}

void FormDesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    m_modifiers = event->modifiers();
    const QPointF at = event->position();
    // Measured from the press and not from the last move, so the controller receives the whole
    // distance each time and must not add the values up.
    const QSizeF translation(at.x() - m_handleStart.x(), at.y() - m_handleStart.y());
    if (m_handle != Handle::none) {
        const double distance = std::hypot(translation.width(), translation.height());
        const double least = m_handle == Handle::resize ? resizeHandleDistance : previewHandleDistance;
        // Small movements of the hand do not start a drag. The distance counts only until the drag
        // has begun; afterwards the pointer can return to its starting point and each move is
        // still passed on.
        if (!m_handleDragging && distance < least)
            return;
        m_handleDragging = true;
        if (m_handle == Handle::preview)
            m_controller.dragPreviewSize(translation);
        else if (m_handleObject)
            m_controller.resizeObject(*m_handleObject, translation);
        return;
    }
    if (m_pressedObject)
        manipulation(*m_pressedObject).pointerMoved(formPoint(at));
}

void FormDesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_modifiers = event->modifiers();
    // Only a resize that really moved has to be finished. A plain click on the handle leaves the
    // object as it was, and a preview drag needs no closing call.
    if (m_handle == Handle::resize && m_handleDragging)
        m_controller.finishResize();
    if (m_handle != Handle::none) {
        m_handle = Handle::none;
        m_handleDragging = false;
        m_handleObject.reset();
        return;
    }
    if (!m_pressedObject)
        return;
    const QString id = *m_pressedObject;
    // The id is copied first because the field is cleared before the release is passed on. Changes
    // set off by the release then find no pressed object.
    m_pressedObject.reset();
    manipulation(id).pointerReleased(qint64(event->timestamp()));
}

void FormDesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    // Keys the controller does not use go to the base class, which lets them travel on to the
    // parent widget.
    if (m_controller.handleKey(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void FormDesignerCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click works on the object under the pointer, whether or not it is selected.
    const std::optional<FormObject> object = objectAt(event->pos());
    if (!object) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu *menu = objectMenu(*object, this);
    // The popup call returns at once, so the menu cannot be deleted here and has to delete itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool FormDesignerCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString text;
        // Uses the same precedence as a press: the preview handle comes before an object beneath
        // it.
        if (previewHandleRect().contains(help->pos()))
            text = T(QStringLiteral("Drag to see how the form behaves at another size"));
        else if (const std::optional<FormObject> object = objectAt(help->pos()))
            text = tooltip(*object);
        if (text.isEmpty()) {
            QToolTip::hideText();
            // Ignoring the event lets a parent widget offer its own tip where the canvas has none.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace brevastol
