#pragma once

#include "Server/Views/ServerStatusPane.h"

#include <QList>
#include <QStringList>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace brevastol {

class LaneCard;
class LaneHistoryCard;
class MemoryCard;
class MinuteBarsCard;
class SparklineCard;

// The server's load at a glance: live cards for the last three minutes and ten seconds,
// the half-hour histories, six facts and the slowest queries.
class OverviewPane : public ServerStatusPane {
    Q_OBJECT
public:
    explicit OverviewPane(ServerStatusSource &source, QWidget *parent = nullptr);
    void refresh() override;

    SparklineCard *requestsCard() const { return m_requests; }
    SparklineCard *answerTimeCard() const { return m_answerTime; }
    SparklineCard *connectionsCard() const { return m_connections; }
    LaneCard *laneCard() const { return m_lane; }
    MinuteBarsCard *minutesCard() const { return m_minutes; }
    LaneHistoryCard *laneHistoryCard() const { return m_laneHistory; }
    MemoryCard *memoryCard() const { return m_memory; }
    // Label (in capitals) and value of each fact, row by row.
    QStringList factTexts() const;
    // Each slow query's texts, slowest first; empty when the list is not shown.
    QList<QStringList> slowQueryTexts() const;

private:
    void refreshSlowest();

    SparklineCard *m_requests = nullptr;
    SparklineCard *m_answerTime = nullptr;
    SparklineCard *m_connections = nullptr;
    LaneCard *m_lane = nullptr;
    MinuteBarsCard *m_minutes = nullptr;
    LaneHistoryCard *m_laneHistory = nullptr;
    MemoryCard *m_memory = nullptr;
    QList<QLabel *> m_factLabels;
    QList<QLabel *> m_factValues;
    QWidget *m_slowest = nullptr;
    QVBoxLayout *m_slowestRows = nullptr;
    QList<QStringList> m_shownSlowest;
};

} // namespace brevastol
