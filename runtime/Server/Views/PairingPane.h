#pragma once

#include "Server/Views/ServerStatusPane.h"

#include "Server/ServerStatusSource.h"

#include <QList>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brevastol {

class EmptyStateView;

// The devices asking to pair, each with the code it shows on its own screen, how long
// ago it asked, and the operator's two answers; "Refuse All" while two or more wait.
class PairingPane : public ServerStatusPane {
    Q_OBJECT
public:
    explicit PairingPane(ServerStatusSource &source, QWidget *parent = nullptr);
    void refresh() override;

    bool showsEmptyState() const;
    EmptyStateView *emptyState() const { return m_empty; }
    QPushButton *refuseAllButton() const { return m_refuseAll; }
    QString footer() const;
    // The cards, in the host's order.
    QList<QWidget *> cards() const;

private:
    QStackedWidget *m_stack = nullptr;
    EmptyStateView *m_empty = nullptr;
    QWidget *m_cardArea = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QLabel *m_footer = nullptr;
    QPushButton *m_refuseAll = nullptr;
    // One card per waiting request, in the host's order. A card stays while its request
    // waits: requests that come get one, those that go lose theirs, and the rest only have
    // their age moved on, so a flood of requests costs a card each rather than all of
    // them again, and a button being pressed stays where it is.
    struct Row {
        quint64 connection = 0;
        QWidget *card = nullptr;
        QLabel *age = nullptr;
    };
    Row makeRow(const ServerStatusSource::PairingRequest &request, const QDateTime &now);
    QList<Row> m_rows;
};

} // namespace brevastol
