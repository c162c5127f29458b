/*
 * Builds the shared shell of a transfer dialog and turns its two buttons and the cancel key into
 * two signals. The constructor lays out head, slots and foot once; afterwards the owner fills the
 * slots through setPreview and setContent and changes texts and buttons through the setters. No
 * state is kept beyond the widgets themselves, so the text getters read back what the labels hold.
 * Nothing here closes a window: that is left to whoever connects to dismissTriggered.
 */
#include "Transfer/Views/TransferDialogFrame.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// The symbol in white on a rounded square of the dialog's tint.
class SymbolTile : public QWidget {
public:
    SymbolTile(QString symbol, QColor tint, QWidget *parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_tint(std::move(tint))
    {
        // The fixed size keeps the tile square when a long subtitle makes the head taller.
        // Painting insets the symbol by 8 on each side, which leaves it 20 by 20 (36 - 8 - 8).
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tint);
        painter.drawRoundedRect(rect(), 8, 8);
        SymbolImage::paint(painter, QRectF(rect()).adjusted(8, 8, -8, -8), m_symbol, Qt::white);
    }

private:
    QString m_symbol;
    QColor m_tint;
};

// A plain QFrame line is drawn in the palette's WindowText colour, so the separator colour is put
// there. It is read from the parent's palette once, when the line is made.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, LookColors::from(parent->palette()).separator);
    line->setPalette(palette);
    return line;
}

} // namespace

TransferDialogFrame::TransferDialogFrame(const QString &symbol, const QColor &tint, QWidget *parent) : QWidget(parent)
{
    const LookColors colors = LookColors::from(palette());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(18, 14, 18, 10);
    head->setSpacing(12);
    head->addWidget(new SymbolTile(symbol, tint, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_subtitle = new QLabel(this);
    m_subtitle->setWordWrap(true);
    QPalette secondary = m_subtitle->palette();
    secondary.setColor(QPalette::WindowText, colors.secondaryLabel);
    m_subtitle->setPalette(secondary);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    head->addLayout(texts, 1);
    layout->addLayout(head);

    m_previewSlot = new QVBoxLayout;
    m_previewSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_previewSlot);
    layout->addWidget(divider(this));
    m_contentSlot = new QVBoxLayout;
    m_contentSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_contentSlot, 1);
    layout->addWidget(divider(this));

    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(18, 10, 18, 12);
    foot->setSpacing(8);
    m_footer = new QLabel(this);
    m_footer->setWordWrap(true);
    m_footer->setPalette(secondary);
    // Caps the wrapped note at two lines plus 2 pixels, so a long one cannot make the foot grow:
    // with a line spacing of 16 the limit is 34.
    m_footer->setMaximumHeight(m_footer->fontMetrics().lineSpacing() * 2 + 2);
    foot->addWidget(m_footer, 1);
    m_closing = new QPushButton(this);
    m_primary = new QPushButton(this);
    m_primary->setDefault(true);
    foot->addWidget(m_closing);
    foot->addWidget(m_primary);
    layout->addLayout(foot);

    connect(m_primary, &QPushButton::clicked, this, &TransferDialogFrame::primaryTriggered);
    connect(m_closing, &QPushButton::clicked, this, &TransferDialogFrame::dismissTriggered);
    // Gives the closing button its text before the owner first calls setPrimary. It has to come
    // after both buttons exist, since it writes to them.
    setPrimary(std::nullopt, false);
}

void TransferDialogFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        emit dismissTriggered();
        return;
    }
    // Other keys keep QWidget's handling, which leaves them unaccepted so that they can travel on
    // to the parent.
    QWidget::keyPressEvent(event);
}

QColor TransferDialogFrame::importTint()
{
    // A static method has no widget palette to derive colours from, so the hue comes from the
    // current look.
    return LookColors::current().hue(LookColors::Hue::teal);
}

QColor TransferDialogFrame::exportTint()
{
    return LookColors::current().hue(LookColors::Hue::indigo);
}

void TransferDialogFrame::setTitle(const QString &title)
{
    m_title->setText(title);
}

void TransferDialogFrame::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

void TransferDialogFrame::setFooter(const QString &footer)
{
    m_footer->setText(footer);
}

// `enabled` counts only together with a title; without one the primary button is hidden and keeps
// its last text and enabled state. The default role, which Enter triggers in a dialog, moves along
// with the choice.
void TransferDialogFrame::setPrimary(const std::optional<QString> &title, bool enabled)
{
    m_primary->setVisible(title.has_value());
    if (title) {
        m_primary->setText(*title);
        m_primary->setEnabled(enabled);
        m_closing->setText(T(QStringLiteral("Cancel")));
        m_closing->setDefault(false);
        m_primary->setDefault(true);
    } else {
        m_closing->setText(T(QStringLiteral("Done")));
        m_closing->setDefault(true);
    }
}

// Adds to the slot and does not replace: a second call would stack its widget below the first. The
// same holds for setContent.
void TransferDialogFrame::setPreview(QWidget *preview)
{
    m_previewSlot->addWidget(preview);
}

void TransferDialogFrame::setContent(QWidget *content)
{
    m_contentSlot->addWidget(content);
}

QString TransferDialogFrame::title() const
{
    return m_title->text();
}

QString TransferDialogFrame::subtitle() const
{
    return m_subtitle->text();
}

QString TransferDialogFrame::footer() const
{
    return m_footer->text();
}

} // namespace brevastol

#include "moc_TransferDialogFrame.cpp"
