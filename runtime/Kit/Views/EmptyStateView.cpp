/*
 * Stacks a symbol and two texts in a column and keeps them in the middle by equal stretches above
 * and below. The texts live in their labels, while the symbol is kept by name, because its picture
 * has to be drawn again when the palette changes.
 */
#include "Kit/Views/EmptyStateView.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace brevastol {

EmptyStateView::EmptyStateView(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(8);
    column->addStretch(1);
    m_symbol = new QLabel;
    m_symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_symbol);
    // Comes on top of the column's spacing, so the symbol stands farther from the title than the
    // title from the description.
    column->addSpacing(4);
    m_title = ReportViewKit::label(QString(), LookFont::TextStyle::title3, ReportViewKit::Tone::primary,
                                   FontWeight::semibold, this);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_description = ReportViewKit::label(QString(), LookFont::TextStyle::callout, ReportViewKit::Tone::secondary,
                                         FontWeight::regular, this);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    // Lets the reader select the description and copy it.
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_description);
    column->addStretch(1);
}

void EmptyStateView::setContent(const QString &symbol, const QString &title, const QString &description)
{
    m_symbolName = symbol;
    m_title->setText(title);
    m_description->setText(description);
    // Last, because it draws from the name stored above.
    refreshSymbol();
}

QString EmptyStateView::title() const
{
    return m_title->text();
}

QString EmptyStateView::description() const
{
    return m_description->text();
}

void EmptyStateView::refreshSymbol()
{
    const qreal ratio = devicePixelRatioF();
    // 40 by 40 is the size in layout units; the ratio goes along so that the picture can suit the
    // screen's density. The colour is read from the palette as it is now.
    m_symbol->setPixmap(QPixmap::fromImage(SymbolImage::image(m_symbolName, QSize(40, 40),
                                                              ReportViewKit::color(this, ReportViewKit::Tone::tertiary),
                                                              ratio)));
}

void EmptyStateView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Before setContent has given a name there is no symbol to draw, and during construction the
    // label may not exist yet.
    if (event->type() == QEvent::PaletteChange && !m_symbolName.isEmpty())
        refreshSymbol();
}

} // namespace brevastol

#include "moc_EmptyStateView.cpp"
