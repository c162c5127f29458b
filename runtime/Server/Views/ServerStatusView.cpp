/*
 * Builds the head band, the message line, the sidebar and a place for one pane, and keeps the
 * head, the message and the pairing count in step with the source. A change signal leads to
 * refresh, which sets the texts, brings the address menu up to date and ends by comparing the
 * source's knock counter with the last one seen. Panes are made and replaced in setPane, reached
 * from the sidebar, from a knock or from outside, and follow the source through their own
 * connection. The source is held weakly, so code that runs later has to check that it still
 * exists.
 */
#include "Server/Views/ServerStatusView.h"

#include "Kit/EditorTint.h"
#include "Forms/Application/SoundOutput.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/ActivityPane.h"
#include "Server/Views/BackupsPane.h"
#include "Server/Views/ClientsPane.h"
#include "Server/Views/DatabasePane.h"
#include "Server/Views/DevicesPane.h"
#include "Server/Views/LocksPane.h"
#include "Server/Views/OverviewPane.h"
#include "Server/Views/PairingPane.h"
#include "Server/Views/StatusViewKit.h"
#include "Server/Views/StatusWindowIcon.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Style = LookFont::TextStyle;
namespace Figures = ServerStatusFigures;

const QUrl makerSite(QStringLiteral("https://brevastol.app"));
// Both roles lie above the range Qt keeps for itself. A row whose badge role was never set reads
// as 0 and so gets no capsule.
constexpr int badgeRole = Qt::UserRole + 1;
constexpr int paneRole = Qt::UserRole + 2;

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

// The tinted band across the top of the window.
class HeadBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
        gradient.setColorAt(0, QColor::fromRgbF(0.31f, 0.46f, 0.57f));
        gradient.setColorAt(0.5, EditorTint::server());
        gradient.setColorAt(1, QColor::fromRgbF(0.16f, 0.25f, 0.33f));
        painter.fillRect(rect(), gradient);
        // A one-pixel line closes the band at the bottom, black at 38 of 255, about 15 percent.
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 38));
    }
};

// The application's icon in the head, with its shadow.
class IconWell : public QWidget {
public:
    explicit IconWell(QWidget *parent) : QWidget(parent) { setFixedSize(60, 60); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The icon is 56 in a widget of 60, which leaves 2 at each side, 1 above and 3 below for
        // what is drawn around it.
        StatusWindowIcon::paint(painter, QRectF(2, 1, 56, 56), StatusViewKit::colors(this), 0.25, true);
    }
};

// The sidebar's rows, the pairing row with the count of waiting requests on a capsule.
class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 28));
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The ordinary row comes first, so that the capsule lies on top of its background and
        // selection.
        QStyledItemDelegate::paint(painter, option, index);
        const int badge = index.data(badgeRole).toInt();
        if (badge <= 0)
            return;
        const QString text = QString::number(badge);
        const QFont font = StatusViewKit::font(Style::caption, FontWeight::semibold);
        const QFontMetricsF metrics(font);
        const double height = metrics.height() + 2;
        // The capsule is never narrower than it is tall, so its round ends always fit. With a text
        // height of 14 it is 16 high, and digits 7 wide make it 19 wide for one digit and 26 for
        // two.
        const double width = std::max(height, metrics.horizontalAdvance(text) + 12);
        const QRectF capsule(option.rect.right() - 8 - width, option.rect.center().y() - height / 2 + 0.5, width, height);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const LookColors colors = LookColors::from(option.palette);
        // The painter is shared with the rows drawn after this one, so the pen, brush, font and
        // hint are put back at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? white(0.3) : colors.quaternaryLabel);
        painter->drawRoundedRect(capsule, height / 2, height / 2);
        painter->setFont(font);
        painter->setPen(selected ? QColor(Qt::white) : colors.secondaryLabel);
        painter->drawText(capsule, Qt::AlignCenter, text);
        painter->restore();
    }
};

