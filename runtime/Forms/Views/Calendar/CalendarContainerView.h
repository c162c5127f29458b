#pragma once

#include "Forms/Calendar/CalendarController.h"

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

namespace brevastol {

class CalendarGridView;
class CalendarSwitcher;
class ListActionBarView;

// One calendar object as its window shows it: a 36-point header (previous, next and
// Today, the heading of the visible period, the view switcher), the grid in a vertically
// scrolling area, and the bar of the object's row actions at the bottom. It keeps its
// controller alive and tells it when it goes.
class CalendarContainerView : public QWidget, public CalendarContainer {
    Q_OBJECT
public:
    explicit CalendarContainerView(std::shared_ptr<CalendarController> controller, QWidget *parent = nullptr);
    ~CalendarContainerView() override;

    CalendarController &controller() const { return *m_controller; }
    const std::shared_ptr<CalendarController> &sharedController() const { return m_controller; }
    CalendarGridView *grid() const { return m_grid; }
    CalendarSwitcher *switcher() const { return m_switcher; }
    ListActionBarView *actionBar() const { return m_actionBar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QLabel *heading() const { return m_title; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *todayButton() const { return m_today; }

    // The views the switcher offers: the object's, else week and agenda.
    QList<CalendarViewKind> offeredViews() const;
    QString headingText() const;

    void refresh() override;
    void scrollIntoView(const QDateTime &date) override;
    void animateArrivals() override;

    QSize sizeHint() const override { return {720, 560}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeParts();
    void switchView(qsizetype index);
    void perform(const RowAction &action);

    std::shared_ptr<CalendarController> m_controller;
    QWidget *m_header;
    QLabel *m_title;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_today;
    CalendarSwitcher *m_switcher;
    QFrame *m_divider;
    QScrollArea *m_scroll;
    CalendarGridView *m_grid;
    ListActionBarView *m_actionBar;
    CalendarViewKind m_shownView;
};

} // namespace brevastol
