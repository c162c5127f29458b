#pragma once

#include "Transfer/Import/RelationshipFinder.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace brevastol {

// Asks the project window for the sheet that offers relationships found in data just moved
// into a table. Every offer has its own id.
struct RelationshipOffer {
    QUuid id;
    QString table;
    QList<RelationshipFinder::Candidate> candidates;

    static RelationshipOffer make(const QString &table, QList<RelationshipFinder::Candidate> candidates);

    bool operator==(const RelationshipOffer &) const = default;
};

} // namespace brevastol
