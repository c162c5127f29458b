/*
 * Holds an offer of possible relationships for a table and remembers which ones are accepted, as
 * candidate ids beside the untouched offer. Selection changes only that set of ids; chosen() turns
 * it back into candidates, and create() passes those to the workspace. The static functions build
 * the sentences shown for an offer or a candidate and need no selection.
 */
#include "movein/RelationshipOfferLogic.h"

#include "Schema/SchemaBuilder.h"
#include "workspace/ProjectWorkspace.h"

namespace brevastol {

namespace {

constexpr qsizetype preselectedCount = 3;

// The name a script would give one record of the table: "Invoices" → "invoice".
QString variableName(const QString &table)
{
    QString name = SchemaBuilder::singular(table);
    // Writing to the first character needs one to exist, so an empty name is returned as it is.
    if (!name.isEmpty())
        name[0] = name.at(0).toLower();
    return name;
}

} // namespace

RelationshipOfferLogic::RelationshipOfferLogic(RelationshipOffer offer) : m_offer(std::move(offer)) {}

void RelationshipOfferLogic::preselect()
{
    m_accepted.clear();
    // The smaller bound keeps the index inside the list: five candidates preselect the first
    // three, two preselect both. Clearing first discards earlier choices.
    for (qsizetype i = 0; i < std::min(preselectedCount, m_offer.candidates.size()); ++i)
        m_accepted.insert(m_offer.candidates.at(i).id());
}

bool RelationshipOfferLogic::isAccepted(const RelationshipFinder::Candidate &candidate) const
{
    return m_accepted.contains(candidate.id());
}

void RelationshipOfferLogic::setAccepted(const RelationshipFinder::Candidate &candidate, bool accepted)
{
    // Expects a candidate of this offer, because countText() counts ids while chosen() looks only
    // through the offer's candidates.
    if (accepted)
        m_accepted.insert(candidate.id());
    else
        m_accepted.remove(candidate.id());
}

QString RelationshipOfferLogic::countText() const
{
    return QStringLiteral("%1 of %2 selected").arg(m_accepted.size()).arg(m_offer.candidates.size());
}

QString RelationshipOfferLogic::createTitle() const
{
    // Zero takes the plural as well as two or more.
    return m_accepted.size() == 1 ? QStringLiteral("Create Relationship") : QStringLiteral("Create Relationships");
}

QList<RelationshipFinder::Candidate> RelationshipOfferLogic::chosen() const
{
    QList<RelationshipFinder::Candidate> found;
    // Walks the offer rather than the ids, so the result follows the offer's order whatever order
    // the choices were made in.
    for (const RelationshipFinder::Candidate &candidate : m_offer.candidates)
        if (m_accepted.contains(candidate.id()))
            found.append(candidate);
    return found;
}

void RelationshipOfferLogic::create(ProjectWorkspace &workspace) const
{
    workspace.linkImportedTables(chosen());
}

QString RelationshipOfferLogic::title(const RelationshipOffer &offer)
{
    return QStringLiteral("“") + offer.table + QStringLiteral("” looks connected to your other tables");
}

QString RelationshipOfferLogic::evidenceLine(const RelationshipFinder::Candidate &candidate)
{
    // Joined piece by piece, so a field or table name containing “%1” appears as written. The
    // sentence is worded from names alone; no data is checked here.
    return QStringLiteral("Every value of “") + candidate.fromField + QStringLiteral("” is a “") + candidate.toField
           + QStringLiteral("” of ") + candidate.toTable + QStringLiteral(".");
}

QString RelationshipOfferLogic::exampleLine(const RelationshipFinder::Candidate &candidate)
{
    // From “Invoices” to “Customers”, with the names “customer” and “invoices”, this reads
    // “invoice.customer.name   ·   customer.invoices.count()”.
    return variableName(candidate.fromTable) + u'.' + candidate.nameFromMany + QStringLiteral(".name   ·   ")
           + variableName(candidate.toTable) + u'.' + candidate.nameFromOne + QStringLiteral(".count()");
}

QString RelationshipOfferLogic::statisticsLine(const RelationshipFinder::Candidate &candidate)
{
    QString line = QString::number(candidate.matchedRows) + QStringLiteral(" records would be linked");
    // With 40 matched, 2 empty and 12 distinct values for “Customers”, the line is “40 records
    // would be linked · 2 have no value and stay unlinked · 12 different Customers”; with no empty
    // rows the middle part is left out.
    if (candidate.emptyRows >= 1)
        line += QStringLiteral(" · ") + QString::number(candidate.emptyRows)
                + QStringLiteral(" have no value and stay unlinked");
    return line + QStringLiteral(" · ") + QString::number(candidate.distinctValues) + QStringLiteral(" different ")
           + candidate.toTable;
}

} // namespace brevastol
