/*
 * Turns cell indexes into rectangles on a sheet of equal cells and carries the sheet's measures to
 * and from JSON. Both inMillimetres() and read() go through the constructor that raises columns
 * and rows to at least 1, which lets frame() divide by them. Columns times rows is multiplied with
 * an overflow check: cellsPerPage() saturates, while read() reports a failure.
 */
#include "Reports/Layout/LabelGrid.h"

#include "Schema/JsonReader.h"

#include <limits>

namespace brevastol {

LabelGrid::LabelGrid(qint64 columns, qint64 rows, double cellWidth, double cellHeight, double horizontalGap,
                     double verticalGap)
    : columns(columns < 1 ? 1 : columns),
      rows(rows < 1 ? 1 : rows),
      cellWidth(cellWidth),
      cellHeight(cellHeight),
      horizontalGap(horizontalGap),
      verticalGap(verticalGap)
{
}

LabelGrid LabelGrid::inMillimetres(qint64 columns, qint64 rows, double width, double height, double horizontalGap,
                                   double verticalGap)
{
    return LabelGrid(columns, rows, width * millimetre, height * millimetre, horizontalGap * millimetre,
                     verticalGap * millimetre);
}

const QList<std::pair<QString, LabelGrid>> &LabelGrid::presets()
{
    // Built on first use and shared by later calls. Gaps lie between cells only: in the last sheet
    // 4 cells of 45.7 mm and 3 gaps of 2.5 mm span 190.3 mm.
    static const QList<std::pair<QString, LabelGrid>> list = {
        {QStringLiteral("24 per sheet · 70 × 37 mm"), inMillimetres(3, 8, 70, 37, 0, 0)},
        {QStringLiteral("21 per sheet · 70 × 42.3 mm"), inMillimetres(3, 7, 70, 42.3, 0, 0)},
        {QStringLiteral("16 per sheet · 105 × 37 mm"), inMillimetres(2, 8, 105, 37, 0, 0)},
        {QStringLiteral("14 per sheet · 105 × 42.3 mm"), inMillimetres(2, 7, 105, 42.3, 0, 0)},
        {QStringLiteral("10 per sheet · 105 × 57 mm"), inMillimetres(2, 5, 105, 57, 0, 0)},
        {QStringLiteral("48 per sheet · 45.7 × 21.2 mm"), inMillimetres(4, 12, 45.7, 21.2, 2.5, 0)},
    };
    return list;
}

qint64 LabelGrid::cellsPerPage() const
{
    qint64 cells = 0;
    if (__builtin_mul_overflow(columns, rows, &cells))
        return std::numeric_limits<qint64>::max();
    return cells;
}

QRectF LabelGrid::frame(qint64 cell) const
{
    // With 3 columns and 8 rows, cell 10 is in column 1, row 3. Cell 24 gives row 8 % 8 = 0 and is
    // back at the top left.
    const qint64 column = cell % columns;
    const qint64 row = (cell / columns) % rows;
    return {static_cast<double>(column) * (cellWidth + horizontalGap),
            static_cast<double>(row) * (cellHeight + verticalGap), cellWidth, cellHeight};
}

QJsonObject LabelGrid::toJson() const
{
    return {
        {QStringLiteral("columns"), columns},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("cellWidth"), cellWidth},
        {QStringLiteral("cellHeight"), cellHeight},
        {QStringLiteral("horizontalGap"), horizontalGap},
        {QStringLiteral("verticalGap"), verticalGap},
    };
}

LabelGrid LabelGrid::read(const JsonReader &reader)
{
    const LabelGrid grid(reader.integer(QStringLiteral("columns")), reader.integer(QStringLiteral("rows")),
                         reader.number(QStringLiteral("cellWidth")), reader.number(QStringLiteral("cellHeight")),
                         reader.number(QStringLiteral("horizontalGap")), reader.number(QStringLiteral("verticalGap")));
    // Only a hand-edited file gets here; a sheet whose cells cannot even be counted
    // is refused rather than printed wrongly.
    qint64 cells = 0;
    // Only the overflow flag matters here; the product itself is not used.
    if (__builtin_mul_overflow(grid.columns, grid.rows, &cells))
        reader.fail(QStringLiteral("The label grid has more cells than can be counted."));
    return grid;
}

} // namespace brevastol
