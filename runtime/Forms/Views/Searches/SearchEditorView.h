#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brevastol {

class BlockCard;
class EditorMasterDetail;
class EditorShell;
class RecordTableView;
class SearchEditorModel;
class SortFieldRows;
class TransferNamingPrompt;

// The find editor's widgets over its model: the shell with the live preview, the saved
// searches beside the blocks of rules, the full-text field and the order, and the
// naming sheet and the alert. The model must outlive the view.
class SearchEditorView : public QWidget {
    Q_OBJECT
public:
    explicit SearchEditorView(SearchEditorModel &model, QWidget *parent = nullptr);

    SearchEditorModel &model() const { return m_model; }
    EditorShell *shell() const { return m_shell; }
    EditorMasterDetail *masterDetail() const { return m_masterDetail; }
    RecordTableView *preview() const { return m_preview; }
    QList<BlockCard *> cards() const { return m_cards; }
    QLineEdit *fullTextField() const { return m_fullText; }
    SortFieldRows *sortRows() const { return m_sortRows; }
    TransferNamingPrompt *namingPrompt() const { return m_prompt; }

    QSize sizeHint() const override { return {940, 720}; }

private:
    QWidget *makeEditor();
    void refresh();
    void refreshSaved();
    void refreshBlocks();
    void refreshNaming();
    void showProblem();

    SearchEditorModel &m_model;
    EditorShell *m_shell = nullptr;
    EditorMasterDetail *m_masterDetail = nullptr;
    RecordTableView *m_preview = nullptr;
    QWidget *m_previewFrame = nullptr;
    QVBoxLayout *m_blocks = nullptr;
    QList<BlockCard *> m_cards;
    QList<QUuid> m_shownBlocks;
    QLineEdit *m_fullText = nullptr;
    SortFieldRows *m_sortRows = nullptr;
    QLabel *m_sortHint = nullptr;
    TransferNamingPrompt *m_prompt = nullptr;
    bool m_isShowingProblem = false;
};

} // namespace brevastol
