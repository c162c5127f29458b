#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <utility>

namespace brevastol {

class JsonReader;

// A sheet of identical label cells, one record in each. Lengths are points.
struct LabelGrid {
    // Never below 1: every way of making a grid raises smaller values to 1.
    qint64 columns = 1;
    qint64 rows = 1;
    double cellWidth = 0;
    double cellHeight = 0;
    double horizontalGap = 0;
    double verticalGap = 0;

    // Points per millimetre as label makers print it on their sheets.
    static constexpr double millimetre = 2.834645669;

    LabelGrid() = default;
    LabelGrid(qint64 columns, qint64 rows, double cellWidth, double cellHeight, double horizontalGap,
              double verticalGap);
    static LabelGrid inMillimetres(qint64 columns, qint64 rows, double width, double height, double horizontalGap,
                                   double verticalGap);
    // The common sheets, by the name the designer shows.
    static const QList<std::pair<QString, LabelGrid>> &presets();

    // Saturates instead of overflowing for a grid nobody could print.
    qint64 cellsPerPage() const;
    // Cells count row by row from the top-left; indexes past a page start over at
    // the top-left cell. Relative to the grid's top-left corner.
    QRectF frame(qint64 cell) const;

    bool operator==(const LabelGrid &) const = default;
    QJsonObject toJson() const;
    static LabelGrid read(const JsonReader &reader);
};

} // namespace brevastol
