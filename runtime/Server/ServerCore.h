#pragma once

#include "Data/BrevastolRecord.h"
#include "SQLite/SQLiteValue.h"
#include "Wire/WireMessage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace brevastol {

class DatabaseSession;
struct Schema;

// The server's side of every data command: reads a command's payload, carries it out on
// the one shared database session and writes the answer's payload. Everything a save sets
// off on the server (table events, computed fields, validation, attachment checks)
// happens inside the session's operations called here.
//
// Used only on the server's lane, one command at a time: it has no lock of its own.
class ServerCore {
public:
    // Told, on the lane and after the write has succeeded, the name of each table a
    // command wrote; the transport pushes it to every greeted client.
    using Wrote = std::function<void(const QString &table)>;

    explicit ServerCore(std::shared_ptr<DatabaseSession> session);

    DatabaseSession &session() const { return *m_session; }
    const std::shared_ptr<DatabaseSession> &sharedSession() const { return m_session; }

    Wrote wrote;

    // The answer's payload. Throws the wire readers' sentences for a payload that ends
    // early or is malformed, the core's own sentences, and the session's refusals.
    QByteArray answer(WireMessage::Command command, QByteArrayView payload);

    // The columns of a table that travel in row sets: the system columns and the table's
    // fields (a link table's own fields), without pictures and files, which clients fetch
    // one at a time. None for a name that is no table.
    static QStringList wireColumns(const QString &table, const Schema &schema);
    // A row set of the records with the wire columns of the table.
    QByteArray encode(const QList<RecordPointer> &records, const QString &table) const;
    // An aggregate's result as the wire carries it: numbers as reals, dates as canonical
    // timestamp text, texts as they are, nothing as null, anything else as its text.
    static SQLiteValue wireValue(const QVariant &value);

private:
    QByteArray records(QByteArrayView payload);
    QByteArray count(QByteArrayView payload);
    QByteArray aggregate(QByteArrayView payload);
    QByteArray groupedAggregate(QByteArrayView payload);
    QByteArray save(QByteArrayView payload);
    QByteArray saveMany(QByteArrayView payload);
    QByteArray deleteRecord(QByteArrayView payload);
    QByteArray loadAttachment(QByteArrayView payload);

    // One record change read and applied: the record, new or found, with the sent
    // columns set and marked changed.
    RecordPointer applyIncomingRecord(QByteArrayView payload, qsizetype &position);

    std::shared_ptr<DatabaseSession> m_session;
};

} // namespace brevastol
