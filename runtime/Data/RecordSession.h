#pragma once

#include "SQLite/SQLiteValue.h"

#include <QString>
#include <memory>

namespace brevastol {

class BrevastolRecord;
struct RelationshipStep;
struct Schema;

// What a record and the record value reader need of the session that made the
// record: its data model, file contents loaded on demand, and the record a to-one
// step leads to. The database session implements it; a record holds it weakly, so a
// record never keeps its session alive and needs nothing else of it.
class RecordSession {
public:
    virtual ~RecordSession() = default;

    virtual const Schema &schema() const = 0;
    // The stored value of a file or picture column of a saved record; null when the
    // record is new or deleted or when the read fails. Never throws.
    virtual SQLiteValue loadAttachment(const QString &column, const BrevastolRecord &record) = 0;
    // The record a to-one step leads to, or none; throws BrevastolError when it cannot be read.
    virtual std::shared_ptr<BrevastolRecord> relatedRecord(BrevastolRecord &from, const RelationshipStep &step) = 0;

protected:
    RecordSession() = default;
    RecordSession(const RecordSession &) = default;
    RecordSession &operator=(const RecordSession &) = default;
};

} // namespace brevastol
