#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brevastol {

class FieldEditorModel;

// The content of the field editor's "Computed" block: the kind, the formula or the
// aggregate with its conditions, the preview on a real record and the circle warning.
// Its controls change only the editing state; the stored computation changes through
// the model's "use" and kind changes.
class FieldEditorComputedBlock : public QWidget {
    Q_OBJECT
public:
    explicit FieldEditorComputedBlock(FieldEditorModel &model, QWidget *parent = nullptr);

    void refresh();
    void refreshPreview();

    QComboBox *kindBox() const { return m_kind; }
    QPlainTextEdit *formulaEditor() const { return m_formula; }
    QPushButton *useFormulaButton() const { return m_useFormula; }
    QComboBox *functionBox() const { return m_function; }
    QComboBox *relationshipBox() const { return m_relationship; }
    QComboBox *aggregatedFieldBox() const { return m_aggregatedField; }
    QPushButton *useAggregateButton() const { return m_useAggregate; }
    QToolButton *addConditionButton() const { return m_addCondition; }
    QWidget *conditionRows() const { return m_conditionRows; }
    QLabel *previewLine() const { return m_previewLine; }
    QLabel *counter() const { return m_counter; }
    QLabel *circleLabel() const { return m_circle; }
    QWidget *previewBox() const { return m_previewBox; }

private:
    QWidget *makeExpression();
    QWidget *makeAggregate();
    QWidget *makePreviewBox();
    void rebuildConditions();

    FieldEditorModel &m_model;
    QComboBox *m_kind = nullptr;
    QWidget *m_pages = nullptr;
    QList<QWidget *> m_kindPages;
    QLabel *m_plainNote = nullptr;
    QPlainTextEdit *m_formula = nullptr;
    QLabel *m_available = nullptr;
    QPushButton *m_useFormula = nullptr;
    QComboBox *m_function = nullptr;
    QComboBox *m_relationship = nullptr;
    QLabel *m_of = nullptr;
    QComboBox *m_aggregatedField = nullptr;
    QWidget *m_conditionRows = nullptr;
    QVBoxLayout *m_conditionLayout = nullptr;
    QString m_conditionShape;
    QToolButton *m_addCondition = nullptr;
    QPushButton *m_useAggregate = nullptr;
    QWidget *m_previewBox = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_previewLine = nullptr;
    QWidget *m_circleRow = nullptr;
    QLabel *m_circle = nullptr;
};

} // namespace brevastol
