/*
 * Shows the client's connection progress as one fixed-size window: a head on top and, below it,
 * one of five pages in a stack. The pages are built once in the constructor; after that refresh()
 * reads the controller's state on each stateChanged, fills in the texts and brings the matching
 * page forward. Control runs the other way through the buttons, the server list and the address
 * field, which call the controller and change no page themselves. So what is on screen follows the
 * controller's state, and the handlers check that the controller still exists before using it.
 */
#include "Client/Views/ClientConnectView.h"

#include "Kit/EditorTint.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/BusyIndicator.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EditorSymbolTile.h"
#include "Kit/Views/SymbolImage.h"
#include "Client/ClientBootController.h"
#include "Wire/SecureChannel.h"
#include "Support/RuntimeText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace brevastol {

namespace {

using State = ClientBootController::State;

// The head's ground, with the tint along its bottom edge.
class HeadBar : public QWidget {
protected:
    // The ground is filled first and the tint strip painted over its last tintBarHeight rows, so
    // the order of the two fills matters. makeHead() keeps the strip clear by adding the same
    // height to its bottom margin.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), EditorShell::material(palette()));
        QColor line = EditorTint::server();
        line.setAlphaF(float(EditorShell::tintBarStrength));
        painter.fillRect(QRect(0, height() - EditorShell::tintBarHeight, width(), EditorShell::tintBarHeight), line);
    }
};

// The new label has no parent and so no window yet, which is why the pixel ratio is taken from the
// owner, a widget that belongs to the view. The layout the label is added to takes ownership of
// it.
QLabel *symbolLabel(const QString &name, int side, const QColor &color, QWidget *owner)
{
    auto *label = new QLabel;
    const qreal ratio = owner->devicePixelRatioF();
    label->setPixmap(QPixmap::fromImage(SymbolImage::image(name, QSize(side, side), color, ratio)));
    label->setFixedSize(side, side);
    return label;
}

