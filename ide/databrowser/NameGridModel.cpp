/*
 * Serves a list of names to a view and marks one of them as chosen. The choice is kept as a name,
 * not a row, so it outlives `setNames` and may name something not listed.
 */
#include "databrowser/NameGridModel.h"

namespace brevastol {

void NameGridModel::setNames(QStringList names)
{
    if (names == m_names)
        return;
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

void NameGridModel::setChosen(const std::optional<QString> &chosen)
{
    if (chosen == m_chosen)
        return;
    const std::optional<QString> before = m_chosen;
    m_chosen = chosen;
    // Both the cell losing the mark and the one gaining it are redrawn; a name not in the list has
    // no cell to redraw.
    for (const std::optional<QString> &name : {before, chosen}) {
        if (!name)
            continue;
        const qsizetype row = m_names.indexOf(*name);
        if (row >= 0)
            emit dataChanged(index(int(row)), index(int(row)), {chosenRole});
    }
}

int NameGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    const QString &name = m_names.at(index.row());
    switch (role) {
    case nameRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return name;
    case chosenRole:
        // With nothing chosen this is false for every name.
        return m_chosen == name;
    default:
        return extraData(name, role);
    }
}

} // namespace brevastol

#include "moc_NameGridModel.cpp"
