#pragma once

#include "Player/RunMessageReader.h"
#include "build/BuildPipeline.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QThread;

namespace brevastol {

class BrevastolProject;
struct RunMessage;
class RunProcess;

// One test run: the project built as a single-user application into a folder of the run's
// own, started as a child with the development database, its output turned line by line
// into run messages. When the child has ended, whatever way, and its last output has been
// read, the session finishes: the temporary application goes and `finishHandler` is called,
// once. A session is used for one run. Main thread only; the child's pipe is read on a
// thread of its own.
class RunSession : public QObject {
    Q_OBJECT
public:
    explicit RunSession(BuildPipeline::ShellFolders shell = BuildPipeline::ShellFolders::standard(),
                        QObject *parent = nullptr);
    ~RunSession() override;

    // Called once per complete output line, in order.
    std::function<void(const RunMessage &)> messageHandler;
    // Called once, at the end of the run.
    std::function<void()> finishHandler;

    // Builds the project as it is held in memory and starts it. Does nothing while a run
    // is going. Throws the build's error or the start's; a start that fails leaves no child
    // and no folder behind.
    void start(BrevastolProject &project);
    // Starts `program` as this session's child. The run folder, when given, is this run's
    // own and goes at the finish. Throws when the program does not start.
    void launch(const QString &program, const QStringList &arguments, const std::optional<QString> &runFolder);
    // Asks the child to end; one that ignores the request is killed five seconds later. The
    // session finishes once the child has ended.
    void stop();
    // Ends the run's bookkeeping and calls `finishHandler`; a child still there is killed.
    // Only the first call does anything.
    void finish();

    bool isRunning() const { return m_running; }
    const std::optional<QString> &bundleFolder() const { return m_bundleFolder; }

    // "Brevastol Run" in the temporary folder: every run's folder is one of its children.
    static QString runRoot();
    // A new, empty folder of one run, named after the application and a fresh UUID, so two
    // projects of one identifier never share it. Throws BrevastolError.
    static QString makeRunFolder(const QString &bundleIdentifier);
    // The child's command line after its program.
    static QStringList arguments(const BrevastolProject &project);

private:
    void consume(const QByteArray &bytes);
    void stopReading();
    void removeRunFolder();

    BuildPipeline::ShellFolders m_shell;
    QThread *m_thread = nullptr;
    RunProcess *m_process = nullptr;
    RunMessageReader m_reader;
    std::optional<QString> m_bundleFolder;
    bool m_running = false;
    bool m_finished = false;
};

} // namespace brevastol
