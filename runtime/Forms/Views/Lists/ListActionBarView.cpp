/*
 * Shows row actions as buttons along one edge of a list, either in horizontal rows or as a
 * vertical rail of symbol buttons. show and setEdge store their input and rebuild the buttons when
 * it changed; a rebuild or a resize then runs place, which hands over to placeRail for a vertical
 * edge. RowActionBarLayout decides styles, rows and lanes, while this code measures the titles and
 * sets the geometry. Buttons and actions share their indexes, so the two lists must be changed
 * together.
 */
#include "Forms/Views/Lists/ListActionBarView.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/SymbolImage.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

namespace brevastol {

namespace {

constexpr double buttonHeight = 24;
constexpr double gap = 8;
constexpr double rowGap = 4;
constexpr double inset = 8;
constexpr double symbolSize = 13;
constexpr double railSymbolSize = 15;
constexpr double disabledRailAlpha = 0.35;

// A square symbol button of the rail: a soft tint under the pointer, and drawn faint
// while it is disabled.
class RailButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void enterEvent(QEnterEvent *event) override
    {
        // The hover flag is kept by hand because paintEvent draws the whole button itself and does
        // not call the base class. The update is what makes the tint appear.
        m_isHovered = true;
        update();
        QToolButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_isHovered = false;
        update();
        QToolButton::leaveEvent(event);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            update();
        QToolButton::changeEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const LookColors colors = LookColors::from(palette());
        // A disabled button gets no tint even while the pointer is over it.
        if (m_isHovered && isEnabled()) {
            QColor tint = colors.accent;
            tint.setAlphaF(0.18f);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 5, 5);
            painter.fillPath(shape, tint);
        }
        // Faintness comes from the painter's opacity, so the icon is painted in its Normal mode
        // even when the button is disabled.
        painter.setOpacity(isEnabled() ? 1.0 : disabledRailAlpha);
        const QSizeF symbol(railSymbolSize, railSymbolSize);
        // Centres the symbol: in a button 28 wide, a 15-unit symbol starts at 6.5 before rounding.
        const QRectF target(QPointF((width() - symbol.width()) / 2, (height() - symbol.height()) / 2), symbol);
        icon().paint(&painter, target.toRect(), Qt::AlignCenter, QIcon::Normal);
    }

private:
    bool m_isHovered = false;
};

} // namespace

ListActionBarView::ListActionBarView(QWidget *parent) : QWidget(parent)
{
}

void ListActionBarView::show(const QList<RowAction> &actions, Handler handler)
{
    // Stored ahead of the early return, so a new handler takes effect even when the actions are
    // equal and the buttons stay.
    m_handler = std::move(handler);
    if (actions == m_actions)
        return;
    m_actions = actions;
    rebuild();
}

void ListActionBarView::setEdge(RowActionEdge edge)
{
    if (edge == m_edge)
        return;
    m_edge = edge;
    // A rail uses another button class and other properties than a row, so the existing buttons
    // cannot simply be moved. The update redraws the hairline, which changes sides.
    rebuild();
    update();
}

QList<QList<qsizetype>> ListActionBarView::railLanes(double height) const
{
    // One group number per action in action order, so the indexes in the returned lanes can be
    // used on m_actions and m_buttons.
    QList<int> groups;
    for (const RowAction &action : m_actions)
        groups.append(action.kind.railGroup());
    return RowActionBarLayout::railLanes(groups, height);
}

void ListActionBarView::rebuild()
{
    // Deleting a button also drops its click connection, so no lambda with an old index survives
    // the rebuild.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    const QFont font = LookFont::system(12).qfont();
    const bool rail = m_edge.isVertical();
    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        const RowAction &action = m_actions.at(i);
        auto *button = rail ? new RailButton(this) : new QToolButton(this);
        button->setFont(font);
        button->setAutoRaise(true);
        // Rail buttons get their style and tool tip here once, since placeRail sets nothing but
        // geometry. Row buttons get theirs in place, because whether titles fit depends on the
        // width.
        if (rail) {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            button->setToolTip(action.effectiveTitle());
            button->setIconSize(QSize(int(railSymbolSize), int(railSymbolSize)));
        } else {
            button->setText(action.effectiveTitle());
            button->setIconSize(QSize(int(symbolSize), int(symbolSize)));
        }
        button->setIcon(SymbolImage::icon(action.effectiveSymbol()));
        button->setAccessibleName(action.effectiveTitle());
        // The index is checked and the action looked up at click time. An empty handler makes the
        // click do nothing.
        connect(button, &QToolButton::clicked, this, [this, i] {
            if (i < m_actions.size() && m_handler)
                m_handler(m_actions.at(i));
        });
        button->QWidget::show();
        m_buttons.append(button);
    }
    place();
}

