#pragma once

#include "Server/Views/ServerStatusPane.h"

class QLabel;
class QStackedWidget;

namespace brevastol {

class RequestRowsView;

// The live log of the requests the server answered in the last two minutes, newest
// first, with how long ago each came, from which client, the command, its bytes and
// its answer time.
class ActivityPane : public ServerStatusPane {
    Q_OBJECT
public:
    explicit ActivityPane(ServerStatusSource &source, QWidget *parent = nullptr);
    void refresh() override;

    QString summary() const;
    QString placeholder() const;
    bool showsPlaceholder() const;
    RequestRowsView *rows() const { return m_rows; }

private:
    QLabel *m_summary = nullptr;
    QLabel *m_placeholder = nullptr;
    QStackedWidget *m_stack = nullptr;
    RequestRowsView *m_rows = nullptr;
};

} // namespace brevastol
