/*
 * Gives the optional operations of the store interface their default behaviour, so that a store
 * overrides just what it supports. Most defaults throw through notHere(). The rest give an answer
 * that holds for a store without the feature: no attachment store, no bytes, every lock granted,
 * no holder, no open file.
 */
#include "Data/RecordStore.h"

#include "Support/BrevastolError.h"

namespace brevastol {

RecordStore::~RecordStore() = default;

void RecordStore::notHere(const QString &what)
{
    // The sentence is the same for every refusal; the name in `what` tells which operation was
    // called.
    throw BrevastolError(QStringLiteral("The data is not kept on this computer, so this cannot be done here."), {},
                         what);
}

QList<SQLiteValue> RecordStore::columnValues(const QString &, const QString &, qint64, bool, bool)
{
    // notHere() is declared [[noreturn]], so this body and the similar ones below need no return
    // value.
    notHere(QStringLiteral("columnValues"));
}

qint64 RecordStore::fillReference(const QString &, const QString &, const QString &, const QString &, const QString &)
{
    notHere(QStringLiteral("fillReference"));
}

void RecordStore::link(const Join &, const QUuid &, const QUuid &)
{
    notHere(QStringLiteral("link"));
}

void RecordStore::unlink(const Join &, const QUuid &, const QUuid &)
{
    notHere(QStringLiteral("unlink"));
}

bool RecordStore::isLinked(const Join &, const QUuid &, const QUuid &)
{
    notHere(QStringLiteral("isLinked"));
}

void RecordStore::linkedRecords(const QString &, const Join &, const QUuid &, const RowVisitor &)
{
    notHere(QStringLiteral("linkedRecords"));
}

bool RecordStore::hasAttachmentStore()
{
    return false;
}

QUuid RecordStore::storeAttachment(const StoredFile &, const QString &, const QUuid &, const QString &)
{
    notHere(QStringLiteral("storeAttachment"));
}

void RecordStore::removeAttachment(const QString &, const QUuid &, const QString &)
{
    notHere(QStringLiteral("removeAttachment"));
}

std::optional<QByteArray> RecordStore::attachmentBytes(const QUuid &)
{
    return std::nullopt;
}

bool RecordStore::lock(const QString &, const QUuid &)
{
    // Nothing is recorded, so two requests for the same row both succeed. That is why unlock() has
    // nothing to release and lockHolder() names nobody; a store with real locks has to override
    // all three together.
    return true;
}

void RecordStore::unlock(const QString &, const QUuid &) {}

std::optional<QString> RecordStore::lockHolder(const QString &, const QUuid &)
{
    return std::nullopt;
}

void RecordStore::savepoint(const std::function<void()> &)
{
    // The body is not run at all: without a savepoint, its writes could not be taken back on their
    // own.
    notHere(QStringLiteral("savepoint"));
}

void RecordStore::finishDataUpdate(qint64)
{
    notHere(QStringLiteral("finishDataUpdate"));
}

QSet<QString> RecordStore::appliedDataUpdates()
{
    notHere(QStringLiteral("appliedDataUpdates"));
}

void RecordStore::addAppliedDataUpdate(const QString &)
{
    notHere(QStringLiteral("addAppliedDataUpdate"));
}

QList<ComputationChanges::Work> RecordStore::staleComputations()
{
    notHere(QStringLiteral("staleComputations"));
}

void RecordStore::setStaleComputations(const QList<ComputationChanges::Work> &)
{
    notHere(QStringLiteral("setStaleComputations"));
}

void RecordStore::finishStaleComputations(const Schema &)
{
    notHere(QStringLiteral("finishStaleComputations"));
}

void RecordStore::writeCopy(const QString &, const std::optional<QString> &, const std::optional<DatabaseKey> &)
{
    notHere(QStringLiteral("writeCopy"));
}

QByteArray RecordStore::portableCopy(const QSet<QString> &, const std::optional<DatabaseKey> &)
{
    notHere(QStringLiteral("portableCopy"));
}

SQLiteConnection *RecordStore::localConnection()
{
    // Callers must test for null before using the connection.
    return nullptr;
}

} // namespace brevastol
