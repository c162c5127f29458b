#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/Lists/ListColumn.h"
#include "FormModel/Lists/ListSource.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
class DevelopmentDatabase;
class EditorTabs;
class FormScriptsDocument;
class FormsDocument;
class SchemaDocument;

// The list configurator of one list object, without its widgets: the sheet's choices
// (the part shown, the chosen column and button), what the sheet's head, foot and live
// preview say, the Behavior part, and the one way every part changes the list:
// `update`, which writes the object back into its form at once. Nothing is kept of the
// list itself; every reading goes to the forms as they stand. The sheet records no undo
// step: it has no Cancel, and its changes are the form's like any other edit.
// Main thread only.
class ListConfiguratorModel : public QObject {
    Q_OBJECT
public:
    enum class Part { columns, actions, behavior };
    static constexpr qint64 previewLimit = 60;

    ListConfiguratorModel(FormsDocument &forms, FormScriptsDocument &scripts, SchemaDocument &schema,
                          DevelopmentDatabase &database, EditorTabs &tabs, QString formName, QString objectName,
                          std::function<void()> dismiss, QObject *parent = nullptr);

    FormScriptsDocument &scripts() const { return m_scripts; }
    const Schema &schema() const;
    const QString &formName() const { return m_formName; }
    const QString &objectName() const { return m_objectName; }
    Part part() const { return m_part; }
    const std::optional<QString> &chosenColumn() const { return m_chosenColumn; }
    const std::optional<QUuid> &chosenAction() const { return m_chosenAction; }
    qint64 previewReloads() const { return m_previewReloads; }

    void setPart(Part part);
    void setChosenColumn(const std::optional<QString> &path);
    void setChosenAction(const std::optional<QUuid> &id);
    // Chooses the first column and the first button when none is chosen yet.
    void start();

    std::optional<FormDefinition> form() const;
    std::optional<FormObject> listObject() const;
    ListSource source() const;
    // The table the list reads: its own, or the far side of its relationship.
    std::optional<QString> listTable() const;

    QString title() const;
    QString sourceDescription() const;
    QString summary() const;
    // The first row of the form's table, whose related rows the preview shows.
    RecordPointer sampleRecord() const;
    std::optional<QString> sampleLabel() const;
    std::optional<Query> previewQuery() const;
    // The runtime over the development database, opening it when needed; none when it
    // cannot be opened (the workspace has said why).
    std::shared_ptr<ApplicationRuntime> runtime() const;
    // Forms bound to the list's table, by name.
    QStringList formNames() const;
    QStringList reorderCandidates() const;
    QString orderFooter() const;

    // Applies one change to the list object in its form, then has the preview read again.
    void update(const std::function<void(FormObject &)> &change);
    // Closes the sheet and opens the form's script of that file.
    void openScript(const QString &file);

    void setAllowsMultipleSelection(bool allows);
    void setReorderField(const std::optional<QString> &field);
    void setEmptyText(const QString &text);
    // The preview's columns after a heading was dragged or its edge moved.
    void previewColumnsRearranged(const QList<ListColumn> &columns);
    void previewHeaderClicked(const QString &path);

    // The script file whose code a script button carries through renames, remembered
    // while the sheet is open; see RowActionDetailModel::renameScript.
    std::optional<std::optional<QString>> carriedFile(const QUuid &action) const;
    void setCarriedFile(const QUuid &action, const std::optional<QString> &file);

signals:
    void changed();

private:
    FormsDocument &m_forms;
    FormScriptsDocument &m_scripts;
    SchemaDocument &m_schema;
    DevelopmentDatabase &m_database;
    EditorTabs &m_tabs;
    QString m_formName;
    QString m_objectName;
    std::function<void()> m_dismiss;
    Part m_part = Part::columns;
    std::optional<QString> m_chosenColumn;
    std::optional<QUuid> m_chosenAction;
    qint64 m_previewReloads = 0;
    QHash<QUuid, std::optional<QString>> m_carried;
};

} // namespace brevastol
