#pragma once

#include "Data/Backups/BackupWindowContent.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brevastol {

class BackupSymbolView;
class ElidedLabel;
class SpinningIndicator;

// The backup window's content as widgets: a headline that says whether the data is
// safe, the list of backups, and a footer with the folder, the password and the
// automatic backups. It draws a BackupWindowContent and answers its questions with
// dialogs; the running application's backup window and the server's backups pane
// both show one. It reloads each time it is shown.
class BackupWindowContentView : public QWidget {
    Q_OBJECT
public:
    BackupWindowContentView(std::shared_ptr<BackupService> service, BackupWindowContent::RestoreAction restore,
                            QWidget *parent = nullptr);
    ~BackupWindowContentView() override;

    BackupWindowContent &content() { return *m_content; }
    // Draws the content's present state.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildHeadline(QVBoxLayout *into);
    void buildFooter(QVBoxLayout *into);
    void rebuildRows();
    void installDialogs();

    std::unique_ptr<BackupWindowContent> m_content;
    QList<DatabaseBackup::Info> m_shownBackups;

    BackupSymbolView *m_headlineSymbol = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_backUpNow = nullptr;
    SpinningIndicator *m_working = nullptr;

    QStackedWidget *m_listArea = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_emptyState = nullptr;
    QList<QPushButton *> m_restoreButtons;

    QWidget *m_status = nullptr;
    BackupSymbolView *m_statusSymbol = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_folderName = nullptr;
    ElidedLabel *m_folderParent = nullptr;
    BackupSymbolView *m_passwordSymbol = nullptr;
    QLabel *m_passwordTitle = nullptr;
    QLabel *m_passwordDetail = nullptr;
    QPushButton *m_passwordButton = nullptr;
    QPushButton *m_removePassword = nullptr;
    QCheckBox *m_automatic = nullptr;
    QLineEdit *m_keep = nullptr;
};

} // namespace brevastol
