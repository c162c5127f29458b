/*
 * Keeps only the latest wanted state and applies it in one queued call, which the owner's updates
 * and the geometry events of the watched widgets both request, so a burst of either ends in a
 * single flush.
 */
#include "Forms/Views/RecordField/DropdownAnchor.h"

#include <QEvent>
#include <QWidget>

namespace brevastol {

DropdownAnchor::DropdownAnchor(QWidget *anchor) : QObject(anchor), m_anchor(anchor)
{
    watchAncestors();
}

DropdownAnchor::~DropdownAnchor() = default;

void DropdownAnchor::watchAncestors()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    // The window itself is watched too and ends the chain. A new parent changes the chain, so the
    // old filters are taken off above before it is walked again.
    for (QWidget *widget = m_anchor; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
    }
}

void DropdownAnchor::update(bool isOpen, int width, Content content)
{
    m_pending = Pending{isOpen, width, std::move(content)};
    scheduleFlush();
}

void DropdownAnchor::scheduleFlush()
{
    if (m_isScheduled)
        return;
    m_isScheduled = true;
    QMetaObject::invokeMethod(this, &DropdownAnchor::flush, Qt::QueuedConnection);
}

void DropdownAnchor::flush()
{
    // Cleared before the content is made, so a request raised while making it queues another
    // flush.
    m_isScheduled = false;
    if (!m_pending)
        return;
    ++m_flushCount;
    // The pending state stays after the flush, so a mere move can make fresh content from it.
    QWidget *content = m_pending->isOpen && m_pending->content ? m_pending->content() : nullptr;
    m_dropdown.update(m_anchor, m_pending->isOpen && content, m_pending->width, content);
}

bool DropdownAnchor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (m_pending && m_pending->isOpen)
            scheduleFlush();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brevastol

#include "moc_DropdownAnchor.cpp"