// Makes a label whose text is taken literally. Names and messages arrive at run time, and with
// Qt's default format a text that looks like markup would be rendered as rich text. The colour
// goes into a copy of the label's own palette, so its other roles stay as they were.
QLabel *textLabel(const QString &text, LookFont::TextStyle style, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LookFont::style(style).qfont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// One server of the list: compatible ones are chosen by a click on the row, the others say
// why not and offer the update where the controller allows it.
QWidget *serverRow(const ServerDiscovery::Found &server, bool compatible, bool offersUpdate,
                   const std::function<void()> &update, QWidget *owner)
{
    const LookColors colors = LookColors::from(owner->palette());
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    layout->addWidget(symbolLabel(QStringLiteral("server.rack"), 18, compatible ? colors.accent : colors.tertiaryLabel, owner),
                      0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(textLabel(server.displayName, LookFont::TextStyle::body, compatible ? colors.label : colors.tertiaryLabel));
    // The version is shown for information only; whether the row counts as compatible was decided
    // by the caller from the fingerprint.
    if (!compatible) {
        QLabel *why = textLabel(QStringLiteral("Different build (server version ") + server.version
                                    + QStringLiteral(") — update this application to match."),
                                LookFont::TextStyle::caption, colors.tertiaryLabel);
        why->setWordWrap(true);
        lines->addWidget(why);
    }
    layout->addLayout(lines, 1);
    // Both conditions are needed: a compatible server never gets the button, and an incompatible
    // one shows just its explanation when updates are not offered.
    if (!compatible && offersUpdate) {
        auto *button = new QPushButton(T(QStringLiteral("Update from this server…")));
        button->setFont(LookFont::style(LookFont::TextStyle::callout).qfont());
        // The row is the context of the connection, so the callback is disconnected when the row
        // is destroyed on the next refill.
        QObject::connect(button, &QPushButton::clicked, row, update);
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace

// The order matters: refresh() writes into labels and switches to pages that the make functions
// create, so all five must exist and be in the stack before it first runs.
ClientConnectView::ClientConnectView(ClientBootController &controller, const QString &applicationName, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    // The fixed size is also what lets fillServers() compute the width of its hint from
    // contentWidth without asking the laid-out list.
    setFixedSize(contentWidth, contentHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHead(applicationName));

    m_pages = new QStackedWidget;
    // Both waiting pages come from the same function; each call hands back its own line label
    // through the reference argument, so refresh() can set the two texts separately.
    m_searching = makeWaiting(m_searchingLine);
    m_connecting = makeWaiting(m_connectingLine);
    m_picker = makePicker();
    m_codeSheet = makeCodeSheet();
    m_failure = makeFailure();
    for (QWidget *page : {m_searching, m_connecting, m_picker, m_codeSheet, m_failure})
        m_pages->addWidget(page);
    layout->addWidget(m_pages, 1);

    connect(&controller, &ClientBootController::stateChanged, this, &ClientConnectView::refresh);
    // The signal reports only later changes, so the state the controller is already in has to be
    // shown here.
    refresh();
}

QWidget *ClientConnectView::makeHead(const QString &applicationName)
{
    auto *head = new HeadBar;
    auto *row = new QHBoxLayout(head);
    // The bottom margin is larger by the height of the tint strip, so that the content does not
    // lie on it.
    row->setContentsMargins(EditorShell::sidePadding, EditorShell::headerPadding, EditorShell::sidePadding,
                            EditorShell::headerPadding + EditorShell::tintBarHeight);
    row->setSpacing(EditorShell::headerSpacing);
    row->addWidget(new EditorSymbolTile(QStringLiteral("point.3.connected.trianglepath.dotted"), EditorTint::server()),
                   0, Qt::AlignVCenter);
    const LookColors colors = LookColors::from(palette());
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(textLabel(applicationName, LookFont::TextStyle::headline, colors.label));
    lines->addWidget(textLabel(T(QStringLiteral("Connecting to the server")), LookFont::TextStyle::caption,
                               colors.secondaryLabel));
    row->addLayout(lines, 1);
    return head;
}

// Builds a spinner above an empty, wrapping line and stores that line in the caller's pointer. The
// stretches above and below keep the pair centred however many lines the text takes.
QWidget *ClientConnectView::makeWaiting(QLabel *&line)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new BusyIndicator(22), 0, Qt::AlignHCenter);
    line = textLabel(QString(), LookFont::TextStyle::body, LookColors::from(palette()).secondaryLabel);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch(1);
    return page;
}

QWidget *ClientConnectView::makePicker()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_servers = new QListWidget;
    m_servers->setFrameShape(QFrame::NoFrame);
    // A click acts at once, so there is no selection to keep. Without focus of its own, the list
    // also leaves the keyboard in the address field when it is clicked.
    m_servers->setSelectionMode(QAbstractItemView::NoSelection);
    m_servers->setFocusPolicy(Qt::NoFocus);
    m_servers->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_servers->setSpacing(2);
    m_servers->setContentsMargins(8, 8, 8, 8);
    m_servers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The clicked row is turned into a server by position, which works because fillServers() adds
    // one item per server in the order of the list. The bounds check also covers the hint shown
    // for an empty list: its row is 0 and the size is 0, so 0 < 0 fails and nothing is chosen.
    connect(m_servers, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!m_controller || m_controller->state().kind != State::Kind::choosing)
            return;
        const qsizetype index = m_servers->row(item);
        const QList<ServerDiscovery::Found> &servers = m_controller->state().servers;
        if (index >= 0 && index < servers.size())
            m_controller->choose(servers.at(index));
    });
    column->addWidget(m_servers, 1);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, LookColors::from(palette()).separator);
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    m_address = new QLineEdit;
    m_address->setPlaceholderText(T(QStringLiteral("Address, e.g. 192.168.1.20:53000")));
    m_address->setClearButtonEnabled(false);
    row->addWidget(m_address, 1);
    m_connect = new QPushButton(T(QStringLiteral("Connect")));
    m_connect->setEnabled(false);
    row->addWidget(m_connect);
    // Exactly as typed: the controller answers a text that is no address itself.
    const auto connectTyped = [this] {
        if (m_controller)
            m_controller->connectManually(m_address->text());
    };
    // The button starts disabled to match the empty field, since textChanged has not fired yet.
    // Any character enables it, even a space; whether the text is an address is left to the
    // controller.
    connect(m_address, &QLineEdit::textChanged, m_connect, [this](const QString &text) { m_connect->setEnabled(!text.isEmpty()); });
    // Return does not go through the button, so its enabled state plays no part here.
    connect(m_address, &QLineEdit::returnPressed, this, connectTyped);
    connect(m_connect, &QPushButton::clicked, this, connectTyped);
    column->addWidget(bar);
    return page;
}

