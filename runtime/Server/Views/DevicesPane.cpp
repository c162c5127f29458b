/*
 * Keeps two boxed lists in a scrolling column, the live connections and the paired devices, and
 * fills them from the status source. The constructor makes the fixed widgets and calls refresh()
 * once. refresh() flattens what each box would show into a list of strings and rebuilds that box
 * only when the list differs from the one stored at its last rebuild, so unchanged data leaves the
 * row widgets, and a button being pressed, alone. A remove button only tells the source; its row
 * goes when a later refresh() finds the device missing.
 */
#include "Server/Views/DevicesPane.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Server/ServerStatusFigures.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/InsetGroup.h"
#include "Server/Views/StatusViewKit.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {
using Style = LookFont::TextStyle;
using Tone = ReportViewKit::Tone;
namespace Figures = ServerStatusFigures;

QLabel *symbolLabel(const QString &name, int side, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The image is drawn for the parent's pixel ratio, so the symbol stays sharp on high-density
    // screens.
    label->setPixmap(
        QPixmap::fromImage(SymbolImage::image(name, QSize(side, side), color, parent->devicePixelRatioF())));
    // A 7-pixel dot is centred in a column 16 wide, while an 18-pixel symbol gets 18, so a small
    // symbol does not pull the text towards it.
    label->setFixedWidth(std::max(side, 16));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A name over a caption line, beside a symbol.
QWidget *twoLineRow(QLabel *symbol, const QString &name, const QString &detail, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The symbol arrives as a child of the pane. From here the row owns it, so deleting the row
    // deletes the symbol too.
    symbol->setParent(row);
    line->addWidget(symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel *title = ReportViewKit::label(name, Style::body, Tone::primary, FontWeight::regular, row);
    // QLabel by default guesses whether a text is markup; plain text shows a name with angle
    // brackets as it was typed.
    title->setTextFormat(Qt::PlainText);
    texts->addWidget(title);
    QLabel *caption = ReportViewKit::label(detail, Style::caption, Tone::secondary, FontWeight::regular, row);
    caption->setTextFormat(Qt::PlainText);
    texts->addWidget(caption);
    // The texts take the spare width, so a widget that refresh() adds behind them ends up at the
    // right edge.
    line->addLayout(texts, 1);
    return row;
}

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    QLabel *heading = ReportViewKit::label(text, Style::callout, Tone::secondary, FontWeight::semibold, parent);
    heading->setContentsMargins(4, 0, 0, 0);
    return heading;
}
} // namespace

DevicesPane::DevicesPane(ServerStatusSource &source, QWidget *parent) : ServerStatusPane(source, parent)
{
    QVBoxLayout *column = StatusViewKit::scrollingColumn(this, 6);
    QWidget *content = column->parentWidget();
    m_connectedHeading = sectionHeading(T(QStringLiteral("Connected now")), content);
    column->addWidget(m_connectedHeading);
    m_connected = new InsetGroup(content);
    column->addWidget(m_connected);
    column->addSpacing(14);
    column->addWidget(sectionHeading(T(QStringLiteral("Paired devices")), content));
    m_devices = new InsetGroup(content);
    column->addWidget(m_devices);
    column->addStretch(1);
    refresh();
}

bool DevicesPane::showsConnectedSection() const
{
    // Asked relative to the pane, so the answer also holds while the pane itself is off screen.
    return m_connected->isVisibleTo(this);
}

void DevicesPane::refresh()
{
    ServerStatusSource *source = this->source();
    if (!source)
        return;
    const LookColors colors = StatusViewKit::colors(this);

    const QList<ServerStatistics::ConnectionLoad> &connections = source->snapshot().connections;
    QStringList connected;
    // Three strings for each connection, so two connections give six. The formatted texts are
    // compared, not the raw figures: a change that does not alter a text causes no rebuild.
    for (const ServerStatistics::ConnectionLoad &load : connections)
        connected << load.name << Figures::connectedLine(load) << Figures::slowestText(load.slowestMilliseconds);
    // Set before the comparison below: an empty first list equals the empty stored one, and the
    // section must still be hidden.
    m_connectedHeading->setVisible(!connections.isEmpty());
    m_connected->setVisible(!connections.isEmpty());
    if (connected != m_shownConnected) {
        m_shownConnected = connected;
        m_connected->clear();
        for (const ServerStatistics::ConnectionLoad &load : connections) {
            QWidget *row = twoLineRow(symbolLabel(QStringLiteral("circle.fill"), 7, colors.hue(LookColors::Hue::green), this),
                                      load.name, Figures::connectedLine(load), m_connected);
            QLabel *slowest = ReportViewKit::label(Figures::slowestText(load.slowestMilliseconds), Style::caption,
                                                   Tone::tertiary, FontWeight::regular, row);
            // The cast relies on twoLineRow() giving its row a QHBoxLayout; a change of layout
            // there must be made here too.
            static_cast<QHBoxLayout *>(row->layout())->addWidget(slowest);
            m_connected->addRow(row);
        }
    }

    const QList<PairingStore::Device> &devices = source->devices();
    QStringList shown;
    // The key is compared although it is not shown. Two devices with equal name and caption still
    // differ by it, so the row and the device its button holds are renewed.
    for (const PairingStore::Device &device : devices)
        shown << device.key << device.name << Figures::deviceLine(device);
    // With no devices the first call compares two empty lists; the row count is what lets it go on
    // and add the hint. The hint then counts as a row, so later calls stop here.
    if (shown == m_shownDevices && m_devices->rowCount() > 0)
        return;
    m_shownDevices = shown;
    m_devices->clear();
    for (const PairingStore::Device &device : devices) {
        QWidget *row = twoLineRow(symbolLabel(QStringLiteral("laptopcomputer"), 18, colors.secondaryLabel, this),
                                  device.name, Figures::deviceLine(device), m_devices);
        auto *remove = new QToolButton(row);
        remove->setAutoRaise(true);
        remove->setIcon(SymbolImage::icon(QStringLiteral("minus.circle"), colors.hue(LookColors::Hue::red)));
        remove->setIconSize(QSize(18, 18));
        remove->setToolTip(Figures::removeDeviceHelp(device.name));
        remove->setAccessibleName(T(QStringLiteral("Remove")));
        // The source can be gone before the pane, so the click tests a guarded pointer. The device
        // is captured by copy, independent of later changes to the source's list.
        const QPointer<ServerStatusSource> target(source);
        connect(remove, &QToolButton::clicked, this, [target, device] {
            if (target)
                target->remove(device);
        });
        static_cast<QHBoxLayout *>(row->layout())->addWidget(remove);
        m_devices->addRow(row);
    }
    if (devices.isEmpty()) {
        QLabel *none = ReportViewKit::label(T(QStringLiteral("No devices paired yet. A new device asks here when it connects.")),
                                            Style::body, Tone::tertiary, FontWeight::regular, m_devices);
        none->setWordWrap(true);
        m_devices->addRow(none);
    }
}

} // namespace brevastol

#include "moc_DevicesPane.cpp"
