#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "Reports/Views/ReportEditorSheet.h"
#include "Reports/ReportManager.h"
#include "Schema/Schema.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace brevastol {

class EmptyStateView;
class PDFPreview;

// The report manager window's content: the reports in two groups on the left with a
// footer of actions, the chosen report's bar and its PDF preview on the right, and the
// editor sheet over it while a report is edited.
class ReportManagerView : public QWidget {
    Q_OBJECT
public:
    ReportManagerView(ReportManager *manager, QStringList assetNames, QWidget *parent = nullptr);

    ReportManager *manager() const { return m_manager; }

    // Asks where a PDF goes, suggesting a file name; none when the user cancels.
    std::function<std::optional<QString>(const QString &suggestedName)> choosePdfPath;
    // Asks for a report's new name, starting from its current one; none on Cancel.
    std::function<std::optional<QString>(const QString &currentName)> askNewName;

    QListWidget *list() const { return m_list; }
    QPushButton *printButton() const { return m_print; }
    QToolButton *pdfButton() const { return m_pdf; }
    QToolButton *newButton() const { return m_new; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *gearButton() const { return m_gear; }
    PDFPreview *preview() const { return m_preview; }
    QStackedWidget *previewArea() const { return m_previewArea; }
    EmptyStateView *emptyState() const { return m_empty; }
    QLabel *reportTitle() const { return m_title; }
    // The editor sheet while one is open.
    ReportEditorSheet *sheet() const { return m_sheet; }

    // What the footer, the gear menu and the context menus do.
    void printChosen();
    void writeChosenPdf();
    void renameChosen();
    // The context menu of a row, for that report.
    void showRowMenu(const QString &name, const QPoint &globalPosition);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeSidebar();
    QWidget *makeDetail();
    void refresh();
    void fillList();
    void openSheet();

    QPointer<ReportManager> m_manager;
    QStringList m_assetNames;
    bool m_hasAppeared = false;
    bool m_filling = false;
    QListWidget *m_list = nullptr;
    QPushButton *m_print = nullptr;
    QToolButton *m_pdf = nullptr;
    QToolButton *m_new = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_gear = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_duplicateAction = nullptr;
    QAction *m_renameAction = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_shipped = nullptr;
    QStackedWidget *m_previewArea = nullptr;
    EmptyStateView *m_empty = nullptr;
    PDFPreview *m_preview = nullptr;
    QPointer<ReportEditorSheet> m_sheet;
};

} // namespace brevastol