// Builds the page for both halves of pairing, before and after the user confirms the code.
// refresh() swaps the sentence and hides the confirm button; the code and Cancel stay throughout.
QWidget *ClientConnectView::makeCodeSheet()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("link.badge.plus"), 30, EditorTint::server(), this), 0, Qt::AlignHCenter);
    // The style is a copy, so the heavier weight applies to this title alone. It has to be set
    // before qfont() makes the font.
    LookFont titleFont = LookFont::style(LookFont::TextStyle::title3);
    titleFont.weight = FontWeight::semibold;
    auto *title = new QLabel(T(QStringLiteral("Pairing with the server")));
    title->setFont(titleFont.qfont());
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    m_code = new QLabel;
    QFont codeFont = LookFont::monospaced(34, FontWeight::bold).qfont();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    m_code->setFont(codeFont);
    m_code->setAlignment(Qt::AlignHCenter);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_code);

    auto *waiting = new QHBoxLayout;
    waiting->setSpacing(8);
    waiting->addStretch(1);
    waiting->addWidget(new BusyIndicator(14), 0, Qt::AlignVCenter);
    m_codeLine = textLabel(QString(), LookFont::TextStyle::callout, LookColors::from(palette()).secondaryLabel);
    m_codeLine->setWordWrap(true);
    // Wide enough for the sentence to take two lines rather than a narrow column.
    m_codeLine->setFixedWidth(320);
    waiting->addWidget(m_codeLine, 0, Qt::AlignVCenter);
    waiting->addStretch(1);
    column->addLayout(waiting);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(T(QStringLiteral("Cancel")));
    m_confirm = new QPushButton(T(QStringLiteral("The Codes Match")));
    // A default button is also pressed by Return while it has the focus, which refresh() gives it
    // as long as the code is unconfirmed.
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    buttons->addStretch(1);
    column->addSpacing(4);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->cancelPairing();
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->confirmCode();
    });
    // The shortcut belongs to the page and works only while the focus is on it or inside it, so
    // Escape does not cancel a pairing from the other pages. It clicks the Cancel button, which
    // keeps a single path to cancelPairing().
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_cancel, &QPushButton::click);
    return page;
}

