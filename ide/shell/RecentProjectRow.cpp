/*
 * Draws a two-line button for one project folder and hands its actions on: a click to the function
 * given by the owner, the menu entries to the desktop host or the controller. Name and location
 * are worked out from the stored path whenever they are needed. Opening or removing may rebuild
 * the list that holds the row, so both copy the folder before they call out. Hovering is tracked
 * by the enter and leave events, while the pressed and focused states come from the button itself.
 */
#include "shell/RecentProjectRow.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "shell/ApplicationController.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace brevastol {

namespace {

constexpr int sideMargin = 8;
constexpr int verticalMargin = 7;
constexpr int gap = 10;
constexpr int symbolColumn = 22;
constexpr int symbolSide = 16;
constexpr int lineGap = 1;
// Small fonts draw "_" below their stated descent.
constexpr int descentRoom = 2;
constexpr double cornerRadius = 7;

QFont nameFont()
{
    return LookFont::style(LookFont::TextStyle::body).qfont();
}

QFont locationFont()
{
    return LookFont::style(LookFont::TextStyle::caption).qfont();
}

} // namespace

// The button has no text of its own, as everything is painted, so the accessible name is what
// tells a screen reader which project it is.
RecentProjectRow::RecentProjectRow(ApplicationController &controller, QString folder,
                                   std::function<void(const QString &)> open, QWidget *parent)
    : QAbstractButton(parent), m_controller(controller), m_folder(std::move(folder)), m_open(std::move(open))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QDir::toNativeSeparators(m_folder));
    setAccessibleName(name());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The list may be rebuilt by opening; the folder is copied first.
        const QString folder = m_folder;
        // Calling an empty std::function would throw, so a row without one ignores the click.
        if (m_open)
            m_open(folder);
    });
}

QString RecentProjectRow::name() const
{
    return ApplicationController::projectName(m_folder);
}

QString RecentProjectRow::location() const
{
    return abbreviatedLocation(m_folder, QDir::homePath());
}

// With the home "/home/ann", the project "/home/ann/work/shop" gives "~/work" and "/home/ann/shop"
// gives just "~". An empty home is ruled out because every absolute path starts with "/" and would
// gain a "~"; a home of "/" because the root itself would become "~".
QString RecentProjectRow::abbreviatedLocation(const QString &folder, const QString &home)
{
    const QString parent = QFileInfo(folder).path();
    // Only a whole leading home folder: "/home/ann" must not shorten "/home/anna".
    if (!home.isEmpty() && home != QLatin1String("/")
        && (parent == home || parent.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + parent.mid(home.size());
    return parent;
}

// The fixed vertical policy makes this the row's height, and paintEvent() lays out the same parts.
// Fonts 16 and 13 high give 7 + 16 + 1 + 13 + 2 + 7 = 46.
QSize RecentProjectRow::sizeHint() const
{
    const int height = verticalMargin + QFontMetrics(nameFont()).height() + lineGap
                       + QFontMetrics(locationFont()).height() + descentRoom + verticalMargin;
    return {240, height};
}

void RecentProjectRow::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The pressed state picks the colour when both apply, since a pressed row is usually hovered
    // too.
    if (m_isHovering || isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(whole, cornerRadius, cornerRadius);
        painter.fillPath(shape, isDown() ? colors.tertiaryLabel.lighter(100) : colors.quaternaryLabel);
    }
    if (hasFocus()) {
        QColor ring = colors.accent;
        ring.setAlphaF(0.8f);
        painter.setPen(QPen(ring, 2));
        // The outline lies 0.5 + 1 = 1.5 inside the edge and its pen reaches 1 to either side, so
        // the ring ends 0.5 short of the edge and is not clipped.
        painter.drawRoundedRect(whole.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }

    const QRect content = rect().adjusted(sideMargin, verticalMargin, -sideMargin, -verticalMargin);
    // The left edge is 8 + (22 - 16) / 2 = 11. QRect's centre is a whole pixel, and the added half
    // moves to the middle of that pixel.
    const QRectF symbol(content.left() + (symbolColumn - symbolSide) / 2.0, content.center().y() - symbolSide / 2.0 + 0.5,
                        symbolSide, symbolSide);
    SymbolImage::paint(painter, symbol, QStringLiteral("cube.box"), colors.accent);

    const int textLeft = content.left() + symbolColumn + gap;
    // QRect's right() is the last pixel inside, one less than left plus width. In a row 240 wide
    // it is 231, the text starts at 40, and 191 remain.
    const int textWidth = std::max(0, content.right() - textLeft);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics locationMetrics(locationFont());
    painter.setFont(nameFont());
    painter.setPen(colors.label);
    painter.drawText(QRect(textLeft, content.top(), textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(name(), Qt::ElideRight, textWidth));
    painter.setFont(locationFont());
    painter.setPen(colors.secondaryLabel);
    // The room for descents is added below the line, and aligning to the top keeps it from
    // shifting the text. Cutting at the start keeps the folders nearest the project readable.
    painter.drawText(QRect(textLeft, content.top() + nameMetrics.height() + lineGap, textWidth, locationMetrics.height() + descentRoom),
                     Qt::AlignLeft | Qt::AlignTop,
                     locationMetrics.elidedText(QDir::toNativeSeparators(location()), Qt::ElideLeft, textWidth));
}

// The button does not repaint for m_isHovering by itself, so each change of it asks for an update.
void RecentProjectRow::enterEvent(QEnterEvent *event)
{
    m_isHovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecentProjectRow::leaveEvent(QEvent *event)
{
    m_isHovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RecentProjectRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Show in File Manager"), this, &RecentProjectRow::showInFileManager);
    menu.addAction(QStringLiteral("Remove from Recent"), this, &RecentProjectRow::removeFromRecent);
    menu.exec(event->globalPos());
}

void RecentProjectRow::showInFileManager()
{
    // An exception must not leave a slot and run through Qt's event loop, so the error is shown by
    // the controller instead.
    try {
        desktopHost()->revealFile(m_folder);
    } catch (const BrevastolError &error) {
        m_controller.presentError(error);
    }
}

void RecentProjectRow::removeFromRecent()
{
    // Removing rebuilds the list and this row with it: the work ends here.
    const QString folder = m_folder;
    // The reference is taken out of the row as well, so the call uses no member once the row may
    // be gone.
    ApplicationController &controller = m_controller;
    controller.removeRecentProject(folder);
}

} // namespace brevastol

#include "moc_RecentProjectRow.cpp"
