#pragma once

#include "Data/BrevastolRecord.h"

#include <QString>
#include <QUuid>
#include <optional>

class QMimeData;

namespace brevastol {

class DatabaseSession;

// A dragged or copied record travels as a record reference: its table's name, a tab and
// its id (upper-case, 36 characters), under one MIME type of the program's own. Every
// writer and reader of record references (lists, calendars) goes through here.
namespace RecordPasteboard {

struct Reference {
    QString table;
    QUuid id;

    bool operator==(const Reference &) const = default;
};

// "application/x-app.brevastol.record".
QString type();
// The reference text of a record.
QString text(const QString &table, const QUuid &id);
// Reads a reference: exactly two parts around one tab, a table name that is not empty
// and an id in either case. Nothing for anything else; the table is not checked.
std::optional<Reference> parse(const std::optional<QString> &text);
// The reference text carried under type(), if any.
std::optional<QString> text(const QMimeData &data);
// Puts the record's reference under type().
void write(QMimeData &data, const QString &table, const QUuid &id);
// The record a drop carries, as the session has it; nothing when the text is missing
// or malformed, the lookup fails, or the record is unknown or deleted.
RecordPointer record(const QMimeData &data, DatabaseSession &session);

} // namespace RecordPasteboard

} // namespace brevastol
