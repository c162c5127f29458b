#pragma once

#include "Data/BrevastolRecord.h"
#include "Schema/AggregateFunction.h"
#include "Reports/Charts/ChartData.h"
#include "Reports/ReportDefinition.h"
#include "Reports/ReportObject.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

namespace brevastol {

class DatabaseSession;
class RecordSession;

// Turns a report definition and records into numbered pages of placed objects, ready
// to be drawn: it orders the records, groups them, keeps group and report totals,
// works out every object's text and lays the bands out as continuous pages, label
// sheets or letters. It only reads: no record is written and nothing is kept between
// two layouts. Gaps in the data end as empty texts or omitted bands, never as errors.
class ReportLayoutEngine {
public:
    // One object placed on a page. The frame's origin is the top-left corner of the
    // area inside the margins, y growing downwards; its size is the object's own.
    struct PlacedItem {
        // Shared with every other placing of the same object: a report of many records
        // places each detail object once per record.
        std::shared_ptr<const ReportObject> object;
        QRectF frame;
        QString text;
        std::optional<QString> imageAsset;
        // Only chart objects of continuous reports carry one.
        std::optional<ChartData> chart;
        std::optional<QUuid> bandStyleID;

        // The same object at the same place with the same text.
        bool operator==(const PlacedItem &other) const;
    };

    struct Page {
        // From 1, in the order of the pages returned.
        qint64 number = 1;
        // In drawing order: later items lie over earlier ones.
        QList<PlacedItem> items;

        bool operator==(const Page &) const = default;
    };

    // A run of consecutive ordered records whose group path reads the same.
    struct Group {
        // Empty when the report has no group path.
        QString label;
        QList<RecordPointer> records;

        bool operator==(const Group &) const = default;
    };

    // Running sums of one group or of the whole report. Only paths registered before
    // the first record is added are accumulated.
    struct Totals {
        QHash<QString, double> sums;
        // How many numeric values were read at each path.
        QHash<QString, qint64> counts;
        qint64 records = 0;

        // Starts a path at a sum and count of 0; a path already registered is left alone.
        void registerPath(const QString &path);
        // Numbers, yes/no values as 1 or 0, and texts that are one number in the C
        // locale as a whole count; anything else leaves the path's sum and count alone.
        void add(BrevastolRecord &record, RecordSession &session);
        // sum and average with exactly that many decimals in the user's locale; count
        // is the number of records, whatever the values at the path.
        QString text(const QString &path, AggregateFunction function, qint64 decimals) const;

        bool operator==(const Totals &) const = default;
    };

    ReportLayoutEngine(ReportDefinition definition, std::shared_ptr<DatabaseSession> session,
                       QHash<QString, QByteArray> assets = {});

    const ReportDefinition &definition() const { return m_definition; }
    DatabaseSession &session() const { return *m_session; }
    // The project's pictures by name; pages refer to them only by name.
    const QHash<QString, QByteArray> &assets() const { return m_assets; }

    // Records of the report's table in any order. A continuous report always gives at
    // least one page; labels and letters give none without records. Page-number objects
    // show their page's number wherever they stand, on pages of every kind.
    QList<Page> layout(const QList<RecordPointer> &records) const;

    // A page-number object's text ("Page {page} of {pages}" when it has none) with its
    // placeholders filled.
    static QString pageNumberText(const ReportObject &object, qint64 page, qint64 pages);
    // Fills the page numbers of every page-number item, now that the pages are counted.
    static void numberPages(QList<Page> &pages);

    // Report order: the effective sorts in turn, stable, equal keys keeping input order.
    QList<RecordPointer> order(const QList<RecordPointer> &records) const;
    QList<Group> group(const QList<RecordPointer> &ordered) const;
    // The bindings of the aggregate objects in the first band of that kind, duplicates kept.
    QStringList aggregatePaths(BandKind kind) const;

    // Label sheets: the detail band in every cell of the grid, row by row.
    QList<Page> labelPages(const QList<RecordPointer> &ordered, const LabelGrid &grid) const;
    // One page per record: page header, detail and page footer, all for that record.
    QList<Page> letterPages(const QList<RecordPointer> &ordered) const;
    // The band's objects for the record (none: null), moved down by the offset.
    QList<PlacedItem> place(const ReportBand &band, const RecordPointer &record, double offset) const;
    // The object at that index of the band, shared by all its placings.
    std::shared_ptr<const ReportObject> sharedObject(const ReportBand &band, qsizetype index) const;

    // The text an object shows for a record (none: null) with the totals of a footer.
    QString text(const ReportObject &object, const RecordPointer &record, const Totals *totals = nullptr) const;
    // Fills each {path} with the record's display text there. A placeholder whose path
    // names nothing stays as written, so a mistyped name shows on the page.
    QString merged(const QString &text, const RecordPointer &record) const;
    // The record's value at the path as the field there describes it; empty when the
    // path leads nowhere.
    QString displayText(const QString &path, BrevastolRecord &record) const;

private:
    QList<Page> continuousPages(const QList<RecordPointer> &ordered) const;

    ReportDefinition m_definition;
    std::shared_ptr<DatabaseSession> m_session;
    QHash<QString, QByteArray> m_assets;
    // The objects of each band of the definition, by band id, made once.
    QHash<QString, QList<std::shared_ptr<const ReportObject>>> m_sharedObjects;
    // Where in the definition each shared object was copied from.
    QHash<const ReportObject *, const ReportObject *> m_objectOrigins;
};

} // namespace brevastol
