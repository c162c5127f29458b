#pragma once

#include <QWidget>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace brevastol {

class ExportDialogModel;
class TransferDialogFrame;
class TransferFieldList;
class TransferFormatControls;
class TransferNamingPrompt;
class TransferPresetList;

// The export dialog's widgets over its model: the frame with a preview of the records to
// be written, the saved exports (when the model has a store), and the settings: which
// records, the file's format, and the fields in their order. The model must outlive the
// view. A running application gets a live table of the first records; without one the
// preview only counts them.
class ExportDialogView : public QWidget {
    Q_OBJECT
public:
    // `dismiss` closes the dialog's window.
    ExportDialogView(ExportDialogModel &model, bool livePreview, std::function<void()> dismiss,
                     QWidget *parent = nullptr);

    ExportDialogModel &model() const { return m_model; }
    TransferDialogFrame *frame() const { return m_frame; }
    TransferNamingPrompt *namingPrompt() const { return m_prompt; }
    QTableWidget *previewTable() const { return m_table; }
    QTreeWidget *fieldList() const;
    // Asks where to write the file and writes it.
    void writeFile();

    QSize sizeHint() const override { return {1020, 700}; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makePreview();
    QWidget *makeSettings();
    void refresh();
    void refreshPreview();
    void refreshSettings();
    void refreshNaming();
    void previewColumnMoved();

    ExportDialogModel &m_model;
    bool m_livePreview;
    std::function<void()> m_dismiss;
    TransferDialogFrame *m_frame;

    QTableWidget *m_table = nullptr;
    QLabel *m_placeholderLabel = nullptr;
    QLabel *m_placeholderDescription = nullptr;
    QStringList m_shownPreview;

    TransferPresetList *m_presetList = nullptr;
    QRadioButton *m_selectionChoice;
    QRadioButton *m_everythingChoice;
    TransferFormatControls *m_formatControls;
    TransferFieldList *m_fields;
    TransferNamingPrompt *m_prompt;
};

} // namespace brevastol
