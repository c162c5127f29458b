#pragma once

#include <QPointer>
#include <QWidget>

namespace brevastol {

class ServerStatusSource;

// One pane of the server's status window over the window's source. It draws the
// source's present state when made and again whenever the source changes; once the
// source is gone (the server is being rebuilt after a restore) it neither draws nor acts.
class ServerStatusPane : public QWidget {
    Q_OBJECT
public:
    // None once the source is gone.
    ServerStatusSource *source() const { return m_source.data(); }
    // Draws the source's present state.
    virtual void refresh() = 0;

protected:
    ServerStatusPane(ServerStatusSource &source, QWidget *parent);

private:
    QPointer<ServerStatusSource> m_source;
};

} // namespace brevastol