void ListActionBarView::updateEnabled(bool hasSelection)
{
    // Bounded by both lists. A rebuild creates fresh buttons without applying this state, so it
    // has to be applied again afterwards.
    for (qsizetype i = 0; i < m_buttons.size() && i < m_actions.size(); ++i)
        m_buttons.at(i)->setEnabled(m_actions.at(i).isEnabled(hasSelection));
}

void ListActionBarView::placeRail()
{
    const QList<QList<qsizetype>> lanes = railLanes(height());
    for (qsizetype lane = 0; lane < lanes.size(); ++lane) {
        // Each lane starts again at the top, one railGap down.
        double y = RowActionBarLayout::railGap;
        const QList<qsizetype> &indexes = lanes.at(lane);
        // Groups are compared between action i and action i - 1 in m_actions, while n tells
        // whether the button is the first of its lane.
        for (qsizetype n = 0; n < indexes.size(); ++n) {
            const qsizetype i = indexes.at(n);
            if (i >= m_buttons.size())
                continue;
            // A new group gets its gap, except at the top of a lane.
            if (n > 0 && i > 0 && m_actions.at(i).kind.railGroup() != m_actions.at(i - 1).kind.railGroup())
                y += RowActionBarLayout::railGroupGap;
            // Lane 0 starts at x = 6 and lane 1 at railLaneWidth + 6.
            m_buttons.at(i)->setGeometry(QRectF(double(lane) * RowActionBarLayout::railLaneWidth + 6, y,
                                                RowActionBarLayout::railButton, RowActionBarLayout::railButton)
                                             .toRect());
            y += RowActionBarLayout::railButton + RowActionBarLayout::railGap;
        }
    }
}

double ListActionBarView::measured(qsizetype index, bool showingTitle) const
{
    const QFontMetricsF metrics(LookFont::system(12).qfont());
    const double symbol = symbolSize + 4;
    // With the present constants this is max(13 + 4 + 8, 38) = 38, so bare symbols are all equally
    // wide.
    if (!showingTitle)
        return std::max(symbol + 8, 38.0);
    const double title = metrics.horizontalAdvance(m_actions.at(index).effectiveTitle());
    // A title 60 wide gives 17 + 60 + 16 = 93; the minimum of 34 matters just for titles narrower
    // than 1.
    return std::max(symbol + title + 10 + 6, 34.0);
}

RowActionBarLayout::Style ListActionBarView::style(double width) const
{
    QList<double> widths;
    QList<double> symbolWidths;
    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        widths.append(measured(i, true));
        symbolWidths.append(measured(i, false));
    }
    // The inset is taken off both ends: a bar 300 wide leaves 284. A bar narrower than 16 counts
    // as 0 rather than negative.
    return RowActionBarLayout::style(widths, symbolWidths, std::max(width - 2 * inset, 0.0), gap);
}

void ListActionBarView::place()
{
    if (m_buttons.isEmpty())
        return;
    if (m_edge.isVertical()) {
        placeRail();
        return;
    }
    // The style must be known before measuring, because the packing below has to use the widths of
    // the form actually shown.
    const RowActionBarLayout::Style chosen = style(width());
    const bool titled = chosen.showsTitles();
    QList<double> widths;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons.at(i);
        const QString title = m_actions.at(i).effectiveTitle();
        button->setToolButtonStyle(titled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // A visible title needs no tool tip; setting an empty one also clears what an earlier,
        // narrower layout left.
        button->setToolTip(titled ? QString() : title);
        widths.append(measured(i, titled));
    }
    const auto packed = RowActionBarLayout::rows(widths, std::max(width() - 2 * inset, 0.0), gap);
    const double count = double(packed.size());
    // Gaps lie between rows, so there is one fewer than rows: three rows need 3 * 24 + 2 * 4 = 80.
    // The block is centred, and y turns negative if the bar is lower than that.
    const double needed = count * buttonHeight + (count - 1) * rowGap;
    double y = (height() - needed) / 2;
    for (const QList<qsizetype> &row : packed) {
        double x = inset;
        for (const qsizetype index : row) {
            m_buttons.at(index)->setGeometry(QRectF(x, y, widths.at(index), buttonHeight).toRect());
            x += widths.at(index) + gap;
        }
        y += buttonHeight + rowGap;
    }
}

void ListActionBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ListActionBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const LookColors colors = LookColors::from(palette());
    painter.fillRect(rect(), colors.controlBackground);
    painter.setPen(QPen(colors.separator, 1));
    // A hairline on the side that faces the list.
    switch (m_edge) {
    // The half-unit offsets keep the one-unit line within the outermost pixels of the widget.
    case RowActionEdge::bottom: painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5)); break;
    case RowActionEdge::top: painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5)); break;
    case RowActionEdge::leading: painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height())); break;
    case RowActionEdge::trailing: painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height())); break;
    }
}

} // namespace brevastol

#include "moc_ListActionBarView.cpp"
