/*
 * Shows either an empty-state page or a scrolling list of pairing requests, each on a card with
 * its code, name, age and two buttons. refresh() matches the source's requests to the present
 * cards by connection: cards without a request go, kept cards get a new age, and new requests get
 * a card from makeRow(). Afterwards m_rows and the layout both follow the order of the requests.
 * The buttons only pass the answer to the source; a card goes when a later refresh() no longer
 * finds its request.
 */
#include "Server/Views/PairingPane.h"

#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/ReportViewKit.h"
#include "Server/ServerStatusFigures.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/StatusViewKit.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brevastol {

namespace {
using Style = LookFont::TextStyle;
using Tone = ReportViewKit::Tone;
namespace Figures = ServerStatusFigures;

// The faint rounded ground of one request.
class RequestCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = StatusViewKit::colors(this).quaternaryLabel;
        // Halves the opacity the colour already has, so the card follows the look's own strength
        // and stays fainter than it.
        fill.setAlphaF(fill.alphaF() * 0.5f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};
} // namespace

PairingPane::PairingPane(ServerStatusSource &source, QWidget *parent) : ServerStatusPane(source, parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_empty = new EmptyStateView(this);
    m_empty->setContent(QStringLiteral("link.badge.plus"), T(QStringLiteral("Nobody is asking to pair right now.")),
                        T(QStringLiteral("When a device asks to pair, it appears here with its code.")));
    // The order of adding fixes the page numbers: 0 is the empty state, 1 the requests. refresh()
    // and showsEmptyState() rely on them.
    m_stack->addWidget(m_empty);

    auto *pending = new QWidget(this);
    auto *column = new QVBoxLayout(pending);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scroll = new QScrollArea(pending);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, since setWidget() below gives it to the scroll area.
    m_cardArea = new QWidget;
    m_cards = new QVBoxLayout(m_cardArea);
    m_cards->setContentsMargins(18, 18, 18, 18);
    m_cards->setSpacing(10);
    // This stretch stays the last item. Cards are inserted before it and so gather at the top
    // instead of spreading over the height.
    m_cards->addStretch(1);
    scroll->setWidget(m_cardArea);
    column->addWidget(scroll, 1);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, pending));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(18, 10, 18, 10);
    m_footer = ReportViewKit::label(Figures::pairingFooter(), Style::caption, Tone::secondary, FontWeight::regular, pending);
    m_footer->setWordWrap(true);
    footer->addWidget(m_footer, 1);
    m_refuseAll = new QPushButton(T(QStringLiteral("Refuse All")), pending);
    // A guarded pointer, because the source can be gone while the pane and its button still exist.
    const QPointer<ServerStatusSource> target(&source);
    connect(m_refuseAll, &QPushButton::clicked, this, [target] {
        if (target)
            target->refuseAllPairings();
    });
    footer->addWidget(m_refuseAll);
    column->addLayout(footer);
    m_stack->addWidget(pending);
    refresh();
}

void PairingPane::refresh()
{
    ServerStatusSource *source = this->source();
    if (!source)
        return;
    const QList<ServerStatusSource::PairingRequest> &requests = source->pairingRequests();
    m_stack->setCurrentIndex(requests.isEmpty() ? 0 : 1);
    m_refuseAll->setVisible(Figures::offersRefuseAll(requests.size()));
    const QDateTime now = source->now();

    // Collects the rows whose connection still has a request, in their old order; the second loop
    // puts them into the order of the requests.
    QList<Row> rows;
    for (const Row &row : std::as_const(m_rows)) {
        const bool waits = std::any_of(requests.begin(), requests.end(), [&](const auto &request) {
            return request.connection == row.connection;
        });
        if (waits) {
            rows.append(row);
            continue;
        }
        // Taken out of the layout now, so that the positions used below count only kept cards. The
        // widget itself is deleted later, as refresh() may run while a button on this card is
        // still handling its click.
        m_cards->removeWidget(row.card);
        row.card->hide();
        row.card->deleteLater();
    }
    m_rows.clear();
    // Before step i, the layout's first i places hold the cards of the first i requests. With
    // cards A, B, C and requests C, A, B is dropped first; then C moves from 1 to 0, and A is
    // already at 1 and stays.
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const ServerStatusSource::PairingRequest &request = requests[i];
        const auto kept = std::find_if(rows.begin(), rows.end(),
                                       [&](const Row &row) { return row.connection == request.connection; });
        Row row;
        if (kept != rows.end()) {
            row = *kept;
            // Only the age is renewed. Code and name were set when the card was made, and its
            // buttons answer with the request copied at that time.
            row.age->setText(Figures::relativeAge(request.arrivedAt, now));
            // A card already in its place is not taken out and put back, which spares the layout
            // needless work.
            if (m_cards->indexOf(row.card) != int(i)) {
                m_cards->removeWidget(row.card);
                m_cards->insertWidget(int(i), row.card);
            }
        } else {
            row = makeRow(request, now);
            m_cards->insertWidget(int(i), row.card);
        }
        m_rows.append(row);
    }
}

