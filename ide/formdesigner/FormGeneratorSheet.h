#pragma once

#include "FormModel/FormBuilder.h"

#include <QDialog>
#include <QList>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSettings;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace brevastol {

class CompactNumberField;
class FormGeneratorItemsModel;
class FormGeneratorState;
class ProjectWorkspace;

// The sheet that generates one entry form or list from a table: the choices on the left,
// the fields and headings in the middle, the form it would make on the right, and Create,
// which hands the choices to the workspace. Window-modal over the project window; the
// state is FormGeneratorState's, and every part of the sheet follows it.
class FormGeneratorSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 980;
    static constexpr int sheetHeight = 640;

    // Remembers window sizes in the user's defaults.
    FormGeneratorSheet(ProjectWorkspace &workspace, const QString &tableName, FormBuilder::Recipe::Shape shape,
                       QWidget *parent = nullptr);
    // Remembers them in the settings store given, which outlives the sheet.
    FormGeneratorSheet(ProjectWorkspace &workspace, const QString &tableName, FormBuilder::Recipe::Shape shape,
                       QSettings &settings, QWidget *parent = nullptr);
    ~FormGeneratorSheet() override;

    FormGeneratorState &state() const { return *m_state; }

    // Closes after the workspace took the form; stays open with the choices otherwise.
    void create();

    QLabel *titleLabel() const { return m_title; }
    QLabel *summaryLabel() const { return m_summary; }
    QLineEdit *nameField() const { return m_name; }
    QCheckBox *headerToggle() const { return m_header; }
    QCheckBox *toTheTopToggle() const { return m_toTheTop; }
    QToolButton *symbolButton() const { return m_symbol; }
    const QList<QToolButton *> &swatches() const { return m_swatches; }
    CompactNumberField *widthField() const { return m_width; }
    CompactNumberField *heightField() const { return m_height; }
    QToolButton *resetSizeButton() const { return m_resetSize; }
    QLabel *windowNote() const { return m_windowNote; }
    QWidget *listSection() const { return m_listSection; }
    QCheckBox *searchToggle() const { return m_search; }
    QCheckBox *rowActionsToggle() const { return m_rowActions; }
    QComboBox *opensChoice() const { return m_opens; }
    QListView *itemList() const { return m_list; }
    FormGeneratorItemsModel *itemsModel() const { return m_model; }
    QAbstractButton *framesButton() const;
    QAbstractButton *tabsButton() const;
    QToolButton *headingButton() const { return m_addHeading; }
    QWidget *previewColumn() const { return m_previewForms; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *headerRow();
    QWidget *optionsColumn();
    QWidget *fieldsColumn();
    QWidget *previewColumnScroll();
    QWidget *bottomBar();
    void refresh();
    void refreshPreview();
    void pickSymbol();

    std::unique_ptr<QSettings> m_ownSettings;
    FormGeneratorState *m_state = nullptr;
    FormGeneratorItemsModel *m_model = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_header = nullptr;
    QWidget *m_bandDetails = nullptr;
    QCheckBox *m_toTheTop = nullptr;
    QToolButton *m_symbol = nullptr;
    QList<QToolButton *> m_swatches;
    CompactNumberField *m_width = nullptr;
    CompactNumberField *m_height = nullptr;
    QToolButton *m_resetSize = nullptr;
    QLabel *m_windowNote = nullptr;
    QWidget *m_listSection = nullptr;
    QCheckBox *m_search = nullptr;
    QCheckBox *m_rowActions = nullptr;
    QComboBox *m_opens = nullptr;
    QLabel *m_opensNote = nullptr;
    QLabel *m_searchNote = nullptr;
    QLabel *m_itemsTitle = nullptr;
    QWidget *m_entryControls = nullptr;
    QButtonGroup *m_paging = nullptr;
    QToolButton *m_addHeading = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_itemsHelp = nullptr;
    QWidget *m_previewForms = nullptr;
    QVBoxLayout *m_previewLayout = nullptr;
    QList<FormDefinition> m_previewShown;
    QLabel *m_message = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_create = nullptr;
};

} // namespace brevastol
