/*
 * Wraps the report editor in a dialog and turns its finished signal into the dialog's result.
 * Cancel rejects at once; Save runs the save action on the designer's current report and accepts
 * only if no failure comes back.
 */
#include "Reports/Views/ReportEditorSheet.h"

#include "Reports/Views/ReportEditorView.h"
#include "Reports/ReportDesigner.h"
#include "Support/RuntimeText.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

ReportEditorSheet::ReportEditorSheet(const ReportDefinition &draft, const Schema &schema, const StyleSheet &styles,
                                     const QStringList &assetNames, SaveAction onSave, QWidget *parent)
    : QDialog(parent), m_onSave(std::move(onSave))
{
    setWindowTitle(draft.title.isEmpty() ? draft.name : draft.title);
    setMinimumSize(1040, 700);
    m_designer = new ReportDesigner(draft, schema, styles, this);
    m_editor = new ReportEditorView(m_designer, assetNames, true, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    // Both footer buttons arrive here as one signal, whose flag tells saving from cancelling.
    connect(m_editor, &ReportEditorView::finished, this, &ReportEditorSheet::finish);
    // Made default inside the dialog, so that Return saves.
    if (auto *save = m_editor->findChild<QPushButton *>(QStringLiteral("save")))
        save->setDefault(true);
}

const ReportDefinition &ReportEditorSheet::draft() const
{
    return m_designer->report();
}

void ReportEditorSheet::finish(bool saved)
{
    if (!saved) {
        reject();
        return;
    }
    // Each attempt overwrites the last failure, so a successful retry clears it. Without a save
    // action the dialog counts the save as done and accepts.
    m_lastFailure = m_onSave ? m_onSave(draft()) : std::nullopt;
    if (!m_lastFailure) {
        accept();
        return;
    }
    // The edits stay: the user may fix what was refused, or cancel.
    auto *alert = new QMessageBox(QMessageBox::Warning, T(QStringLiteral("The report was not saved.")), *m_lastFailure,
                                  QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("saveFailure"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Opens without blocking, so finish returns while the message is still up; the alert deletes
    // itself when closed.
    alert->open();
}

} // namespace brevastol

#include "moc_ReportEditorSheet.cpp"