// Makes the card as a child of the card area but leaves it out of the layout; refresh() inserts
// it, since only refresh() knows its position.
PairingPane::Row PairingPane::makeRow(const ServerStatusSource::PairingRequest &request, const QDateTime &now)
{
    const QPointer<ServerStatusSource> target(source());
    auto *card = new RequestCard(m_cardArea);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(14, 14, 14, 14);
    line->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *code = new QLabel(request.formattedCode(), card);
    code->setTextFormat(Qt::PlainText);
    // Lets the operator select the code with the mouse, for instance to copy it.
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont codeFont = LookFont::monospaced(24, FontWeight::bold).qfont();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    code->setFont(codeFont);
    texts->addWidget(code);
    auto *who = new QHBoxLayout;
    who->setSpacing(6);
    QLabel *name = ReportViewKit::label(request.name, Style::callout, Tone::secondary, FontWeight::regular, card);
    name->setTextFormat(Qt::PlainText);
    who->addWidget(name);
    who->addWidget(ReportViewKit::label(QStringLiteral("·"), Style::callout, Tone::tertiary, FontWeight::regular, card));
    QLabel *age = ReportViewKit::label(Figures::relativeAge(request.arrivedAt, now), Style::callout, Tone::tertiary,
                                       FontWeight::regular, card);
    who->addWidget(age);
    who->addStretch(1);
    texts->addLayout(who);
    line->addLayout(texts, 1);
    line->addSpacing(12);
    auto *refuse = new QPushButton(T(QStringLiteral("Refuse")), card);
    auto *allow = new QPushButton(T(QStringLiteral("Allow")), card);
    allow->setDefault(true);
    // Both buttons hold a copy of the request, so the answer goes to the request on this card even
    // if the source's list has changed by the time of the click.
    connect(refuse, &QPushButton::clicked, this, [target, request] {
        if (target)
            target->answerPairing(request, false);
    });
    connect(allow, &QPushButton::clicked, this, [target, request] {
        if (target)
            target->answerPairing(request, true);
    });
    line->addWidget(refuse, 0, Qt::AlignVCenter);
    line->addWidget(allow, 0, Qt::AlignVCenter);
    // The connection is the key for matching at the next refresh(), and the age label is handed
    // out so that its text can be renewed without making the card again.
    return Row{request.connection, card, age};
}

bool PairingPane::showsEmptyState() const
{
    return m_stack->currentIndex() == 0;
}

QString PairingPane::footer() const
{
    return m_footer->text();
}

QList<QWidget *> PairingPane::cards() const
{
    QList<QWidget *> cards;
    for (int i = 0; i < m_cards->count(); ++i) {
        // The trailing stretch is a layout item without a widget and is skipped here, so the
        // result holds the cards alone, from top to bottom.
        if (QWidget *card = m_cards->itemAt(i)->widget())
            cards.append(card);
    }
    return cards;
}

} // namespace brevastol

#include "moc_PairingPane.cpp"
