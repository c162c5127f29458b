/*
 * Paints the lost-connection panel and keeps it moving. A timer does no more than ask for
 * repaints; each paint reads the clock and derives the dash offset and the bolt's strength from
 * it, so a late or skipped frame does not slow the motion. The layout is recomputed in each paint
 * from the constants and the measured font heights. Mouse events are taken by an event filter that
 * moves the whole window.
 */
#include "Client/Views/ReconnectVeilView.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace brevastol {

namespace {

// Measures of the row: 52 + 16 + 120 + 16 + 52 makes it 256 wide, which leaves 62 on either side
// in a panel 380 wide. The break of 26 leaves two strokes of 47 in the wire.
constexpr double endSide = 52;
constexpr double wireWidth = 120;
constexpr double wireHeight = 24;
constexpr double rowSpacing = 16;
constexpr double columnSpacing = 18;
constexpr double labelSpacing = 6;
constexpr double gap = 26;
constexpr double dashLength = 6;

// The panel is a heads-up display: light marks on a dark, slightly see-through ground,
// whatever the desktop's appearance.
const QColor ground(28, 28, 30, 236);
QColor white(double strength)
{
    QColor color(Qt::white);
    color.setAlphaF(float(strength));
    return color;
}

// The fixed starting point only keeps the number moderate; the animation uses the result modulo
// its own periods, so another starting point would merely shift it.
double secondsSinceReference()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

// Drags the panel that holds the view by its background.
class Dragging : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds because the filter is installed on the view alone; on another kind of
        // object it would be wrong.
        auto *view = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            // Keeps the pointer's offset from the window's corner. Grabbed at (520, 410) with the
            // window at (311, 296), the offset is (209, 114), and a move to (530, 410) puts the
            // window at (321, 296).
            m_grab = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - view->window()->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
            view->window()->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_grab);
            return true;
        }
        return false;
    }

private:
    QPoint m_grab;
};

} // namespace

ReconnectVeilView::ReconnectVeilView(const std::optional<QImage> &serverIcon, QWidget *parent)
    : QWidget(parent), m_serverIcon(serverIcon)
{
    setFixedSize(contentWidth, contentHeight);
    // Lets the corners outside the rounded backdrop show what lies behind the panel.
    setAttribute(Qt::WA_TranslucentBackground);
    installEventFilter(new Dragging(this));
    m_frames = new QTimer(this);
    // About 30 frames a second.
    m_frames->setInterval(33);
    connect(m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_frames->start();
}

QPainterPath ReconnectVeilView::wireLine(const QRectF &rect, double gap)
{
    const double y = rect.center().y();
    const double middle = rect.center().x();
    QPainterPath path;
    path.moveTo(rect.left(), y);
    path.lineTo(middle - gap / 2, y);
    path.moveTo(middle + gap / 2, y);
    path.lineTo(rect.right(), y);
    return path;
}

double ReconnectVeilView::dashPhase(double seconds)
{
    // The dashes travel 24 points a second and the pattern repeats after a dash and a space, 12
    // points. At 0.75 seconds they have gone 18 points, which gives a phase of 6.
    return std::fmod(24 * seconds, 2 * dashLength);
}

double ReconnectVeilView::pulse(double seconds)
{
    // The inner bracket maps the sine to 0 to 1, and the outer terms map that to 0.35 to 1, so the
    // bolt never vanishes. At 0 seconds the strength is 0.675; one beat lasts about 1.8 seconds.
    return 0.35 + 0.65 * (0.5 + 0.5 * std::sin(3.5 * seconds));
}

void ReconnectVeilView::paintEnd(QPainter &painter, const QRectF &frame, const QImage &picture, const QString &symbol,
                                 const QString &label)
{
    if (!picture.isNull()) {
        // Fits the picture inside the square without distortion and centres it: 100 by 50 becomes
        // 52 by 26, with 13 free above and below.
        const QSizeF fitted = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), picture);
    } else {
        QPainterPath tile;
        tile.addRoundedRect(frame, 12, 12);
        painter.fillPath(tile, white(0.12));
        const double side = 30;
        const QRectF mark(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        SymbolImage::paint(painter, mark, symbol, white(0.65), FontWeight::medium);
    }
    painter.setFont(LookFont::style(LookFont::TextStyle::caption2).qfont());
    painter.setPen(white(0.45));
    // The label's box is 120 wide, so a text wider than the 52 of the end can reach 34 past it on
    // both sides.
    const QRectF under(frame.center().x() - 60, frame.bottom() + labelSpacing, 120, 16);
    painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop, label);
}

