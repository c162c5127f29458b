#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "Reports/ReportDefinition.h"
#include "Reports/Layout/ReportLayoutEngine.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace brevastol {

// Laid-out pages as one tall canvas, one page's printable area below the other, and
// how each placed item is drawn on it: texts in their effective style, boxes, pictures,
// barcodes and charts. The PDF writer and the paper printer ask it for one page at a
// time. Made for one print or PDF and dropped after it; it caches nothing.
class ReportPrintView {
public:
    ReportPrintView(QList<ReportLayoutEngine::Page> pages, ReportDefinition definition,
                    QHash<QString, QByteArray> assets, StyleSheet styles);

    const QList<ReportLayoutEngine::Page> &pages() const { return m_pages; }
    const ReportDefinition &definition() const { return m_definition; }

    // The paper in the report's orientation less the margins.
    QSizeF usableSize() const;
    // The whole canvas: the usable width by the usable height times the number of
    // pages, counted as one when there are none.
    QRectF frame() const;
    // How many pages the print system is told of: at least one, so that a report
    // without pages still prints a blank one.
    qint64 pageCount() const;
    // Page n (from 1) on the canvas; a page's number, not its place in the list,
    // decides where it lies.
    QRectF rectForPage(qint64 number) const;

    // Every page whose rectangle meets the dirty rectangle.
    void draw(QPainter &painter, const QRectF &dirty) const;
    // One page's items in list order, moved down to the page's place.
    void draw(QPainter &painter, const ReportLayoutEngine::Page &page, double y) const;
    // Page n alone with the top-left corner of its printable area at the painter's
    // origin, clipped to that area: what one sheet of paper shows inside its margins.
    void drawPage(QPainter &painter, qint64 number) const;

private:
    void drawItem(QPainter &painter, const ReportLayoutEngine::PlacedItem &item, const QRectF &rect) const;
    void drawText(QPainter &painter, const ReportLayoutEngine::PlacedItem &item, const QRectF &rect) const;
    void drawImage(QPainter &painter, const ReportLayoutEngine::PlacedItem &item, const QRectF &rect) const;
    void drawBarcode(QPainter &painter, const ReportLayoutEngine::PlacedItem &item, const QRectF &rect) const;

    QList<ReportLayoutEngine::Page> m_pages;
    ReportDefinition m_definition;
    QHash<QString, QByteArray> m_assets;
    StyleSheet m_styles;
};

} // namespace brevastol
