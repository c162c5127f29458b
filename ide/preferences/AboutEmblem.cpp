#include "preferences/AboutEmblem.h"

#include "preferences/AboutCredits.h"
#include "shell/ProgramMark.h"

#include <QConicalGradient>
#include <QDateTime>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace brevastol {

namespace {

constexpr double pi = std::numbers::pi;
// Seconds from the Unix epoch to 1 January 2001, 00:00:00 UTC.
constexpr double referenceDateOffset = 978307200.0;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Qt 6.4 paints no shadow under a shape; a disc fading out beyond its edge stands in for one.
void paintGlowDisc(QPainter &painter, const QPointF &centre, double radius, const QColor &colour, double blur)
{
    QRadialGradient glow(centre, radius + blur);
    glow.setColorAt(0, colour);
    glow.setColorAt(radius / (radius + blur), colour);
    glow.setColorAt(1, withAlpha(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius + blur, radius + blur);
}

} // namespace

AboutEmblem::AboutEmblem(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_timer->setInterval(33);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_timer->start();
}

double AboutEmblem::clockSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

qreal AboutEmblem::spring(qreal progress)
{
    // A spring that answers in 0.7 s with a damping fraction of 0.65, run for the whole
    // entrance, so the curve ends within a hair of 1 and is then set to 1 exactly.
    if (progress >= 1)
        return 1;
    constexpr double response = 0.7;
    constexpr double damping = 0.65;
    const double omega = 2 * pi / response;
    const double dampedOmega = omega * std::sqrt(1 - damping * damping);
    const double t = progress * entranceMilliseconds / 1000.0;
    const double decay = std::exp(-damping * omega * t);
    return 1 - decay * (std::cos(dampedOmega * t) + damping * omega / dampedOmega * std::sin(dampedOmega * t));
}

void AboutEmblem::setAppeared(qreal appeared)
{
    m_appeared = appeared;
    update();
}

QColor AboutEmblem::accent() const
{
    // Qt 6.4 has no accent role; the selection colour is the desktop's accent.
    return palette().color(QPalette::Highlight);
}

QFont AboutEmblem::nameFont() const
{
    QFont font = this->font();
    font.setPointSizeF(26);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont AboutEmblem::taglineFont() const
{
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.95);
    return font;
}

QRect AboutEmblem::taglineRect(int top) const
{
    const QFontMetrics metrics(taglineFont());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, taglineWidth, 1000), Qt::TextWordWrap | Qt::AlignHCenter,
                                              AboutCredits::tagline);
    return {(width() - taglineWidth) / 2, top, taglineWidth, bounds.height()};
}

int AboutEmblem::nameBlockHeight() const
{
    const QFontMetrics name(nameFont());
    return 2 + name.height() + 6 + taglineRect(0).height();
}

QSize AboutEmblem::sizeHint() const
{
    // Room below for the 8 points the name block rises from, so it is never cut off.
    return {460, emblemHeight + nameBlockHeight() + entranceRise};
}

void AboutEmblem::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_entrance)
        return;
    // The entrance plays once per window; it is never run backwards.
    m_entrance = new QVariantAnimation(this);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    m_entrance->setDuration(entranceMilliseconds);
    QEasingCurve curve;
    curve.setCustomType(&AboutEmblem::spring);
    m_entrance->setEasingCurve(curve);
    connect(m_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setAppeared(value.toReal()); });
    QTimer::singleShot(50, m_entrance, [animation = m_entrance] { animation->start(); });
}

void AboutEmblem::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void AboutEmblem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAt(painter, m_fixedClock.value_or(clockSeconds()), m_appeared);
}

