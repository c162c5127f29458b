#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

namespace brevastol {

class ImportDialogModel;
class TransferDialogFrame;
class TransferFormatControls;
class TransferNamingPrompt;
class TransferPresetList;

// The import dialog's widgets over its model: the frame with the file's preview, the
// saved imports (when the model has a store), the settings with the column mapping, and
// the outcome after a run. It draws itself from the model after every change and hands
// every choice to the model. The model must outlive the view.
class ImportDialogView : public QWidget {
    Q_OBJECT
public:
    // `dismiss` closes the dialog's window.
    ImportDialogView(ImportDialogModel &model, std::function<void()> dismiss, QWidget *parent = nullptr);
    ~ImportDialogView() override;

    ImportDialogModel &model() const { return m_model; }
    TransferDialogFrame *frame() const { return m_frame; }
    TransferNamingPrompt *namingPrompt() const { return m_prompt; }
    // Opens the file chooser and loads what it gives.
    void pickFile();

    QSize sizeHint() const override { return {1020, 700}; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *makePreview();
    QWidget *makeSettings();
    void refresh();
    void refreshPreview();
    void refreshSettings();
    void refreshColumns();
    void refreshOutcome();
    void refreshNaming();

    ImportDialogModel &m_model;
    std::function<void()> m_dismiss;
    TransferDialogFrame *m_frame;

    QStackedWidget *m_previewStack;
    QTableWidget *m_grid;
    QLabel *m_emptyTitle;
    QLabel *m_emptyDescription;

    QStackedWidget *m_contentStack;
    TransferPresetList *m_presetList = nullptr;
    QScrollArea *m_settingsScroll;
    QScrollArea *m_outcomeScroll;
    QVBoxLayout *m_outcomeLayout;

    QLabel *m_fileName;
    TransferFormatControls *m_formatControls;
    QFormLayout *m_whereForm;
    QComboBox *m_table;
    QComboBox *m_keyField;
    QComboBox *m_profile;
    QPushButton *m_saveSettings;
    QLabel *m_whereFooter;
    QWidget *m_columnsSection;
    QLabel *m_matchSummary;
    QGridLayout *m_columnsGrid;
    QWidget *m_wrongTableRow;
    QLabel *m_wrongTable;
    QStringList m_columnsShape;
    struct ColumnRow;
    std::vector<ColumnRow> m_columnRows;

    TransferNamingPrompt *m_prompt;
};

} // namespace brevastol
