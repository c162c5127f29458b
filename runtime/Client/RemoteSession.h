#pragma once

#include "Data/DatabaseSession.h"
#include "Wire/WireMessage.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class WireClient;

// The database session of a client application: every operation that reaches stored
// records is one request to the server over the wire client, which runs it on its own
// session with the full behaviour of a single-user database (table events, computed
// fields, validation, attachments). Everything else (creating records, setting a
// reference, the live-record map, the relationship caches) is the base class's, on the
// records this session holds. Nothing of the shared data is ever stored on this computer.
//
// The base class needs a database to stand on: an empty one in memory, brought to the
// data model, which never receives a row. Link tables have no command on the wire, so
// their operations refuse with a sentence instead of reaching that empty database.
//
// Main thread only; pushes must be delivered there too.
class RemoteSession final : public DatabaseSession {
    struct Token {};

public:
    using RemoteChange = std::function<void(const QString &tableName)>;
    using Announcement = std::function<void(const QString &text)>;
    using LockChanged = std::function<void(const QString &tableName, const QUuid &id, const std::optional<QString> &holder)>;

    // Takes the wire client's push receiver. Throws the connection's or the migration's
    // error when the database in memory cannot be made.
    static std::shared_ptr<RemoteSession> make(const Schema &schema, std::shared_ptr<WireClient> client);
    RemoteSession(Token, std::unique_ptr<RecordStore> store, Schema schema, std::shared_ptr<WireClient> client);

    WireClient &client() const { return *m_client; }

    // The server wrote to a table (this client's own saves included).
    RemoteChange remoteChange;
    // A text the server announces to every client.
    Announcement announcement;
    // A record's lock was taken (the holder's name) or freed (none).
    LockChanged lockChanged;

    // The server works out its own stale computed fields.
    void recomputeStaleFields(const StaleProgress &progress = {},
                              const std::shared_ptr<CancelToken> &cancelToken = {}) override;
    RecordPointer find(const QString &tableName, const QUuid &id) override;
    QList<RecordPointer> records(const Query &query) override;
    qint64 count(const Query &query) override;
    QVariant aggregate(const QString &function, const QString &path, const Query &query) override;
    QList<GroupedValue> groupedAggregate(AggregateFunction function, const std::optional<QString> &valuePath,
                                         const QString &groupPath, const Query &query) override;
    // Sends the changed columns and takes over the row the server stored. A refused save
    // leaves the record as it was: its changes, its new flag and its revision.
    void save(const RecordPointer &record) override;
    void deleteRecord(const RecordPointer &record) override;
    // Null for a new or deleted record and whenever the request fails.
    SQLiteValue loadAttachment(const QString &column, const BrevastolRecord &record) override;
    // False, and none, whenever the request fails.
    bool lock(const BrevastolRecord &record) override;
    void unlock(const BrevastolRecord &record) override;
    std::optional<QString> lockHolder(const BrevastolRecord &record) override;
    // Runs the body at once: each save in it is a request of its own and stays stored on
    // the server even when a later step fails.
    void transaction(const std::function<void()> &body) override;
    using DatabaseSession::transaction;

    // Forgets the edits, then reads the record again from the server, so that it shows
    // what is stored there rather than the values that were typed.
    bool discardChanges(BrevastolRecord &record) override;
    // Link tables are out of reach of a client: these refuse with a sentence.
    QList<RecordPointer> relatedRecords(BrevastolRecord &from, const RelationshipStep &step) override;
    void link(BrevastolRecord &record, BrevastolRecord &owner, const RelationshipStep &step) override;
    void unlink(BrevastolRecord &record, BrevastolRecord &owner, const RelationshipStep &step) override;
    bool isLinked(const BrevastolRecord &record, const BrevastolRecord &owner, const RelationshipStep &step) override;

    // The request payload of a save: table, identity, new flag, the revision last
    // received, then the changed columns in ascending order with their values.
    static QByteArray encodeChange(const BrevastolRecord &record);
    // The revision a save sends: the integer reading of the "revision" value, 0 for a
    // negative one and for one without an integer reading.
    static quint64 revisionOf(const BrevastolRecord &record);

    // One push from the server; never throws, and never changes a record.
    void receive(WireMessage::Push kind, const QByteArray &payload);

private:
    QList<RecordPointer> materialiseRows(const QByteArray &answer, const QString &table);
    void adopt(const QByteArray &answer, const RecordPointer &record);
    static QByteArray lockPayload(const BrevastolRecord &record, std::optional<quint8> mode);
    [[noreturn]] static void refuseLinking();

    std::shared_ptr<WireClient> m_client;
};

} // namespace brevastol
