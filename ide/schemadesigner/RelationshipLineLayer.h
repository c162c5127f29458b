#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QGraphicsScene;

namespace brevastol {

class RelationshipLineItem;
class SchemaCanvasModel;
class TableCardView;

// The relationship lines of the schema canvas, below the cards: one line per relationship
// whose two tables both have a card, kept by the relationship's id and handed fresh inputs
// on every change. A line runs between the cards where they are drawn, so it follows a
// card that is being moved or eased into place.
class RelationshipLineLayer : public QObject {
    Q_OBJECT
public:
    // Below every card.
    static constexpr double zValue = -1;

    RelationshipLineLayer(SchemaCanvasModel &canvas, QGraphicsScene *scene, QObject *parent = nullptr);
    ~RelationshipLineLayer() override;

    void sync(const QHash<QString, TableCardView *> &cards);
    RelationshipLineItem *line(const QString &relationshipID) const { return m_lines.value(relationshipID); }
    QList<RelationshipLineItem *> lines() const;

private:
    SchemaCanvasModel &m_canvas;
    QGraphicsScene *m_scene = nullptr;
    QHash<QString, RelationshipLineItem *> m_lines;
    // Lines taken off the canvas while one of their own events may still be running.
    std::vector<std::unique_ptr<RelationshipLineItem>> m_retired;
};

} // namespace brevastol
