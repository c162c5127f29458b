#pragma once

#include "Server/ServerStatusFigures.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QToolButton;
class QVBoxLayout;

namespace brevastol {

class ApplicationDialogs;
class ServerStatusPane;
class ServerStatusSource;
class SoundOutput;

// The content of the server's status window: a tinted head with the server's name, its
// address to copy, its version and two live figures; a sidebar of eight panes with the
// count of waiting pairing requests; and the chosen pane. Each new pairing request brings
// the pairing pane forward once and sounds once, wherever the operator was.
class ServerStatusView : public QWidget {
    Q_OBJECT
public:
    using Pane = ServerStatusFigures::Pane;

    // The dialogs ask the operator's questions (releasing a lock); the sound output plays
    // the knock. Either may be missing: then nothing is asked (and nothing released) or heard.
    ServerStatusView(ServerStatusSource &source, std::shared_ptr<ApplicationDialogs> dialogs,
                     std::shared_ptr<SoundOutput> sounds, QWidget *parent = nullptr);
    ~ServerStatusView() override;

    Pane pane() const { return m_pane; }
    // Shows the pane, made afresh.
    void setPane(Pane pane);
    ServerStatusPane *currentPane() const { return m_current; }
    qint64 shownKnocks() const { return m_shownKnocks; }
    bool copiedRecently() const { return m_copiedRecently; }
    // Puts the text on the clipboard and shows the check mark for a moment.
    void copy(const QString &text);

    // What the head and the sidebar show, for the window's tests.
    QToolButton *copyButton() const { return m_copy; }
    QString addressShown() const;
    QString headFigure(int index) const;
    QString headLabel(int index) const;
    int pairingBadge() const;
    QString messageShown() const;

    // How long the check mark stays after a copy.
    static constexpr int copiedMilliseconds = 1500;

private:
    void buildHead(QVBoxLayout *column);
    QWidget *buildSidebar();
    void refresh();
    void refreshAddress();
    void refreshCopyMark();
    void reactToKnocks();
    void playKnock();

    QPointer<ServerStatusSource> m_source;
    std::shared_ptr<ApplicationDialogs> m_dialogs;
    std::shared_ptr<SoundOutput> m_sounds;
    std::optional<quint64> m_knockSound;

    Pane m_pane = Pane::overview;
    qint64 m_shownKnocks = 0;
    qint64 m_lastKnocks = 0;
    bool m_copiedRecently = false;

    QLabel *m_name = nullptr;
    QLabel *m_address = nullptr;
    QToolButton *m_copy = nullptr;
    QLabel *m_dot = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_figures[2] = {};
    QLabel *m_figureLabels[2] = {};
    QLabel *m_message = nullptr;
    QListWidget *m_sidebar = nullptr;
    QVBoxLayout *m_content = nullptr;
    ServerStatusPane *m_current = nullptr;
    QList<Reachability::Address> m_menuAddresses;
    quint16 m_menuPort = 0;
};

} // namespace brevastol
