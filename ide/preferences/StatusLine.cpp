/*
 * Shows a small symbol beside a wrapping text. setContent changes symbol, text and colour
 * together, so the two labels always match.
 */
#include "preferences/StatusLine.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"

#include <QHBoxLayout>
#include <QLabel>

namespace brevastol {

namespace {

constexpr int symbolSide = 15;

} // namespace

StatusLine::StatusLine(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(symbolSide, symbolSide);
    // Keeps the symbol beside the first line when the text wraps over several.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    row->addWidget(m_text, 1);
}

void StatusLine::setContent(const QString &symbol, const QString &text, const QColor &color)
{
    // Stored before paintSymbol() is called, since it draws from these members.
    m_symbol = symbol;
    m_color = color;
    m_text->setText(text);
    ReportViewKit::setTextColor(m_text, color);
    paintSymbol();
}

QString StatusLine::text() const
{
    return m_text->text();
}

void StatusLine::paintSymbol()
{
    // At a ratio of 2, the 15 units of the label cover 30 screen pixels. Setting the ratio on the
    // pixmap makes the label show it at its logical size instead of counting each pixel as a unit.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(SymbolImage::image(m_symbol, QSize(symbolSide, symbolSide), m_color, ratio));
    pixmap.setDevicePixelRatio(ratio);
    m_icon->setPixmap(pixmap);
}

} // namespace brevastol

#include "moc_StatusLine.cpp"
