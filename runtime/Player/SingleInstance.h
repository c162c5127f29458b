#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace brevastol {

// One process per data folder of a single-user application: two processes on one
// database file would each keep their own picture of it and write over each other. The
// first start holds a lock file in the folder and listens on a local socket only its
// user can open; a later start finds the lock taken, asks the first over the socket to
// bring its window forward, and ends. The socket lies in the user's private runtime
// folder, named after the data folder, so the folder's path never limits its length.
//
// A lock left by a process that has died is taken over. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This process runs the application; later starts reach it.
        first,
        // Another process runs it and has been asked to come forward: this one ends.
        forwarded
    };

    // `name` is the application's, for the sentence when the other does not answer.
    SingleInstance(QString dataFolder, QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder for this process, or hands this start to the process that has it
    // with the desktop's activation token of this start (empty when there is none). When
    // the other holds the folder but does not answer within a few seconds, fails with a
    // BrevastolError that says so.
    Claim claim(const QString &activationToken = QString());

    QString lockPath() const;
    QString socketPath() const;

signals:
    // A later start asked this process to bring its window forward.
    void forwardRequested(const QString &activationToken);

private:
    void listen();
    void answer();

    QString m_dataFolder;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace brevastol
