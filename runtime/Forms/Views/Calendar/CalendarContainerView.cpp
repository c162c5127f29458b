/*
 * Frames a calendar grid with a header for moving through time and switching views, and an
 * optional action bar below. Clicks change the shared controller's view or anchor and report it
 * through `rangeChanged`, or call one of its other operations; the widget keeps no calendar state
 * of its own beyond the kind of view last shown. `refresh` brings heading, switcher, bar and grid
 * back in line with the controller. Geometry is set by hand in `placeParts`, which runs on each
 * resize and each refresh, because no Qt layout manages the children.
 */
#include "Forms/Views/Calendar/CalendarContainerView.h"

#include "Kit/LookColors.h"
#include "FormModel/Calendar/CalendarDateText.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/Calendar/CalendarGridView.h"
#include "Forms/Views/Calendar/CalendarSwitcher.h"
#include "Forms/Views/Lists/ListActionBarView.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Shared by the header and the scroll area, whose top edge starts where the header ends.
constexpr int headerHeight = 36;

// The icon is 14 pixels wide; `placeParts` gives the button 24, which leaves a margin to click on.
QToolButton *chevron(const QString &symbol, const QColor &tint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolImage::icon(symbol, tint));
    button->setIconSize(QSize(14, 14));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

CalendarContainerView::CalendarContainerView(std::shared_ptr<CalendarController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller))
{
    const LookColors colors = LookColors::from(palette());
    m_header = new QWidget(this);
    m_previous = chevron(QStringLiteral("chevron.left"), colors.secondaryLabel, m_header);
    m_next = chevron(QStringLiteral("chevron.right"), colors.secondaryLabel, m_header);
    m_today = new QToolButton(m_header);
    m_today->setAutoRaise(true);
    m_today->setText(T(QStringLiteral("Today")));
    m_today->setFont(LookFont::system(12, FontWeight::medium).qfont());
    QPalette todayPalette = m_today->palette();
    todayPalette.setColor(QPalette::ButtonText, colors.accent);
    m_today->setPalette(todayPalette);
    m_title = new QLabel(m_header);
    m_title->setFont(LookFont::system(15, FontWeight::semibold).qfont());
    // Plain text keeps Qt from interpreting a title that happens to look like markup.
    m_title->setTextFormat(Qt::PlainText);
    m_switcher = new CalendarSwitcher(m_header);
    m_divider = new QFrame(m_header);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::WindowText, colors.separator);
    m_divider->setPalette(dividerPalette);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // `placeParts` sizes the grid itself, so the scroll area must not resize it as well.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because `setWidget` takes ownership of it.
    m_grid = new CalendarGridView(m_controller);
    m_scroll->setWidget(m_grid);
    m_actionBar = new ListActionBarView(this);
    // Remembers the starting view, so the first `refresh` resets the scroll position only if the
    // view has changed by then.
    m_shownView = m_controller->view;

    connect(m_previous, &QToolButton::clicked, this, [this] { m_controller->step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_controller->step(1); });
    // The anchor is a plain field, so the controller learns of the jump only through the
    // `rangeChanged` call that follows.
    connect(m_today, &QToolButton::clicked, this, [this] {
        m_controller->anchor = QDateTime::currentDateTime();
        m_controller->rangeChanged();
    });

    QStringList titles;
    const QList<CalendarViewKind> offered = offeredViews();
    for (const CalendarViewKind kind : offered)
        titles.append(kind.translatedName());
    m_switcher->setTitles(titles);
    // If the current view is not among those offered, `indexOf` gives -1 and the first title is
    // marked instead. The controller's view does not change.
    m_switcher->setSelected(std::max<qsizetype>(offered.indexOf(m_controller->view), 0));
    m_switcher->choose = [this](qsizetype index) { switchView(index); };
    // With a single view there is nothing to switch between.
    m_switcher->setVisible(offered.size() >= 2);
    const auto &actions = m_controller->object().settings.rowActions;
    m_actionBar->setVisible(actions && !actions->isEmpty());
    setMinimumSize(200, 160);
}

