/*
 * Turns a list of row actions into tool buttons and lays them out in centred rows above a
 * background with a hairline on top. New actions come in through show, which rebuilds the buttons.
 * Both a rebuild and a resize end in place, which asks RowActionBarLayout for the style and the
 * row packing. Buttons and actions are matched by index, so m_buttons and m_actions must stay
 * parallel.
 */
#include "Forms/Views/ListActionBarView.h"

#include "Forms/LookColors.h"
#include "Forms/Model/LookFont.h"
#include "Forms/Views/SymbolImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace brevastol {

namespace {

constexpr double buttonHeight = 24;
constexpr double gap = 8;
constexpr double rowGap = 4;
constexpr double inset = 8;
constexpr double symbolSize = 13;

} // namespace

ListActionBarView::ListActionBarView(QWidget *parent) : QWidget(parent)
{
}

void ListActionBarView::show(const QList<RowAction> &actions, Handler handler)
{
    // Replaced before the comparison, so buttons that are kept still call the new handler.
    m_handler = std::move(handler);
    if (actions == m_actions)
        return;
    m_actions = actions;
    rebuild();
}

void ListActionBarView::rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    const QFont font = LookFont::system(12).qfont();
    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        const RowAction &action = m_actions.at(i);
        auto *button = new QToolButton(this);
        button->setFont(font);
        button->setAutoRaise(true);
        button->setText(action.effectiveTitle());
        button->setIcon(SymbolImage::icon(action.effectiveSymbol()));
        button->setIconSize(QSize(int(symbolSize), int(symbolSize)));
        button->setAccessibleName(action.effectiveTitle());
        // The lambda captures the index, not the action, and looks both action and handler up at
        // the moment of the click.
        connect(button, &QToolButton::clicked, this, [this, i] {
            if (i < m_actions.size() && m_handler)
                m_handler(m_actions.at(i));
        });
        // A child created after its parent is already visible stays hidden until shown. The
        // qualified call is needed because this class has its own show.
        button->QWidget::show();
        m_buttons.append(button);
    }
    place();
}

void ListActionBarView::updateEnabled(bool hasSelection)
{
    for (qsizetype i = 0; i < m_buttons.size() && i < m_actions.size(); ++i)
        m_buttons.at(i)->setEnabled(m_actions.at(i).isEnabled(hasSelection));
}

// A bare symbol gives max(13 + 4 + 8, 38) = 38. A title 50 wide gives 13 + 4 + 50 + 10 + 6 = 83.
double ListActionBarView::measured(qsizetype index, bool showingTitle) const
{
    const QFontMetricsF metrics(LookFont::system(12).qfont());
    const double symbol = symbolSize + 4;
    if (!showingTitle)
        return std::max(symbol + 8, 38.0);
    const double title = metrics.horizontalAdvance(m_actions.at(index).effectiveTitle());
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
    return RowActionBarLayout::style(widths, symbolWidths, std::max(width - 2 * inset, 0.0), gap);
}

void ListActionBarView::place()
{
    if (m_buttons.isEmpty())
        return;
    // The style is settled first because it decides which widths the rows are packed with.
    const RowActionBarLayout::Style chosen = style(width());
    const bool titled = chosen.showsTitles();
    QList<double> widths;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons.at(i);
        const QString title = m_actions.at(i).effectiveTitle();
        button->setToolButtonStyle(titled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        button->setToolTip(titled ? QString() : title);
        widths.append(measured(i, titled));
    }
    const auto packed = RowActionBarLayout::rows(widths, std::max(width() - 2 * inset, 0.0), gap);
    const double count = double(packed.size());
    // Two rows need 2 * 24 + 4 = 52, so in a bar 68 high the first row starts at y = 8.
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
    // The half-unit offset centres the pen on the topmost row of pixels.
    painter.setPen(QPen(colors.separator, 1));
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

} // namespace brevastol
