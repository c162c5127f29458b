#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QGraphicsScene;
class QWidget;

namespace brevastol {

class LinkDragHandle;
class LinkDragLine;
class LinkDragModel;
class ProjectWorkspace;
class RelationshipSheet;
class TableCardView;

// The link drag on the schema canvas: a handle on every card, the live line above all
// cards while a drag lasts, and the relationship sheet for each drop on another card.
class LinkDragLayer : public QObject {
    Q_OBJECT
public:
    // Above every card, the one being moved included.
    static constexpr double liveLineZ = 2e6;

    LinkDragLayer(ProjectWorkspace &workspace, QGraphicsScene *scene, QWidget *sheetParent);
    ~LinkDragLayer() override;

    LinkDragModel &model() const { return *m_model; }
    LinkDragLine *liveLine() const { return m_liveLine; }
    LinkDragHandle *handle(const QString &tableID) const;
    // The open sheet, else none.
    RelationshipSheet *sheet() const;

    void sync(const QHash<QString, TableCardView *> &cards);

private:
    void followPending();

    ProjectWorkspace &m_workspace;
    QWidget *m_sheetParent = nullptr;
    LinkDragModel *m_model = nullptr;
    LinkDragLine *m_liveLine = nullptr;
    QHash<QString, QPointer<LinkDragHandle>> m_handles;
    QPointer<RelationshipSheet> m_sheet;
};

} // namespace brevastol
