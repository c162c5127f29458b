#pragma once

#include "Reports/Layout/LabelGrid.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// How a report's pages are made: bands one below the other, a sheet of labels, or
// one page per record. Only the label sheet carries a payload, its grid.
class ReportPageLayout {
public:
    enum Kind : unsigned char { continuous, labels, letter };

    ReportPageLayout() = default;
    static ReportPageLayout makeContinuous() { return ReportPageLayout(continuous, {}); }
    static ReportPageLayout makeLabels(const LabelGrid &grid) { return ReportPageLayout(labels, grid); }
    static ReportPageLayout makeLetter() { return ReportPageLayout(letter, {}); }

    static QList<Kind> allKinds() { return {continuous, labels, letter}; }

    Kind kind() const { return m_kind; }
    QString displayName() const;
    QString explanation() const;
    // The grid of a label sheet; nothing for the other layouts.
    std::optional<LabelGrid> grid() const;

    // The grid counts only for label sheets.
    bool operator==(const ReportPageLayout &other) const;
    QJsonObject toJson() const;
    static ReportPageLayout read(const JsonReader &reader);

private:
    ReportPageLayout(Kind kind, const LabelGrid &grid) : m_kind(kind), m_grid(grid) {}

    Kind m_kind = continuous;
    LabelGrid m_grid;
};

} // namespace brevastol
