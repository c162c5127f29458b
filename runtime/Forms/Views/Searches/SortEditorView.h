#pragma once

#include <QWidget>

class QLabel;

namespace brevastol {

class EditorMasterDetail;
class EditorShell;
class RecordTableView;
class SortEditorModel;
class SortFieldRows;
class TransferNamingPrompt;

// The sort editor's widgets over its model: the shell with the live preview, the saved
// orders beside the sort rows, the naming sheet and the alert. The model must outlive
// the view.
class SortEditorView : public QWidget {
    Q_OBJECT
public:
    explicit SortEditorView(SortEditorModel &model, QWidget *parent = nullptr);

    SortEditorModel &model() const { return m_model; }
    EditorShell *shell() const { return m_shell; }
    EditorMasterDetail *masterDetail() const { return m_masterDetail; }
    RecordTableView *preview() const { return m_preview; }
    SortFieldRows *rows() const { return m_rows; }
    TransferNamingPrompt *namingPrompt() const { return m_prompt; }

    QSize sizeHint() const override { return {820, 560}; }

private:
    void refresh();
    void refreshSaved();
    void showProblem();

    SortEditorModel &m_model;
    EditorShell *m_shell = nullptr;
    EditorMasterDetail *m_masterDetail = nullptr;
    RecordTableView *m_preview = nullptr;
    SortFieldRows *m_rows = nullptr;
    QLabel *m_hint = nullptr;
    TransferNamingPrompt *m_prompt = nullptr;
    QStringList m_shownColumnPaths;
    bool m_isShowingProblem = false;
};

} // namespace brevastol
