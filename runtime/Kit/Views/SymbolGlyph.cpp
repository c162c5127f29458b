/*
 * Shows a single symbol in a fixed square widget that lets mouse events through to what lies
 * beneath. The colour is resolved from the widget's palette at each paint, so the setters only
 * store their value and ask for a repaint.
 */
#include "Kit/Views/SymbolGlyph.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QPainter>
#include <cmath>

namespace brevastol {

SymbolGlyph::SymbolGlyph(QString name, double pointSize, Ink ink, FontWeight weight, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_pointSize(pointSize), m_ink(ink), m_weight(weight)
{
    // Rounded up so that a fractional size is not cut off: 12.5 points get a widget of 13, in
    // which the symbol is centred.
    const int side = int(std::ceil(pointSize));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolGlyph::setName(const QString &name)
{
    m_name = name;
    update();
}

void SymbolGlyph::setInk(Ink ink)
{
    m_ink = ink;
    update();
}

QColor SymbolGlyph::color(Ink ink, const LookColors &colors)
{
    switch (ink) {
    case Ink::label: return colors.label;
    case Ink::secondary: return colors.secondaryLabel;
    case Ink::tertiary: return colors.tertiaryLabel;
    case Ink::onAccent: return colors.onAccent;
    }
    // Reached only by a value outside the enumeration.
    return colors.label;
}

QSize SymbolGlyph::sizeHint() const
{
    return size();
}

void SymbolGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRectF square(0, 0, m_pointSize, m_pointSize);
    square.moveCenter(QRectF(rect()).center());
    const LookColors colors = LookColors::from(palette());
    // A disabled glyph ignores its ink and takes the tertiary colour.
    SymbolImage::paint(painter, square, m_name, isEnabled() ? color(m_ink, colors) : colors.tertiaryLabel, m_weight);
}

} // namespace brevastol

#include "moc_SymbolGlyph.cpp"
