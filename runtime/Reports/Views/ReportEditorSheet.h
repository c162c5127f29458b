#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class ReportDesigner;
class ReportEditorView;

// The sheet in which the report manager edits one report: the designer over a working
// copy, with Cancel, which drops the copy, and Save, which hands it to the owner. When
// the owner cannot store it, the sheet says why and stays open with every edit.
class ReportEditorSheet : public QDialog {
    Q_OBJECT
public:
    // Stores the report; the sentence of a failure, none on success.
    using SaveAction = std::function<std::optional<QString>(const ReportDefinition &report)>;

    ReportEditorSheet(const ReportDefinition &draft, const Schema &schema, const StyleSheet &styles,
                      const QStringList &assetNames, SaveAction onSave, QWidget *parent = nullptr);

    ReportDesigner *designer() const { return m_designer; }
    ReportEditorView *editor() const { return m_editor; }
    // The working copy as it stands.
    const ReportDefinition &draft() const;
    // What the last failed save said.
    const std::optional<QString> &lastFailure() const { return m_lastFailure; }

private:
    void finish(bool saved);

    ReportDesigner *m_designer = nullptr;
    ReportEditorView *m_editor = nullptr;
    SaveAction m_onSave;
    std::optional<QString> m_lastFailure;
};

} // namespace brevastol
