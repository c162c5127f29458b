/*
 * Lays out an upper-cased title above an optional content widget and keeps the title's font and
 * colour in step with the palette. The constructor and changeEvent() both style it through
 * applyLook().
 */
#include "schemadesigner/SettingsBlock.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace brevastol {

SettingsBlock::SettingsBlock(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title.toUpper(), this)), m_content(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(9);
    column->addWidget(m_title);
    // The content may be null, which leaves a block with only its title.
    if (m_content)
        column->addWidget(m_content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyLook();
}

QString SettingsBlock::shownTitle() const
{
    return m_title->text();
}

void SettingsBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The title carries its own palette colour, so it has to be derived again here. applyLook()
    // changes only the label's palette, not this widget's, so it does not call itself.
    if (event->type() == QEvent::PaletteChange)
        applyLook();
}

void SettingsBlock::applyLook()
{
    QFont font = LookFont::style(LookFont::TextStyle::caption2).withWeight(FontWeight::semibold).qfont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, LookColors::from(this->palette()).tertiaryLabel);
    m_title->setPalette(palette);
}

} // namespace brevastol

#include "moc_SettingsBlock.cpp"
