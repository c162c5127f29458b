#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

namespace brevastol {

// The child of a test run, living on a thread of its own so that its pipe is drained while
// the main thread is busy (a build, a modal window): a child that fills the pipe would
// otherwise stop in the middle of a line. Standard output and standard error arrive as one
// stream, in the order the child wrote them. Every member runs on the worker's thread.
class RunProcess : public QObject {
    Q_OBJECT
public:
    explicit RunProcess(QObject *parent = nullptr);
    ~RunProcess() override;

    // Empty when the program started, else why it did not.
    QString start(const QString &program, const QStringList &arguments);
    // Asks the child to end; one that is still there after `killDelay` is killed.
    void terminate();
    // Ends the child at once and waits for it.
    void kill();

    static constexpr int killDelay = 5000;

signals:
    // In the order they were read.
    void bytesRead(const QByteArray &bytes);
    // After the last bytes: the child has ended, whatever way.
    void ended();

private:
    void drain();

    QProcess *m_process = nullptr;
    QTimer *m_killTimer = nullptr;
};

} // namespace brevastol
