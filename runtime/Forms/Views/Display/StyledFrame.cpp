/*
 * Passes a style's font and text colour to a content widget through Qt's inheritance and paints
 * the style's fill behind it. Both constructors and setStyledText go through apply, which sets
 * font and palette; the fill is read from m_styled when painting.
 */
#include "Forms/Views/Display/StyledFrame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

namespace brevastol {

StyledFrame::StyledFrame(QWidget *parent) : QWidget(parent)
{
    apply();
}

StyledFrame::StyledFrame(StyledText styled, QWidget *content, QWidget *parent)
    : QWidget(parent), m_styled(std::move(styled))
{
    setContent(content);
    apply();
}

void StyledFrame::setStyledText(const StyledText &styled)
{
    m_styled = styled;
    apply();
    update();
}

void StyledFrame::setContent(QWidget *content)
{
    // Setting the same widget again must stop here, or it would be deleted and then used.
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    // A widget holds one layout at a time, so the old one has to go before the new one is made.
    // Null content leaves the frame empty.
    delete layout();
    if (!content)
        return;
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(content);
}

void StyledFrame::apply()
{
    setFont(m_styled.font().value_or(LookFont::standard()).qfont());
    // A palette that sets no role inherits every colour; only the text roles take the style's colour.
    QPalette colours;
    if (const std::optional<QColor> foreground = m_styled.foreground()) {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            colours.setColor(role, *foreground);
    }
    // The palette is set even when it is empty, which drops the colour of an earlier style.
    setPalette(colours);
}

void StyledFrame::paintEvent(QPaintEvent *)
{
    const std::optional<QColor> background = m_styled.background();
    if (!background)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(*background);
    // A negative radius counts as 0 and gives square corners.
    const double radius = std::max(0.0, m_styled.cornerRadius());
    if (radius == 0)
        painter.drawRect(rect());
    else
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace brevastol

#include "moc_StyledFrame.cpp"
