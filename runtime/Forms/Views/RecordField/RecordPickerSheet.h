#pragma once

#include "Forms/RecordField/RecordPickerSheetModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brevastol {

// The record picker sheet of a related-record field: a dialog that blocks only the
// field's window, with a search field, a table of the matching records (a label column,
// then the configured or detail columns), the number of records and the buttons
// "Cancel" and "Choose". Every change of the search text searches again. Return,
// "Choose" and a double click hand the selected record on and close the sheet; "Cancel",
// Escape and the close button close it without a choice.
class RecordPickerSheet : public QDialog {
    Q_OBJECT
public:
    RecordPickerSheet(RecordPickerSheetModel model, QWidget *parent);

    const RecordPickerSheetModel &model() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QTableWidget *table() const { return m_table; }
    QLabel *status() const { return m_status; }
    QPushButton *chooseButton() const { return m_choose; }

    // Loads and shows the first records; the sheet then shows itself over its window.
    void present();
    void chooseSelected();

private:
    void load();
    void fill();
    void selectionEdited();

    RecordPickerSheetModel m_model;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_choose = nullptr;
};

} // namespace brevastol
