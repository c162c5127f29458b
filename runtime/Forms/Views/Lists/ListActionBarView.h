#pragma once

#include "FormModel/Lists/RowAction.h"
#include "FormModel/Lists/RowActionBarLayout.h"
#include "FormModel/Lists/RowActionEdge.h"

#include <QList>
#include <QWidget>
#include <functional>

class QToolButton;

namespace brevastol {

// The bar of a list's or calendar's row actions along one edge. Across the bottom or top
// it holds buttons with a symbol and a title in one row or two, or bare symbols (the
// title as tool tip) in as many rows as the width needs; down a side it is a rail of
// square symbol buttons in 40-point lanes, grouped by kind, that light up under the
// pointer. It performs nothing itself: a press hands the action to the handler.
class ListActionBarView : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(const RowAction &)>;

    explicit ListActionBarView(QWidget *parent = nullptr);

    // The handler is always replaced; the buttons only when the actions changed.
    void show(const QList<RowAction> &actions, Handler handler);
    const QList<RowAction> &actions() const { return m_actions; }
    // Actions that need a selection are disabled without one.
    void updateEnabled(bool hasSelection);
    // The style the buttons take in a bar of that width.
    RowActionBarLayout::Style style(double width) const;
    RowActionEdge edge() const { return m_edge; }
    // A new edge makes new buttons.
    void setEdge(RowActionEdge edge);
    // The action indexes of each lane of a rail of that height.
    QList<QList<qsizetype>> railLanes(double height) const;
    QList<QToolButton *> buttons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void place();
    void placeRail();
    double measured(qsizetype index, bool showingTitle) const;

    QList<RowAction> m_actions;
    QList<QToolButton *> m_buttons;
    Handler m_handler;
    RowActionEdge m_edge;
};

} // namespace brevastol