// "Powered by Brevastol", opening the maker's site.
class PoweredBy : public QWidget {
public:
    explicit PoweredBy(QWidget *parent) : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(makerSite.toString());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 10);
        column->setSpacing(1);
        QLabel *by = ReportViewKit::label(T(QStringLiteral("Powered by")), Style::caption2, ReportViewKit::Tone::tertiary,
                                          FontWeight::regular, this);
        by->setFont(LookFont::system(9).qfont());
        by->setAlignment(Qt::AlignCenter);
        QLabel *name = ReportViewKit::label(QStringLiteral("Brevastol"), Style::caption, ReportViewKit::Tone::tertiary,
                                            FontWeight::semibold, this);
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(by);
        column->addWidget(name);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // As with a button, a press that is dragged off the widget before it is released opens
        // nothing.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        try {
            desktopHost()->openURL(makerSite);
        } catch (const BrevastolError &) {
            // Without a desktop the link simply leads nowhere.
        }
    }
};

// A palette with white text for the labels on the head band.
void paintWhite(QWidget *widget, double opacity)
{
    ReportViewKit::setTextColor(widget, white(opacity));
}

QLabel *whiteLabel(const QString &text, Style style, FontWeight weight, double opacity, QWidget *parent)
{
    QLabel *label = ReportViewKit::label(text, style, ReportViewKit::Tone::primary, weight, parent);
    // Plain text, so that a server name containing angle brackets shows as it is written instead
    // of being read as markup.
    label->setTextFormat(Qt::PlainText);
    paintWhite(label, opacity);
    return label;
}

} // namespace

// The last seen knock count starts at the source's present one, so knocks from before this view
// existed cause no reaction: with a source already at 3, the first refresh does nothing and only
// the step to 4 brings the pairing pane forward or sounds. The head and the sidebar have to be
// built before the first refresh, which writes into their labels and rows.
ServerStatusView::ServerStatusView(ServerStatusSource &source, std::shared_ptr<ApplicationDialogs> dialogs,
                                   std::shared_ptr<SoundOutput> sounds, QWidget *parent)
    : QWidget(parent), m_source(&source), m_dialogs(std::move(dialogs)), m_sounds(std::move(sounds)),
      m_lastKnocks(source.knocks())
{
    setMinimumSize(700, 460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHead(column);

    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setContentsMargins(16, 8, 16, 8);
    m_message->setFont(StatusViewKit::font(Style::callout));
    m_message->setAutoFillBackground(true);
    {
        // Auto-fill paints with the Window role, so a translucent orange there tints the line
        // while the window's own ground shows through.
        QPalette palette = m_message->palette();
        const LookColors colors = StatusViewKit::colors(this);
        QColor ground = StatusViewKit::orange(colors);
        ground.setAlphaF(0.14f);
        palette.setColor(QPalette::Window, ground);
        palette.setColor(QPalette::WindowText, colors.label);
        m_message->setPalette(palette);
    }
    m_message->hide();
    column->addWidget(m_message);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildSidebar());
    body->addWidget(ReportViewKit::divider(Qt::Vertical, this));
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_content, 1);
    column->addLayout(body, 1);

    // The view connects before it makes its first pane, so on a change its own refresh runs ahead
    // of that pane's.
    connect(&source, &ServerStatusSource::changed, this, [this] {
        if (m_source)
            refresh();
    });
    refresh();
    // The current pane is already the overview by default, but no widget exists yet, so this call
    // is not taken for a repeat.
    setPane(Pane::overview);
}

ServerStatusView::~ServerStatusView()
{
    // The sound is loaded only at the first knock that plays one, so there may be nothing to give
    // back.
    if (m_sounds && m_knockSound)
        m_sounds->release(*m_knockSound);
}

