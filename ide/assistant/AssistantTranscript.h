#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

// The record of one run of the project assistant, round by round, kept as a Markdown file
// beside the user's other data: what was sent, what came back word for word, what was made
// of it and what had to be left out. It exists so that a plan that comes back thin can be
// compared afterwards with the exchange that produced it.
//
// The file is written whole after every round, directly over the previous one; a run whose
// first round never ends leaves no file. A file that cannot be written costs one line in
// the system log and nothing else: the exchanges stay in memory for the next save.
// Main thread only.
class AssistantTranscript {
public:
    struct Exchange {
        int round = 1;
        QString title;
        // As sent, without the fixed instructions that go with every request.
        QString prompt;
        // As received, or a note that the request failed.
        QString answer;
        QString outcome;
        QStringList complaints;
        double seconds = 0;

        bool operator==(const Exchange &) const = default;
    };

    explicit AssistantTranscript(const QDateTime &startedAt);

    const QDateTime &startedAt() const { return m_startedAt; }
    // The start as "yyyy-MM-dd-HHmmss" in local time: the file's name and the document's heading.
    const QString &stamp() const { return m_stamp; }
    const QList<Exchange> &exchanges() const { return m_exchanges; }
    void append(const Exchange &exchange) { m_exchanges.append(exchange); }

    // The folder every transcript goes to.
    static QString folder();
    QString fileURL() const;
    // Built afresh from the exchanges on every call.
    QString markdown() const;
    // One line for the assistant window.
    QString summary() const;
    // Never fails to its caller.
    void save() const;

    // Characters as a reader counts them: a letter with its accents is one.
    static qsizetype characterCount(const QString &text);

private:
    QDateTime m_startedAt;
    QString m_stamp;
    QList<Exchange> m_exchanges;
};

} // namespace brevastol
