/*
 * Builds the content of the update window from one release and reports what the user picks. The
 * constructor stores the release and the callbacks, then stacks header, scrolling body and button
 * row, which read m_release while they are built. Nothing is refilled afterwards, so another
 * release needs a new view. Skip and Later go straight to their callbacks; the notes and download
 * addresses go through openAddress to the desktop, and a download then runs the dismiss callback.
 */
#include "preferences/UpdateAvailableView.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/Logbook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Header, body and button row share this side inset, which keeps their edges in line.
constexpr int margin = 20;

QLabel *symbolLabel(const QString &symbol, int side, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap pixmap = QPixmap::fromImage(SymbolImage::image(symbol, QSize(side, side), color, ratio));
    // Makes the pixels count as logical units: at a ratio of 2, a pixmap 68 pixels wide is drawn
    // 34 wide.
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    label->setFixedSize(side, side);
    return label;
}

// Hands back the label it was given, so the call can sit inside addWidget.
QLabel *wrapping(QLabel *label)
{
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Hands an address to the desktop; a refusal is logged, as nothing waits for the outcome.
void openAddress(const QUrl &url)
{
    // A refusal comes either as false or as a BrevastolError, and both end in the log. An
    // exception of another type would pass through to the caller.
    try {
        if (!desktopHost()->openURL(url))
            Logbook::shared().warning(QStringLiteral("No application took the address ") + url.toDisplayString()
                                          + QLatin1Char('.'),
                                      QStringLiteral("ide"));
    } catch (const BrevastolError &error) {
        Logbook::shared().warning(error.message(), QStringLiteral("ide"));
    }
}

} // namespace

// The callbacks are called without a check, so all three have to be set: calling an empty
// std::function throws.
UpdateAvailableView::UpdateAvailableView(UpdateRelease release, Actions actions, QWidget *parent)
    : QWidget(parent), m_release(std::move(release)), m_actions(std::move(actions))
{
    setFixedSize(contentSize);
    auto *column = new QVBoxLayout(this);
    // No margins or spacing here, so the dividers reach both edges; the three parts bring their
    // own insets.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(ReportViewKit::divider());
    // Only the body stretches, taking the height that the header and the buttons leave.
    column->addWidget(makeBody(), 1);
    column->addWidget(ReportViewKit::divider());
    column->addWidget(makeButtonRow());
}

QWidget *UpdateAvailableView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(12);
    row->addWidget(symbolLabel(QStringLiteral("arrow.down.circle.fill"), 34,
                               ReportViewKit::color(this, ReportViewKit::Tone::accent), header),
                   0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ReportViewKit::label(QStringLiteral("Brevastol ") + m_release.version + QStringLiteral(" is out"),
                                           LookFont::TextStyle::title3, ReportViewKit::Tone::primary,
                                           FontWeight::semibold, header));
    // There even when empty, so the title sits where it always does.
    titles->addWidget(wrapping(ReportViewKit::label(m_release.headline, LookFont::TextStyle::callout,
                                                    ReportViewKit::Tone::secondary, FontWeight::regular, header)));
    row->addLayout(titles, 1);
    return header;
}

QWidget *UpdateAvailableView::makeBody()
{
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(16);
    if (!m_release.summary.isEmpty())
        column->addWidget(wrapping(ReportViewKit::label(m_release.summary, LookFont::TextStyle::body)));
    if (!m_release.highlights.isEmpty()) {
        auto *bullets = new QVBoxLayout;
        bullets->setSpacing(6);
        for (const QString &highlight : m_release.highlights) {
            auto *bullet = new QHBoxLayout;
            bullet->setSpacing(8);
            auto *dot = symbolLabel(QStringLiteral("circle.fill"), 5,
                                    ReportViewKit::color(this, ReportViewKit::Tone::tertiary), content);
            // The dot sits on the first line of a highlight that wraps.
            auto *dotBox = new QVBoxLayout;
            // Centres the dot of side 5 on the first line: with a line height of 17 the margin is
            // 17 / 2 - 2 = 6, so the dot covers 6 to 11 and its middle is at 8.5.
            dotBox->setContentsMargins(0, content->fontMetrics().height() / 2 - 2, 0, 0);
            dotBox->addWidget(dot);
            dotBox->addStretch(1);
            bullet->addLayout(dotBox);
            bullet->addWidget(wrapping(ReportViewKit::label(highlight, LookFont::TextStyle::body)), 1);
            bullets->addLayout(bullet);
        }
        column->addLayout(bullets);
    }
    if (m_release.notes) {
        auto *link = new QPushButton(QStringLiteral("What changed, in full"), content);
        link->setObjectName(QStringLiteral("notesLink"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; border: none; color: %1; }")
                                .arg(ReportViewKit::color(this, ReportViewKit::Tone::accent).name()));
        // The lambda keeps its own copy of the address. Opening the notes runs none of the
        // callbacks, so the window stays up.
        connect(link, &QPushButton::clicked, this, [url = *m_release.notes] { openAddress(url); });
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    // Takes the spare height, so short content stays at the top instead of spreading out.
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    // The content follows the width of the viewport, so text wraps there and no horizontal bar is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QWidget *UpdateAvailableView::makeButtonRow()
{
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(margin, 14, margin, 14);
    if (m_release.sizeBytes) {
        QLabel *size = ReportViewKit::label(sizeText(*m_release.sizeBytes), LookFont::TextStyle::caption,
                                            ReportViewKit::Tone::tertiary, FontWeight::regular, buttons);
        size->setObjectName(QStringLiteral("sizeText"));
        row->addWidget(size);
    }
    row->addStretch(1);
    m_skip = new QPushButton(QStringLiteral("Skip This Version"), buttons);
    // Inside a QDialog a push button is auto-default unless told otherwise, and would take the
    // Return key from Download while it has the focus. The same goes for Later.
    m_skip->setAutoDefault(false);
    connect(m_skip, &QPushButton::clicked, this, [this] { m_actions.skip(); });
    row->addWidget(m_skip);
    m_later = new QPushButton(QStringLiteral("Later"), buttons);
    m_later->setAutoDefault(false);
    connect(m_later, &QPushButton::clicked, this, [this] { m_actions.later(); });
    row->addWidget(m_later);
    // Without an address no button is made and m_download stays null. As download() is reached
    // only from this button, it can dereference the optional unchecked.
    if (m_release.download) {
        m_download = new QPushButton(QStringLiteral("Download…"), buttons);
        m_download->setDefault(true);
        connect(m_download, &QPushButton::clicked, this, &UpdateAvailableView::download);
        row->addWidget(m_download);
    }
    return buttons;
}

void UpdateAvailableView::download()
{
    // Only ever an https address (the feed's reading sees to it), opened by the browser.
    openAddress(*m_release.download);
    // Runs even when no application took the address, because openAddress logs a refusal and
    // returns normally.
    m_actions.dismiss();
}

QString UpdateAvailableView::sizeText(qint64 bytes)
{
    // SI units count in thousands: 12345678 bytes read as "12.3 MB" in an English locale. The
    // locale decides the decimal sign.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace brevastol

#include "moc_UpdateAvailableView.cpp"
