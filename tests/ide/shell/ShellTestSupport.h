#pragma once

// The workspace tests' fixture projects serve here too.
#undef BREVASTOL_TEST_DATA_DIR
#define BREVASTOL_TEST_DATA_DIR BREVASTOL_SOURCE_DIR "/tests/ide/workspace/data"
#include "../workspace/WorkspaceWorkbench.h"
#include "FakeWindowSystem.h"
#include "shell/ApplicationController.h"
#include "shell/BrevastolApp.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"
#include "shell/WorkspaceView.h"
#include "workspace/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

namespace brevastol::test {

// Runs what was let go of with deleteLater, as the event loop would after the current event;
// a window that goes lets go of its workspace in turn, so twice.
inline void flushDeferredDeletes()
{
    for (int round = 0; round < 2; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A temporary folder with copies of the shop project, alerts and panels answered by a
// script, and an empty list of recent projects.
struct ShellFixture {
    TemporaryFolder folder;
    FakeWindowSystem fakes;
    std::shared_ptr<FakeApplicationDialogs> dialogs = fakes.dialogs;

    // The per-user settings go into the test's own folder: test programs run side by side.
    ShellFixture()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
        UserDefaults::standard()->remove(ApplicationController::recentProjectsKey);
    }
    ~ShellFixture() { flushDeferredDeletes(); }

    // Folder panels are answered from their own script of paths; with none left, as cancelled.
    QList<FolderPanelRequest> folderRequests;
    QList<std::optional<QString>> folderAnswers;

    ApplicationController::Environment environment()
    {
        return {dialogs,
                [this](const FolderPanelRequest &request) -> std::optional<QString> {
                    folderRequests.append(request);
                    return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.takeFirst();
                },
                fakes.windowSystem()};
    }

    // A copy of the shop project under the given folder name.
    QString shop(const QString &name = QStringLiteral("Shop.brevastol")) const
    {
        return copyFolder(QStringLiteral(BREVASTOL_SOURCE_DIR "/tests/ide/workspace/data/Shop.brevastol"), folder, name);
    }
    QString path(const QString &name) const { return folder.filePath(name); }
    // The messages of the alerts shown so far, in order.
    QStringList alertMessages() const
    {
        QStringList messages;
        for (const AlertRequest &request : dialogs->requests)
            messages.append(request.message);
        return messages;
    }
};

// The program with its windows, ending into `exitStatus` instead of leaving an event loop.
struct ShellProgram : ShellFixture {
    std::optional<int> exitStatus;
    std::unique_ptr<BrevastolApp> program;

    explicit ShellProgram(const QStringList &arguments = {QStringLiteral("Brevastol")})
    {
        program = std::make_unique<BrevastolApp>(environment(), arguments);
        program->exitProgram = [this](int status) { exitStatus = status; };
    }
    ~ShellProgram()
    {
        program.reset();
        flushDeferredDeletes();
    }
    ApplicationController &controller() { return program->controller(); }
};

// The program with the shop project's window open and shown.
struct ShopWindow : ShellProgram {
    QString folder = shop();
    ProjectWindow *window = nullptr;

    ShopWindow()
    {
        program->launch();
        program->welcomeWindow()->openProjectWindow(folder);
        window = program->projectWindow(folder);
        EXPECT_TRUE(window);
        window->show();
        QCoreApplication::processEvents();
    }
    ProjectWorkspace &workspace() const { return *window->workspace(); }
    WorkspaceView &view() const { return *window->workspaceView(); }
};

} // namespace brevastol::test
