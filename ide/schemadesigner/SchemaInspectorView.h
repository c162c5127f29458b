#pragma once

#include "shell/EditorRegistry.h"

#include <QScrollArea>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace brevastol {

class ElidedText;
class EmptyStateView;
class ProjectWorkspace;
class SchemaInspectorModel;

// The schema inspector beside the canvas: the selected table (its counts, full-text search,
// note and the system columns) or the selected relationship (its kind, its two properties,
// its delete rule), else "Nothing selected". It follows the workspace's selection and data
// model and writes every change straight back through SchemaInspectorModel.
class SchemaInspectorView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int noteHeight = 70;

    explicit SchemaInspectorView(ProjectWorkspace &workspace, QWidget *parent = nullptr);
    ~SchemaInspectorView() override;

    // Makes the inspector the part shown beside the schema canvas.
    static void registerPart(EditorRegistry &registry = EditorRegistry::shared());
    // The inspector in an inspector column, as the project window shows it: at the
    // developer's width, behind a line that drags.
    static QWidget *makeColumn(ProjectWorkspace &workspace);

    SchemaInspectorModel &model() const { return *m_model; }
    QWidget *tableSection() const { return m_tableSection; }
    QWidget *relationshipSection() const { return m_relationshipSection; }
    EmptyStateView *emptyState() const { return m_emptyState; }
    ElidedText *tableName() const { return m_tableName; }
    QLabel *fieldCount() const { return m_fieldCount; }
    QLabel *relationshipCount() const { return m_relationshipCount; }
    QCheckBox *searchBox() const { return m_search; }
    QLabel *searchSentence() const { return m_searchSentence; }
    QPlainTextEdit *noteEditor() const { return m_note; }
    QPushButton *showDataButton() const { return m_showData; }
    QPushButton *deleteTableButton() const { return m_deleteTable; }
    ElidedText *relationshipName() const { return m_relationshipName; }
    QLabel *kindValue() const { return m_kind; }
    // The rows of table B and then table A: label and value.
    QLabel *propertyLabel(int row) const { return row == 0 ? m_labelB : m_labelA; }
    QLabel *propertyValue(int row) const { return row == 0 ? m_valueB : m_valueA; }
    QLabel *ruleHeading() const { return m_ruleHeading; }
    QWidget *ruleBlock() const { return m_ruleBlock; }
    QLabel *manyToManyNote() const { return m_manyToManyNote; }
    // In the order of Relationship::allDeleteRules().
    QRadioButton *ruleButton(int index) const;
    QPushButton *deleteRelationshipButton() const { return m_deleteRelationship; }

private:
    QWidget *makeTableSection();
    QWidget *makeRelationshipSection();
    void refresh();

    ProjectWorkspace &m_workspace;
    std::unique_ptr<SchemaInspectorModel> m_model;
    QWidget *m_tableSection = nullptr;
    QWidget *m_relationshipSection = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QString m_tableID;
    QString m_relationshipID;
    ElidedText *m_tableName = nullptr;
    QLabel *m_fieldCount = nullptr;
    QLabel *m_relationshipCount = nullptr;
    QCheckBox *m_search = nullptr;
    QLabel *m_searchSentence = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_showData = nullptr;
    QPushButton *m_deleteTable = nullptr;
    ElidedText *m_relationshipName = nullptr;
    QLabel *m_kind = nullptr;
    QLabel *m_labelB = nullptr;
    QLabel *m_valueB = nullptr;
    QLabel *m_labelA = nullptr;
    QLabel *m_valueA = nullptr;
    QWidget *m_ruleBlock = nullptr;
    QLabel *m_ruleHeading = nullptr;
    QButtonGroup *m_rules = nullptr;
    QLabel *m_manyToManyNote = nullptr;
    QPushButton *m_deleteRelationship = nullptr;
};

} // namespace brevastol
