/*
 * Changes the naming prompt's state, then emits `changed`.
 */
#include "Transfer/TransferDialogModel.h"

namespace brevastol {

void TransferDialogModel::beginNaming()
{
    m_naming.open();
    emit changed();
}

void TransferDialogModel::setNewName(const QString &name)
{
    // An equal name emits nothing, so a view writing it back cannot loop.
    if (m_naming.name == name)
        return;
    m_naming.name = name;
    emit changed();
}

void TransferDialogModel::cancelNaming()
{
    m_naming.close();
    emit changed();
}

} // namespace brevastol

#include "moc_TransferDialogModel.cpp"