// The labels are made empty here; refresh fills them. The copy mark is set at the end because it
// needs the button to exist.
void ServerStatusView::buildHead(QVBoxLayout *column)
{
    auto *head = new HeadBand(this);
    auto *row = new QHBoxLayout(head);
    // The desktop draws the title bar above the window, so the band needs no room for it.
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);

    auto *identity = new QVBoxLayout;
    identity->setSpacing(3);
    m_name = whiteLabel(QString(), Style::title2, FontWeight::bold, 1, head);
    identity->addWidget(m_name);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *addressRow = new QHBoxLayout;
    addressRow->setSpacing(6);
    m_address = whiteLabel(QString(), Style::callout, FontWeight::regular, 0.85, head);
    m_address->setFont(StatusViewKit::monospaced(Style::callout));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressRow->addWidget(m_address);
    m_copy = new QToolButton(head);
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(QSize(14, 14));
    // With a menu, which is there for two or more addresses, a press opens it at once. Without one
    // the button clicks and the handler below copies the address itself.
    m_copy->setPopupMode(QToolButton::InstantPopup);
    m_copy->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 1px; } "
                                         "QToolButton::menu-indicator { image: none; width: 0; }"));
    connect(m_copy, &QToolButton::clicked, this, [this] {
        // The address is read at the moment of the click, so the copy holds the source's present
        // address and port.
        if (!m_copy->menu() && m_source) {
            if (const std::optional<QString> address = Figures::addressText(m_source->addresses(), m_source->port()))
                copy(*address);
        }
    });
    addressRow->addWidget(m_copy);
    line->addLayout(addressRow);
    m_dot = whiteLabel(QStringLiteral("·"), Style::callout, FontWeight::regular, 0.5, head);
    line->addWidget(m_dot);
    m_subtitle = whiteLabel(QString(), Style::callout, FontWeight::regular, 0.85, head);
    line->addWidget(m_subtitle);
    line->addStretch(1);
    identity->addLayout(line);
    row->addLayout(identity, 1);
    row->addSpacing(12);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(18);
    // Index 0 is the number of connections and index 1 the requests per second; refresh and the
    // accessors count on this order.
    for (int i = 0; i < 2; ++i) {
        auto *fact = new QVBoxLayout;
        fact->setSpacing(0);
        m_figures[i] = whiteLabel(QString(), Style::title3, FontWeight::semibold, 1, head);
        m_figures[i]->setAlignment(Qt::AlignRight);
        m_figureLabels[i] = whiteLabel(QString(), Style::caption2, FontWeight::regular, 0.7, head);
        m_figureLabels[i]->setAlignment(Qt::AlignRight);
        fact->addWidget(m_figures[i]);
        fact->addWidget(m_figureLabels[i]);
        facts->addLayout(fact);
    }
    row->addLayout(facts);
    row->addWidget(new IconWell(head));
    column->addWidget(head);
    refreshCopyMark();
}

// The list is filled in the order of allPanes, and a row number is turned into a pane, or a pane
// into a row number, through its position in that list. A row added, left out or sorted
// differently here would open the wrong pane and put the badge on the wrong row.
QWidget *ServerStatusView::buildSidebar()
{
    auto *sidebar = new QWidget(this);
    sidebar->setFixedWidth(168);
    sidebar->setAutoFillBackground(true);
    QPalette palette = sidebar->palette();
    const LookColors colors = StatusViewKit::colors(this);
    // The ground is set apart slightly from the window, lighter on a dark look and darker on a
    // light one. It goes into both Window and Base, so that the list and the space around it look
    // like one surface.
    const QColor ground = colors.isDark ? colors.windowBackground.lighter(112) : colors.windowBackground.darker(103);
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::Base, ground);
    sidebar->setPalette(palette);
    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    m_sidebar = new QListWidget(sidebar);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setIconSize(QSize(16, 16));
    m_sidebar->setItemDelegate(new SidebarDelegate(m_sidebar));
    m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->setPalette(palette);
    m_sidebar->setSpacing(1);
    for (const Pane pane : Figures::allPanes()) {
        auto *item = new QListWidgetItem(SymbolImage::icon(Figures::symbol(pane)), Figures::title(pane), m_sidebar);
        item->setData(paneRole, int(pane));
        item->setSizeHint(QSize(160, 28));
    }
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is current. A row that already matches the shown pane is
        // passed over, so the pane keeps its state.
        if (row >= 0 && row < Figures::allPanes().size() && Figures::allPanes()[row] != m_pane)
            setPane(Figures::allPanes()[row]);
    });
    column->addWidget(m_sidebar, 1);
    column->addWidget(new PoweredBy(sidebar));
    return sidebar;
}

