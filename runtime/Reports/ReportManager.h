#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "Reports/ReportContext.h"
#include "Reports/ReportDefinition.h"
#include "Reports/ReportStore.h"
#include "Schema/Schema.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace brevastol {

class DatabaseSession;

// The report manager of a running application without its window: the list of reports
// (narrowed to one table when a context is given), the chosen report and its PDF
// preview over real records, printing and PDF files, and new, edit, duplicate, rename
// and delete through the report store. Failures are shown as the problem in place of
// the preview; the rename and the editor's save keep what was there when they fail.
// Main thread only.
class ReportManager : public QObject {
    Q_OBJECT
public:
    // What the manager needs of the running application.
    struct Environment {
        // Owned by the running application: once its lifetime has expired the manager
        // no longer touches it.
        ReportStore *reports = nullptr;
        std::shared_ptr<DatabaseSession> session;
        QHash<QString, QByteArray> assets;
        // For paper and PDF files; the preview draws with no named styles.
        StyleSheet styles;
        // Expires with the running application; empty: the manager lives on its own.
        std::weak_ptr<const void> lifetime;
    };

    ReportManager(Environment environment, std::optional<ReportContext> context,
                  std::optional<QString> selectedName, QObject *parent = nullptr);

    const std::optional<ReportContext> &context() const { return m_context; }
    // False once the running application is gone: then every operation does nothing.
    bool isAlive() const;
    bool isShipped(const QString &name) const;
    Schema schema() const;
    // The application's styles, which printing and the editor use.
    const StyleSheet &styles() const { return m_environment.styles; }
    // "Reports", or "Reports — 12 records" with a context.
    QString windowTitle() const;

    // The listed reports: all of them, or those of the context's table.
    QList<ReportStore::Entry> entries() const;
    QList<ReportStore::Entry> shippedEntries() const;
    QList<ReportStore::Entry> userEntries() const;

    const std::optional<QString> &selectedName() const { return m_selectedName; }
    // Chooses a report (none: nothing chosen) and builds its preview.
    void select(const std::optional<QString> &name);
    bool hasSelection() const { return m_selectedName.has_value(); }
    bool selectionIsShipped() const;
    // The chosen report's title, else its name; empty with nothing chosen.
    QString selectedTitle() const;
    // "Duplicate and Edit" for a report that came with the application, else "Edit".
    QString editVerb() const;

    // When the window appears: the first listed report when none is chosen, then its preview.
    void appear();
    const std::optional<QByteArray> &previewData() const { return m_previewData; }
    const std::optional<QString> &problem() const { return m_problem; }
    void rebuildPreview();

    // Every record the report runs over: the context's, in their order, when the report
    // is about the context's table; else every record of the report's own table.
    QList<RecordPointer> records(const ReportDefinition &report) const;
    // The chosen report on paper, or as a PDF file at the path.
    void output(const std::optional<QString> &pdfPath);
    // The suggested file name of the chosen report's PDF.
    QString suggestedPdfName() const;

    // --- Editing

    // The report open in the editor sheet.
    const std::optional<ReportDefinition> &editing() const { return m_editing; }
    // A new report over the context's table (else the first table of the data model),
    // not stored until the editor saves it.
    void createNew();
    void edit(const QString &name);
    void duplicate(const QString &name);
    void duplicateOrEdit();
    // Stores the editor's report. On success the editor closes and the report is
    // chosen; on failure the sentence comes back and the editor stays open with the edits.
    std::optional<QString> save(const ReportDefinition &report);
    void cancelEditing();

    // Renames the chosen report: the new one is stored before the old one is deleted, so
    // a failure at any step keeps the old report and shows why. Empty names and names
    // another report has are refused. True when renamed.
    bool rename(const QString &newName);
    void deleteReport(const QString &name);

    // The text of an error as the window shows it.
    static QString text(const std::exception &error);

signals:
    void changed();
    // The editor sheet should open on editing().
    void editingStarted();

private:
    ReportStore &store() const { return *m_environment.reports; }
    void fail(const std::exception &error);
    void fail(const QString &text);

    Environment m_environment;
    std::optional<ReportContext> m_context;
    std::optional<QString> m_selectedName;
    std::optional<ReportDefinition> m_editing;
    std::optional<QByteArray> m_previewData;
    std::optional<QString> m_problem;
};

} // namespace brevastol
