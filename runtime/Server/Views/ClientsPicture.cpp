/*
 * Paints the server, its desks and the wires between them, and turns clicks into a chosen desk.
 * Changes in the source, a new choice and the frame timer merely ask for an update; paintFrame()
 * then works out a fresh layout and draws wires, server and desks in that order, so the nodes
 * cover the wire ends. The same method steers the timer, starting it when a frame has active wires
 * and stopping it when one has none. Icons, rings, server node and names are made on first use for
 * the scale in m_drawnRatio and dropped by forgetDrawings() when scale, palette or style changes.
 */
#include "Server/Views/ClientsPicture.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Player/ApplicationStartup.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/StatusViewKit.h"
#include "Server/Views/StatusWindowIcon.h"
#include "Support/RuntimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimerEvent>

#include <cmath>

namespace brevastol {

namespace {

using Style = LookFont::TextStyle;
namespace Figures = ServerStatusFigures;

constexpr double glowRadius = 7;
// The glow reaches glowRadius beyond the icon on each side, and the pixmap adds as much again: 28
// points over the icon's size, of which 14 are glow and 14 are clear margin, so the fade is not
// cut off at the edge.
constexpr double activeIconSide = Figures::deskIconSize + 4 * glowRadius;

// The pixmap is allocated in device pixels but carries the ratio, so a painter on it works in
// logical units: 40 by 40 at ratio 2 becomes 80 by 80 pixels. The fill is needed because a new
// pixmap starts with undefined contents.
QPixmap blankPixmap(QSizeF size, qreal ratio)
{
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Where the node's square and its name lie for a desk whose node is centred on the point.
QPointF squareCentre(const QPointF &point)
{
    const QRectF frame = Figures::deskFrame(point);
    // The square takes the top of the frame and the name goes under it, so the centre is measured
    // from the top and not taken from the point's height.
    return QPointF(point.x(), frame.top() + Figures::deskSquare / 2);
}

void drawCentred(QPainter &painter, const QPointF &centre, const QPixmap &pixmap, double scale = 1)
{
    // The target is in logical units and the source rectangle in device pixels, hence the two
    // different sizes. Scaling the target lets one cached pixmap serve each step of the pulse.
    const QSizeF size = pixmap.deviceIndependentSize() * scale;
    painter.drawPixmap(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()),
                       pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

// Strokes the wire's dashes as hairlines one device pixel apart, side by side to the
// width. The painter strokes a hairline many times faster than a wider line, whose outline
// it must work out and fill: with a thousand desks that is the difference between a
// frame in a few milliseconds and one in a tenth of a second.
void strokeDashed(QPainter &painter, const QPainterPath &path, const QColor &color, double width, double phase,
                  qreal ratio)
{
    QPen pen(color, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Keeps the pen one device pixel wide whatever the painter's scale; otherwise each line would
    // be two pixels wide at ratio 2 and the lines would overlap.
    pen.setCosmetic(true);
    // A hairline counts its dashes in device pixels.
    pen.setDashPattern({Figures::wireDash * ratio, Figures::wireGap * ratio});
    // Negative, so that a growing phase moves the dashes forward along the path.
    pen.setDashOffset(-phase * ratio);
    painter.setPen(pen);
    // At least one line, even where the width rounds to nothing. Width 2 at ratio 2 gives 4 lines,
    // shifted by -1.5, -0.5, 0.5 and 1.5 device pixels, which is -0.75 to 0.75 points around the
    // path. A single line gets no shift.
    const int lines = std::max(1, int(std::lround(width * ratio)));
    const double step = 1 / ratio;
    for (int line = 0; line < lines; ++line)
        painter.drawPath(path.translated(0, (line - (lines - 1) / 2.0) * step));
}

} // namespace

ClientsPicture::ClientsPicture(ServerStatusSource &source, QWidget *parent) : QWidget(parent), m_source(&source)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The space between the drawings is left unpainted, so Qt has to go on restoring the
    // background before each frame.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&source, &ServerStatusSource::changed, this, &ClientsPicture::sourceChanged);
}

QSize ClientsPicture::sizeHint() const
{
    return QSize(480, int(Figures::pictureHeight));
}

QSize ClientsPicture::minimumSizeHint() const
{
    return QSize(240, int(Figures::pictureHeight));
}

const QPixmap &ClientsPicture::clientIcon()
{
    // The PNG is tried before the SVG and the first that loads is kept. A null result is kept as
    // well, so the files are not looked for again. The first call needs a running application
    // object, both for its folder and for making a pixmap.
    static const QPixmap icon = [] {
        const QDir resources(ApplicationStartup::resourcesFolder(QCoreApplication::applicationDirPath()));
        for (const QString &name : {QStringLiteral("ClientIcon.png"), QStringLiteral("ClientIcon.svg")}) {
            QPixmap found(resources.filePath(name));
            if (!found.isNull())
                return found;
        }
        return QPixmap();
    }();
    return icon;
}

void ClientsPicture::setChosen(std::optional<quint64> chosen)
{
    // An unchanged choice stays silent, so listeners are not run for nothing. The member is set
    // before the signal goes out because ClientsPane::refresh() reads chosen() while handling it.
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
    emit chosenChanged(chosen);
}

Figures::ClientsPicture ClientsPicture::picture() const
{
    // The pointer turns null when the source is destroyed; an empty snapshot and the system clock
    // then stand in for it.
    if (!m_source)
        return Figures::clientsPicture({}, QSizeF(size()), QDateTime::currentDateTimeUtc(), m_chosen);
    return Figures::clientsPicture(m_source->snapshot(), QSizeF(size()), m_source->now(), m_chosen, devicePixelRatioF());
}

void ClientsPicture::sourceChanged()
{
    update();
}

// A null pixmap means not drawn yet, so clearing the members is enough to have each one made again
// when it is next asked for.
void ClientsPicture::forgetDrawings()
{
    m_idleIcon = QPixmap();
    m_activeIcon = QPixmap();
    for (QPixmap &ring : m_rings)
        ring = QPixmap();
    m_serverNode = QPixmap();
    m_names.clear();
}

const QPixmap &ClientsPicture::deskIcon(bool active)
{
    // A reference to the member itself, so the assignment below fills the cache.
    QPixmap &icon = active ? m_activeIcon : m_idleIcon;
    if (!icon.isNull())
        return icon;
    const double side = active ? activeIconSide : Figures::deskIconSize;
    icon = blankPixmap(QSizeF(side, side), m_drawnRatio);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(side / 2, side / 2);
    if (active) {
        // The glow: the tint fading out a little beyond the icon.
        QRadialGradient glow(centre, Figures::deskIconSize / 2 + glowRadius);
        glow.setColorAt(0, StatusViewKit::tint(0.55));
        glow.setColorAt(0.6, StatusViewKit::tint(0.4));
        glow.setColorAt(1, StatusViewKit::tint(0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, Figures::deskIconSize / 2 + glowRadius, Figures::deskIconSize / 2 + glowRadius);
    }
    const QRectF box(centre.x() - Figures::deskIconSize / 2, centre.y() - Figures::deskIconSize / 2,
                     Figures::deskIconSize, Figures::deskIconSize);
    // Without a bundled icon a symbol of 26 points is drawn in the middle of the box instead.
    if (!clientIcon().isNull()) {
        painter.drawPixmap(box, clientIcon(), QRectF(clientIcon().rect()));
    } else {
        const LookColors colors = StatusViewKit::colors(this);
        const double symbol = 26;
        const QRectF symbolBox(centre.x() - symbol / 2, centre.y() - symbol / 2, symbol, symbol);
        if (active) {
            // A face under the symbol, so the glow frames the desk instead of filling it.
            painter.setBrush(colors.windowBackground);
            // The pen is still off from the glow, so the face has no outline. Four points on each
            // side of the symbol make it 34 points wide.
            painter.drawRoundedRect(symbolBox.adjusted(-4, -4, 4, 4), 7, 7);
        }
        SymbolImage::paint(painter, symbolBox, QStringLiteral("macwindow"), colors.secondaryLabel);
    }
    return icon;
}

const QPixmap &ClientsPicture::rings(qsizetype count)
{
    // The count is 1 to 3 and picks the slot below it. Zero has no slot, which is why paintFrame()
    // leaves out desks without rings.
    QPixmap &pixmap = m_rings[count - 1];
    if (!pixmap.isNull())
        return pixmap;
    const double side = Figures::deskSquare + 2;
    pixmap = blankPixmap(QSizeF(side, side), m_drawnRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(StatusViewKit::tint(0.25), 1.5));
    painter.setBrush(Qt::NoBrush);
    // Only the number of rings is known here, so a request count that stands for it is passed on:
    // 1 for one ring, 21 for two, 101 for three. This relies on ringSizes() giving the same
    // diameters throughout each level.
    const QList<double> diameters = Figures::ringSizes(count == 1 ? 1 : count == 2 ? 21 : 101);
    // Taking off 0.75, half the pen's width, puts the outer edge of the stroke on the diameter.
    for (const double diameter : diameters)
        painter.drawEllipse(QPointF(side / 2, side / 2), diameter / 2 - 0.75, diameter / 2 - 0.75);
    return pixmap;
}

const QPixmap &ClientsPicture::serverNode()
{
    if (!m_serverNode.isNull())
        return m_serverNode;
    const QFont caption = StatusViewKit::font(Style::caption2);
    const QString label = T(QStringLiteral("Server"));
    const QFontMetricsF metrics(caption);
    const double iconSide = 56;
    const double width = std::max(iconSide + 8, metrics.horizontalAdvance(label) + 4);
    // The caption is part of the pixmap, and paintFrame() centres the whole of it on the server's
    // point, so the icon itself sits above that point.
    const double height = iconSide + 5 + metrics.height() + 4;
    m_serverNode = blankPixmap(QSizeF(width, height), m_drawnRatio);
    QPainter painter(&m_serverNode);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF iconBox((width - iconSide) / 2, 1, iconSide, iconSide);
    StatusWindowIcon::paint(painter, iconBox, StatusViewKit::colors(this), 0.2);
    const LookColors colors = StatusViewKit::colors(this);
    painter.setFont(caption);
    painter.setPen(colors.tertiaryLabel);
    painter.drawText(QRectF(0, iconBox.bottom() + 5, width, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, label);
    return m_serverNode;
}

const QStaticText &ClientsPicture::nameText(const Figures::Desk &desk)
{
    auto found = m_names.find(desk.id);
    // An entry counts only while the name it was made from is still the desk's name. After a
    // renaming the insert below replaces it under the same id.
    if (found != m_names.end() && found->first == desk.name)
        return found->second;
    const QFont caption = StatusViewKit::font(Style::caption2);
    QStaticText text(QFontMetricsF(caption).elidedText(desk.name, Qt::ElideRight, Figures::deskNameWidth));
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    // Lays the text out ahead of drawing. paintFrame() has to draw with this same font, or Qt
    // would lay it out again.
    text.prepare(QTransform(), caption);
    // The reference points into the hash, so it is to be used before the next name is inserted, as
    // the loop in paintFrame() does.
    return m_names.insert(desk.id, {desk.name, text})->second;
}

void ClientsPicture::paintFrame(QPainter &painter)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
    // The scale is that of the device painted on, which need not be this widget. m_drawnRatio
    // starts at 0, so the first frame passes through here and sets it before any pixmap is made.
    if (ratio != m_drawnRatio) {
        forgetDrawings();
        m_drawnRatio = ratio;
    }
    const QDateTime now = m_source ? m_source->now() : QDateTime::currentDateTimeUtc();
    const Figures::ClientsPicture picture =
        m_source ? Figures::clientsPicture(m_source->snapshot(), QSizeF(size()), now, m_chosen, ratio)
                 : Figures::clientsPicture({}, QSizeF(size()), now, m_chosen, ratio);
    // Names of desks that have left stay cached until the hash outgrows this bound: with 10 desks
    // it is emptied once it holds more than 84. It happens before the loop takes references into
    // it.
    if (m_names.size() > 2 * picture.desks.size() + 64)
        m_names.clear();
    // Seconds since midnight UTC, so below 86400, which leaves a double plenty of room for the
    // fraction. Taking the phase from the clock and not from a frame count keeps the speed the
    // same when frames are late or left out.
    const double seconds = double(now.toMSecsSinceEpoch() % 86'400'000) / 1000.0;
    const LookColors colors = StatusViewKit::colors(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The wires: the idle ones, then the running ones.
    painter.setBrush(Qt::NoBrush);
    const auto wires = [&](const QList<qsizetype> &indexes, const QColor &color, double width, double phase) {
        for (const qsizetype index : indexes)
            strokeDashed(painter, Figures::wirePath(picture.server, picture.desks[index].point), color, width, phase, ratio);
    };
    // Idle wires stand still at phase 0. Active ones come second so that an idle wire does not
    // cross over them.
    wires(picture.idleWires, colors.quaternaryLabel, 1, 0);
    wires(picture.activeWires, StatusViewKit::tint(0.7), 2, Figures::dashPhase(true, seconds));

    drawCentred(painter, picture.server, serverNode());

    // One pulse for the whole frame, so the active icons breathe together.
    const double pulse = Figures::pulseScale(true, seconds);
    for (const qsizetype index : picture.nodes) {
        const Figures::Desk &desk = picture.desks[index];
        const QPointF centre = squareCentre(desk.point);
        const QList<double> ringDiameters = Figures::ringSizes(desk.recent);
        if (!ringDiameters.isEmpty())
            drawCentred(painter, centre, rings(ringDiameters.size()));
        drawCentred(painter, centre, deskIcon(desk.active), desk.active ? pulse : 1);
        const QStaticText &name = nameText(desk);
        painter.setFont(StatusViewKit::font(Style::caption2));
        painter.setPen(desk.chosen ? colors.label : colors.secondaryLabel);
        painter.drawStaticText(QPointF(desk.point.x() - name.size().width() / 2, centre.y() + Figures::deskSquare / 2 + 5),
                               name);
    }
    ++m_framesPainted;

    m_moving = !picture.activeWires.isEmpty();
    // This method can also be called with another painter while the widget is hidden, so
    // visibility is checked before starting. A timer already running is left alone, because
    // starting it again on each frame would put off its next tick.
    if (m_moving && isVisible() && !m_frames.isActive())
        m_frames.start(frameInterval, Qt::PreciseTimer, this);
    else if (!m_moving && m_frames.isActive())
        m_frames.stop();
}

void ClientsPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFrame(painter);
}

void ClientsPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The hit test uses a layout worked out at the moment of the click. A click that meets no desk
    // keeps the choice, and a click on the chosen desk clears it.
    const std::optional<quint64> desk = picture().deskAt(event->position());
    if (!desk)
        return;
    setChosen(m_chosen == desk ? std::nullopt : desk);
}

void ClientsPicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer was stopped on hiding; the frame painted now starts it again if something is
    // moving.
    update();
}

void ClientsPicture::hideEvent(QHideEvent *event)
{
    m_frames.stop();
    QWidget::hideEvent(event);
}

void ClientsPicture::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frames.timerId())
        return QWidget::timerEvent(event);
    if (!isVisible()) {
        m_frames.stop();
        return;
    }
    // A tick only asks for a repaint, and that frame decides whether the timer goes on.
    update();
}

void ClientsPicture::changeEvent(QEvent *event)
{
    // The cached drawings have the old colours painted into them and must be made anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        forgetDrawings();
    QWidget::changeEvent(event);
}

} // namespace brevastol

#include "moc_ClientsPicture.cpp"
