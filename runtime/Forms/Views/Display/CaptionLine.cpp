/*
 * Builds a caption from a styled label and a required mark laid side by side, and keeps no state
 * beyond these widgets: text and isRequired read it back from them.
 */
#include "Forms/Views/Display/CaptionLine.h"

#include "Forms/Controls/CaptionLayout.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ElidedText.h"
#include "Forms/Views/Display/RequiredMark.h"
#include "Forms/Views/Display/StyledFrame.h"

#include <QFontMetricsF>
#include <QHBoxLayout>

namespace brevastol {

CaptionLine::CaptionLine(const QString &text, const ObjectStyle &captionStyle, QWidget *parent) : QWidget(parent)
{
    // The caption's own font and colour win over the caption style's; only its fill
    // and corners show, behind the text.
    m_label = new ElidedText(text);
    m_label->setFont(LookFont::system(CaptionLayout::textSize).qfont());
    m_label->setColor(LookColors::from(palette()).secondaryLabel);
    m_styled = new StyledFrame(StyledText(captionStyle, std::nullopt), m_label);
    m_styled->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_mark = new RequiredMark;
    m_mark->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(CaptionLayout::markGap));
    row->addWidget(m_styled, 0, Qt::AlignVCenter);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

QString CaptionLine::text() const
{
    return m_label->text();
}

bool CaptionLine::isRequired() const
{
    // isHidden tells what was last asked for even while the window is not yet shown, when
    // isVisible would still be false.
    return !m_mark->isHidden();
}

void CaptionLine::setRequired(bool required)
{
    m_mark->setVisible(required);
}

// Centres the font's line in the caption height: with a height of 16, a line spacing of 14 and an
// ascent of 11, the top is 1 and the baseline 12.
double CaptionLine::textBaseline() const
{
    const QFontMetricsF metrics(m_label->font());
    const double lineTop = (CaptionLayout::lineHeight - metrics.lineSpacing()) / 2;
    return lineTop + metrics.ascent();
}

} // namespace brevastol

#include "moc_CaptionLine.cpp"
