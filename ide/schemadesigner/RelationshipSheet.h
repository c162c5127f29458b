#pragma once

#include "schemadesigner/LinkDrag.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace brevastol {

class ProjectWorkspace;
class RelationshipSheetModel;

// The sheet that turns a link dropped on another card into a relationship: the kind, the
// property name each table gets and, for one-to-many, whether the link is required and
// what deleting the "one" record does. "Connect" adds it as one undo step and closes the
// sheet; a refusal shows its sentence above the buttons and keeps everything typed. A thin
// view over RelationshipSheetModel, window-modal over the canvas.
class RelationshipSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 560;

    RelationshipSheet(ProjectWorkspace &workspace, const PendingRelationship &pending, QWidget *parent = nullptr);

    RelationshipSheetModel &model() const { return *m_model; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *summaryLabel() const { return m_summary; }
    QRadioButton *oneToManyButton() const { return m_oneToMany; }
    QRadioButton *manyToManyButton() const { return m_manyToMany; }
    QLineEdit *manyNameField() const { return m_manyName; }
    QLineEdit *oneNameField() const { return m_oneName; }
    QLabel *manyCaptionLabel() const { return m_manyCaption; }
    QLabel *oneCaptionLabel() const { return m_oneCaption; }
    QCheckBox *requiredBox() const { return m_required; }
    // In the order of Relationship::allDeleteRules().
    QRadioButton *ruleButton(int index) const;
    QWidget *oneToManySection() const { return m_oneToManySection; }
    QWidget *manyToManySection() const { return m_manyToManySection; }
    QLabel *problemLabel() const { return m_problem; }
    QWidget *problemRow() const { return m_problemRow; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *connectButton() const { return m_connect; }

    // The action of "Connect": closes the sheet when the relationship was added.
    void connectTables();

private:
    QWidget *makeForm();
    void refresh();
    void fitHeight();

    RelationshipSheetModel *m_model = nullptr;
    QWidget *m_form = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QRadioButton *m_oneToMany = nullptr;
    QRadioButton *m_manyToMany = nullptr;
    QLabel *m_manyRowLabel = nullptr;
    QLabel *m_oneRowLabel = nullptr;
    QLineEdit *m_manyName = nullptr;
    QLineEdit *m_oneName = nullptr;
    QLabel *m_manyCaption = nullptr;
    QLabel *m_oneCaption = nullptr;
    QWidget *m_oneToManySection = nullptr;
    QWidget *m_manyToManySection = nullptr;
    QCheckBox *m_required = nullptr;
    QLabel *m_ruleHeading = nullptr;
    QButtonGroup *m_rules = nullptr;
    QWidget *m_problemRow = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_connect = nullptr;
};

} // namespace brevastol
