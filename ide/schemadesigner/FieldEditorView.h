#pragma once

#include "workspace/FieldEditorRequest.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace brevastol {

class EditorMasterDetail;
class EditorShell;
class FieldEditorComputedBlock;
class FieldEditorModel;
class ProjectWorkspace;

// The sheet in which the developer works on the fields of one table: the fields beside the
// chosen field's blocks, the column's first values above, import and export in the header.
// A thin view over FieldEditorModel; it closes through the model's dismissal, which the
// project window answers by clearing its request.
class FieldEditorView : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 860;
    static constexpr int sheetHeight = 620;

    FieldEditorView(ProjectWorkspace &workspace, const FieldEditorRequest &request, QWidget *parent = nullptr);
    ~FieldEditorView() override;

    const FieldEditorRequest &request() const { return m_request; }
    FieldEditorModel &model() const { return *m_model; }
    EditorShell *shell() const { return m_shell; }
    EditorMasterDetail *masterDetail() const { return m_masterDetail; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *typeBox() const { return m_type; }
    QSpinBox *scaleBox() const { return m_scale; }
    QLabel *scaleSample() const { return m_scaleSample; }
    QWidget *scaleRow() const { return m_scaleRow; }
    QCheckBox *requiredBox() const { return m_required; }
    QCheckBox *uniqueBox() const { return m_unique; }
    QCheckBox *indexedBox() const { return m_indexed; }
    QPlainTextEdit *noteEditor() const { return m_note; }
    FieldEditorComputedBlock *computedBlock() const { return m_computed; }
    QToolButton *importButton() const { return m_import; }
    QToolButton *exportButton() const { return m_export; }
    QAction *addFieldAction() const { return m_addField; }
    QAction *moveUpAction() const { return m_moveUp; }
    QAction *moveDownAction() const { return m_moveDown; }
    // The names of the rows of the field list, in order.
    QStringList listedFields() const;
    // The texts of the column-values strip, the caption first.
    QStringList stripTexts() const;
    // The import or export dialog while it is open.
    QDialog *transferDialog() const { return m_transfer; }
    void openTransfer(bool importing);

public slots:
    // Escape and the window's closing are "Cancel" (or "Done").
    void reject() override;

protected:
    // Return in a text field commits it; it does not also close the sheet.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *makeStrip();
    QWidget *makeAccessory();
    QWidget *makeDetail();
    QWidget *makeWhatItIs();
    QWidget *makeRules();
    void fillMenus();
    void refresh();
    void refreshList();
    void refreshStrip();
    void dismiss();

    ProjectWorkspace &m_workspace;
    FieldEditorRequest m_request;
    FieldEditorModel *m_model = nullptr;
    bool m_dismissed = false;
    EditorShell *m_shell = nullptr;
    EditorMasterDetail *m_masterDetail = nullptr;
    QString m_listShape;
    QWidget *m_symbolTile = nullptr;
    QWidget *m_strip = nullptr;
    QStackedWidget *m_detailStack = nullptr;
    QWidget *m_blocks = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_type = nullptr;
    QWidget *m_scaleRow = nullptr;
    QLabel *m_scaleLabel = nullptr;
    QSpinBox *m_scale = nullptr;
    QLabel *m_scaleSample = nullptr;
    QCheckBox *m_required = nullptr;
    QCheckBox *m_unique = nullptr;
    QLabel *m_uniqueHelp = nullptr;
    QCheckBox *m_indexed = nullptr;
    FieldEditorComputedBlock *m_computed = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QToolButton *m_import = nullptr;
    QToolButton *m_export = nullptr;
    QAction *m_addField = nullptr;
    QAction *m_moveUp = nullptr;
    QAction *m_moveDown = nullptr;
    QPointer<QDialog> m_transfer;
};

} // namespace brevastol
