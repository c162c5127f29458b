/*
 * Shows the formatted number beside a pair of arrows that change it by one step. Mouse and key
 * presses on the arrows call stepUp() or stepDown(), which work out the next number from the
 * bindings and hand it to stepTo() for validation. The arrows keep no state of their own: each
 * paint asks the stepper which way it can still go, so they need an update() whenever the number
 * may have changed.
 */
#include "Forms/Views/Controls/StepperControl.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/SymbolImage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

constexpr int arrowsWidth = 15;
constexpr int arrowsHeight = 22;
constexpr double chevronSide = 7;

// Two small arrow buttons stacked in one rounded frame: the upper half steps up, the
// lower half down. An arrow that cannot step further is drawn faint.
class StepperArrows final : public QWidget {
public:
    explicit StepperArrows(StepperControl &stepper) : m_stepper(stepper)
    {
        setFixedSize(arrowsWidth, arrowsHeight);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the one-pixel outline lies wholly inside the
        // widget.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(hasFocus() ? colors.accent : colors.separator, 1));
        painter.setBrush(colors.controlBackground);
        painter.drawRoundedRect(frame, 4, 4);
        painter.setPen(QPen(colors.separator, 1));
        painter.drawLine(QPointF(frame.left() + 3, frame.center().y()), QPointF(frame.right() - 3, frame.center().y()));
        const bool enabled = isEnabled();
        const auto ink = [&](bool can) { return enabled && can ? colors.label : colors.tertiaryLabel; };
        QRectF up(0, 0, chevronSide, chevronSide);
        // A quarter of the height from either edge is the middle of each half: with a frame from
        // 0.5 to 21.5 the chevrons centre on 5.75 and 16.25.
        up.moveCenter(QPointF(frame.center().x(), frame.top() + frame.height() / 4));
        QRectF down = up;
        down.moveCenter(QPointF(frame.center().x(), frame.bottom() - frame.height() / 4));
        SymbolImage::paint(painter, up, QStringLiteral("chevron.up"), ink(m_stepper.canStepUp()), FontWeight::semibold);
        SymbolImage::paint(painter, down, QStringLiteral("chevron.down"), ink(m_stepper.canStepDown()),
                           FontWeight::semibold);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Accepted even when no step lands, so a click at the end of the range does not pass on to
        // the parent.
        event->accept();
        // The halves meet at 11 of the 22 pixels; a press at exactly 11 steps down.
        if (event->position().y() < height() / 2.0)
            m_stepper.stepUp();
        else
            m_stepper.stepDown();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Up and Down are consumed at the ends of the range too; other keys go on to the default
        // handling.
        if (event->key() == Qt::Key_Up)
            m_stepper.stepUp();
        else if (event->key() == Qt::Key_Down)
            m_stepper.stepDown();
        else
            return QWidget::keyPressEvent(event);
        event->accept();
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // The frame takes the accent colour from the focus, so gaining or losing it needs a
        // repaint.
        update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    StepperControl &m_stepper;
};

} // namespace

StepperControl::StepperControl(FormObjectView &view)
    : FormControl(view), m_range(view.object().settings.range()), m_watch(view.bindings())
{
    m_label = new QLabel;
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(LookFont::monospaced(LookFont::standardSize).qfont());
    m_label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_arrows = new StepperArrows(*this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_label, 1);
    row->addWidget(m_arrows, 0, Qt::AlignVCenter);
}

double StepperControl::shownNumber() const
{
    // Holds the number inside the range for the arrows and the next step, without touching what is
    // stored; NaN counts as the lower bound. A stored 15 in a range of 0 to 10 reads as 10, so
    // only the down arrow works.
    const double stored = view().bindings().numberValue();
    if (std::isnan(stored))
        return m_range.lower;
    return std::clamp(stored, m_range.lower, m_range.upper);
}

bool StepperControl::canStepUp() const
{
    return shownNumber() < m_range.upper;
}

bool StepperControl::canStepDown() const
{
    return shownNumber() > m_range.lower;
}

bool StepperControl::stepUp()
{
    // At the bound nothing is offered for validation and the answer is false. Steps count from the
    // current number, not from the lower bound: over 0 to 10 by 3, a step up from 9 lands on 10,
    // and the next step down offers 7.
    return canStepUp() && stepTo(std::min(shownNumber() + m_range.step, m_range.upper));
}

bool StepperControl::stepDown()
{
    return canStepDown() && stepTo(std::max(shownNumber() - m_range.step, m_range.lower));
}

bool StepperControl::stepTo(double number)
{
    const bool landed = view().bindings().setValidatedNumber(number);
    // Repainted whether or not the step landed, as either arrow may have reached or left its
    // bound.
    m_arrows->update();
    return landed;
}

void StepperControl::refresh()
{
    m_label->setText(view().formattedNumber());
    m_arrows->update();
    // The watch sees the stored number, not the one held inside the range.
    m_watch.see(view().bindings().numberValue());
}

QWidget *StepperControl::focusTarget()
{
    return m_arrows;
}

} // namespace brevastol

#include "moc_StepperControl.cpp"
