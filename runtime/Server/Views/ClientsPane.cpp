/*
 * Lays out a live picture of connected clients above a detail area and fills that area from the
 * source's current snapshot. The constructor builds the widgets once; after that refresh() writes
 * texts and rows and turns two stacked widgets, the outer one between placeholder and details, the
 * inner one between an empty note and the list of requests. The choice itself is held by the
 * picture: a change there signals refresh(), which reads the id back and looks it up anew. The
 * query methods read the widgets, so they answer for the last refresh that ran through and not for
 * the source as it stands now.
 */
#include "Server/Views/ClientsPane.h"

#include "Kit/Views/ReportViewKit.h"
#include "Server/ServerStatusFigures.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/ClientsPicture.h"
#include "Server/Views/RequestRowsView.h"
#include "Server/Views/StatusViewKit.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevastol {

namespace {
using Style = LookFont::TextStyle;
using Tone = ReportViewKit::Tone;
namespace Figures = ServerStatusFigures;

QLabel *centredLabel(QWidget *parent)
{
    QLabel *label = ReportViewKit::label(QString(), Style::callout, Tone::secondary, FontWeight::regular, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

ClientsPane::ClientsPane(ServerStatusSource &source, QWidget *parent) : ServerStatusPane(source, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(8, 0, 8, 0);
    m_picture = new ClientsPicture(source, this);
    pictureRow->addWidget(m_picture);
    column->addLayout(pictureRow);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    m_detailArea = new QStackedWidget(this);
    m_placeholder = centredLabel(this);
    // Added first and so page 0 of the outer stack; the detail widget added further down becomes
    // page 1. refresh() and placeholder() use these bare numbers, so the order of the two calls
    // must stay.
    m_detailArea->addWidget(m_placeholder);

    auto *detail = new QWidget(this);
    auto *detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(16, 10, 16, 10);
    head->setSpacing(10);
    auto *who = new QVBoxLayout;
    who->setSpacing(1);
    m_name = ReportViewKit::label(QString(), Style::headline, Tone::primary, FontWeight::bold, detail);
    // A QLabel left to itself guesses the format and would render a client name that looks like
    // markup.
    m_name->setTextFormat(Qt::PlainText);
    who->addWidget(m_name);
    m_address = ReportViewKit::label(QString(), Style::caption, Tone::secondary, FontWeight::regular, detail);
    m_address->setTextFormat(Qt::PlainText);
    m_address->setFont(StatusViewKit::monospaced(Style::caption));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    who->addWidget(m_address);
    head->addLayout(who);
    head->addStretch(1);
    // The two lists run in parallel: fact i goes to value i and label i. refresh() indexes them by
    // the facts it receives, so this count has to cover what Figures::clientDetailFacts returns.
    for (int i = 0; i < 4; ++i) {
        auto *fact = new QVBoxLayout;
        fact->setSpacing(0);
        QLabel *value = ReportViewKit::label(QString(), Style::callout, Tone::primary, FontWeight::semibold, detail);
        value->setAlignment(Qt::AlignRight);
        QLabel *label = ReportViewKit::label(QString(), Style::caption2, Tone::tertiary, FontWeight::regular, detail);
        label->setAlignment(Qt::AlignRight);
        fact->addWidget(value);
        fact->addWidget(label);
        head->addLayout(fact);
        m_factValues.append(value);
        m_factLabels.append(label);
    }
    detailColumn->addLayout(head);
    detailColumn->addWidget(ReportViewKit::divider(Qt::Horizontal, detail));
    m_actions = new QStackedWidget(detail);
    m_nothing = centredLabel(detail);
    m_nothing->setText(T(QStringLiteral("Nothing in the last minute.")));
    // Page 0 of the inner stack, with the scroll area as page 1; refresh() chooses by whether
    // there are rows.
    m_actions->addWidget(m_nothing);
    auto *scroll = new QScrollArea(detail);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() hands it to the scroll area, which then owns it.
    m_rows = new RequestRowsView(RequestRowsView::Kind::client);
    scroll->setWidget(m_rows);
    m_actions->addWidget(scroll);
    detailColumn->addWidget(m_actions, 1);
    m_detailArea->addWidget(detail);
    column->addWidget(m_detailArea, 1);

    // The slot takes no argument, so Qt drops the id the signal carries and refresh() asks the
    // picture for it.
    connect(m_picture, &ClientsPicture::chosenChanged, this, &ClientsPane::refresh);
    // Comes last, since it writes to widgets made all through the constructor.
    refresh();
}

// Turns the outer stack only after the page to be shown has its texts. Without a source it leaves
// everything as it was.
void ClientsPane::refresh()
{
    ServerStatusSource *source = this->source();
    if (!source)
        return;
    const ServerStatistics::Snapshot &snapshot = source->snapshot();
    // Points into the snapshot's own list, so it is used within this call and not kept.
    const ServerStatistics::ConnectionLoad *chosen = nullptr;
    if (const std::optional<quint64> id = m_picture->chosen()) {
        for (const ServerStatistics::ConnectionLoad &load : snapshot.connections) {
            if (load.id == *id)
                chosen = &load;
        }
    }
    // Reached with nothing chosen and also when the chosen client is no longer in the snapshot.
    // The picture keeps its choice in the second case, so the details return if the same id shows
    // up in a later snapshot.
    if (!chosen) {
        m_placeholder->setText(Figures::clientsPlaceholder(snapshot.connections.size()));
        m_detailArea->setCurrentIndex(0);
        return;
    }
    // One reading of the clock serves the figures, the window of samples and the rows, so their
    // times agree.
    const QDateTime now = source->now();
    m_name->setText(chosen->name);
    m_address->setText(chosen->address);
    const QList<Figures::Fact> facts = Figures::clientDetailFacts(*chosen, now);
    for (qsizetype i = 0; i < facts.size(); ++i) {
        m_factValues[i]->setText(facts[i].value);
        m_factLabels[i]->setText(facts[i].label);
    }
    QList<RequestRowsView::Row> rows;
    for (const ServerStatistics::RequestSample &sample : snapshot.actions(chosen->id, Figures::ringWindow, now))
        rows.append({sample.at, QString(), sample.command, sample.bytes, sample.milliseconds});
    m_rows->setRows(rows, now);
    m_actions->setCurrentIndex(rows.isEmpty() ? 0 : 1);
    m_detailArea->setCurrentIndex(1);
}

std::optional<QString> ClientsPane::placeholder() const
{
    if (m_detailArea->currentIndex() != 0)
        return std::nullopt;
    return m_placeholder->text();
}

QStringList ClientsPane::detailTexts() const
{
    // Values and labels alternate after the first two entries, which gives ten texts for four
    // facts. While the placeholder is up they still hold what the last details wrote.
    QStringList texts{m_name->text(), m_address->text()};
    for (qsizetype i = 0; i < m_factValues.size(); ++i)
        texts << m_factValues[i]->text() << m_factLabels[i]->text();
    return texts;
}

// Looks at the inner stack alone, so it keeps its last answer while the placeholder covers the
// details.
bool ClientsPane::showsNothingInTheLastMinute() const
{
    return m_actions->currentIndex() == 0;
}

} // namespace brevastol

#include "moc_ClientsPane.cpp"
