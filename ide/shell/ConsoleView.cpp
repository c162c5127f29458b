/*
 * Shows a workspace's console as a list whose rows wrap to the width of the view. The model stores
 * no messages, just the ids of the rows it has announced; on each consoleChanged it compares them
 * with the console and reports the difference as row changes. The view scrolls to the newest row
 * when the number of rows changes. One geometry calculation serves painting, row heights and link
 * hits, so what is drawn, measured and clicked agrees. A click on the text of a message with a
 * place jumps to that script line.
 */
#include "shell/ConsoleView.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/SymbolImage.h"
#include "workspace/ProjectWorkspace.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>

namespace brevastol {

namespace {

constexpr int sidePadding = 8;
constexpr int rowGap = 3;
constexpr int symbolSide = 9;
constexpr int itemGap = 6;
// Shared by measuring and drawing; if the two used different flags, text could break differently
// from the height reserved for it. WrapAnywhere lets a long path or word without spaces break too.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;

QFont textFont()
{
    return LookFont::monospaced(LookFont::style(LookFont::TextStyle::caption).size).qfont();
}

QFont countFont()
{
    // Digits of one width, so counts line up.
    return LookFont::monospaced(LookFont::style(LookFont::TextStyle::caption2).size).qfont();
}

// A single message gets no count: 1 gives an empty string, 3 gives "× 3". The empty string is what
// tells RowGeometry to reserve no space.
QString countText(int repeats)
{
    return repeats >= 2 ? QStringLiteral("× %1").arg(repeats) : QString();
}

// The return after the switch serves a value outside the enum, which then looks like ordinary
// output.
QColor kindColor(ConsoleMessage::Kind kind, const LookColors &colors)
{
    switch (kind) {
    case ConsoleMessage::Kind::information: return colors.secondaryLabel;
    case ConsoleMessage::Kind::output: return colors.label;
    case ConsoleMessage::Kind::warning: return colors.hue(LookColors::Hue::orange);
    case ConsoleMessage::Kind::error: return colors.hue(LookColors::Hue::red);
    }
    return colors.label;
}

// Where the parts of one row lie, for painting, sizing and hitting the link.
struct RowGeometry {
    QRect symbol;
    QRect text;
    // Stays empty when there is no count to show; paint() tests for that.
    QRect count;

    // Reads just the left, top and right edges of the row, so a caller that does not know the
    // height yet can pass zero. With the row at x = 0 the symbol starts at 8 and the text at 8 + 9
    // + 6 = 23; in a row 300 wide the text may take 299 - 8 - 23 = 268 pixels.
    static RowGeometry make(const QRect &row, const QString &text, int repeats, bool hasPlace)
    {
        const QFontMetrics metrics(textFont());
        RowGeometry geometry;
        const int left = row.left() + sidePadding;
        const int top = row.top() + rowGap / 2;
        // Centred on the first line of text, so the symbol stays at the top of a message that
        // wraps.
        geometry.symbol = QRect(left, top + (metrics.height() - symbolSide) / 2, symbolSide, symbolSide);
        const int textLeft = left + symbolSide + itemGap;
        // A very narrow view would give a negative width; one pixel keeps the rectangle valid.
        int textWidth = std::max(1, row.right() - sidePadding - textLeft);
        // A placed message shows no count.
        const QString count = hasPlace ? QString() : countText(repeats);
        const int countWidth = count.isEmpty() ? 0 : QFontMetrics(countFont()).horizontalAdvance(count) + itemGap;
        // Rounded up from the exact advance: a rectangle a fraction too narrow makes the
        // wrapping drawText put the last character on a line of its own, out of sight.
        const int oneLine = int(std::ceil(QFontMetricsF(textFont()).horizontalAdvance(text)));
        if (oneLine + countWidth <= textWidth && !text.contains(QLatin1Char('\n'))) {
            // As wide as the words themselves, so the count follows directly after them and a link
            // does not react in the empty space to its right.
            geometry.text = QRect(textLeft, top, oneLine, metrics.height());
        } else {
            textWidth = std::max(1, textWidth - countWidth);
            // The height given is merely a bound far beyond any real row, so the wrapped text is
            // measured in full.
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), textFlags, text);
            geometry.text = QRect(textLeft, top, textWidth, std::max(metrics.height(), wrapped.height()));
        }
        // The gap was included in countWidth and is taken off again here. With a wrapped text 242
        // wide and a count 20 wide, the text covers 23 to 264 and the count starts at 264 + 1 + 6
        // = 271.
        if (countWidth > 0)
            geometry.count = QRect(geometry.text.right() + 1 + itemGap, top, countWidth - itemGap, metrics.height());
        return geometry;
    }
    int height() const { return std::max(text.bottom(), symbol.bottom()) - std::min(text.top(), symbol.top()) + 1 + rowGap; }
};

