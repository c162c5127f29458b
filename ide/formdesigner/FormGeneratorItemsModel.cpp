/*
 * Presents the form generator's list to Qt views as a flat list with ticks, captions and row
 * moves. The rows themselves live in the state object; the model keeps just the ids in the order
 * the views last saw, and compares them with the state to tell a changed order from changed
 * contents. Edits go from setData to the state and return through its changed signal, which follow
 * turns into a reset or a data change. Moves made here are announced as moves, with follow held
 * off meanwhile.
 */
#include "formdesigner/FormGeneratorItemsModel.h"

#include "FormModel/FormBuilder.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "formdesigner/FormGeneratorState.h"

#include <QColor>
#include <QUuid>

namespace brevastol {

namespace {

QList<QUuid> idsOf(const QList<FormGeneratorItem> &items)
{
    QList<QUuid> ids;
    for (const FormGeneratorItem &item : items)
        ids.append(item.id);
    return ids;
}

} // namespace

FormGeneratorItemsModel::FormGeneratorItemsModel(FormGeneratorState &state, QObject *parent)
    : QAbstractListModel(parent), m_state(state), m_shownIDs(idsOf(state.items()))
{
    connect(&state, &FormGeneratorState::changed, this, &FormGeneratorItemsModel::follow);
}

// The ids are compared in order, so going from A, B, C to A, C, B is a reset, while a new tick or
// caption keeps the ids and just repaints the rows.
void FormGeneratorItemsModel::follow()
{
    // A change signalled inside moveRows is already being announced there; a reset nested in a
    // running move would break the model's protocol with its views.
    if (m_moving)
        return;
    const QList<QUuid> ids = idsOf(m_state.items());
    if (ids != m_shownIDs) {
        beginResetModel();
        // rowCount answers from this list, so it changes between the begin and end calls.
        m_shownIDs = ids;
        endResetModel();
    } else if (!ids.isEmpty()) {
        emit dataChanged(index(0), index(int(ids.size()) - 1));
    }
}

int FormGeneratorItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shownIDs.size());
}

QVariant FormGeneratorItemsModel::data(const QModelIndex &index, int role) const
{
    // rowCount follows the remembered ids but the contents come from the state, so the row is
    // checked against the state's present length.
    if (!index.isValid() || index.row() >= m_state.items().size())
        return {};
    const FormGeneratorItem &item = m_state.items().at(index.row());
    const LookColors colors = LookColors::current();
    switch (role) {
    case Qt::DisplayRole: return item.isGroup() ? item.text : FormBuilder::caption(item.text);
    case Qt::EditRole: return item.text;
    case Qt::CheckStateRole:
        // An empty value, unlike Unchecked, gives headings no check box at all.
        if (item.isGroup())
            return {};
        return item.isOn ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
        if (item.isGroup())
            return SymbolImage::icon(QStringLiteral("rectangle.dashed"), colors.accent);
        // An unticked row fades as a whole, its symbol with its caption.
        QColor tone = colors.secondaryLabel;
        if (!item.isOn)
            tone.setAlphaF(tone.alphaF() * 0.45f);
        return SymbolImage::icon(m_state.symbol(item.text), tone);
    }
    case Qt::ForegroundRole: {
        // An empty value leaves the text colour to the view.
        if (item.isGroup() || item.isOn)
            return {};
        QColor faded = colors.label;
        faded.setAlphaF(0.45f);
        return faded;
    }
    case detailRole: return item.isGroup() ? QString() : m_state.detail(item.text);
    case isHeadingRole: return item.isGroup();
    case idRole: return item.id;
    default: return {};
    }
}

bool FormGeneratorItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_state.items().size())
        return false;
    // A copy, not a reference: the calls below change the state's list while the item's id is
    // still in use. The repaint comes through follow.
    const FormGeneratorItem item = m_state.items().at(index.row());
    if (role == Qt::CheckStateRole && item.isField()) {
        m_state.setTick(item.id, Qt::CheckState(value.toInt()) == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole && item.isGroup()) {
        m_state.setCaption(item.id, value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags FormGeneratorItemsModel::flags(const QModelIndex &index) const
{
    // Drops land between rows, never on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // These flags match what setData accepts: text for headings, ticks for fields.
    if (index.data(isHeadingRole).toBool())
        flags |= Qt::ItemIsEditable;
    else
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

Qt::DropActions FormGeneratorItemsModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions FormGeneratorItemsModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

bool FormGeneratorItemsModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                       const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > rowCount() || destinationChild < 0 || destinationChild > rowCount())
        return false;
    // Such a target leaves the order as it is: for rows 2 and 3 these are 2, 3 and 4.
    // beginMoveRows would refuse them too.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(), destinationChild))
        return false;
    QList<qsizetype> offsets;
    for (int row = sourceRow; row < sourceRow + count; ++row)
        offsets.append(row);
    m_moving = true;
    // The target counts rows as they stand before the move: in A, B, C, D, moving row 0 to 3 gives
    // B, C, A, D. The state has to read it the same way, or views and state disagree.
    m_state.moveItems(offsets, destinationChild);
    m_moving = false;
    // Taken over before the move ends, so views that ask again find the new order and the next
    // follow sees no difference.
    m_shownIDs = idsOf(m_state.items());
    endMoveRows();
    return true;
}

} // namespace brevastol

#include "moc_FormGeneratorItemsModel.cpp"
