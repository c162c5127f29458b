#pragma once

#include <QAbstractListModel>

namespace brevastol {

class FormGeneratorState;

// The form generator's items as the rows of a list view: a field row is its caption with a
// tick box, its type symbol and its detail; a heading row is its editable caption. Rows move
// by drag and drop inside the list, which reorders the state's items.
class FormGeneratorItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { detailRole = Qt::UserRole + 1, isHeadingRole, idRole };

    explicit FormGeneratorItemsModel(FormGeneratorState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override;

private:
    void follow();

    FormGeneratorState &m_state;
    QList<QUuid> m_shownIDs;
    bool m_moving = false;
};

} // namespace brevastol
