#pragma once

#include "Schema/Field.h"
#include "Schema/Table.h"
#include "schemadesigner/FieldBlocks.h"

#include <QObject>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// The commands and the name editing of one table's card on the schema canvas, without a
// widget. Every change goes through the workspace (so the canvas, the inspector and the
// navigator see it at once) and, but for the colour, after an undo step.
class TableCardModel : public QObject {
    Q_OBJECT
public:
    static constexpr double headerHeight = 36;
    static constexpr double rowHeight = 26;
    static constexpr double addButtonHeight = 30;

    TableCardModel(ProjectWorkspace &workspace, QString tableID, QObject *parent = nullptr);

    const QString &tableID() const { return m_tableID; }
    // The table as the workspace holds it now; none once it is gone.
    std::optional<Table> table() const;

    // "Text", "Int", "Dec", "Amount", "Date", "Time", "Stamp", "Yes/No", "Image", "File", "ID".
    static QString typeAbbreviation(FieldType type);
    // The count in the header: "3 fields" on a compact card, "3" on a full one.
    static QString fieldCountText(qsizetype visibleFields, bool compact);
    // 36 when compact, else 68 + 26 × max(n, 1).
    static double cardHeight(qsizetype visibleFields, bool compact);

    // --- Fields

    // A new "fieldN" after the last visible field, with the field editor asked for it.
    void addField();
    // Inserted right after that field, or appended when none is given or it is gone.
    void addField(const std::optional<Field> &after);
    // The block's fields, appended under names still free; no field editor.
    void addBlock(const FieldBlocks::Block &block);
    void editField(const Field &field);
    void removeField(const Field &field);
    // The last visible field stays: a table without one shows nothing to work with.
    bool canRemoveField() const;

    // --- The name

    bool isEditingName() const { return m_editingName; }
    const QString &draftName() const { return m_draftName; }
    void setDraftName(const QString &name) { m_draftName = name; }
    void startRenaming();
    // Leaves editing and renames the table to the trimmed draft when that is not blank and
    // differs; a refusal is shown by the workspace. Does nothing when not editing, so a
    // loss of focus after Return commits nothing more.
    void commitRename();
    void cancelRenaming();

    // --- The table

    void showData();
    // No undo step: only the project is marked edited.
    void setColor(const std::optional<QString> &label);
    void deleteTable();

signals:
    void editingNameChanged();

private:
    void setEditingName(bool editing);

    ProjectWorkspace &m_workspace;
    QString m_tableID;
    bool m_editingName = false;
    QString m_draftName;
};

} // namespace brevastol
