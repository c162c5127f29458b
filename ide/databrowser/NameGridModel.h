#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <optional>

namespace brevastol {

// A picker's grid as a list model: one row per name, the name also its tooltip and
// accessible text, and the chosen name marked so the cell draws it highlighted. The
// pickers add their own roles in `extraData`.
class NameGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    static constexpr int nameRole = Qt::UserRole + 1;
    static constexpr int chosenRole = Qt::UserRole + 2;

    void setNames(QStringList names);
    const QStringList &names() const { return m_names; }
    void setChosen(const std::optional<QString> &chosen);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    // A role the base does not answer, for the row's name.
    virtual QVariant extraData(const QString &name, int role) const
    {
        Q_UNUSED(name);
        Q_UNUSED(role);
        return {};
    }

private:
    QStringList m_names;
    std::optional<QString> m_chosen;
};

} // namespace brevastol
