/*
 * Shows the current choice as elided text with a chevron and opens a menu built on demand from the
 * stored choices. A left press or one of the opening keys leads to openMenu(), and triggering an
 * item runs choose(), which stores the value, repaints and emits the signal. The setters store
 * their argument without emitting, so a caller can set the value from its own model without an
 * echo. Text and chevron are placed by two rectangle methods that share the same padding, and
 * sizeHint() adds up the same parts.
 */
#include "Kit/Views/SoftPopup.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/SymbolImage.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// The chevron's square; the drawn chevrons take about two thirds of it, as tall as the
// capitals of a 9-point font.
constexpr double chevronBox = 12;

} // namespace

SoftPopup::SoftPopup(QWidget *parent) : SoftBackground(false, parent)
{
    // The Tab key reaches the control, while a click opens the menu without moving the keyboard
    // focus here.
    setFocusPolicy(Qt::TabFocus);
}

SoftPopup::SoftPopup(QList<SoftControl::Choice> choices, QString value, QString placeholder, bool showsEmpty,
                     QWidget *parent)
    : SoftPopup(parent)
{
    m_choices = std::move(choices);
    m_value = std::move(value);
    m_placeholder = std::move(placeholder);
    m_showsEmpty = showsEmpty;
}

SoftPopup::~SoftPopup() = default;

void SoftPopup::setChoices(const QList<SoftControl::Choice> &choices)
{
    m_choices = choices;
    update();
}

void SoftPopup::setValue(const QString &value)
{
    m_value = value;
    update();
}

void SoftPopup::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    update();
}

void SoftPopup::setShowsEmpty(bool showsEmpty)
{
    // No repaint is needed: the face does not depend on this flag, which is read when the next
    // menu is built.
    m_showsEmpty = showsEmpty;
}

QString SoftPopup::shownText() const
{
    return SoftControl::popupText(m_choices, m_value, m_placeholder);
}

QColor SoftPopup::shownTextColor() const
{
    const LookColors look = colors();
    return SoftControl::popupTextIsFaint(m_value, m_placeholder) ? look.tertiaryLabel : look.label;
}

std::unique_ptr<QMenu> SoftPopup::makeMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    for (const SoftControl::Choice &item : SoftControl::popupMenu(m_choices, m_showsEmpty)) {
        // Labels are shown verbatim: an ampersand is a character, not a mnemonic.
        QString title = item.label;
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(title);
        // The connection outlives the loop, so the lambda holds its own copy of the value.
        const QString value = item.value;
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
    return menu;
}

// The chevron ends at the right padding and is centred vertically. In a width of 100 with a
// padding of 8 it spans 80 to 92.
QRectF SoftPopup::chevronRect() const
{
    const QRectF area = QRectF(rect()).adjusted(SoftControl::popupPadding, 0, -SoftControl::popupPadding, 0);
    QRectF chevron(0, 0, chevronBox, chevronBox);
    chevron.moveCenter(QPointF(area.right() - chevronBox / 2, area.center().y()));
    return chevron;
}

QRectF SoftPopup::textRect() const
{
    const QRectF area = QRectF(rect()).adjusted(SoftControl::popupPadding, 0, -SoftControl::popupPadding, 0);
    QRectF text = area;
    // The text gets what the chevron leaves: with the chevron starting at 80 and a spacing of 4,
    // it ends at 76.
    text.setRight(chevronRect().left() - SoftControl::popupSpacing);
    return text;
}

QSize SoftPopup::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int text = metrics.horizontalAdvance(shownText());
    // With a padding of 8, a spacing of 4 and a text 50 wide this gives 16 + 50 + 4 + 12 = 82. A
    // text 30 wide would give 62, which the minimum raises to 80.
    const double width = 2 * SoftControl::popupPadding + text + SoftControl::popupSpacing + chevronBox;
    return {std::max(int(std::ceil(width)), 80), std::max(metrics.height() + 8, 24)};
}

void SoftPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGround(painter);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF text = textRect();
    painter.setFont(font());
    painter.setPen(shownTextColor());
    const QString elided = painter.fontMetrics().elidedText(shownText(), Qt::ElideRight, int(text.width()));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    SymbolImage::paint(painter, chevronRect(), QStringLiteral("chevron.up.chevron.down"), colors().secondaryLabel,
                       FontWeight::semibold);
}

void SoftPopup::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        openMenu();
        return;
    }
    SoftBackground::mousePressEvent(event);
}

void SoftPopup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        event->accept();
        openMenu();
        return;
    default:
        SoftBackground::keyPressEvent(event);
    }
}

void SoftPopup::openMenu()
{
    const std::unique_ptr<QMenu> menu = makeMenu();
    menu->setMinimumWidth(width());
    // This blocks until the menu closes, and a pick reaches choose() before it returns. The menu
    // must therefore live until then, and is destroyed at the end of this method.
    menu->exec(mapToGlobal(QPoint(0, height() + 2)));
}

void SoftPopup::choose(const QString &value)
{
    // The value is stored before the signal goes out, so a listener that calls value() reads the
    // new one. Picking the current value again also emits.
    m_value = value;
    update();
    emit valueChosen(value);
}

} // namespace brevastol

#include "moc_SoftPopup.cpp"
