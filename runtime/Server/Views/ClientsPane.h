#pragma once

#include "Server/Views/ServerStatusPane.h"

#include <QList>
#include <optional>

class QLabel;
class QStackedWidget;

namespace brevastol {

class ClientsPicture;
class RequestRowsView;

// The connected clients as a live picture of desks wired to the server and, under it,
// the chosen desk's name, address, totals and requests of the last minute.
class ClientsPane : public ServerStatusPane {
    Q_OBJECT
public:
    explicit ClientsPane(ServerStatusSource &source, QWidget *parent = nullptr);
    void refresh() override;

    ClientsPicture *picture() const { return m_picture; }
    // The placeholder's text while no chosen desk is connected, else none.
    std::optional<QString> placeholder() const;
    // The chosen desk's head: name, address, then the four figures as value and label.
    QStringList detailTexts() const;
    RequestRowsView *detailRows() const { return m_rows; }
    bool showsNothingInTheLastMinute() const;

private:
    ClientsPicture *m_picture = nullptr;
    QStackedWidget *m_detailArea = nullptr;
    QLabel *m_placeholder = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_address = nullptr;
    QList<QLabel *> m_factValues;
    QList<QLabel *> m_factLabels;
    QStackedWidget *m_actions = nullptr;
    QLabel *m_nothing = nullptr;
    RequestRowsView *m_rows = nullptr;
};

} // namespace brevastol
