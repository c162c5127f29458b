#pragma once

#include "databrowser/ListColumnDetailModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace brevastol {

class EditorMasterDetail;
class EmptyStateView;
class ListConfiguratorModel;
class SoftSegments;

// The Columns part of the list configurator: the list's columns on the left, with the
// add menu and the remove button under them, and the chosen column's settings on the
// right. It shows the list as the sheet reads it and hands every change to the sheet.
class ListColumnDetail : public QWidget {
    Q_OBJECT
public:
    explicit ListColumnDetail(ListConfiguratorModel &sheet, QWidget *parent = nullptr);

    void refresh();

    ListColumnDetailModel &model() { return m_model; }
    EditorMasterDetail *pane() const { return m_pane; }
    EmptyStateView *emptyState() const { return m_empty; }
    QComboBox *fieldPicker() const { return m_field; }
    QLineEdit *headingField() const { return m_heading; }
    QLineEdit *widthField() const { return m_width; }
    QCheckBox *editableSwitch() const { return m_editable; }

private:
    QWidget *makeDetail();
    void chooseColor();

    ListConfiguratorModel &m_sheet;
    ListColumnDetailModel m_model;
    EditorMasterDetail *m_pane = nullptr;
    QStackedWidget *m_detail = nullptr;
    EmptyStateView *m_empty = nullptr;
    QWidget *m_form = nullptr;
    QComboBox *m_field = nullptr;
    QLineEdit *m_heading = nullptr;
    QComboBox *m_footer = nullptr;
    QLineEdit *m_width = nullptr;
    SoftSegments *m_alignment = nullptr;
    QCheckBox *m_editable = nullptr;
    SoftSegments *m_colorMode = nullptr;
    QPushButton *m_colorWell = nullptr;
    qsizetype m_shownIndex = -1;
    QLabel *m_editingFooter = nullptr;
    QStringList m_shownRows;
};

} // namespace brevastol
