#pragma once

#include "Data/Presets/TransferOptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class DatabaseSession;
struct Field;

// What the import and export dialogs offer alike: the separators of delimited text, the
// names typed for saved set-ups, the fields of the chosen table.
namespace TransferDialogChoices {

struct Delimiter {
    // Looked up with T when shown.
    QString title;
    // One character.
    QString value;
};

// Tab, comma, semicolon and pipe, in this order.
const QList<Delimiter> &delimiters();
// The position of the delimiter among the four; none for any other separator, which is
// kept and used although no choice shows it.
std::optional<qsizetype> delimiterIndex(const QString &delimiter);

// A typed name with spaces and tabs (not line breaks) taken off both ends.
QString trimmedName(const QString &name);

// The names of the table's visible fields in data-model order; none for a table the data
// model lacks.
QStringList visibleFieldNames(const DatabaseSession &session, const QString &table);
// The first of all the table's fields, hidden ones included, with exactly that name.
std::optional<Field> field(const DatabaseSession &session, const QString &table, const QString &name);

// The progress detail and similar counts: "40 of 1200".
QString countOf(qint64 done, qint64 total);
// "1 row", "2 rows": `englishOne` or `englishOther` with the count for its "%lld".
QString counted(qint64 count, const QString &englishOne, const QString &englishOther);

} // namespace TransferDialogChoices

} // namespace brevastol
