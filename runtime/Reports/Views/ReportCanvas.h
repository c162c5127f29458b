#pragma once

#include "Kit/LookColors.h"
#include "Reports/Design/DirectManipulation.h"
#include "Reports/ReportDesigner.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace brevastol {

// The report designer's sheet: a gutter of band labels with their height steppers, and
// the page at its paper size with the bands stacked in design order, their objects, the
// label cells and the content outline, all scaled by the zoom. Clicks select bands and
// objects, objects move on a 5-point grid and resize with the handle at their
// bottom-right corner; every change goes through the designer. Positions are page
// points: the pointer is divided by the zoom, so an object follows it at any zoom.
class ReportCanvas : public QWidget {
    Q_OBJECT
public:
    // Around the sheet and between the gutter and the paper.
    static constexpr double padding = 28;
    static constexpr double gutterWidth = 150;
    static constexpr double spacing = 10;
    static constexpr double handleSide = 8;

    explicit ReportCanvas(ReportDesigner *designer, QWidget *parent = nullptr);

    ReportDesigner *designer() const { return m_designer; }

    // Geometry in unscaled sheet points; the widget shows them times the zoom.
    QPointF paperOrigin() const;
    QRectF paperRect() const;
    // Where a band lies on the sheet; none for a band the canvas does not show.
    std::optional<QRectF> bandRect(qsizetype bandIndex) const;
    std::optional<QRectF> gutterRect(qsizetype bandIndex) const;
    std::optional<QRectF> objectRect(qsizetype bandIndex, const QString &objectID) const;
    QRectF handleRect(const QRectF &object) const;
    // The stepper beside a band's label: its upper and lower halves.
    std::pair<QRectF, QRectF> stepperRects(qsizetype bandIndex) const;
    // A sheet point as a point of this widget, and back.
    QPointF toWidget(const QPointF &sheet) const;
    QPointF toSheet(const QPointF &widget) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Where a band's label puts its title, its height and its stepper.
    struct LabelLayout {
        QRectF title;
        QRectF points;
        QRectF stepper;
        bool isCompact = false;
    };
    LabelLayout labelLayout(qsizetype bandIndex) const;

    struct Hit {
        ReportObject object;
        qsizetype bandIndex = 0;
    };
    std::optional<Hit> objectAt(const QPointF &sheet) const;
    double bandTop(qsizetype placedIndex) const;
    void resizeToSheet();
    void paintGutter(QPainter &painter, const LookColors &colors) const;
    void paintPaper(QPainter &painter, const LookColors &colors) const;

    QPointer<ReportDesigner> m_designer;
    DirectManipulation m_manipulation;
    std::optional<Hit> m_dragged;
    std::optional<Hit> m_resized;
    std::optional<QPointF> m_resizeStart;
    bool m_isResizing = false;
};

} // namespace brevastol
