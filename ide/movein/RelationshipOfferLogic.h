#pragma once

#include "workspace/RelationshipOffer.h"

#include <QList>
#include <QSet>
#include <QString>

namespace brevastol {

class ProjectWorkspace;

// The choice the relationship offer sheet lets the developer make: which of the offered
// links to create. Never changes the offer; only the workspace makes relationships.
class RelationshipOfferLogic {
public:
    explicit RelationshipOfferLogic(RelationshipOffer offer);

    const RelationshipOffer &offer() const { return m_offer; }
    const QSet<QString> &accepted() const { return m_accepted; }

    // The three candidates with the most different matched values start ticked.
    void preselect();
    bool isAccepted(const RelationshipFinder::Candidate &candidate) const;
    void setAccepted(const RelationshipFinder::Candidate &candidate, bool accepted);

    // "3 of 5 selected"
    QString countText() const;
    // "Create Relationship" for one, "Create Relationships" otherwise.
    QString createTitle() const;
    bool canCreate() const { return !m_accepted.isEmpty(); }
    // The ticked candidates in the offer's order, not the order they were ticked in.
    QList<RelationshipFinder::Candidate> chosen() const;
    // Hands the chosen links to the workspace, which reports its own failures.
    void create(ProjectWorkspace &workspace) const;

    static QString title(const RelationshipOffer &offer);
    // "Every value of “customerNo” is a “number” of Customers."
    static QString evidenceLine(const RelationshipFinder::Candidate &candidate);
    // "invoice.customer.name   ·   customer.Invoices.count()"
    static QString exampleLine(const RelationshipFinder::Candidate &candidate);
    // "12 records would be linked · 3 have no value and stay unlinked · 5 different Customers"
    static QString statisticsLine(const RelationshipFinder::Candidate &candidate);

private:
    RelationshipOffer m_offer;
    QSet<QString> m_accepted;
};

} // namespace brevastol
