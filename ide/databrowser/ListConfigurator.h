#pragma once

#include "FormModel/Lists/RowAction.h"
#include "shell/EditorRegistry.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace brevastol {

class ApplicationRuntime;
class EditorShell;
class EmptyStateView;
class ListColumnDetail;
class ListConfiguratorModel;
class RecordTableView;
class RowActionDetail;
class SoftSegments;

// The sheet that sets up one list object: its columns, its buttons and its behaviour,
// over a live preview of the development database's records as the list will show
// them. Every change is in the form at once; "Done" only closes the sheet.
class ListConfigurator : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 900;
    static constexpr int sheetHeight = 700;
    static constexpr int previewHeight = 200;

    ListConfigurator(const EditorRegistry::Context &context, const QString &formName, const QString &objectName,
                     QWidget *parent = nullptr);
    ~ListConfigurator() override;

    ListConfiguratorModel &model() const { return *m_model; }
    EditorShell *shell() const { return m_shell; }
    SoftSegments *partPicker() const { return m_parts; }
    ListColumnDetail *columnsPart() const { return m_columns; }
    RowActionDetail *buttonsPart() const { return m_buttons; }
    QWidget *behaviorPart() const { return m_behavior; }
    // None while there is nothing to show.
    RecordTableView *preview() const { return m_preview; }

private:
    QWidget *makeBehavior();
    void refresh();
    void refreshPreview();

    std::unique_ptr<ListConfiguratorModel> m_model;
    EditorShell *m_shell = nullptr;
    SoftSegments *m_parts = nullptr;
    QStackedWidget *m_partStack = nullptr;
    ListColumnDetail *m_columns = nullptr;
    RowActionDetail *m_buttons = nullptr;
    QWidget *m_behavior = nullptr;
    QCheckBox *m_multiple = nullptr;
    QComboBox *m_reorder = nullptr;
    QLabel *m_orderFooter = nullptr;
    QLineEdit *m_emptyText = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    EmptyStateView *m_previewEmpty = nullptr;
    RecordTableView *m_preview = nullptr;
    const ApplicationRuntime *m_previewRuntime = nullptr;
    QString m_previewTable;
    QList<RowAction> m_previewActions;
    bool m_previewMultiple = false;
    bool m_refreshing = false;
};

} // namespace brevastol
