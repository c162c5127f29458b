#pragma once

#include "Forms/Lists/ListController.h"
#include "FormModel/Lists/ListContainerLayout.h"

#include <QWidget>

class QLabel;

namespace brevastol {

class ListActionBarView;
class ListFooterView;
class ListRecordTableView;

// What a list object looks like in its window: the table inside a rounded border, the
// footer of column summaries right under it, the bar of row actions along the edge the
// object names, and the empty text over the rows when there are none. It lays out its
// parts with ListContainerLayout and does what its controller asks of a view.
class ListContainerView : public QWidget, public ListContainer {
    Q_OBJECT
public:
    explicit ListContainerView(ListController &controller, QWidget *parent = nullptr);
    ~ListContainerView() override;

    ListRecordTableView *tableView() const { return m_table; }
    ListFooterView *footerView() const { return m_footer; }
    ListActionBarView *actionBarView() const { return m_bar; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    bool showsActionBar() const { return m_showsActionBar; }
    // The frames of the parts for the current size.
    ListContainerLayout currentLayout() const;

    QList<ShownColumn> shownColumns() const override;
    void columnsRebuilt() override;
    bool showsFooter() const override { return m_showsFooter; }
    void setShowsFooter(bool shows) override;
    void showFooter(const QHash<QString, QString> &texts, const QHash<QString, Qt::Alignment> &alignments) override;
    void setActions(const QList<RowAction> &actions, RowActionEdge edge, ActionHandler handler) override;
    void updateEnabled(bool hasSelection) override;
    void setEmptyText(const std::optional<QString> &text) override;
    void setAllowsMultipleSelection(bool allows) override;
    void scrollToRow(qint64 row) override;
    void editCell(qint64 row, int column) override;

    QSize sizeHint() const override { return {420, 260}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeParts();

    ListController &m_controller;
    ListRecordTableView *m_table;
    ListFooterView *m_footer;
    ListActionBarView *m_bar;
    QLabel *m_emptyLabel;
    QWidget *m_border;
    bool m_showsFooter = false;
    bool m_showsActionBar = false;
    bool m_isRebuilding = false;
};

} // namespace brevastol
