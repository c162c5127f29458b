#pragma once

#include <QDialog>
#include <memory>

class QLabel;

namespace brevastol {

class ProjectWorkspace;

// The import or export dialog over a project window, for the workspace's development
// database. Without a database (the console says why) the sheet says it has nothing to
// work on and offers only Close, so the window is never left blocked.
class TransferSheet : public QDialog {
    Q_OBJECT
public:
    enum class Kind { importing, exporting };

    TransferSheet(ProjectWorkspace &workspace, Kind kind, QWidget *parent = nullptr);
    ~TransferSheet() override;

    Kind kind() const { return m_kind; }
    // The dialog's own widget; none without a database.
    QWidget *dialog() const { return m_dialog; }
    // The sentence about tables of the unsaved data model; none when there are none.
    QLabel *note() const { return m_note; }

private:
    Kind m_kind;
    std::shared_ptr<void> m_keepAlive;
    QWidget *m_dialog = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace brevastol
