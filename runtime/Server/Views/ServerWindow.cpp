#include "Server/Views/ServerWindow.h"

#include "Server/ServerHost.h"
#include "Support/RuntimeText.h"

#include <QAction>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

QLabel *wrappingLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ServerWindow::ServerWindow(const QString &applicationName, std::function<void()> quit, QWidget *parent)
    : QMainWindow(parent)
{
    QMenu *menu = menuBar()->addMenu(applicationName);
    QAction *quitAction = menu->addAction(QStringLiteral("Quit ") + applicationName);
    quitAction->setShortcut(QKeySequence::Quit);
    connect(quitAction, &QAction::triggered, this, [quit = std::move(quit)] {
        if (quit)
            quit();
    });

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(6);

    m_title = new QLabel(content);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);
    m_subtitle = new QLabel(content);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_subtitle);
    layout->addSpacing(10);
    m_address = wrappingLabel(content);
    layout->addWidget(m_address);
    m_message = wrappingLabel(content);
    QPalette warning = m_message->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x3a, 0x2e));
    m_message->setPalette(warning);
    layout->addWidget(m_message);

    auto *line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addSpacing(8);
    layout->addWidget(line);
    layout->addSpacing(8);

    m_pairingHeading = new QLabel(content);
    QFont headingFont = m_pairingHeading->font();
    headingFont.setBold(true);
    m_pairingHeading->setFont(headingFont);
    layout->addWidget(m_pairingHeading);
    m_requests = new QWidget(content);
    m_requestRows = new QVBoxLayout(m_requests);
    m_requestRows->setContentsMargins(0, 4, 0, 0);
    m_requestRows->setSpacing(8);
    layout->addWidget(m_requests);
    layout->addStretch(1);

    setCentralWidget(content);
    setMinimumSize(460, 300);
    resize(560, 360);
}

void ServerWindow::bind(ServerHost &host)
{
    disconnect(m_changed);
    m_host = &host;
    m_changed = connect(&host, &ServerHost::changed, this, &ServerWindow::refresh);
    connect(&host, &QObject::destroyed, this, &ServerWindow::refresh, Qt::QueuedConnection);
    refresh();
}

void ServerWindow::clearRequests()
{
    // A row may be the one whose button is being clicked right now.
    while (QLayoutItem *item = m_requestRows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    m_shownRequests.clear();
}

void ServerWindow::refresh()
{
    if (!m_host) {
        clearRequests();
        m_subtitle->clear();
        m_address->setText(T(QStringLiteral("The server is starting again…")));
        m_message->hide();
        m_pairingHeading->clear();
        return;
    }
    ServerHost &host = *m_host;
    setWindowTitle(host.displayName());
    m_title->setText(host.displayName());
    m_subtitle->setText(host.subtitle());
    const std::optional<QString> address = host.addressText();
    m_address->setText(address ? T(QStringLiteral("Clients reach this server at %@."), *address)
                               : T(QStringLiteral("Clients reach this server on port %@."), QString::number(host.port())));
    m_message->setText(host.message().value_or(QString()));
    m_message->setVisible(host.message().has_value() && !host.message()->isEmpty());

    const QList<ServerHost::PairingRequest> &requests = host.pairingRequests();
    m_pairingHeading->setText(requests.isEmpty() ? T(QStringLiteral("No device is asking to pair."))
                                                 : T(QStringLiteral("Devices asking to pair")));
    // The rows are made again only when the requests change, so a button being pressed
    // while the host ticks stays where it is.
    QList<quint64> shown;
    for (const ServerHost::PairingRequest &request : requests)
        shown.append(request.connection);
    if (shown == m_shownRequests)
        return;
    clearRequests();
    m_shownRequests = shown;
    for (const ServerHost::PairingRequest &request : requests) {
        auto *row = new QWidget(m_requests);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(request.name, row);
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        // The code is what the operator compares with the device's screen: large and apart.
        auto *code = new QLabel(request.formattedCode(), row);
        code->setTextFormat(Qt::PlainText);
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont codeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        codeFont.setPointSizeF(font().pointSizeF() * 1.6);
        codeFont.setBold(true);
        code->setFont(codeFont);
        texts->addWidget(code);
        auto *hint = new QLabel(T(QStringLiteral("Allow it only when the device shows the same code.")), row);
        hint->setWordWrap(true);
        hint->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(hint);
        rowLayout->addLayout(texts, 1);
        auto *refuse = new QPushButton(T(QStringLiteral("Refuse")), row);
        auto *allow = new QPushButton(T(QStringLiteral("Allow")), row);
        allow->setDefault(true);
        rowLayout->addWidget(refuse, 0, Qt::AlignVCenter);
        rowLayout->addWidget(allow, 0, Qt::AlignVCenter);
        const QPointer<ServerHost> target = m_host;
        connect(refuse, &QPushButton::clicked, this, [target, request] {
            if (target)
                target->answerPairing(request, false);
        });
        connect(allow, &QPushButton::clicked, this, [target, request] {
            if (target)
                target->answerPairing(request, true);
        });
        m_requestRows->addWidget(row);
    }
}

} // namespace brevastol
