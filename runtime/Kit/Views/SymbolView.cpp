/*
 * Draws one named symbol in a widget, working out colour, place and picture at paint time from the
 * stored values and the widget's own palette and rectangle. showsPlaceholder is the shared
 * decision: tint, symbolRect and paintEvent each ask it, so all three agree on an unknown name.
 * The setters store a value and schedule a repaint; a changed name refreshes the tooltip as well,
 * since the tooltip depends on the name alone.
 */
#include "Kit/Views/SymbolView.h"

#include "FormModel/Look/FormBackground.h"
#include "Kit/LookColors.h"
#include "Kit/SymbolCatalogue.h"
#include "Kit/Views/SymbolImage.h"

#include <QEvent>
#include <QPainter>

namespace brevastol {

SymbolView::SymbolView(QWidget *parent) : QWidget(parent)
{
    refreshToolTip();
}

SymbolView::SymbolView(QString name, std::optional<QString> color, ImageScaling scaling, Qt::Alignment alignment,
                       QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_color(std::move(color)), m_scaling(scaling), m_alignment(alignment)
{
    refreshToolTip();
}

void SymbolView::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    refreshToolTip();
    update();
}

void SymbolView::setColor(const std::optional<QString> &color)
{
    m_color = color;
    update();
}

void SymbolView::setScaling(ImageScaling scaling)
{
    m_scaling = scaling;
    update();
}

void SymbolView::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

bool SymbolView::showsPlaceholder() const
{
    return !SymbolCatalogue::knows(m_name);
}

QColor SymbolView::tint() const
{
    if (showsPlaceholder())
        return SymbolImage::placeholderColor(LookColors::from(palette()));
    // An empty text counts as no colour, so the symbol then follows the palette's text colour.
    if (m_color && !m_color->isEmpty())
        return FormBackground::color(*m_color);
    return palette().color(QPalette::WindowText);
}

QRectF SymbolView::symbolRect() const
{
    // The stored scaling is passed over but not changed, so a later known name is drawn with it
    // again.
    const ImageScaling scaling = showsPlaceholder() ? ImageScaling(ImageScaling::fitProportionally) : m_scaling;
    return SymbolCatalogue::frame(scaling, m_alignment, SymbolCatalogue::naturalSize(), QRectF(rect()));
}

QSize SymbolView::sizeHint() const
{
    return SymbolCatalogue::naturalSize().toSize();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QString drawn = showsPlaceholder() ? QString::fromUtf16(SymbolCatalogue::placeholderName) : m_name;
    SymbolImage::paint(painter, symbolRect(), drawn, tint());
}

void SymbolView::changeEvent(QEvent *event)
{
    // tint reads the palette while painting, so a new palette shows only after a repaint.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void SymbolView::refreshToolTip()
{
    setToolTip(showsPlaceholder() ? SymbolCatalogue::unknownNameToolTip(m_name) : QString());
}

} // namespace brevastol

#include "moc_SymbolView.cpp"