CalendarContainerView::~CalendarContainerView()
{
    // The controller is shared and may outlive this widget. Its pointer is cleared only while it
    // still names this view, so a container registered later is not cut off.
    if (m_controller->container() == this)
        m_controller->setContainer(nullptr);
}

QList<CalendarViewKind> CalendarContainerView::offeredViews() const
{
    return m_controller->object().settings.offeredCalendarViews();
}

QString CalendarContainerView::headingText() const
{
    const CalendarController &controller = *m_controller;
    const QTimeZone &zone = controller.calendar.timeZone;
    const auto span = [&] {
        const DateInterval range = controller.visible();
        // The end of the visible range is the first day after it, so one day is taken off for
        // display: 1 June to 8 June reads as 1 to 7 June. If the calendar cannot subtract the day,
        // the end itself is shown.
        QDateTime last = controller.calendar.addDays(range.end, -1);
        if (!last.isValid())
            last = range.end;
        return CalendarDateText::text(range.start, QStringLiteral("dMMM"), zone) + QStringLiteral(" – ")
            + CalendarDateText::text(last, QStringLiteral("dMMM"), zone);
    };
    // Month, day and lanes are titled by the anchor alone, while week and agenda cover a stretch
    // and show both ends.
    switch (controller.view) {
    case CalendarViewKind::month: return CalendarDateText::text(controller.anchor, QStringLiteral("yMMMM"), zone);
    case CalendarViewKind::week:
    case CalendarViewKind::agenda: return span();
    case CalendarViewKind::day:
    case CalendarViewKind::lanes: return CalendarDateText::text(controller.anchor, QStringLiteral("EEEEdMMMMy"), zone);
    }
    return QString();
}

void CalendarContainerView::switchView(qsizetype index)
{
    const QList<CalendarViewKind> offered = offeredViews();
    // The index counts within the offered views, in the same order as the switcher's titles.
    // Choosing the current view again returns early and so causes no reload.
    if (index < 0 || index >= offered.size() || offered.at(index) == m_controller->view)
        return;
    m_controller->view = offered.at(index);
    m_controller->rangeChanged();
}

void CalendarContainerView::perform(const RowAction &action)
{
    CalendarController &controller = *m_controller;
    switch (action.kind) {
    case RowActionKind::new_: {
        // A new appointment starts at 9:00 on the anchor's day. With a default of 30 minutes it
        // runs until 9:30, as the minutes are turned into 1800 seconds. If no valid time comes
        // back for 9:00, the anchor's own time is used.
        QDateTime start = controller.calendar.at(controller.calendar.day(controller.anchor), QTime(9, 0));
        if (!start.isValid())
            start = controller.anchor;
        controller.createAppointment(start, start.addSecs(controller.defaultMinutes() * 60), std::nullopt);
        break;
    }
    case RowActionKind::delete_: controller.deleteSelected(); break;
    // Creating and deleting need the controller's own calendar operations; other kinds go through
    // its general action path.
    default: controller.runAction(action); break;
    }
}

// Call this after the controller's state has changed. The titles are set before the selection
// because the index refers to the new list.
void CalendarContainerView::refresh()
{
    m_title->setText(headingText());
    QStringList titles;
    const QList<CalendarViewKind> offered = offeredViews();
    for (const CalendarViewKind kind : offered)
        titles.append(kind.translatedName());
    m_switcher->setTitles(titles);
    // A view that is not offered leaves the switcher's selection as it was.
    if (const qsizetype index = offered.indexOf(m_controller->view); index >= 0)
        m_switcher->setSelected(index);
    const auto &actions = m_controller->object().settings.rowActions;
    if (actions && !actions->isEmpty()) {
        // The handler holds a guarded pointer, so a click arriving after this view is destroyed
        // does nothing.
        const QPointer<CalendarContainerView> self(this);
        m_actionBar->show(*actions, [self](const RowAction &action) {
            if (self)
                self->perform(action);
        });
        m_actionBar->updateEnabled(m_controller->selectedID().has_value());
        m_actionBar->setVisible(true);
    } else {
        m_actionBar->setVisible(false);
    }
    // Comes after the action bar is filled or hidden, because the grid's space depends on whether
    // there are actions.
    placeParts();
    // Another kind of view starts at its top, not where the last one was scrolled to.
    if (m_controller->view != m_shownView) {
        m_shownView = m_controller->view;
        m_scroll->verticalScrollBar()->setValue(0);
    }
    m_grid->update();
}