void ServerStatusView::setPane(Pane pane)
{
    ServerStatusSource *source = m_source.data();
    // Choosing the pane that is already shown keeps its widget, along with whatever the operator
    // has done in it.
    if (m_current && m_pane == pane)
        return;
    m_pane = pane;
    {
        // Marking the row from code must not come back through currentRowChanged as if the
        // operator had chosen it.
        const QSignalBlocker quiet(m_sidebar);
        m_sidebar->setCurrentRow(int(Figures::allPanes().indexOf(pane)));
    }
    if (m_current) {
        // The pane may be the one whose button is being handled right now.
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    // With the source gone the row is still marked, but the content stays empty, since a pane
    // needs a living source to be made.
    if (!source)
        return;
    switch (pane) {
    case Pane::overview: m_current = new OverviewPane(*source, this); break;
    case Pane::activity: m_current = new ActivityPane(*source, this); break;
    case Pane::clients: m_current = new ClientsPane(*source, this); break;
    case Pane::devices: m_current = new DevicesPane(*source, this); break;
    case Pane::pairing: m_current = new PairingPane(*source, this); break;
    // The locks pane also gets the dialogs, as it has a question to ask before a lock is released.
    case Pane::locks: m_current = new LocksPane(*source, m_dialogs, this); break;
    case Pane::database: m_current = new DatabasePane(*source, this); break;
    case Pane::backups: m_current = new BackupsPane(*source, this); break;
    }
    m_content->addWidget(m_current);
}

// The source must exist, as it is used here without a check: the constructor has it by reference
// and the signal handler tests the pointer first.
void ServerStatusView::refresh()
{
    ServerStatusSource &source = *m_source;
    m_name->setText(source.displayName());
    m_subtitle->setText(source.subtitle());
    refreshAddress();
    const ServerStatistics::Snapshot &snapshot = source.snapshot();
    const qint64 connections = snapshot.connections.size();
    m_figures[0]->setText(Figures::integerText(connections));
    m_figureLabels[0]->setText(Figures::connectionsLabel(connections));
    m_figures[1]->setText(Figures::requestsPerSecondText(snapshot, source.now()));
    m_figureLabels[1]->setText(QStringLiteral("requests/s"));

    const std::optional<QString> &message = source.message();
    m_message->setText(message.value_or(QString()));
    // No message and an empty one are treated alike: the line is hidden and takes up no room.
    m_message->setVisible(message && !message->isEmpty());

    const int pairing = int(Figures::allPanes().indexOf(Pane::pairing));
    m_sidebar->item(pairing)->setData(badgeRole, int(source.pairingRequests().size()));
    // This comes last because it may replace the pane; by then the head and the badge already show
    // the new state.
    reactToKnocks();
}

// Covers three cases. Without an address it shows a short text in the ordinary font and hides the
// copy button; with one, the button copies directly; with two or more, the button carries a menu
// with an entry for each.
void ServerStatusView::refreshAddress()
{
    const QList<Reachability::Address> &addresses = m_source->addresses();
    const quint16 port = m_source->port();
    const std::optional<QString> address = Figures::addressText(addresses, port);
    m_address->setText(address.value_or(T(QStringLiteral("no network"))));
    paintWhite(m_address, address ? 0.85 : 0.7);
    m_address->setFont(address ? StatusViewKit::monospaced(Style::callout) : StatusViewKit::font(Style::callout));
    m_copy->setVisible(address.has_value());
    const std::optional<QString> help = Figures::addressHelp(addresses.size());
    m_address->setToolTip(help.value_or(QString()));
    m_copy->setToolTip(help.value_or(QString()));
    if (addresses.size() < 2) {
        // When the list shrinks to one address the menu has to go, or the button would open it
        // instead of copying. The remembered addresses are cleared too, so a later growth builds a
        // new menu.
        if (m_copy->menu()) {
            QMenu *menu = m_copy->menu();
            m_copy->setMenu(nullptr);
            menu->deleteLater();
        }
        m_menuAddresses.clear();
        return;
    }
    // A refresh comes with every change of the source, most of which leave the addresses alone.
    // Keeping the menu then avoids pulling it away while the operator has it open. A new port
    // alone is enough to rebuild, because the entries carry it.
    if (m_copy->menu() && addresses == m_menuAddresses && port == m_menuPort)
        return;
    m_menuAddresses = addresses;
    m_menuPort = port;
    auto *menu = new QMenu(m_copy);
    for (const Reachability::Address &entry : addresses) {
        const QString withPort = entry.withPort(port);
        // The text is captured by value, since the source's list may have changed by the time an
        // entry is chosen.
        menu->addAction(Figures::addressMenuTitle(entry, port), this, [this, withPort] { copy(withPort); });
    }
    // The button does not own its menu through setMenu. Without this each replaced menu would stay
    // alive as the button's child for as long as the button does.
    if (QMenu *old = m_copy->menu())
        old->deleteLater();
    m_copy->setMenu(menu);
}

void ServerStatusView::refreshCopyMark()
{
    m_copy->setIcon(SymbolImage::icon(m_copiedRecently ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                                      white(m_copiedRecently ? 1 : 0.75)));
}

void ServerStatusView::copy(const QString &text)
{
    try {
        desktopHost()->setClipboardText(text);
    } catch (const BrevastolError &) {
        // A clipboard that cannot be written reports nothing to the operator.
    }
    // The mark lasts 1500 ms from the earliest copy still pending: with copies at 0 and 1000 ms it
    // goes at 1500, half a second after the second. The timer is tied to the view, so it does not
    // fire once the view is gone.
    m_copiedRecently = true;
    refreshCopyMark();
    // Earlier marks are not cancelled: the first one's end clears the mark.
    QTimer::singleShot(copiedMilliseconds, this, [this] {
        m_copiedRecently = false;
        refreshCopyMark();
    });
}

void ServerStatusView::reactToKnocks()
{
    const qint64 knocks = m_source->knocks();
    // Most refreshes come from other changes and end here. The test is for any difference, so a
    // counter that went down gets through as well.
    if (knocks == m_lastKnocks)
        return;
    // Stored before anything else happens, so that one step of the counter is handled once even if
    // showing the pane leads to another refresh.
    m_lastKnocks = knocks;
    const Figures::KnockReaction reaction = Figures::reactToKnocks(m_shownKnocks, knocks, m_pane);
    m_shownKnocks = reaction.shownKnocks;
    // Switching only when the pane differs leaves an open pairing pane as it is. The sound is
    // decided separately and can play without a switch.
    if (reaction.pane != m_pane)
        setPane(reaction.pane);
    if (reaction.playsSound)
        playKnock();
}

void ServerStatusView::playKnock()
{
    if (!m_sounds)
        return;
    // Loaded at the first knock and kept for later ones; the destructor gives it back. If loading
    // yields nothing, the next knock tries again.
    if (!m_knockSound)
        m_knockSound = m_sounds->loadSystemSound(QStringLiteral("Funk"));
    if (m_knockSound)
        m_sounds->play(*m_knockSound);
}

QString ServerStatusView::addressShown() const
{
    return m_address->text();
}

// The index must be 0 or 1, here and in headLabel; it is not checked.
QString ServerStatusView::headFigure(int index) const
{
    return m_figures[index]->text();
}

QString ServerStatusView::headLabel(int index) const
{
    return m_figureLabels[index]->text();
}

int ServerStatusView::pairingBadge() const
{
    // Reads the number back from the row's data, the same value the delegate paints, with 0
    // meaning no capsule.
    return m_sidebar->item(int(Figures::allPanes().indexOf(Pane::pairing)))->data(badgeRole).toInt();
}

QString ServerStatusView::messageShown() const
{
    // Asks whether the line would show if the view did, so the answer also holds while the window
    // itself is not on screen.
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

} // namespace brevastol

#include "moc_ServerStatusView.cpp"
