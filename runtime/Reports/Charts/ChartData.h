#pragma once

#include "Schema/ChartKind.h"
#include "Schema/FieldType.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// One chart's content: labelled numbers in drawing order, a caption, and in place of
// the numbers possibly a sentence that tells the designer what is wrong with the set-up.
struct ChartData {
    struct Slice {
        QString label;
        double value = 0;

        bool operator==(const Slice &) const = default;
    };

    ChartKind kind = ChartKind::column;
    QList<Slice> slices;
    // Empty: no caption.
    QString caption;
    // English, like every chart sentence: shown instead of the slices when set.
    std::optional<QString> problem;
    // integer gives whole-number value texts; any other type two decimals.
    FieldType valueType = FieldType::decimal;

    double total() const;
    // 0 without slices.
    double smallest() const;
    double largest() const;
    // Where bars start: the smallest value or 0, whichever is lower.
    double baseline() const;
    // Whether every value is a finite number; anything else cannot be scaled or shared out.
    bool hasFiniteValues() const;

    // The sentence of a chart whose values ran beyond what a number can hold.
    static QString unusableValuesProblem();

    // What designers see before there are records to chart.
    static ChartData example(ChartKind kind, const QString &caption);

    bool operator==(const ChartData &) const = default;
};

} // namespace brevastol
