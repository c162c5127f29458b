/*
 * Lays out a scrolling column of chart cards, a grid of six facts and a list of slow queries, all
 * filled from one status source. The constructor makes the widgets without figures and ends with
 * refresh(), which also serves every later update. Cards and fact labels stay and are given new
 * values at each call; only the slow-query rows are deleted and made again, and only when their
 * texts changed. m_shownSlowest keeps those texts, both for that comparison and as the answer of
 * slowQueryTexts().
 */
#include "Server/Views/OverviewPane.h"

#include "Kit/Views/ReportViewKit.h"
#include "Server/ServerStatusFigures.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/StatusCards.h"
#include "Server/Views/StatusViewKit.h"
#include "Support/RuntimeText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brevastol {

namespace {
using Style = LookFont::TextStyle;
using Tone = ReportViewKit::Tone;
namespace Figures = ServerStatusFigures;

// Equal stretch factors share the width evenly between the two cards. The layout has no parent
// until the caller adds it to the column.
QHBoxLayout *cardRow(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}
} // namespace

OverviewPane::OverviewPane(ServerStatusSource &source, QWidget *parent) : ServerStatusPane(source, parent)
{
    QVBoxLayout *column = StatusViewKit::scrollingColumn(this, 18);
    QWidget *content = column->parentWidget();
    m_requests = new SparklineCard(content);
    m_answerTime = new SparklineCard(content);
    column->addLayout(cardRow(m_requests, m_answerTime));
    m_lane = new LaneCard(content);
    m_connections = new SparklineCard(content);
    column->addLayout(cardRow(m_lane, m_connections));
    m_minutes = new MinuteBarsCard(content);
    column->addWidget(m_minutes);
    m_laneHistory = new LaneHistoryCard(content);
    column->addWidget(m_laneHistory);
    m_memory = new MemoryCard(content);
    column->addWidget(m_memory);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < 6; ++i) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(1);
        QLabel *label = StatusViewKit::heading(QString(), content);
        QLabel *value = ReportViewKit::label(QString(), Style::callout, Tone::primary, FontWeight::regular, content);
        value->setTextFormat(Qt::PlainText);
        cell->addWidget(label);
        cell->addWidget(value);
        // Facts run left to right, then down: i = 3 gives row 1, column 1. factTexts() follows the
        // same order.
        grid->addLayout(cell, i / 2, i % 2, Qt::AlignLeft | Qt::AlignTop);
        // Both lists grow together, so one index finds the label and the value of the same cell.
        m_factLabels.append(label);
        m_factValues.append(value);
    }
    // Column 2 holds no cell. It takes the spare width and so keeps the two real columns together
    // at the left.
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);

    m_slowest = new QWidget(content);
    m_slowestRows = new QVBoxLayout(m_slowest);
    m_slowestRows->setContentsMargins(0, 0, 0, 0);
    m_slowestRows->setSpacing(6);
    m_slowestRows->addWidget(StatusViewKit::heading(T(QStringLiteral("SLOWEST QUERIES")), m_slowest));
    column->addWidget(m_slowest);
    column->addStretch(1);
    refresh();
}

void OverviewPane::refresh()
{
    ServerStatusSource *source = this->source();
    if (!source)
        return;
    // Read once, so that the rate, the answer times and the busy share are worked out for the same
    // moment.
    const QDateTime now = source->now();
    const ServerStatistics::Snapshot &snapshot = source->snapshot();
    m_requests->setValues(QStringLiteral("Requests / s"), Figures::requestRateCurve(snapshot, now),
                          Figures::requestsPerSecondText(snapshot, now));
    m_answerTime->setValues(QStringLiteral("Answer time"), Figures::answerTimeCurve(snapshot, now),
                            Figures::answerTimeText(snapshot));
    // One percentage feeds the card's figure, its text and its mood, so the three cannot disagree.
    const double busy = Figures::laneBusyPercent(snapshot, now);
    m_lane->setValues(busy, Figures::laneBusyText(busy), Figures::laneBusyMood(busy));
    m_connections->setValues(QStringLiteral("Connections"), source->connectionsCurve(),
                             Figures::integerText(snapshot.connections.size()));
    m_minutes->setValues(QStringLiteral("Requests — last 30 minutes"), source->requestsPerMinuteLive());
    m_laneHistory->setValues(source->laneBusyPerMinuteLive(), source->laneBusyPeakPerMinuteLive());
    m_memory->setValues(source->memoryPerMinuteLive(), source->memoryNow(), source->memoryTrend());

    const QList<Figures::Fact> facts = Figures::overviewFacts(*source);
    // Stops at the shorter of the two lists: a fact beyond the sixth is not shown, and a cell
    // without a fact keeps its text.
    for (qsizetype i = 0; i < facts.size() && i < m_factLabels.size(); ++i) {
        m_factLabels[i]->setText(facts[i].label.toUpper());
        m_factValues[i]->setText(facts[i].value);
    }
    refreshSlowest();
}

