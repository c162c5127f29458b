#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace brevastol {

class ClientBootController;

// What the connect window shows: a head with the application's name, and below it the
// start-up controller's state: the search, the servers found with a field for a typed
// address, the pairing code, the connection being made, or what went wrong. It passes the
// user's choices to the controller and never talks to the network itself; the only thing
// it owns is the text of the address field, which stays while the list is away.
class ClientConnectView : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 440;
    static constexpr int contentHeight = 380;

    ClientConnectView(ClientBootController &controller, const QString &applicationName, QWidget *parent = nullptr);

    // Shows the controller's state; called on every change of it.
    void refresh();

    QLineEdit *addressField() const { return m_address; }
    QPushButton *connectButton() const { return m_connect; }
    QListWidget *serverList() const { return m_servers; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *lookAgainButton() const { return m_lookAgain; }
    // The page shown now: "searching", "choosing", "showingCode", "connecting" or "failed".
    QString pageName() const;

private:
    QWidget *makeHead(const QString &applicationName);
    QWidget *makeWaiting(QLabel *&line);
    QWidget *makePicker();
    QWidget *makeCodeSheet();
    QWidget *makeFailure();
    void fillServers();

    QPointer<ClientBootController> m_controller;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_searching = nullptr;
    QLabel *m_searchingLine = nullptr;
    QWidget *m_connecting = nullptr;
    QLabel *m_connectingLine = nullptr;
    QWidget *m_picker = nullptr;
    QListWidget *m_servers = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_connect = nullptr;
    QWidget *m_codeSheet = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_codeLine = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_failureText = nullptr;
    QPushButton *m_lookAgain = nullptr;
};

} // namespace brevastol
