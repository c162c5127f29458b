#pragma once

#include <QTreeWidget>
#include <functional>

namespace brevastol {

class ExportDialogModel;

// The export dialog's fields in the order of the file's columns: each with its type, a
// tick for whether it is written, a menu to move it, and rows that can be dragged into
// another order. Every change goes to the model; the list is drawn again from it.
class TransferFieldList : public QTreeWidget {
    Q_OBJECT
public:
    TransferFieldList(ExportDialogModel &model, QWidget *parent);

    void refresh();

protected:
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ExportDialogModel &m_model;
};

} // namespace brevastol
