/*
 * Paints one palette slot as a button and turns clicks and menu choices into calls on the
 * callbacks given at construction. Look and behaviour both hang on one optional entry: with it, a
 * click applies and a context menu exists; without it, a click saves and there is no menu. The
 * tile never changes that entry itself, so after a callback it keeps its old state until show() is
 * called again.
 */
#include "inspector/FormPaletteTile.h"

#include "Support/RuntimeText.h"
#include "inspector/InspectorLook.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace brevastol {

FormPaletteTile::FormPaletteTile(Actions actions, QWidget *parent)
    : QAbstractButton(parent), m_actions(std::move(actions))
{
    setCursor(Qt::PointingHandCursor);
    // A click applies or saves at once; only the keyboard brings the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One connection serves both states because the entry is looked up at the moment of the click.
    // A callback left unset is skipped.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_entry) {
            if (m_actions.apply)
                m_actions.apply(*m_entry);
        } else if (m_actions.save) {
            m_actions.save();
        }
    });
    show(std::nullopt, std::nullopt);
}

void FormPaletteTile::show(const std::optional<FormBackground> &entry, const std::optional<FormBackground> &formBackground)
{
    m_entry = entry;
    m_formBackground = formBackground;
    setToolTip(entry ? T(QStringLiteral("Apply this saved background"))
                     : T(QStringLiteral("Save the current background into this slot")));
    // Both values affect the picture: the entry gives the fill, and its equality with the form's
    // background gives the accent border.
    update();
}

QMenu *FormPaletteTile::makeMenu(QWidget *parent)
{
    if (!m_entry)
        return nullptr;
    auto *menu = new QMenu(parent);
    QAction *replace = menu->addAction(T(QStringLiteral("Replace with the current background")));
    replace->setObjectName(QStringLiteral("replace"));
    // Replacing an entry that already equals the form's background would change nothing, so the
    // action is disabled then.
    replace->setEnabled(!isCurrent());
    connect(replace, &QAction::triggered, this, [this] {
        if (m_actions.replace)
            m_actions.replace();
    });
    QAction *remove = menu->addAction(T(QStringLiteral("Remove")));
    remove->setObjectName(QStringLiteral("remove"));
    connect(remove, &QAction::triggered, this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    return menu;
}

QSize FormPaletteTile::sizeHint() const
{
    return {48, 30};
}

QSize FormPaletteTile::minimumSizeHint() const
{
    return {24, 30};
}

void FormPaletteTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const QColor separator = InspectorLook::separator(*this);
    if (m_entry) {
        const bool current = isCurrent();
        // The border is drawn inside the tile's edge.
        const double border = current ? 2 : 0.5;
        // A pen is centred on its path, so the path moves in by half the border: a border of 2
        // gives an inset of 1 and covers the outer 2 units without being clipped.
        const QRectF inner = bounds.adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QPainterPath shape;
        shape.addRoundedRect(inner, 5, 5);
        painter.fillPath(shape, m_entry->swiftUIStyle());
        QColor line = current ? InspectorLook::accent(*this) : separator;
        // Raises a faint separator to an alpha of at least 0.6, so 0.2 becomes 0.6 while 0.8
        // stays.
        if (!current)
            line.setAlphaF(std::max(line.alphaF(), 0.6f));
        painter.setPen(QPen(line, border));
        painter.drawPath(shape);
    } else {
        const QRectF inner = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        QPen dashed(separator, 1);
        dashed.setDashPattern({3, 3});
        painter.setPen(dashed);
        painter.drawRoundedRect(inner, 5, 5);
        QFont font = InspectorLook::font(*this, 10, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(InspectorLook::tertiary(*this));
        painter.drawText(bounds, Qt::AlignCenter, QStringLiteral("+"));
    }
    if (hasFocus()) {
        painter.setPen(QPen(InspectorLook::accent(*this), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
}

void FormPaletteTile::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeMenu(this);
    if (!menu)
        return;
    // popup() returns while the menu is still open, so the menu has to live on the heap and delete
    // itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace brevastol
