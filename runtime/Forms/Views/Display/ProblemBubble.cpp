/*
 * Shows a text in a floating panel whose arrow points down at the anchor widget. The text goes
 * into the label through setText, and open sizes the panel around it, places it and starts
 * watching the application's events. The event filter hides the panel on a click or Escape and
 * emits dismissed; hiding it from code emits nothing. The flag m_isWatching pairs each installed
 * filter with one removal.
 */
#include "Forms/Views/Display/ProblemBubble.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ElidedText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace brevastol {

namespace {

constexpr double cornerRadius = 8;
constexpr double arrowHalfWidth = 9;

} // namespace

ProblemBubble::ProblemBubble(QWidget *anchor)
    : QWidget(anchor ? anchor->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_anchor(anchor)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    if (anchor)
        setPalette(anchor->palette());
    m_label = new ElidedText(QString(), this);
    m_label->setFont(LookFont::style(LookFont::TextStyle::callout).qfont());
    m_label->setMaximumLines(40);
    auto *box = new QVBoxLayout(this);
    // The arrow's height is added to the bottom margin alone, which keeps the text inside the
    // rounded body.
    box->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding + arrowHeight);
    box->addWidget(m_label);
}

ProblemBubble::~ProblemBubble()
{
    // A bubble destroyed while visible no longer reaches its own hideEvent, so the filter is taken
    // off here.
    if (m_isWatching)
        qApp->removeEventFilter(this);
}

QString ProblemBubble::text() const
{
    return m_label->text();
}

void ProblemBubble::setText(const QString &text)
{
    m_label->setText(text);
    // The size depends on the text, so a visible bubble is measured and placed again.
    if (isVisible())
        open();
}

void ProblemBubble::open()
{
    // The anchor may be destroyed before the bubble; then there is nothing to point at and nothing
    // changes.
    if (!m_anchor)
        return;
    // The text gets at most 260 - 24 = 236 pixels. A hint of 100 gives a bubble 124 wide, a hint
    // of 300 one 260 wide with its text wrapped.
    const int textWidth = std::min(m_label->sizeHint().width(), maximumWidth - 2 * horizontalPadding);
    const int width = textWidth + 2 * horizontalPadding;
    const int height = m_label->heightForWidth(textWidth) + 2 * verticalPadding + arrowHeight;
    resize(width, height);
    const QPoint topCentre = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, 0));
    // The bottom edge, where the arrow ends, meets the anchor's top edge.
    move(topCentre.x() - width / 2, topCentre.y() - height);
    if (!m_isWatching) {
        qApp->installEventFilter(this);
        m_isWatching = true;
    }
    show();
    raise();
}

void ProblemBubble::hideEvent(QHideEvent *event)
{
    if (m_isWatching) {
        qApp->removeEventFilter(this);
        m_isWatching = false;
    }
    QWidget::hideEvent(event);
}

bool ProblemBubble::eventFilter(QObject *watched, QEvent *event)
{
    // Like a popover: the next click anywhere, or Escape, sends it away. The click
    // itself goes on to wherever it was meant for.
    const bool dismissing = event->type() == QEvent::MouseButtonPress
                            || (event->type() == QEvent::KeyPress
                                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape);
    // Hiding runs hideEvent at once, so the filter is already gone when dismissed is emitted.
    if (dismissing && isVisible()) {
        hide();
        emit dismissed();
        // Escape is swallowed, so that it doesn't also act on the widget with the focus.
        if (event->type() == QEvent::KeyPress)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProblemBubble::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - arrowHeight);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    const double middle = body.center().x();
    QPainterPath arrow;
    arrow.moveTo(middle - arrowHalfWidth, body.bottom() - 1);
    arrow.lineTo(middle, body.bottom() + arrowHeight);
    arrow.lineTo(middle + arrowHalfWidth, body.bottom() - 1);
    arrow.closeSubpath();
    // The arrow starts one pixel inside the body and is merged with it, so no border line runs
    // between the two.
    shape = shape.united(arrow);
    painter.setPen(QPen(colors.separator, 1));
    painter.setBrush(colors.controlBackground);
    painter.drawPath(shape);
}

} // namespace brevastol

#include "moc_ProblemBubble.cpp"
