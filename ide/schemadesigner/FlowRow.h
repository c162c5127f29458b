#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace brevastol {

// Sets its items side by side at their ideal sizes and wraps them onto further lines when
// the width runs out, like words of a sentence; the computed-field rows of pickers use it.
// An item that alone is wider than the line keeps its size on a line of its own. Each item
// is centred against the tallest item placed before it on its line (itself included).
class FlowRow : public QLayout {
    Q_OBJECT
public:
    // The size the items need for a proposed width (none: no limit, all on one line).
    static QSizeF measure(const QList<QSizeF> &items, std::optional<double> width, double spacing, double lineSpacing);
    // The top-left corner of each item within the bounds.
    static QList<QPointF> place(const QList<QSizeF> &items, const QRectF &bounds, double spacing, double lineSpacing);

    FlowRow(double spacing, double lineSpacing, QWidget *parent = nullptr);
    ~FlowRow() override;

    double spacingBetween() const { return m_spacing; }
    double lineSpacing() const { return m_lineSpacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSizeF> itemSizes() const;

    QList<QLayoutItem *> m_items;
    double m_spacing;
    double m_lineSpacing;
};

} // namespace brevastol
