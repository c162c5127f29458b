/*
 * Builds the about window's content as one fixed-width column: a header with icon, name, version
 * and build date, then the paragraphs of the about text if there are any, then a block of facts,
 * with thin lines between. The constructor calls header(), aboutText() and facts() in that order
 * and only afterwards fixes the height, because the wrapped labels decide it. Colours are read
 * from LookColors when each part is built, and again at each paint for the icon.
 */
#include "Player/Views/AboutWindowContent.h"

#include "Data/Backups/BackupWindowContent.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Player/AboutText.h"
#include "Support/DesktopHost.h"
#include "Support/RuntimeText.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace brevastol {

namespace {

constexpr int iconCornerRadius = 18;
constexpr int placeholderSymbolSide = 32;

// The platform's text sizes scaled from the body size, as the system's own sizes relate.
QFont scaledFont(qreal ofBody, QFont::Weight weight = QFont::Normal)
{
    // Rounds to half points: a 10 point body scaled by 12/13 is 9.23, doubled 18.46, rounded 18,
    // so 9 points.
    QFont font;
    font.setPointSizeF(std::round(font.pointSizeF() * ofBody * 2) / 2);
    font.setWeight(weight);
    return font;
}

QFont calloutFont()
{
    return scaledFont(12.0 / 13);
}

QString colourName(const QColor &colour)
{
    // The alpha value is kept, as #AARRGGBB, so a translucent accent colour stays translucent in
    // the link style.
    return colour.name(QColor::HexArgb);
}

QFrame *divider(int inset = 0)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    // A plain frame paints no background by itself; with this flag it fills its one pixel of
    // height with the Window colour set below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, LookColors::current().separator);
    line->setPalette(palette);
    if (inset == 0)
        return line;
    // A margin belongs to a layout, not to the line, so an inset line sits in a holder. With 20 it
    // starts 20 in from the left and still reaches the right edge.
    auto *holder = new QFrame;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(inset, 0, 0, 0);
    row->addWidget(line);
    return holder;
}

QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, Qt::Alignment alignment)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The application's icon with its rounded corners, or the rounded placeholder with the
// dashed application symbol when there is none.
class IconView : public QWidget {
public:
    explicit IconView(const QImage &icon) : m_icon(icon)
    {
        setFixedSize(AboutWindowContent::iconSide, AboutWindowContent::iconSide);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 51));
        shadow->setBlurRadius(6);
        shadow->setOffset(0, 3);
        // The widget takes ownership of the effect, which draws the shadow from whatever
        // paintEvent leaves opaque, so it follows the rounded corners.
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame = rect();
        QPainterPath rounded;
        rounded.addRoundedRect(frame, iconCornerRadius, iconCornerRadius);
        const LookColors colours = LookColors::current();
        if (m_icon.isNull()) {
            painter.fillPath(rounded, colours.quaternaryLabel);
            // Centred: in a side of 84 a symbol of 32 starts at 42 - 16 = 26.
            const QRectF symbol(frame.center() - QPointF(placeholderSymbolSide, placeholderSymbolSide) / 2,
                                QSizeF(placeholderSymbolSide, placeholderSymbolSide));
            SymbolImage::paint(painter, symbol, QStringLiteral("app.dashed"), colours.secondaryLabel);
            return;
        }
        // The clip must be set before the image is drawn, or its corners would stay square.
        painter.setClipPath(rounded);
        // The whole icon is fitted in without distortion: one of 200 by 100 becomes 84 by 42 and
        // starts 21 from the top.
        const QSizeF fitted = QSizeF(m_icon.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
        painter.drawImage(target, m_icon);
    }

private:
    QImage m_icon;
};

} // namespace

AboutWindowContent::AboutWindowContent(const AboutDetails &details, QWidget *parent) : QWidget(parent)
{
    setFixedWidth(contentWidth);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(details));
    column->addWidget(divider());
    if (!details.aboutText.isEmpty()) {
        column->addWidget(aboutText(details.aboutText));
        column->addWidget(divider());
    }
    column->addWidget(facts(details));
    // As tall as the wrapped texts need at that width.
    setFixedHeight(column->hasHeightForWidth() ? column->heightForWidth(contentWidth) : column->sizeHint().height());
}

QString AboutWindowContent::versionLine(const AboutDetails &details)
{
    return T(QStringLiteral("Version %@  ·  Build %lld"), details.version, details.build);
}