void ReconnectVeilView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath backdrop;
    // The inset of half a unit centres the border line of width 1 inside the widget; on the bare
    // edge its outer half would be cut off.
    backdrop.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(backdrop, ground);
    painter.setPen(QPen(white(0.14), 1));
    painter.drawPath(backdrop);

    const QFont title = LookFont::style(LookFont::TextStyle::callout).withWeight(FontWeight::semibold).qfont();
    const QFont caption = LookFont::style(LookFont::TextStyle::caption).qfont();
    const double labelHeight = QFontMetricsF(LookFont::style(LookFont::TextStyle::caption2).qfont()).height();
    const double titleHeight = QFontMetricsF(title).height();
    const double captionHeight = QFontMetricsF(caption).height();
    const double rowHeight = endSide + labelSpacing + labelHeight;
    const double total = rowHeight + columnSpacing + titleHeight + 4 + captionHeight;
    // Centres the row of ends and the two text lines as one block, whatever heights the fonts turn
    // out to have.
    const double top = (height() - total) / 2;
    const double rowWidth = endSide * 2 + wireWidth + rowSpacing * 2;
    const double left = (width() - rowWidth) / 2;

    const QRectF thisComputer(left, top, endSide, endSide);
    const QRectF wire(thisComputer.right() + rowSpacing, top + (endSide - wireHeight) / 2, wireWidth, wireHeight);
    const QRectF server(wire.right() + rowSpacing, top, endSide, endSide);
    // Without an application icon the image is null and paintEnd() draws the symbol instead, as it
    // does for a server without a picture.
    const QImage ownIcon = QApplication::windowIcon().pixmap(QSize(int(endSide), int(endSide)), devicePixelRatioF()).toImage();
    paintEnd(painter, thisComputer, ownIcon, QStringLiteral("desktopcomputer"), QStringLiteral("This computer"));
    paintEnd(painter, server, m_serverIcon.value_or(QImage()), QStringLiteral("server.rack"), QStringLiteral("Server"));

    const double now = secondsSinceReference();
    QPen dashes(white(0.65), 2, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
    dashes.setMiterLimit(10);
    // Qt counts dashes in pen widths.
    dashes.setDashPattern({dashLength / 2, dashLength / 2});
    // Halved because the pen is 2 wide, and negative because a growing offset would pull the
    // dashes back toward the path's start: a phase of 6 points gives -3 and moves them toward the
    // server.
    dashes.setDashOffset(-dashPhase(now) / 2);
    painter.setPen(dashes);
    painter.drawPath(wireLine(wire, gap));
    const double strength = pulse(now);
    // The bolt grows with its strength, from 12.61 at 0.35 to 14.3 at 1.
    const double boltSide = 13 * (0.9 + 0.2 * strength);
    painter.setOpacity(strength);
    SymbolImage::paint(painter, QRectF(wire.center() - QPointF(boltSide / 2, boltSide / 2), QSizeF(boltSide, boltSide)),
                       QStringLiteral("bolt.horizontal.fill"), QColor(255, 69, 58), FontWeight::bold);
    // Without this the two text lines would pulse along with the bolt.
    painter.setOpacity(1);

    const double textTop = top + rowHeight + columnSpacing;
    painter.setFont(title);
    painter.setPen(white(0.92));
    painter.drawText(QRectF(0, textTop, width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     T(QStringLiteral("Connection to the server lost")));
    painter.setFont(caption);
    painter.setPen(white(0.6));
    painter.drawText(QRectF(0, textTop + titleHeight + 4, width(), captionHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     T(QStringLiteral("Reconnecting — what you typed stays put.")));
}

} // namespace brevastol

#include "moc_ReconnectVeilView.cpp"
