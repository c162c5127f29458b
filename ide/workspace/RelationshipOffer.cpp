/*
 * Makes an offer with a new id, so two offers with the same content compare unequal.
 */
#include "workspace/RelationshipOffer.h"

namespace brevastol {

RelationshipOffer RelationshipOffer::make(const QString &table, QList<RelationshipFinder::Candidate> candidates)
{
    return {QUuid::createUuid(), table, std::move(candidates)};
}

} // namespace brevastol
