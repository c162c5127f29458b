#pragma once

#include "Schema/Table.h"

#include <QGraphicsObject>
#include <QPointer>
#include <QSet>
#include <QVariantAnimation>

class QGraphicsProxyWidget;
class QLineEdit;
class QMenu;

namespace brevastol {

class DirectManipulation;
class SchemaCanvasModel;
class TableCardModel;

// The card of one table on the schema canvas: a header with the table's name and field
// count, one row per visible field and a button that adds a field; the header alone when
// compact. The header is the move strip: clicks select, a double click opens the data, a
// drag moves the card. Rows open the field editor; the header, the add button and each row
// carry their menus. The card is kept by its table's id and handed the newer table on every
// change, so a drag never loses it. Its size is exactly the canvas's card frame.
class TableCardView : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr int liftMilliseconds = 120;
    static constexpr int dimMilliseconds = 180;
    static constexpr double liftedScale = 1.03;
    static constexpr double dimmedOpacity = 0.55;
    static constexpr double dimmedSaturation = 0.6;

    TableCardView(SchemaCanvasModel &canvas, const Table &table, QGraphicsItem *parent = nullptr);
    ~TableCardView() override;

    const Table &table() const { return m_table; }
    TableCardModel &model() const { return *m_model; }
    void setTable(const Table &table);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void setLifted(bool lifted);
    bool isLifted() const { return m_lifted; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    void setHighlightedFields(const QSet<QString> &names);
    const QSet<QString> &highlightedFields() const { return m_highlightedFields; }

    // The card's own rectangle, from (0, 0); the canvas's card frame has the same size.
    QRectF cardRect() const;
    QRectF boundingRect() const override;
    // The card itself, without its shadow: clicks beside it reach the canvas.
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The menus as they are offered, for the canvas and for tests.
    QMenu *makeTableMenu(QWidget *parent);
    QMenu *makeFieldMenu(const Field &field, QWidget *parent);
    // The name editor while the name is edited, else none.
    QLineEdit *nameEditor() const;
    // The rectangle of a visible field's row, in card coordinates; empty for none.
    QRectF rowRect(qsizetype index) const;
    QRectF addButtonRect() const;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    enum class Part { header, row, addButton, none };
    struct Hit {
        Part part = Part::none;
        qsizetype row = -1;
    };
    Hit hit(const QPointF &at) const;
    void followEditing();
    void refreshGeometry();
    // The tint after dimming has taken some of its colour.
    QColor tint() const;
    double dimAmount() const { return m_dimAmount; }

    SchemaCanvasModel &m_canvas;
    TableCardModel *m_model = nullptr;
    std::unique_ptr<DirectManipulation> m_manipulation;
    Table m_table;
    QList<Field> m_visibleFields;
    bool m_compact = false;
    bool m_lifted = false;
    bool m_dimmed = false;
    bool m_chosen = false;
    QSet<QString> m_highlightedFields;
    double m_dimAmount = 0;
    QVariantAnimation m_liftAnimation;
    QVariantAnimation m_dimAnimation;
    Hit m_hovered;
    Hit m_pressed;
    QGraphicsProxyWidget *m_nameProxy = nullptr;
    QPointer<QLineEdit> m_nameEditor;
};

} // namespace brevastol