// Needs a live source: source() is used without a test here, because refresh() has made that test
// before the call.
void OverviewPane::refreshSlowest()
{
    const LookColors colors = StatusViewKit::colors(this);
    QList<QStringList> texts;
    const QList<ServerStatistics::SlowQuery> &slowest = source()->snapshot().slowestQueries;
    // Four texts at fixed places: 0 the table, 1 the kind, 2 the rows, 3 the time. The labels
    // below pick them by these numbers.
    for (const ServerStatistics::SlowQuery &query : slowest)
        texts.append({query.table, query.kind, Figures::slowQueryRowsText(query.rows),
                      Figures::millisecondsText(query.milliseconds)});
    // Set before the comparison, because an empty first list equals the stored one and would
    // return with the section still showing its heading.
    m_slowest->setVisible(!texts.isEmpty());
    if (texts == m_shownSlowest)
        return;
    m_shownSlowest = texts;
    // The heading stays; the rows are made again.
    while (m_slowestRows->count() > 1) {
        // Index 1 each time: taking a row out moves the next one up to 1, while the heading stays
        // at 0.
        QLayoutItem *item = m_slowestRows->takeAt(1);
        // The layout item does not own its widget, so both are deleted. The rows hold only labels
        // and no button that could be in the middle of a click, so they can go at once.
        if (QWidget *row = item->widget())
            delete row;
        delete item;
    }
    // texts was filled from slowest in the same order, so i names the same query in both: the text
    // comes from one, the raw milliseconds for the colour from the other.
    for (qsizetype i = 0; i < slowest.size(); ++i) {
        auto *row = new QWidget(m_slowest);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel *table = ReportViewKit::label(texts[i][0], Style::callout, Tone::primary, FontWeight::medium, row);
        QLabel *kind = ReportViewKit::label(texts[i][1], Style::callout, Tone::secondary, FontWeight::regular, row);
        QLabel *rows = ReportViewKit::label(texts[i][2], Style::callout, Tone::tertiary, FontWeight::regular, row);
        QLabel *time = ReportViewKit::label(texts[i][3], Style::callout, Tone::secondary, FontWeight::regular, row);
        for (QLabel *label : {table, kind, rows, time})
            label->setTextFormat(Qt::PlainText);
        if (Figures::isSlow(slowest[i].milliseconds))
            ReportViewKit::setTextColor(time, StatusViewKit::orange(colors));
        line->addWidget(table);
        line->addWidget(kind);
        line->addWidget(rows);
        // The stretch pushes the time to the right edge, so the times line up whatever the length
        // of the names.
        line->addStretch(1);
        line->addWidget(time);
        m_slowestRows->addWidget(row);
    }
}

QStringList OverviewPane::factTexts() const
{
    QStringList texts;
    // Label and value alternate, so fact i has its label at 2i and its value at 2i + 1; the third
    // fact starts at index 4.
    for (qsizetype i = 0; i < m_factLabels.size(); ++i)
        texts << m_factLabels[i]->text() << m_factValues[i]->text();
    return texts;
}

QList<QStringList> OverviewPane::slowQueryTexts() const
{
    // Visibility is asked relative to the pane, so the list is also given while the pane is off
    // screen.
    return m_slowest->isVisibleTo(this) ? m_shownSlowest : QList<QStringList>();
}

} // namespace brevastol

#include "moc_OverviewPane.cpp"
