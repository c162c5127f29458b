/*
 * Frames a content widget as a column with a separator line on its left and lets the user drag
 * that edge to change the width. A drag never resizes the column directly: it stores a width in
 * the shared InspectorSettings, whose widthChanged signal leads back to followWidth().
 */
#include "inspector/InspectorColumn.h"

#include "inspector/InspectorLook.h"
#include "inspector/InspectorSettings.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace brevastol {

InspectorColumn::InspectorColumn(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    auto *row = new QHBoxLayout(this);
    // The left margin keeps the content off the strip that paintEvent() fills with the separator.
    row->setContentsMargins(lineWidth, 0, 0, 0);
    row->setSpacing(0);
    if (m_content)
        row->addWidget(m_content);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // There is no room left of the line inside the column, so the grab area lies over the
    // line and the content's edge, which is its margin everywhere.
    m_grab = new QWidget(this);
    m_grab->setObjectName(QStringLiteral("inspectorColumnGrab"));
    m_grab->setCursor(Qt::SizeHorCursor);
    m_grab->setMouseTracking(true);
    m_grab->installEventFilter(this);
    m_grab->raise();

    connect(&InspectorSettings::shared(), &InspectorSettings::widthChanged, this, &InspectorColumn::followWidth);
    followWidth();
}

int InspectorColumn::shownWidth() const
{
    return InspectorSettings::shared().shownWidth();
}

void InspectorColumn::followWidth()
{
    // The settings count the content alone, so the line's width is added on top.
    setFixedWidth(shownWidth() + lineWidth);
}

void InspectorColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, lineWidth, height()), InspectorLook::separator(*this));
}

void InspectorColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_grab->setGeometry(0, 0, grabWidth, height());
    // The grab area overlaps the content and must stay above it to receive the mouse.
    m_grab->raise();
}

bool InspectorColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grab)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        // Global coordinates: the handle moves with the column while it is dragged, so
        // its own coordinates would see only half the way.
        m_pressX = press->globalPosition().x();
        // A press only arms the drag; the starting width is taken at the first real movement.
        m_widthWhenDragBegan.reset();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressX)
            return false;
        const double translation = static_cast<QMouseEvent *>(event)->globalPosition().x() - *m_pressX;
        // Movement under one unit is swallowed, so a plain click leaves the stored width
        // untouched.
        if (!m_widthWhenDragBegan && std::abs(translation) < 1)
            return true;
        if (!m_widthWhenDragBegan)
            m_widthWhenDragBegan = InspectorSettings::shared().storedWidth();
        // Start width and total distance are used on every move, so rounding cannot add up.
        // Pressed at 900 and now at 880, the translation is -20 however many moves lay between.
        InspectorSettings::shared().setStoredWidth(InspectorSettings::draggedWidth(*m_widthWhenDragBegan, translation));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_pressX)
            return false;
        m_pressX.reset();
        m_widthWhenDragBegan.reset();
        return true;
    default:
        return false;
    }
}

} // namespace brevastol

#include "moc_InspectorColumn.cpp"