// Draws rows entirely by itself, without the style's item painting, so the selection has to be
// painted here too. It casts the index's model to ConsoleModel unchecked; a proxy model between
// list and console would break it.
class ConsoleRowDelegate : public QStyledItemDelegate {
public:
    explicit ConsoleRowDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const ConsoleModel *>(index.model());
        const ConsoleMessage &message = model->message(index.row());
        const LookColors colors = LookColors::from(option.palette);
        const RowGeometry geometry = RowGeometry::make(option.rect, message.text, message.repeats, message.place.has_value());
        painter->save();
        // Filled before symbol and text, so the tint lies behind them.
        if (option.state & QStyle::State_Selected) {
            QColor selection = colors.accent;
            selection.setAlphaF(0.18f);
            painter->fillRect(option.rect, selection);
        }
        const QColor color = kindColor(message.kind, colors);
        SymbolImage::paint(*painter, geometry.symbol, ConsoleView::symbol(message.kind), color);
        QFont font = textFont();
        font.setUnderline(message.place.has_value());
        painter->setFont(font);
        // System chatter is dimmed, unless it has a place: then it keeps the colour of its kind
        // and still reads as a link. The symbol keeps that colour in either case.
        painter->setPen(message.isSystemChatter && !message.place ? colors.tertiaryLabel : color);
        painter->drawText(geometry.text, textFlags, message.text);
        if (!geometry.count.isEmpty()) {
            painter->setFont(countFont());
            painter->setPen(colors.tertiaryLabel);
            painter->drawText(geometry.count, Qt::AlignLeft | Qt::AlignVCenter, countText(message.repeats));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const ConsoleModel *>(index.model());
        const ConsoleMessage &message = model->message(index.row());
        // Measures at the full width of the viewport, the width at which the rows are painted.
        // Another width here would wrap the text differently and cut off lines or leave gaps.
        const RowGeometry geometry =
            RowGeometry::make(QRect(0, 0, m_view->viewport()->width(), 0), message.text, message.repeats, message.place.has_value());
        return {m_view->viewport()->width(), geometry.height()};
    }

private:
    QListView *m_view;
};

} // namespace

// --- Model

ConsoleModel::ConsoleModel(ProjectWorkspace &workspace, QObject *parent)
    : QAbstractListModel(parent), m_workspace(workspace)
{
    // Messages written before the view existed become rows at once; consoleChanged then reports
    // what comes later.
    for (const ConsoleMessage &message : workspace.console())
        m_ids.append(message.id);
    connect(&workspace, &ProjectWorkspace::consoleChanged, this, &ConsoleModel::follow);
}

// Counts the announced ids, not the console's messages: the console has already changed when
// follow() runs, and views must see the old count until the matching begin and end calls.
int ConsoleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

// The row must exist in the console. The reference points into the workspace's list, so it should
// not be kept across a change of the console.
const ConsoleMessage &ConsoleModel::message(int row) const
{
    return m_workspace.console().at(row);
}

QVariant ConsoleModel::data(const QModelIndex &index, int role) const
{
    // Tested against the console itself, which may be shorter than the announced rows until
    // follow() has run.
    if (!index.isValid() || index.row() >= m_workspace.console().size())
        return {};
    const ConsoleMessage &line = message(index.row());
    switch (role) {
    case Qt::DisplayRole: return line.text;
    case kindRole: return int(line.kind);
    // An invalid value stands for a message without a place.
    case placeRole: return line.place ? QVariant(line.place->scriptFile) : QVariant();
    case chatterRole: return line.isSystemChatter;
    case repeatsRole: return line.repeats;
    default: return {};
    }
}

