#pragma once

#include "Schema/Relationship.h"
#include "Schema/Schema.h"

#include <QList>
#include <QSet>
#include <QString>
#include <utility>

namespace brevastol {

class DatabaseSession;

// Proposes one-to-many relationships from the data: a text or integer field whose values
// are all found in a unique field of another table likely refers to that table. Reads
// the session's data model and runs plain SQL on its connection; keeps no state.
namespace RelationshipFinder {

struct Candidate {
    QString fromTable;
    QString fromField;
    QString toTable;
    QString toField;
    qint64 matchedRows = 0;
    qint64 emptyRows = 0;
    qint64 distinctValues = 0;
    QString nameFromMany;
    QString nameFromOne;

    // Orders.customerNo→Customers.number
    QString id() const;
    bool isConvincing() const { return matchedRows >= 2 && distinctValues >= 2; }
    bool operator==(const Candidate &other) const = default;
};

struct Conversion {
    Schema schema;
    Relationship relationship;
    qint64 linkedRows = 0;
    qint64 unlinkedRows = 0;
};

// Best first (most distinct values); the limit bounds the rows and values each query reads.
QList<Candidate> candidates(const QString &tableName, DatabaseSession &session, qint64 limit);
std::pair<Schema, Relationship> schema(const Candidate &candidate, const Schema &schema);
// Whether every non-empty value of the candidate's field, over the whole table, is found in
// the field it refers to; the candidates themselves are judged on a limited number of rows.
bool matchesEveryValue(const Candidate &candidate, DatabaseSession &session);
// Fills the new link column from the matching values; answers the number of linked rows.
qint64 fill(const Relationship &relationship, const Candidate &candidate, DatabaseSession &session);

} // namespace RelationshipFinder

} // namespace brevastol
