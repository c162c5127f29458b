#pragma once

#include <QString>
#include <optional>

#include <QPoint>

class QDragEnterEvent;
class QMouseEvent;
class QDropEvent;
class QPushButton;
class QToolButton;
class QWidget;

namespace brevastol {

class ObjectFile;
struct StoredFile;

// The pieces the picture and the file well share: the file menu, the "Choose…" button,
// taking a dropped file and handing a file to a drag. Main thread only.
namespace ObjectFileViews {

// The borderless "…" button with the file's menu: Open, Save as…, Replace, Delete.
// `file` acts on the object the view shows; `stored` is the file the menu is for.
QToolButton *menuButton(ObjectFile &file, const StoredFile &stored, QWidget *parent);
// Puts a corner button on a small translucent plate, so that it stays visible over a
// picture or a barcode whatever lies beneath it.
void plate(QToolButton *button);
// The small "Choose…" button that opens the panel.
QPushButton *chooseButton(ObjectFile &file, QWidget *parent);

// Takes a button away after the click or menu choice that may have led here has finished.
void retire(QWidget *button);

// Drops offer file locations only; any such drag may come in, with no highlight.
void enter(QDragEnterEvent *event);
// The first dropped file goes to accept(); the drop counts as taken whenever it offered any.
void drop(QDropEvent *event, ObjectFile &file);
// Tells a press of the left button that moves far enough from one that starts a drag.
class DragStart {
public:
    void press(const QMouseEvent *event);
    // True once per press, when the pointer has moved far enough.
    bool moved(const QMouseEvent *event);
    // Answers whether a press was under way (and no drag began from it).
    bool release();

private:
    QPoint m_at;
    bool m_pressed = false;
};

// Starts a drag from `source` offering the file at `path`, or an empty item without one.
void drag(QWidget *source, const std::optional<QString> &path);

} // namespace ObjectFileViews
} // namespace brevastol
