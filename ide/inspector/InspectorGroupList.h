#pragma once

#include "inspector/InspectorGroup.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace brevastol {

class InspectorSectionView;

// An inspector's groups, one under the other without spacing, every second one tinted
// so the eye can tell them apart. The tint follows the position, not the group: when a
// group is left out, every later group changes its tint.
//
// `setGroups` after a change of the project keeps the sections while the groups' ids are
// the same and in the same order (each section then refreshes its header and body in
// place); otherwise the sections are made afresh and the old ones deleted later.
class InspectorGroupList : public QWidget {
    Q_OBJECT
public:
    explicit InspectorGroupList(QList<InspectorGroup> groups = {}, QWidget *parent = nullptr);

    // Counting from 0: the second, fourth, sixth … group is tinted.
    static bool isTinted(qsizetype position) { return position % 2 == 1; }

    void setGroups(QList<InspectorGroup> groups);
    const QList<InspectorSectionView *> &sections() const { return m_sections; }
    InspectorSectionView *section(const QString &groupID) const;

private:
    QVBoxLayout *m_layout = nullptr;
    QList<InspectorSectionView *> m_sections;
};

} // namespace brevastol
