/*
 * Builds a modal sheet around an import or export view, or a short explanation when the workspace
 * has no database session. The constructor does all the wiring: the model works on the session and
 * the view on the model. They must go in the opposite order, which m_keepAlive and the destructor
 * see to together.
 */
#include "shell/TransferSheet.h"

#include "Data/DatabaseSession.h"

#include "Kit/Views/EmptyStateView.h"
#include "Transfer/Views/ExportDialogView.h"
#include "Transfer/Views/ImportDialogView.h"
#include "Transfer/ExportDialogModel.h"
#include "Transfer/Import/ImportDialogModel.h"
#include "shell/ProjectTransfer.h"
#include "workspace/ProjectWorkspace.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

TransferSheet::TransferSheet(ProjectWorkspace &workspace, Kind kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(kind == Kind::importing ? QStringLiteral("Import") : QStringLiteral("Export"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Without a session the constructor returns early and leaves m_dialog unset, so the destructor
    // relies on that member starting as null.
    const std::shared_ptr<DatabaseSession> session = workspace.ensureSession();
    if (!session) {
        auto *state = new EmptyStateView;
        state->setContent(QStringLiteral("externaldrive.badge.xmark"), QStringLiteral("No development database"),
                          QStringLiteral("The console says why it could not be opened."));
        layout->addWidget(state);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        buttons->setContentsMargins(16, 0, 16, 16);
        // A Close button has the reject role, so clicking it arrives as rejected().
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(420, 260);
        return;
    }
    const QString table = ProjectTransfer::dialogTable(workspace, session->schema());
    if (const QString note = ProjectTransfer::missingTablesNote(workspace, session->schema()); !note.isEmpty()) {
        m_note = new QLabel(note);
        m_note->setWordWrap(true);
        m_note->setContentsMargins(16, 12, 16, 0);
        layout->addWidget(m_note);
    }
    // Calling this ends the dialog as accepted and passes on nothing about the outcome.
    const auto dismiss = [this] { accept(); };
    if (kind == Kind::importing) {
        // The callback outlives this constructor, so it copies the table name. The workspace is
        // held by reference and must outlive the sheet.
        auto model = std::make_shared<ImportDialogModel>(
            *session, table, ProjectTransfer::importProfileShelf(workspace), nullptr, std::nullopt,
            [&workspace, table](const ImportResult &result) { ProjectTransfer::reportImport(workspace, table, result); });
        m_dialog = new ImportDialogView(*model, dismiss);
        // The model outlives its view, and the session the model.
        m_keepAlive = std::make_shared<std::pair<std::shared_ptr<DatabaseSession>, std::shared_ptr<ImportDialogModel>>>(
            session, model);
    } else {
        // The callback ignores its flag, so reportExport() runs for either value.
        auto model = std::make_shared<ExportDialogModel>(*session, table, workspace.exportSelection(), nullptr,
                                                         std::nullopt,
                                                         [&workspace](bool) { ProjectTransfer::reportExport(workspace); });
        m_dialog = new ExportDialogView(*model, true, dismiss);
        // A pair destroys its second member first, so the model goes before the session it uses.
        m_keepAlive = std::make_shared<std::pair<std::shared_ptr<DatabaseSession>, std::shared_ptr<ExportDialogModel>>>(
            session, model);
    }
    layout->addWidget(m_dialog);
    resize(sizeHint());
}

// QWidget deletes its children only after this class's members are gone, which would be too late
// for the view. Deleting a child by hand also takes it off its parent, so it is not deleted twice.
TransferSheet::~TransferSheet()
{
    // The view goes before the model it draws.
    delete m_dialog;
}

} // namespace brevastol

#include "moc_TransferSheet.cpp"
