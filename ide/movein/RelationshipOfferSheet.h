#pragma once

#include "movein/RelationshipOfferLogic.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace brevastol {

class ProjectWorkspace;

// Lists the links the data shows between a moved-in table and the others, lets the
// developer tick the ones to make and hands those to the workspace. Writes nothing itself.
class RelationshipOfferSheet : public QDialog {
    Q_OBJECT
public:
    RelationshipOfferSheet(ProjectWorkspace &workspace, RelationshipOffer offer, QWidget *parent = nullptr);

    const RelationshipOfferLogic &logic() const { return m_logic; }
    const QList<QCheckBox *> &checkBoxes() const { return m_checks; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *notNowButton() const { return m_notNow; }
    QPushButton *createButton() const { return m_create; }

    // Links the ticked candidates and closes, whether or not the workspace succeeded.
    void createRelationships();

private:
    void refresh();

    ProjectWorkspace &m_workspace;
    RelationshipOfferLogic m_logic;
    QList<QCheckBox *> m_checks;
    QList<QWidget *> m_rows;
    QLabel *m_count = nullptr;
    QPushButton *m_notNow = nullptr;
    QPushButton *m_create = nullptr;
};

} // namespace brevastol
