#pragma once

#include "Reports/Layout/Orientation.h"
#include "Reports/Layout/PageMargins.h"
#include "Reports/Layout/PaperSize.h"
#include "Reports/ReportBand.h"
#include "Reports/Layout/ReportPageLayout.h"
#include "Reports/ReportSort.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;
struct Schema;

// One report, entirely as data: the table it runs over, its paper, its page
// layout, how records are grouped and sorted, and its bands of placed objects.
// The layout engine turns it into pages; nothing here does any work on records.
struct ReportDefinition {
    // The key by which the store, the manager and scripts find the report.
    QString name;
    QString table;
    QString title;
    PaperSize paper = PaperSize::a4;
    Orientation orientation = Orientation::portrait;
    PageMargins margins;
    // Absent when never set; read and set through pageLayout().
    std::optional<ReportPageLayout> storedPageLayout;
    std::optional<QString> groupPath;
    // Most significant first.
    QList<ReportSort> sorts;
    QList<ReportBand> bands;

    ReportDefinition() = default;
    // Without a title the name is the title; without bands the report gets the default set.
    ReportDefinition(QString name, QString table, std::optional<QString> title, PaperSize paper,
                     Orientation orientation, PageMargins margins, ReportPageLayout pageLayout,
                     std::optional<QString> groupPath, QList<ReportSort> sorts,
                     std::optional<QList<ReportBand>> bands);

    // Continuous when none was ever stored.
    ReportPageLayout pageLayout() const { return storedPageLayout.value_or(ReportPageLayout::makeContinuous()); }
    void setPageLayout(const ReportPageLayout &layout) { storedPageLayout = layout; }

    // The area inside the margins. Not clamped: margins wider than the paper give a negative size.
    QSizeF contentSize() const;
    // The first band of that kind in stored order.
    std::optional<ReportBand> band(BandKind kind) const;
    // The sort keys ordering really uses: with a group path, an ascending key on it
    // (with a fresh id each time) comes first and stored keys on that path are dropped.
    QList<ReportSort> effectiveSorts() const;

    // One band of each kind in design order. Made once per process, so every report
    // that takes it during a run shares the same band ids.
    static const QList<ReportBand> &emptyBands();
    // The bands a new report over the table starts with, with new ids: a title, a heading
    // and a field for each of the table's first five visible fields, and the page number.
    // A name that is no table of the data model gives the title and the page number alone.
    static QList<ReportBand> startingBands(const QString &table, const Schema &schema);

    bool operator==(const ReportDefinition &) const = default;
    QJsonObject toJson() const;
    static ReportDefinition read(const JsonReader &reader);
    // Throws the writer's own error for a number that is not finite.
    QByteArray jsonData() const;
    // All or nothing: any fault is the one report sentence, with where and what in the technical detail.
    static ReportDefinition fromJSON(const QByteArray &bytes);
};

// Ids the program makes for sorts, bands and objects.
QString newReportItemId();

} // namespace brevastol