void CalendarContainerView::scrollIntoView(const QDateTime &date)
{
    const CalendarViewKind view = m_controller->view;
    // Month and agenda are left where they are; only the other views are scrolled to a time.
    if (view == CalendarViewKind::month || view == CalendarViewKind::agenda)
        return;
    const double y = m_grid->offset(date);
    // A grid of 1000 pixels in a viewport of 400 can scroll to 600 at most. An offset of 900
    // therefore ends at 600, and an offset of 10 ends at 0. In between, 20 pixels stay free above
    // the target.
    const double most = std::max(0, m_grid->height() - m_scroll->viewport()->height());
    m_scroll->verticalScrollBar()->setValue(int(std::min(std::max(y - 20, 0.0), most)));
}

void CalendarContainerView::animateArrivals()
{
    m_grid->animateArrivals();
}

void CalendarContainerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

// Header parts are placed from the left up to the today button, then the switcher from the right,
// and the title takes what remains. The scroll area gets the height left between header and bar.
void CalendarContainerView::placeParts()
{
    const int w = width();
    const int h = height();
    const auto &actions = m_controller->object().settings.rowActions;
    const int bar = actions && !actions->isEmpty() ? int(RowActionBarLayout::barHeight(m_actionBar->style(w))) : 0;

    m_header->setGeometry(0, 0, w, headerHeight);
    m_divider->setGeometry(0, headerHeight - 1, w, 1);
    m_previous->setGeometry(10, 6, 24, 24);
    m_next->setGeometry(36, 6, 24, 24);
    // The button's width follows its translated text, so everything to its right is computed from
    // it.
    const int todayWidth = m_today->sizeHint().width() + 8;
    m_today->setGeometry(68, 6, todayWidth, 24);
    const int left = 68 + todayWidth + 14;
    // With a width of 400 and a today button of 50, `left` is 132 and the switcher may take up to
    // 252. If it wants 200, it starts at 190 and the title gets 48, from 132 to 180. In a narrow
    // window the switcher shrinks and the title can drop to zero.
    const int switcherWidth = std::min(m_switcher->sizeHint().width(), std::max(0, w - left - 16));
    const int switcherLeft = w - switcherWidth - 10;
    m_switcher->setGeometry(switcherLeft, 5, switcherWidth, 26);
    const int titleRight = m_switcher->isVisible() ? switcherLeft - 10 : w - 10;
    m_title->setGeometry(left, 8, std::max(0, titleRight - left), 20);

    m_actionBar->setGeometry(0, h - bar, w, bar);
    m_scroll->setGeometry(0, headerHeight, w, std::max(0, h - headerHeight - bar));
    const QSize viewport = m_scroll->viewport()->size();
    const int gridWidth = viewport.width();
    // The grid fills at least the viewport, so short content leaves no gap below. Rounding up
    // keeps the last fraction of a pixel from being cut off.
    m_grid->resize(gridWidth, std::max(viewport.height(), int(std::ceil(m_grid->wantedHeight()))));
    // The scroll bar appearing narrows the viewport: fit the grid to the width once more.
    if (m_scroll->viewport()->width() != gridWidth)
        m_grid->resize(m_scroll->viewport()->width(), m_grid->height());
}

void CalendarContainerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookColors colors = LookColors::from(palette());
    QPainterPath outline;
    // The half-pixel inset centres the one-pixel line on whole pixels and keeps it inside the
    // widget: at a width of 200 it runs from 0.5 to 199.5. The fill comes first so that it does
    // not cover the line.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(outline, colors.textBackground);
    painter.setPen(QPen(colors.tertiaryLabel, 1));
    painter.drawPath(outline);
}

} // namespace brevastol

#include "moc_CalendarContainerView.cpp"
