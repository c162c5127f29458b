/*
 * Builds a project into a temporary folder, runs it as a child and passes its output on as
 * messages. A worker on a second thread owns the child and sends bytes and the end back as queued
 * signals, so the handlers run on the session's own thread. start() builds and then calls
 * launch(); from there finish() or the destructor ends the run. Both stop the worker before they
 * delete the folder, so the child is dealt with before its program goes.
 */
#include "build/RunSession.h"

#include "Player/RunArguments.h"
#include "Player/RunMessage.h"
#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"
#include "Support/PrivateFile.h"
#include "build/RunProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

namespace brevastol {

RunSession::RunSession(BuildPipeline::ShellFolders shell, QObject *parent) : QObject(parent), m_shell(std::move(shell))
{
}

// Letting go of a session in mid-run ends the child and clears the folder but does not call
// finishHandler. After finish() the folder has been dealt with already.
RunSession::~RunSession()
{
    stopReading();
    if (!m_finished)
        removeRunFolder();
}

QString RunSession::runRoot()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Brevastol Run"));
}

QString RunSession::makeRunFolder(const QString &bundleIdentifier)
{
    const QString folder = QDir(runRoot()).filePath(bundleIdentifier + QLatin1Char('-')
                                                    + QUuid::createUuid().toString(QUuid::WithoutBraces));
    PrivateFile::makeFolder(folder);
    return folder;
}

// The database and report options each stand directly before their value, so the order of the list
// matters.
QStringList RunSession::arguments(const BrevastolProject &project)
{
    return {RunArguments::reportToConsole(), RunArguments::database(), project.developmentDatabaseURL(),
            RunArguments::reports(), QDir(project.developmentFolderURL()).filePath(QStringLiteral("UserReports"))};
}

void RunSession::start(BrevastolProject &project)
{
    if (m_running)
        return;
    // The identifier names the run's folder, which goes at the end: it is checked before any
    // folder is made from it.
    if (std::optional<BrevastolError> problem = BuildPipeline::identifierProblem(project.settings))
        throw *problem;
    const QString folder = makeRunFolder(project.settings.bundleIdentifier);
    // Noted before the build starts, so that the catch below can find the folder however early the
    // build fails.
    m_bundleFolder = folder;
    try {
        BuildPipeline pipeline([](const QString &) {}, std::nullopt, project, m_shell);
        BuildPipeline::Settings settings;
        settings.kind = BuildPipeline::Kind::test;
        settings.products = {BuildPipeline::Product::single};
        settings.destination = folder;
        const BuildPipeline::Result result = pipeline.run(settings);
        const QString program =
            QDir(result.applications.first()).filePath(QStringLiteral("Contents/MacOS/") + project.settings.name);
        // Found here, a missing program gets a message of its own instead of a general failure to
        // start.
        if (!QFileInfo(program).isExecutable())
            throw BrevastolError(QStringLiteral("The application was assembled but has no program inside it."), {},
                                 program);
        launch(program, arguments(project), folder);
    } catch (...) {
        // A run that never started has nobody to clear its folder later.
        removeRunFolder();
        // Rethrown as it was, so the caller sees the build's or the start's own error.
        throw;
    }
}

void RunSession::launch(const QString &program, const QStringList &arguments, const std::optional<QString> &runFolder)
{
    if (m_running)
        return;
    m_bundleFolder = runFolder;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Test run output"));
    // Made without a parent, because Qt does not move an object that has one to another thread.
    m_process = new RunProcess;
    m_process->moveToThread(m_thread);
    connect(m_process, &RunProcess::bytesRead, this, &RunSession::consume);
    connect(m_process, &RunProcess::ended, this, &RunSession::finish);
    m_thread->start();
    QString why;
    RunProcess *process = m_process;
    // The QProcess has to be created on the thread that will read it. The call blocks until
    // start() has returned, which is what lets the lambda hold references to locals of this
    // function.
    QMetaObject::invokeMethod(
        process, [&why, process, &program, &arguments] { why = process->start(program, arguments); },
        Qt::BlockingQueuedConnection);
    if (!why.isEmpty()) {
        stopReading();
        throw BrevastolError(QStringLiteral("The test application could not be started."), {},
                             program + QStringLiteral(": ") + why);
    }
    // A child that ends at once cannot get ahead of this line: its signal is queued and waits
    // until control is back in the event loop.
    m_running = true;
}

void RunSession::stop()
{
    if (!m_running || !m_process)
        return;
    // Returns without waiting; the end arrives later through finish(). The pointer is copied
    // because the member may be null by the time the call runs.
    QMetaObject::invokeMethod(m_process, [process = m_process] { process->terminate(); });
}

void RunSession::consume(const QByteArray &bytes)
{
    const QList<RunMessage> messages = m_reader.read(bytes);
    for (const RunMessage &message : messages) {
        if (messageHandler)
            messageHandler(message);
    }
}

void RunSession::finish()
{
    if (m_finished)
        return;
    // Set before any handler runs, so a handler that calls finish() again returns at the top.
    m_finished = true;
    stopReading();
    // Hands out what the reader still holds, such as a last line without a line break.
    for (const RunMessage &message : m_reader.finish()) {
        if (messageHandler)
            messageHandler(message);
    }
    m_running = false;
    removeRunFolder();
    // Last: the owner commonly lets go of the session here.
    const std::function<void()> handler = finishHandler;
    if (handler)
        handler();
}

void RunSession::stopReading()
{
    if (!m_thread)
        return;
    RunProcess *process = m_process;
    m_process = nullptr;
    disconnect(process, nullptr, this, nullptr);
    // The worker ends a child still running as it goes, on its own thread.
    process->deleteLater();
    // Qt carries out pending deferred deletions as a thread finishes, so when wait() returns the
    // worker's destructor has run. That destructor kills the child and can wait up to killDelay
    // for it.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void RunSession::removeRunFolder()
{
    if (!m_bundleFolder)
        return;
    // Cleaned first, so that ".." cannot hide the real place: "Brevastol Run/x/.." becomes
    // "Brevastol Run", whose parent is the temporary folder, and the test below refuses it.
    const QFileInfo folder(QDir::cleanPath(*m_bundleFolder));
    m_bundleFolder.reset();
    // Only a run's own folder goes: a direct child of "Brevastol Run", never that folder
    // itself or anything above it.
    const QString name = folder.fileName();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")
        || QDir::cleanPath(folder.absolutePath()) != QDir::cleanPath(QDir(runRoot()).absolutePath()))
        return;
    // Tested before isDir(), which follows links: only the link goes, not the folder it points to.
    if (folder.isSymLink())
        QFile::remove(folder.absoluteFilePath());
    else if (folder.isDir())
        QDir(folder.absoluteFilePath()).removeRecursively();
}

} // namespace brevastol

#include "moc_RunSession.cpp"
