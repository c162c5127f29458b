#pragma once

#include "Forms/Model/RowAction.h"
#include "Forms/Model/RowActionBarLayout.h"

#include <QList>
#include <QWidget>
#include <functional>

class QToolButton;

namespace brevastol {

// The bar of a list's or calendar's row actions along its bottom edge: buttons with a
// symbol and a title in one row or two, or bare symbols (the title as tool tip) in as
// many rows as the width needs. It performs nothing itself: a press hands the action to
// the handler.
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
    QList<QToolButton *> buttons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void place();
    double measured(qsizetype index, bool showingTitle) const;

    QList<RowAction> m_actions;
    QList<QToolButton *> m_buttons;
    Handler m_handler;
};

} // namespace brevastol