QWidget *AboutWindowContent::header(const AboutDetails &details)
{
    const LookColors colours = LookColors::current();
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(20, 32, 20, 22);
    column->setSpacing(14);
    column->addWidget(new IconView(details.icon), 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *name = textLabel(details.name, scaledFont(22.0 / 13, QFont::DemiBold), colours.label, Qt::AlignHCenter);
    name->setWordWrap(true);
    texts->addWidget(name);
    // The desktop's interface fonts draw digits of equal width already.
    texts->addWidget(textLabel(versionLine(details), calloutFont(), colours.secondaryLabel, Qt::AlignHCenter));
    // A build without a date simply has no third line; the date is otherwise shown in the time
    // zone of this computer.
    if (details.builtAt) {
        const QFont caption = scaledFont(10.0 / 13);
        const QString built = BackupWindowContent::dateText(*details.builtAt, false, QTimeZone::systemTimeZone());
        texts->addWidget(textLabel(built, caption, colours.tertiaryLabel, Qt::AlignHCenter));
    }
    column->addLayout(texts);
    return header;
}

QWidget *AboutWindowContent::aboutText(const QString &text)
{
    const LookColors colours = LookColors::current();
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(7);
    // Each label is a document of its own, so the link style has to be repeated in front of every
    // paragraph.
    const QString style = QStringLiteral("<style>a { color: %1; text-decoration: none; }</style>")
                              .arg(colourName(colours.accent));
    for (const QString &paragraph : AboutText::paragraphs(text)) {
        // pre-wrap keeps the line breaks and runs of blanks inside a paragraph, and the zero
        // margin leaves the distance between paragraphs to the column's spacing of 7.
        auto *label = new QLabel(style + QStringLiteral("<p style=\"white-space: pre-wrap; margin: 0\">") + paragraph
                                 + QStringLiteral("</p>"));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setFont(calloutFont());
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // QLabel emits linkActivated only when it does not open links itself, so the check in the
        // handler below depends on this staying false.
        label->setOpenExternalLinks(false);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colours.secondaryLabel);
        palette.setColor(QPalette::Link, colours.accent);
        label->setPalette(palette);
        connect(label, &QLabel::linkActivated, label, [](const QString &address) {
            // The text allows no other links; this only makes sure of it.
            if (!AboutText::isFollowable(address))
                return;
            // Caught here because an exception must not travel out of a slot into Qt's event
            // handling.
            try {
                desktopHost()->openURL(QUrl(address));
            } catch (const std::exception &) {
                // Nothing on this desktop opens addresses: the link stays where it is.
            }
        });
        column->addWidget(label);
        // These pointers own nothing: the labels belong to the block's widget tree. The list is in
        // reading order, and stays empty when there is no about text.
        m_paragraphs.append(label);
    }
    return block;
}

QWidget *AboutWindowContent::facts(const AboutDetails &details)
{
    const LookColors colours = LookColors::current();
    auto *facts = new QWidget;
    auto *column = new QVBoxLayout(facts);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    const auto row = [&](const QString &label, const QString &value) {
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(20, 9, 20, 9);
        layout->setSpacing(8);
        QLabel *shown = textLabel(value, calloutFont(), label.isEmpty() ? colours.tertiaryLabel : colours.label,
                                  Qt::AlignVCenter);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setWordWrap(label.isEmpty());
        if (label.isEmpty()) {
            layout->addWidget(shown, 1);
        } else {
            layout->addWidget(textLabel(label, calloutFont(), colours.secondaryLabel, Qt::AlignVCenter));
            layout->addStretch(1);
            layout->addWidget(shown);
        }
        column->addWidget(line);
    };
    // Shown as they stand, like the name.
    row(QStringLiteral("Data model"), QStringLiteral("Version ") + QString::number(details.dataModelVersion));
    if (!details.copyright.isEmpty()) {
        column->addWidget(divider(20));
        row(QString(), details.copyright);
    }
    return facts;
}

void AboutWindowContent::mousePressEvent(QMouseEvent *event)
{
    // The background moves the window, as its title bar would.
    if (event->button() == Qt::LeftButton) {
        // The handle belongs to the top-level window and is null until that window has been
        // created natively, so it is checked before the move starts.
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}

} // namespace brevastol

#include "moc_AboutWindowContent.cpp"
