/*
 * Makes the buttons and handles the drag and drop for views that show an ObjectFile. The buttons
 * turn clicks and menu picks into calls on that ObjectFile, to which their handlers hold a
 * reference, so it must live as long as they can be used. A drop comes in through enter() and then
 * drop(). Dragging out starts with a DragStart fed the mouse events in order; once moved() answers
 * true, the caller runs drag().
 */
#include "Forms/Views/Controls/ObjectFileViews.h"

#include "Data/StoredFile.h"
#include "Kit/LookColors.h"
#include "Forms/Controls/ObjectFile.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace brevastol {

namespace {

constexpr int menuSymbolSide = 16;

} // namespace

QToolButton *ObjectFileViews::menuButton(ObjectFile &file, const StoredFile &stored, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    // No menu indicator: the symbol alone says there is a menu.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    button->setIcon(SymbolImage::icon(QStringLiteral("ellipsis.circle"),
                                      LookColors::from(parent->palette()).secondaryLabel));
    button->setIconSize(QSize(menuSymbolSide, menuSymbolSide));
    button->setToolTip(ObjectFile::menuToolTip(stored));
    button->setCursor(Qt::ArrowCursor);

    // setMenu() does not take ownership, so the button is made the menu's parent and they go
    // together.
    auto *menu = new QMenu(button);
    // The stored file is captured by value: the menu keeps acting on the file it was made for,
    // whatever the object holds later.
    menu->addAction(T(QStringLiteral("Open")), button, [&file, stored] { file.openStoredFile(stored); });
    menu->addAction(T(QStringLiteral("Save as…")), button, [&file, stored] { file.saveStoredFile(stored); });
    menu->addSeparator();
    menu->addAction(file.replaceTitle(), button, [&file] { file.chooseFile(); });
    QAction *remove = menu->addAction(T(QStringLiteral("Delete")), button, [&file] { file.removeFile(); });
    remove->setIcon(SymbolImage::icon(QStringLiteral("trash"), QColor(Qt::red)));
    button->setMenu(menu);
    button->adjustSize();
    return button;
}

void ObjectFileViews::plate(QToolButton *button)
{
    QColor ground = LookColors::from(button->palette()).controlBackground;
    ground.setAlpha(220);
    // setStyleSheet() replaces what was there, so the plate is appended to the old sheet to keep
    // the rule that hides the menu indicator.
    button->setStyleSheet(button->styleSheet()
                          + QStringLiteral("QToolButton { background-color: rgba(%1, %2, %3, %4); border: none;"
                                           " border-radius: 5px; padding: 1px; }")
                                .arg(ground.red())
                                .arg(ground.green())
                                .arg(ground.blue())
                                .arg(ground.alpha()));
    button->adjustSize();
}

QPushButton *ObjectFileViews::chooseButton(ObjectFile &file, QWidget *parent)
{
    auto *button = new QPushButton(T(QStringLiteral("Choose…")), parent);
    QFont small = button->font();
    // A tenth smaller than the button's own font: 10 points become 9. The size is taken again in
    // adjustSize() below, after the font is set.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    button->setFont(small);
    button->setCursor(Qt::ArrowCursor);
    QObject::connect(button, &QPushButton::clicked, button, [&file] { file.chooseFile(); });
    button->adjustSize();
    return button;
}

void ObjectFileViews::retire(QWidget *button)
{
    if (!button)
        return;
    button->hide();
    // Deferred to the event loop, because the caller may be running inside this button's own
    // signal.
    button->deleteLater();
}

void ObjectFileViews::enter(QDragEnterEvent *event)
{
    // Qt delivers moves and the drop only to a widget that accepted the entering drag.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ObjectFileViews::drop(QDropEvent *event, ObjectFile &file)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    // The drop is already accepted here, even when no path comes out of its URLs and nothing is
    // stored.
    if (const std::optional<QString> path = ObjectFile::droppedFile(event->mimeData()->urls()))
        file.accept(*path);
}

void ObjectFileViews::DragStart::press(const QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_at = event->position().toPoint();
}

bool ObjectFileViews::DragStart::moved(const QMouseEvent *event)
{
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 3
    // down is still a click, 7 and 3 begins a drag.
    if (!m_pressed || (event->position().toPoint() - m_at).manhattanLength() < QApplication::startDragDistance())
        return false;
    // Cleared so that one press starts one drag, however far the mouse goes on moving.
    m_pressed = false;
    return true;
}

bool ObjectFileViews::DragStart::release()
{
    // True when the left press was still pending, that is, when no drag had begun since.
    return std::exchange(m_pressed, false);
}

void ObjectFileViews::drag(QWidget *source, const std::optional<QString> &path)
{
    auto *offered = new QMimeData;
    if (path)
        offered->setUrls({QUrl::fromLocalFile(*path)});
    // The drag takes over the mime data, and Qt deletes the drag itself once it is done, so
    // neither is freed here.
    auto *drag = new QDrag(source);
    drag->setMimeData(offered);
    // Blocks until the drag ends. Copy is the one action offered, so a target is not invited to
    // move the file away.
    drag->exec(Qt::CopyAction);
}

} // namespace brevastol
