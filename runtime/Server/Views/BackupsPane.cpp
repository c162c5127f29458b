/*
 * Fills the pane with the backup view over the source's shared backups and passes the view's
 * restore requests on to the source.
 */
#include "Server/Views/BackupsPane.h"

#include "Data/Views/BackupWindowContentView.h"
#include "Server/ServerStatusSource.h"

#include <QPointer>
#include <QVBoxLayout>

namespace brevastol {

BackupsPane::BackupsPane(ServerStatusSource &source, QWidget *parent) : ServerStatusPane(source, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Becomes null when the source is destroyed, so a restore requested after that does nothing.
    const QPointer<ServerStatusSource> target(&source);
    m_content = new BackupWindowContentView(
        source.sharedBackups(),
        [target](const QString &package, const std::optional<QString> &password) {
            if (target)
                target->requestRestore(package, password);
        },
        this);
    layout->addWidget(m_content);
}

} // namespace brevastol

#include "moc_BackupsPane.cpp"
