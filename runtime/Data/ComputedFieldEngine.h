#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace brevastol {

class BrevastolRecord;
struct RecordReference;
struct Table;

// What the database session needs of the engine that works computed fields out.
// The session holds at most one; without one nothing is computed. The engine is made
// for one session, refers back to it without owning it, and runs on its thread.
class ComputedFieldEngine {
public:
    virtual ~ComputedFieldEngine() = default;

    // Works every computed field of the record out and stores the values in it with
    // the record's own setter (an unchanged value is not marked changed). Saves nothing.
    virtual void compute(BrevastolRecord &record, const Table &table) = 0;

    // Told after the record's row was written, or after it was deleted: the parents it
    // points at now and the parents it pointed at before (a child that moved to another
    // parent, or was deleted, leaves its former parent stale too) are worked out again
    // and saved, at once or, while collecting, when the collected work is flushed.
    virtual void parentsBecameStale(BrevastolRecord &record, const QList<RecordReference> &formerParents) = 0;

    // While collecting, stale parents are queued instead of worked out at once.
    virtual void beginCollecting() = 0;
    // Leaves collecting without working anything out; the queue stays for the next flush.
    virtual void stopCollecting() = 0;
    // Leaves collecting, then works out and saves everything queued.
    virtual void flush() = 0;

    // Works every record of a table out again and saves it; progress gets the records
    // done and the records in all.
    virtual void recomputeAll(const QString &tableName, const std::function<void(qint64, qint64)> &progress) = 0;

protected:
    ComputedFieldEngine() = default;
};

} // namespace brevastol
