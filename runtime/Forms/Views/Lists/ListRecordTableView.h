#pragma once

#include <QPointer>
#include <QTableView>
#include <optional>

namespace brevastol {

class ListCellDelegate;
class ListController;

// The table of a list: rows of a fixed 20-point height that Qt only asks for as far as
// it draws them, headers that sort, move and resize, and what a list adds to a table:
// typing the start of a row's text selects it, Copy puts the selected rows on the
// clipboard as tab-separated text, a right click shows the row menu, and rows are
// dragged out as record references and dropped between rows to reorder them.
class ListRecordTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int fixedRowHeight = 20;

    explicit ListRecordTableView(ListController &controller, QWidget *parent = nullptr);

    ListController *controller() const { return m_controller; }
    ListCellDelegate *cellDelegate() const { return m_delegate; }
    // The header follows the controller's sort order.
    void showSortIndicator();
    // Copy: the selected rows as text, or the system's beep when there is nothing.
    void copySelection();
    // One key of type-to-select at the event time given; answers whether a row was found.
    bool typeToSelect(const QString &key, qint64 timestamp);
    // The row a drop at the point goes before: between rows by the nearer edge, after
    // the last row below it.
    qint64 dropRow(const QPoint &point) const;
    // The row where a drop is shown while something is dragged over the list.
    std::optional<qint64> dropIndicatorRow() const { return m_dropRow; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether a drag over the list may reorder it.
    bool acceptsDrag(const QDropEvent *event) const;
    void setDropRow(const std::optional<qint64> &row);

    QPointer<ListController> m_controller;
    ListCellDelegate *m_delegate;
    QString m_typed;
    qint64 m_lastKeystroke = 0;
    std::optional<qint64> m_dropRow;
};

} // namespace brevastol