// Finds out what changed by comparing ids, as the signal does not say. With rows 4, 5, 6
// announced, a console of 4, 5, 6, 7 inserts one row; 4, 5, 6 again refreshes the last row; 5, 6,
// 7 removes the first and inserts one at the end. Two messages arriving at once, or a cleared
// console, lead to a reset.
void ConsoleModel::follow()
{
    const QList<ConsoleMessage> &console = m_workspace.console();
    const qsizetype before = m_ids.size();
    const auto samePrefix = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            if (console.at(i).id != m_ids.at(i))
                return false;
        }
        return true;
    };
    // The usual changes cost one row; anything else starts the rows over.
    if (console.size() == before + 1 && samePrefix(before)) {
        beginInsertRows({}, int(before), int(before));
        m_ids.append(console.last().id);
        endInsertRows();
    } else if (console.size() == before && before > 0 && console.last().id == m_ids.last() && samePrefix(before)) {
        // The ids are the same, so the newest message itself may have changed, for instance its
        // repeat count. No row is added, and the list does not scroll.
        emit dataChanged(index(int(before - 1)), index(int(before - 1)));
    } else if (console.size() == before && before > 1 && console.first().id == m_ids.at(1)
               && console.at(before - 2).id == m_ids.last()) {
        // Trimmed at the top by one as the newest arrived.
        beginRemoveRows({}, 0, 0);
        // Once the first id is gone, row i again matches message i of the trimmed console, so
        // views that read during the insertion below get the right messages.
        m_ids.removeFirst();
        endRemoveRows();
        beginInsertRows({}, int(before - 1), int(before - 1));
        m_ids.append(console.last().id);
        endInsertRows();
    } else {
        // Views lose selection and scroll position on a reset, which is why the common cases are
        // handled apart.
        beginResetModel();
        m_ids.clear();
        for (const ConsoleMessage &message : console)
            m_ids.append(message.id);
        endResetModel();
    }
}

// --- View

ConsoleView::ConsoleView(ProjectWorkspace &workspace, QWidget *parent) : QListView(parent), m_workspace(workspace)
{
    m_model = new ConsoleModel(workspace, this);
    setModel(m_model);
    setItemDelegate(new ConsoleRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // The padding around the rows is the list's ground too.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    // Without tracking, move events arrive just while a button is held, and the cursor would not
    // change over a link.
    setMouseTracking(true);
    // The first row already has one pixel of the row gap above its text, so the top margin is 8 -
    // 1 = 7 and the text starts 8 pixels down.
    setViewportMargins(0, sidePadding - rowGap / 2, 0, sidePadding);
    m_lastCount = m_model->rowCount();
    // Follows the newest message whenever the number of messages changes; the first
    // showing keeps the list where it starts.
    const auto followCount = [this] {
        const int count = m_model->rowCount();
        if (count != m_lastCount && count > 0)
            scrollToBottom();
        m_lastCount = count;
    };
    // Connected after setModel(), so the list has taken in the change itself before it scrolls.
    // Removal must be followed as well: in a console trimmed at 500 rows the count goes to 499 and
    // back to 500, and without noting the 499 the insertion would look like no change and the
    // newest message would stay out of sight.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, followCount);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, followCount);
    connect(m_model, &QAbstractItemModel::modelReset, this, followCount);
}

QString ConsoleView::symbol(ConsoleMessage::Kind kind)
{
    switch (kind) {
    case ConsoleMessage::Kind::information: return QStringLiteral("info.circle");
    case ConsoleMessage::Kind::output: return QStringLiteral("chevron.right");
    case ConsoleMessage::Kind::warning: return QStringLiteral("exclamationmark.triangle");
    case ConsoleMessage::Kind::error: return QStringLiteral("exclamationmark.triangle.fill");
    }
    return {};
}

// The selection model returns rows in no promised order, for example by the order of clicking, so
// they are sorted to copy as they read on screen. With nothing selected the result is empty.
QString ConsoleView::selectedText() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex &row : std::as_const(rows))
        lines.append(m_model->message(row.row()).text);
    return lines.join(QLatin1Char('\n'));
}

// Gives the rectangle that paint() draws the text in, in viewport coordinates like the mouse
// positions it is compared with. A row without a place, or one that does not exist, gives an empty
// rectangle, which contains no point.
QRect ConsoleView::linkRect(int row) const
{
    const QModelIndex index = m_model->index(row);
    if (!index.isValid() || !m_model->message(row).place)
        return {};
    const ConsoleMessage &message = m_model->message(row);
    return RowGeometry::make(visualRect(index), message.text, message.repeats, true).text;
}

// Handles Copy before the base class, which would copy the current item alone rather than all
// selected rows.
void ConsoleView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ConsoleView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool overLink = index.isValid() && linkRect(index.row()).contains(event->position().toPoint());
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

// The base class goes first, so a click on a link also selects its row as any other click does.
void ConsoleView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid() || !linkRect(index.row()).contains(at))
        return;
    // A copy, so the jump does not depend on a message in a list that may change while it runs.
    const std::optional<ConsoleMessage::Place> place = m_model->message(index.row()).place;
    if (place)
        m_workspace.jumpToScript(place->scriptFile, place->line);
}

void ConsoleView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Row heights follow the width the text wraps at.
    scheduleDelayedItemsLayout();
}

} // namespace brevastol

#include "moc_ConsoleView.cpp"