// The message is left empty here and set by refresh() from the state. The button only starts a new
// search; the page changes when the controller reports its new state.
QWidget *ClientConnectView::makeFailure()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle"), 28,
                                  LookColors::from(palette()).hue(LookColors::Hue::orange), this),
                      0, Qt::AlignHCenter);
    m_failureText = textLabel(QString(), LookFont::TextStyle::body, LookColors::from(palette()).label);
    m_failureText->setAlignment(Qt::AlignHCenter);
    m_failureText->setWordWrap(true);
    column->addWidget(m_failureText);
    m_lookAgain = new QPushButton(T(QStringLiteral("Look again")));
    connect(m_lookAgain, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->beginSearch();
    });
    column->addWidget(m_lookAgain, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Rebuilds the whole list from the current state instead of updating rows, so a row's position
// keeps matching its server's index. It uses the controller without a check, so it must be called
// after one, as refresh() does.
void ClientConnectView::fillServers()
{
    m_servers->clear();
    const QList<ServerDiscovery::Found> &servers = m_controller->state().servers;
    if (servers.isEmpty()) {
        auto *item = new QListWidgetItem(m_servers);
        item->setFlags(Qt::NoItemFlags);
        QLabel *hint = textLabel(QStringLiteral("No server found yet. It may be on another network — its address is "
                                                "shown in the server's own window."),
                                 LookFont::TextStyle::body, LookColors::from(palette()).secondaryLabel);
        hint->setWordWrap(true);
        hint->setContentsMargins(10, 8, 10, 8);
        // The list's width is the window's, less its margins and the row spacing; the
        // viewport may not be laid out yet when the first choice arrives.
        hint->setFixedWidth(contentWidth - 2 * 8 - 2 * m_servers->spacing() - 2);
        // A list item does not take its size from the widget laid over it, so the height of the
        // wrapped text is worked out here. With a spacing of 2 the width is contentWidth less 16,
        // 4 and 2, that is contentWidth - 22, and the height is the one the text needs at that
        // width.
        item->setSizeHint(QSize(hint->width(), hint->heightForWidth(hint->width())));
        m_servers->setItemWidget(item, hint);
        return;
    }
    // Asked once per refill, so all rows of one list agree on whether updates are offered.
    const bool offersUpdate = m_controller->canUpdate();
    for (const ServerDiscovery::Found &server : servers) {
        // Compatibility is judged against the fingerprint this client expects, not by comparing
        // the version text that the row displays.
        const bool compatible = server.matches(m_controller->expectedFingerprint());
        auto *item = new QListWidgetItem(m_servers);
        item->setFlags(compatible ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        item->setToolTip(server.id());
        // The callback outlives this call, so it holds a guarded pointer that turns null when the
        // controller is destroyed, and its own copy of the server, because the list in the state
        // may have changed by the time of the click.
        const QPointer<ClientBootController> controller = m_controller;
        QWidget *row = serverRow(
            server, compatible, offersUpdate,
            [controller, server] {
                if (controller)
                    controller->updateFromServer(server);
            },
            this);
        if (compatible)
            row->setCursor(Qt::PointingHandCursor);
        // The item needs the row's size explicitly, or the list would give it the height of an
        // empty entry and cut the row off.
        item->setSizeHint(row->sizeHint());
        m_servers->setItemWidget(item, row);
    }
}

// Brings the window in line with the controller's state and can be called repeatedly. Each case
// fills its page before showing it, so old text does not appear first. If the controller is gone,
// the last page simply stays.
void ClientConnectView::refresh()
{
    if (!m_controller)
        return;
    // The meaning of state.text depends on the kind: the name put in quotes while connecting, the
    // code while pairing, the message after a failure.
    const State &state = m_controller->state();
    switch (state.kind) {
    case State::Kind::searching:
        m_searchingLine->setText(T(QStringLiteral("Looking for the server on this network…")));
        m_pages->setCurrentWidget(m_searching);
        return;
    case State::Kind::connecting:
        m_connectingLine->setText(T(QStringLiteral("Connecting to “%@”…"), state.text));
        m_pages->setCurrentWidget(m_connecting);
        return;
    case State::Kind::choosing:
        // This runs again on each change reported while choosing. Only the list is rebuilt; the
        // address field is left alone, so a half-typed address survives.
        fillServers();
        m_pages->setCurrentWidget(m_picker);
        m_address->setFocus();
        return;
    case State::Kind::showingCode:
        m_code->setText(SecureChannel::Pairing::grouped(state.text));
        m_codeLine->setText(state.codeConfirmed
                                ? T(QStringLiteral("Waiting for the server — allow it there if it shows the same code."))
                                : T(QStringLiteral("Check that the server shows the same code, then confirm it here and allow it there.")));
        // Set in both directions, because the page is reused: a second pairing must get back the
        // button that the first one hid.
        m_confirm->setVisible(!state.codeConfirmed);
        m_pages->setCurrentWidget(m_codeSheet);
        // Once the code is confirmed the button is hidden, so it must not be given the focus.
        if (!state.codeConfirmed)
            m_confirm->setFocus();
        return;
    case State::Kind::failed:
        m_failureText->setText(state.text);
        m_pages->setCurrentWidget(m_failure);
        m_lookAgain->setFocus();
        return;
    }
}

// Names the page actually on screen, using the names of the state kinds: the picker answers
// "choosing", for example. It compares widgets and does not ask the controller, so it still
// answers after the controller is gone. The failure page has no test of its own and is what
// remains, so a new page needs its own branch above the last return.
QString ClientConnectView::pageName() const
{
    QWidget *current = m_pages->currentWidget();
    if (current == m_searching)
        return QStringLiteral("searching");
    if (current == m_picker)
        return QStringLiteral("choosing");
    if (current == m_codeSheet)
        return QStringLiteral("showingCode");
    if (current == m_connecting)
        return QStringLiteral("connecting");
    return QStringLiteral("failed");
}

} // namespace brevastol

#include "moc_ClientConnectView.cpp"
