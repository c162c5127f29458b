/*
 * Stacks one section per group and decides, for each new list, whether the sections on screen can
 * stay. The constructor goes through setGroups as later refreshes do, so the first fill and a
 * rebuild share one path.
 */
#include "inspector/InspectorGroupList.h"

#include "inspector/InspectorSectionView.h"

#include <QVBoxLayout>

namespace brevastol {

InspectorGroupList::InspectorGroupList(QList<InspectorGroup> groups, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setGroups(std::move(groups));
}

void InspectorGroupList::setGroups(QList<InspectorGroup> groups)
{
    // Comparing the sizes first keeps at() in range in the loop, which stops at the first
    // differing id.
    bool sameIDs = groups.size() == m_sections.size();
    for (qsizetype index = 0; sameIDs && index < groups.size(); ++index)
        sameIDs = groups.at(index).id == m_sections.at(index)->group().id;
    if (sameIDs) {
        for (qsizetype index = 0; index < groups.size(); ++index)
            m_sections.at(index)->setGroup(std::move(groups[index]));
        return;
    }
    for (InspectorSectionView *section : std::as_const(m_sections)) {
        // deleteLater leaves the old section alive until the event loop runs, so it is hidden and
        // taken out of the layout first; otherwise it would still show beside its successors.
        section->hide();
        m_layout->removeWidget(section);
        section->deleteLater();
    }
    m_sections.clear();
    for (qsizetype index = 0; index < groups.size(); ++index) {
        auto *section = new InspectorSectionView(std::move(groups[index]), isTinted(index), this);
        m_layout->addWidget(section);
        m_sections.append(section);
    }
}

InspectorSectionView *InspectorGroupList::section(const QString &groupID) const
{
    for (InspectorSectionView *section : m_sections) {
        if (section->group().id == groupID)
            return section;
    }
    return nullptr;
}

} // namespace brevastol

#include "moc_InspectorGroupList.cpp"
