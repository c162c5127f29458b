#include "schemadesigner/CanvasLayout.h"

#include "Schema/Schema.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace brevastol {

namespace {

constexpr double margin = 60;
constexpr double columnStep = 340;
constexpr double rowGap = 70;
// Four passes settle any tree of ordinary depth; cycles and long chains stored child-first
// simply stop sinking there, which keeps the layout predictable.
constexpr int deepeningPasses = 4;

// Case-sensitive order by Unicode scalar values of the composed text, so "Zone" comes
// before "apple" and two spellings of one accent sort alike.
bool nameBefore(const Table &a, const Table &b)
{
    const QList<uint> left = a.name.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.name.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

} // namespace

double CanvasLayout::cardHeightEstimate(const Table &table)
{
    const qsizetype rows = std::max<qsizetype>(table.visibleFields().size(), 1);
    return 26.0 * double(rows) + 37 + 1 + 30;
}

QMap<QString, QPointF> CanvasLayout::automaticPositions(const Schema &schema)
{
    const QList<Table> tables = schema.visibleTables();
    QHash<QString, qint64> depth;
    for (const Table &table : tables)
        depth.insert(table.name, 0);

    for (int pass = 0; pass < deepeningPasses; ++pass) {
        for (const Relationship &relationship : schema.relationships) {
            if (relationship.kind == Relationship::Kind::manyToMany)
                continue;
            const auto parent = depth.constFind(relationship.tableA);
            const auto child = depth.find(relationship.tableB);
            if (parent == depth.cend() || child == depth.end())
                continue;
            if (*child <= *parent)
                *child = *parent + 1;
        }
    }

    std::map<qint64, QList<Table>> rows;
    for (const Table &table : tables)
        rows[depth.value(table.name, 0)].append(table);

    QMap<QString, QPointF> positions;
    double y = margin;
    for (auto &[rowDepth, row] : rows) {
        std::stable_sort(row.begin(), row.end(), nameBefore);
        double x = margin;
        double tallest = 0;
        for (const Table &table : row) {
            positions.insert(table.id, QPointF(x, y));
            x += columnStep;
            tallest = std::max(tallest, cardHeightEstimate(table));
        }
        y += tallest + rowGap;
    }
    return positions;
}

} // namespace brevastol