void AboutEmblem::paintAt(QPainter &painter, double t, qreal appeared) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor accent = this->accent();
    const QRectF area(0, 0, width(), emblemHeight);

    painter.save();
    painter.setClipRect(area);
    QLinearGradient wash(area.topLeft(), area.bottomLeft());
    wash.setColorAt(0, withAlpha(accent, 0.22));
    wash.setColorAt(0.5, withAlpha(accent, 0.06));
    wash.setColorAt(1, withAlpha(accent, 0));
    painter.fillRect(area, wash);

    const QPointF centre = area.center();

    // Glow, breathing.
    {
        const double scale = 1 + 0.06 * std::sin(1.1 * t);
        QRadialGradient glow(centre, 80 * scale, centre);
        glow.setColorAt(6.0 / 80.0, withAlpha(accent, 0.35));
        glow.setColorAt(1, withAlpha(accent, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, 85 * scale, 85 * scale);
    }

    // Rings: angular gradients turning with the clock, stroked inside their circles.
    const auto ring = [&](double diameter, double lineWidth, double turns, const QList<double> &alphas) {
        // QConicalGradient runs counter-clockwise from its angle; a growing angle turns it that
        // way, so a clockwise turn on screen is a falling angle.
        QConicalGradient gradient(centre, std::fmod(-360.0 * turns, 360.0));
        for (int index = 0; index < alphas.size(); ++index)
            gradient.setColorAt(double(index) / double(alphas.size() - 1), withAlpha(accent, alphas.at(index)));
        QPen pen(QBrush(gradient), lineWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double radius = diameter / 2 - lineWidth / 2;
        painter.drawEllipse(centre, radius, radius);
    };
    ring(132, 3, 0.125 * t, {0, 0.9, 0, 0.5, 0});
    ring(154, 1.5, -t / 14, {0, 0.35, 0});

    // Satellite on the outer ring, in step with it.
    {
        const double theta = -2 * pi * t / 14;
        const QPointF place = centre + QPointF(77 * std::cos(theta), 77 * std::sin(theta));
        paintGlowDisc(painter, place, 2.5, withAlpha(accent, 0.8), 4);
        painter.setBrush(accent);
        painter.drawEllipse(place, 2.5, 2.5);
    }

    // The mark, bobbing; it grows in with the entrance.
    {
        const double bob = 3 * std::sin(0.9 * t);
        const double scale = 0.6 + 0.4 * appeared;
        const double side = 84 * scale;
        const QPointF markCentre = centre + QPointF(0, bob);
        painter.save();
        painter.setOpacity(std::clamp(appeared, 0.0, 1.0));
        paintGlowDisc(painter, markCentre + QPointF(0, 4), side * 0.36, withAlpha(accent, 0.45 * 0.6), 14);
        // Drawn a little larger than its place, so the overshoot of the entrance stays sharp.
        const qreal ratio = std::max<qreal>(painter.device() ? painter.device()->devicePixelRatioF() : 1.0, 1.0) * 1.2;
        if (m_mark.isNull() || m_mark.devicePixelRatio() != ratio)
            m_mark = ProgramMark::pixmap(QSize(84, 84), ratio);
        painter.drawPixmap(QRectF(markCentre.x() - side / 2, markCentre.y() - side / 2, side, side), m_mark,
                           QRectF(m_mark.rect()));
        painter.restore();
    }
    painter.restore();

    // The name block: fades in while rising 8 points into place.
    painter.save();
    painter.setOpacity(std::clamp(appeared, 0.0, 1.0));
    painter.translate(0, entranceRise * (1 - appeared));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(nameFont());
    const QFontMetrics nameMetrics(nameFont());
    const int nameTop = emblemHeight + 2;
    painter.drawText(QRect(0, nameTop, width(), nameMetrics.height()), Qt::AlignCenter, QStringLiteral("Brevastol"));
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.7f);
    painter.setPen(secondary);
    painter.setFont(taglineFont());
    painter.drawText(taglineRect(nameTop + nameMetrics.height() + 6), Qt::TextWordWrap | Qt::AlignHCenter,
                     AboutCredits::tagline);
    painter.restore();
}

} // namespace brevastol
