#include "build/RunProcess.h"

#include <QProcess>
#include <QTimer>

namespace brevastol {

RunProcess::RunProcess(QObject *parent) : QObject(parent) {}

RunProcess::~RunProcess()
{
    // Whoever lets go of the worker has stopped listening: the child only has to be gone.
    if (m_process)
        m_process->disconnect(this);
    kill();
}

QString RunProcess::start(const QString &program, const QStringList &arguments)
{
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_killTimer = new QTimer(this);
    m_killTimer->setSingleShot(true);
    connect(m_killTimer, &QTimer::timeout, this, [this] {
        if (m_process && m_process->state() != QProcess::NotRunning)
            m_process->kill();
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &RunProcess::drain);
    connect(m_process, &QProcess::finished, this, [this] {
        m_killTimer->stop();
        // What the child wrote last is often the failure that explains its end: it is read
        // to the end before the end is announced.
        drain();
        emit ended();
    });
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(-1)) {
        const QString why = m_process->errorString();
        delete m_process;
        m_process = nullptr;
        return why.isEmpty() ? QStringLiteral("The program did not start.") : why;
    }
    return {};
}

void RunProcess::drain()
{
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (!bytes.isEmpty())
        emit bytesRead(bytes);
}

void RunProcess::terminate()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_killTimer->isActive())
        m_killTimer->start(killDelay);
}

void RunProcess::kill()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill();
    m_process->waitForFinished(killDelay);
}

} // namespace brevastol

#include "moc_RunProcess.cpp"
