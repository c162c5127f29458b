#pragma once

#include "databrowser/RowActionDetailModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace brevastol {

class EditorMasterDetail;
class EmptyStateView;
class ListConfiguratorModel;

// The Buttons part of the list configurator: the list's row actions on the left, with the
// add menu and the remove button under them, and the chosen action's settings on the
// right: its title, symbol and where it shows, then what it does, by its kind. A script
// button names its script, and "Write it…" writes a starter script and opens it.
class RowActionDetail : public QWidget {
    Q_OBJECT
public:
    explicit RowActionDetail(ListConfiguratorModel &sheet, QWidget *parent = nullptr);

    void refresh();

    RowActionDetailModel &model() { return m_model; }
    EditorMasterDetail *pane() const { return m_pane; }
    EmptyStateView *emptyState() const { return m_empty; }
    QPushButton *addStandardButton() const { return m_addStandard; }
    QPushButton *addScriptButton() const { return m_addScript; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *scriptNameField() const { return m_scriptName; }
    QPushButton *writeButton() const { return m_write; }

private:
    QWidget *makeDetail();
    void chooseSymbol();

    ListConfiguratorModel &m_sheet;
    RowActionDetailModel m_model;
    EditorMasterDetail *m_pane = nullptr;
    QStackedWidget *m_detail = nullptr;
    QWidget *m_emptyPage = nullptr;
    EmptyStateView *m_empty = nullptr;
    QPushButton *m_addStandard = nullptr;
    QPushButton *m_addScript = nullptr;
    QLineEdit *m_title = nullptr;
    QPushButton *m_symbol = nullptr;
    QToolButton *m_symbolBack = nullptr;
    QCheckBox *m_inBar = nullptr;
    QCheckBox *m_inMenu = nullptr;
    QStackedWidget *m_what = nullptr;
    QLabel *m_whatFooter = nullptr;
    QComboBox *m_opens = nullptr;
    QCheckBox *m_asks = nullptr;
    QLabel *m_explanation = nullptr;
    QLineEdit *m_scriptName = nullptr;
    QCheckBox *m_needsSelection = nullptr;
    QWidget *m_scriptRow = nullptr;
    QLabel *m_scriptLabel = nullptr;
    QLabel *m_scriptSymbol = nullptr;
    QPushButton *m_write = nullptr;
    qsizetype m_shownIndex = -1;
    QStringList m_shownRows;
};

} // namespace brevastol
