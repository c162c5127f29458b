/*
 * Turns a report definition and a list of records into numbered pages of placed items. layout()
 * sorts the records and then lays them out in one of three ways: cells of a label sheet, one page
 * per record, or bands stacked by a PageBuilder with groups and totals. Page number texts are
 * filled in last, because the page count is known only then. The other texts come from text(),
 * which reads values through the session. The constructor makes shared copies of the definition's
 * objects, so that items of many records can point to the same one.
 */
#include "Reports/Layout/ReportLayoutEngine.h"

#include "Data/DatabaseSession.h"
#include "Data/RecordValueReader.h"
#include "FormModel/Lists/ListSortKey.h"
#include "Reports/Layout/PageBuilder.h"
#include "Schema/Schema.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace brevastol {

namespace {

// A missing band, one without objects and one whose height is zero, negative or NaN all count as
// not there.
bool isShown(const std::optional<ReportBand> &band)
{
    return band && !band->objects.isEmpty() && band->height > 0;
}

// Labels and letters repeat one band per record; the field behind a path is the same
// for every record of a table, so it is looked up once per table.
class FieldLookup {
public:
    FieldLookup(const Schema &schema, QString path) : m_schema(schema), m_path(std::move(path)) {}

    const std::optional<Field> &field(const QString &table)
    {
        // Qt treats a null string as equal to an empty one, so without the null test an empty
        // table name on the first call would get the unset field without any lookup. Only the
        // latest table is remembered.
        if (m_table.isNull() || table != m_table) {
            m_table = table;
            m_field = m_schema.field(m_path, table);
        }
        return m_field;
    }

private:
    // Held by reference: the lookup must not outlive the schema.
    const Schema &m_schema;
    QString m_path;
    QString m_table;
    std::optional<Field> m_field;
};

} // namespace

// Objects are compared by id, so an item with a shared object equals one with a copy. Two items
// without an object match, one with and one without do not. Image, chart and band style play no
// part.
bool ReportLayoutEngine::PlacedItem::operator==(const PlacedItem &other) const
{
    const bool sameObject = object && other.object ? object->id == other.object->id : object == other.object;
    return sameObject && frame == other.frame && text == other.text;
}

ReportLayoutEngine::ReportLayoutEngine(ReportDefinition definition, std::shared_ptr<DatabaseSession> session,
                                       QHash<QString, QByteArray> assets)
    : m_definition(std::move(definition)), m_session(std::move(session)), m_assets(std::move(assets))
{
    // Iterating over a const view keeps the list from detaching, so the addresses stored below are
    // those of the definition's own objects.
    for (const ReportBand &band : std::as_const(m_definition.bands)) {
        if (m_sharedObjects.contains(band.id))
            continue;
        QList<std::shared_ptr<const ReportObject>> objects;
        objects.reserve(band.objects.size());
        for (const ReportObject &object : band.objects) {
            objects.append(std::make_shared<const ReportObject>(object));
            m_objectOrigins.insert(objects.last().get(), &object);
        }
        m_sharedObjects.insert(band.id, objects);
    }
}

std::shared_ptr<const ReportObject> ReportLayoutEngine::sharedObject(const ReportBand &band, qsizetype index) const
{
    // A band that is not the definition's own (two bands of one id, say) gets copies.
    const auto found = m_sharedObjects.constFind(band.id);
    // The index is checked too, since another band with the same id may hold more objects than the
    // one registered.
    if (found != m_sharedObjects.constEnd() && index < found->size()) {
        // The bands handed round share their objects' storage with the definition, so the
        // same address is the same object; anything else is compared.
        const std::shared_ptr<const ReportObject> &shared = found->at(index);
        const ReportObject &object = band.objects.at(index);
        if (m_objectOrigins.value(shared.get()) == &object || *shared == object)
            return shared;
    }
    return std::make_shared<const ReportObject>(band.objects.at(index));
}

QList<ReportLayoutEngine::Page> ReportLayoutEngine::layout(const QList<RecordPointer> &records) const
{
    // Sorting comes first because grouping only joins neighbouring records, and labels and letters
    // follow the same order.
    const QList<RecordPointer> ordered = order(records);
    const ReportPageLayout pageLayout = m_definition.pageLayout();
    QList<Page> pages;
    switch (pageLayout.kind()) {
    case ReportPageLayout::labels: pages = labelPages(ordered, pageLayout.grid().value_or(LabelGrid())); break;
    case ReportPageLayout::letter: pages = letterPages(ordered); break;
    case ReportPageLayout::continuous: pages = continuousPages(ordered); break;
    }
    numberPages(pages);
    return pages;
}

QString ReportLayoutEngine::pageNumberText(const ReportObject &object, qint64 page, qint64 pages)
{
    // On page 2 of 7 the default text becomes "Page 2 of 7". The closing brace keeps {page} from
    // matching within {pages}, so the order of the two replacements does not matter for the
    // pattern.
    QString text = object.text.value_or(QStringLiteral("Page {page} of {pages}"));
    text.replace(QStringLiteral("{page}"), QString::number(page));
    text.replace(QStringLiteral("{pages}"), QString::number(pages));
    return text;
}

void ReportLayoutEngine::numberPages(QList<Page> &pages)
{
    const qint64 count = pages.size();
    for (Page &page : pages) {
        for (PlacedItem &item : page.items) {
            // Starts from the object rather than item.text: header and footer items placed by
            // PageBuilder are blank when the object has no text, and this gives them the default
            // pattern.
            if (item.object->kind == ReportObjectKind::pageNumber)
                item.text = pageNumberText(*item.object, page.number, count);
        }
    }
}

QList<RecordPointer> ReportLayoutEngine::order(const QList<RecordPointer> &records) const
{
    const QList<ReportSort> sorts = m_definition.effectiveSorts();
    if (sorts.isEmpty() || records.size() < 2)
        return records;

    // Each record's keys are read once, not at every comparison: reading a path may
    // follow relationships, and a sort compares each record many times.
    const size_t keyCount = size_t(sorts.size());
    // One flat list, record after record: with 2 sorts, the keys of the record at index 3 are at 6
    // and 7.
    std::vector<ListSortKey> keys;
    keys.reserve(size_t(records.size()) * keyCount);
    for (const RecordPointer &record : records) {
        // A null record adds empty keys instead of none; otherwise the keys of all later records
        // would shift.
        for (const ReportSort &sort : sorts)
            keys.emplace_back(record ? RecordValueReader::value(sort.path, *record, *m_session) : QVariant());
    }
    QList<bool> descending;
    for (const ReportSort &sort : sorts)
        descending.append(sort.descending);
    return ListSortKey::sorted(records, keys, descending);
}

QList<ReportLayoutEngine::Group> ReportLayoutEngine::group(const QList<RecordPointer> &ordered) const
{
    QList<Group> groups;
    if (ordered.isEmpty())
        return groups;
    // Without a group path all records form one group with an empty label, so the continuous
    // layout needs no separate route.
    if (!m_definition.groupPath) {
        groups.append(Group{QString(), ordered});
        return groups;
    }
    const QString &path = *m_definition.groupPath;
    FieldLookup lookup(m_session->schema(), path);
    // Only the last group is compared, so equal labels must be neighbours to meet: the labels A,
    // A, B, A give three groups.
    for (const RecordPointer &record : ordered) {
        // Stays empty for a null record, which then joins a preceding group with an empty label or
        // starts one.
        QString label;
        if (record)
            label = RecordValueReader::describe(RecordValueReader::value(path, *record, *m_session),
                                                lookup.field(record->tableName()));
        // Runs of equal display text, so values that read alike share a group.
        if (!groups.isEmpty() && groups.last().label == label)
            groups.last().records.append(record);
        else
            groups.append(Group{label, {record}});
    }
    return groups;
}

QStringList ReportLayoutEngine::aggregatePaths(BandKind kind) const
{
    QStringList paths;
    const std::optional<ReportBand> band = m_definition.band(kind);
    if (!band)
        return paths;
    for (const ReportObject &object : band->objects) {
        // An aggregate without a binding has no path to add up, and text() leaves it blank. A path
        // used twice is listed twice; Totals::registerPath() ignores the repeat.
        if (object.kind == ReportObjectKind::aggregate && object.binding)
            paths.append(*object.binding);
    }
    return paths;
}

// Each group gives its header, its details and its footer, in that order. Totals grow while the
// details are placed, so a footer can only be placed after the records it sums up.
QList<ReportLayoutEngine::Page> ReportLayoutEngine::continuousPages(const QList<RecordPointer> &ordered) const
{
    const QList<Group> groups = group(ordered);
    PageBuilder builder(m_definition);
    builder.startPage();

    Totals reportTotals;
    // Paths are registered before any record is added, because Totals::add() sums only the paths
    // it already knows.
    for (const QString &path : aggregatePaths(BandKind::reportFooter))
        reportTotals.registerPath(path);
    const QStringList groupPaths = aggregatePaths(BandKind::groupFooter);

    const std::optional<ReportBand> groupHeader = m_definition.band(BandKind::groupHeader);
    const std::optional<ReportBand> detail = m_definition.band(BandKind::detail);
    const std::optional<ReportBand> groupFooter = m_definition.band(BandKind::groupFooter);
    const std::optional<ReportBand> reportFooter = m_definition.band(BandKind::reportFooter);

    for (const Group &group : groups) {
        Totals groupTotals;
        for (const QString &path : groupPaths)
            groupTotals.registerPath(path);
        // group() never makes a group without a record, so there is a first one.
        const RecordPointer &first = group.records.front();
        if (isShown(groupHeader))
            builder.place(*groupHeader, first, nullptr, {}, *this);
        // Only presence is tested, not isShown(): a detail band without objects or height places
        // nothing, yet its records still count in the totals.
        if (detail) {
            for (const RecordPointer &record : group.records) {
                builder.place(*detail, record, nullptr, {}, *this);
                // A null record keeps its band on the page, with its fields blank, but is left out
                // of the totals.
                if (!record)
                    continue;
                groupTotals.add(*record, *m_session);
                reportTotals.add(*record, *m_session);
            }
        }
        // The first record supplies the table that sets an aggregate's decimals; the whole group
        // goes along for charts in the band.
        if (isShown(groupFooter))
            builder.place(*groupFooter, first, &groupTotals, group.records, *this);
    }
    // This footer also appears when there are no records. The null record passed then makes its
    // sums show two decimals.
    if (isShown(reportFooter))
        builder.place(*reportFooter, ordered.isEmpty() ? RecordPointer() : ordered.front(), &reportTotals, ordered,
                      *this);
    return builder.finish(*this);
}

// Serves labels and letters, where a band never breaks across pages. No totals are passed on, so
// aggregates come out blank, and no chart is built.
QList<ReportLayoutEngine::PlacedItem> ReportLayoutEngine::place(const ReportBand &band, const RecordPointer &record,
                                                                double offset) const
{
    QList<PlacedItem> items;
    items.reserve(band.objects.size());
    for (qsizetype index = 0; index < band.objects.size(); ++index) {
        const ReportObject &object = band.objects.at(index);
        PlacedItem item;
        item.object = sharedObject(band, index);
        item.frame = QRectF(object.x, offset + object.y, object.width, object.height);
        item.text = text(object, record);
        item.imageAsset = object.assetName;
        item.bandStyleID = band.styleID;
        items.append(std::move(item));
    }
    return items;
}

QList<ReportLayoutEngine::Page> ReportLayoutEngine::labelPages(const QList<RecordPointer> &ordered,
                                                               const LabelGrid &grid) const
{
    QList<Page> pages;
    const std::optional<ReportBand> detail = m_definition.band(BandKind::detail);
    if (!detail || ordered.isEmpty())
        return pages;
    // A hand-edited sheet may ask for no columns or rows; it gets one of each.
    const qint64 columns = std::max<qint64>(grid.columns, 1);
    const qint64 rows = std::max<qint64>(grid.rows, 1);
    // Dividing first keeps the test itself from overflowing, and rows is at least 1 by now. If the
    // product would be too large, the limit stands in and all records share one page.
    const qint64 cellsPerPage =
        columns > std::numeric_limits<qint64>::max() / rows ? std::numeric_limits<qint64>::max() : columns * rows;

    Page current;
    const auto close = [&] {
        current.number = pages.size() + 1;
        pages.append(std::move(current));
        // A fresh page replaces the moved-from one, so the next cells start with an empty item
        // list.
        current = Page();
    };
    for (qsizetype index = 0; index < ordered.size(); ++index) {
        const qint64 cell = qint64(index) % cellsPerPage;
        // With 24 cells per page, index 24 gives cell 0 and closes the first page before its own
        // cell is placed. At index 0 the page is still empty, so nothing is closed.
        if (cell == 0 && !current.items.isEmpty())
            close();
        const qint64 column = cell % columns;
        const qint64 row = (cell / columns) % rows;
        const double cellX = (grid.cellWidth + grid.horizontalGap) * double(column);
        const double cellY = (grid.cellHeight + grid.verticalGap) * double(row);
        for (PlacedItem &item : place(*detail, ordered.at(index), cellY)) {
            // place() knows only the vertical offset; the column is added here and the width
            // stays. Cells 200 points wide with gaps of 10 start at 0, 210 and 420.
            item.frame.moveLeft(cellX + item.object->x);
            current.items.append(std::move(item));
        }
    }
    if (!current.items.isEmpty())
        close();
    return pages;
}

QList<ReportLayoutEngine::Page> ReportLayoutEngine::letterPages(const QList<RecordPointer> &ordered) const
{
    QList<Page> pages;
    const std::optional<ReportBand> detail = m_definition.band(BandKind::detail);
    if (!detail || ordered.isEmpty())
        return pages;
    const std::optional<ReportBand> header = m_definition.band(BandKind::pageHeader);
    const std::optional<ReportBand> footer = m_definition.band(BandKind::pageFooter);
    // A header without objects leaves no gap above the detail band.
    const double headerHeight = header && !header->objects.isEmpty() ? header->height : 0;
    // On upright US Letter, 792 points less two margins of 36 leaves 720, so a footer of 50 starts
    // at 670.
    const double contentHeight = m_definition.paper.size(m_definition.orientation).height()
                                 - m_definition.margins.top - m_definition.margins.bottom;
    for (qsizetype index = 0; index < ordered.size(); ++index) {
        const RecordPointer &record = ordered.at(index);
        Page page;
        // One record makes exactly one page whatever the heights of its bands, so the index gives
        // the number.
        page.number = index + 1;
        // Header and footer are evaluated against the page's own record here, so they can show its
        // fields, unlike in the continuous layout.
        if (isShown(header))
            page.items += place(*header, record, 0);
        page.items += place(*detail, record, headerHeight);
        if (isShown(footer))
            page.items += place(*footer, record, contentHeight - footer->height);
        pages.append(std::move(page));
    }
    return pages;
}

QString ReportLayoutEngine::text(const ReportObject &object, const RecordPointer &record, const Totals *totals) const
{
    switch (object.kind) {
    case ReportObjectKind::label: return object.text.value_or(QString());
    case ReportObjectKind::field:
        if (record && object.binding)
            return displayText(*object.binding, *record);
        return QString();
    case ReportObjectKind::image:
    case ReportObjectKind::box:
    case ReportObjectKind::chart: return QString();
    case ReportObjectKind::aggregate: {
        // Only the footers of the continuous layout pass totals; an aggregate in another band
        // stays blank.
        if (!object.binding || !totals)
            return QString();
        // Two decimals serve when there is no record or the path finds no field in its table;
        // otherwise the field's scale decides.
        qint64 decimals = 2;
        if (record) {
            if (const auto field = m_session->schema().field(*object.binding, record->tableName()))
                decimals = field->scale;
        }
        return totals->text(*object.binding, object.function.value_or(AggregateFunction::sum), decimals);
    }
    // The placeholders stay in the text until numberPages() knows the page count.
    case ReportObjectKind::pageNumber: return object.text.value_or(QStringLiteral("Page {page} of {pages}"));
    case ReportObjectKind::barcode:
        // With a record and a binding the value is used even when it is empty; the fixed text
        // serves only when one of them is missing.
        if (record && object.binding)
            return displayText(*object.binding, *record);
        return object.text.value_or(QString());
    case ReportObjectKind::mergeText: return merged(object.text.value_or(QString()), record);
    }
    return QString();
}

QString ReportLayoutEngine::displayText(const QString &path, BrevastolRecord &record) const
{
    return RecordValueReader::text(path, record, *m_session);
}

QString ReportLayoutEngine::merged(const QString &text, const RecordPointer &record) const
{
    // Without a record the placeholders stay visible as written.
    if (!record || !text.contains(QLatin1Char('{')))
        return text;
    QString result;
    result.reserve(text.size());
    QString path;
    bool inside = false;
    for (const QChar character : text) {
        // Within a path a further opening brace is an ordinary character: {a{b} looks up the path
        // a{b.
        if (character == QLatin1Char('{') && !inside) {
            inside = true;
            path.clear();
        } else if (character == QLatin1Char('}') && inside) {
            const QString value = displayText(path, *record);
            // An empty value has two meanings: a known field is simply empty and leaves nothing,
            // while a path that finds no field is put back with its braces, so the mistake shows
            // on the page.
            if (!value.isEmpty())
                result += value;
            else if (!m_session->schema().field(path, record->tableName()))
                result += QLatin1Char('{') + path + QLatin1Char('}');
            inside = false;
        } else if (inside) {
            path += character;
        } else {
            // A closing brace with no opening one before it also ends up here and is copied.
            result += character;
        }
    }
    // The text ended within a placeholder, so what was held back since its opening brace is
    // returned unchanged.
    if (inside)
        result += QLatin1Char('{') + path;
    return result;
}

void ReportLayoutEngine::Totals::registerPath(const QString &path)
{
    // Inserting again would set a running sum back to zero.
    if (sums.contains(path))
        return;
    sums.insert(path, 0);
    counts.insert(path, 0);
}

// Every record raises the record count, but a path's own count rises only when a number is found
// there. For the values 10, none and 20 the count is 3, the sum 30 and the average 15.
void ReportLayoutEngine::Totals::add(BrevastolRecord &record, RecordSession &session)
{
    records += 1;
    for (auto sum = sums.begin(); sum != sums.end(); ++sum) {
        if (const auto number = RecordValueReader::number(sum.key(), record, session)) {
            sum.value() += *number;
            counts[sum.key()] += 1;
        }
    }
}

QString ReportLayoutEngine::Totals::text(const QString &path, AggregateFunction function, qint64 decimals) const
{
    // A sum that ran beyond the largest number shows nothing rather than a symbol for infinity.
    const auto shown = [decimals](double value) {
        return std::isfinite(value) ? RecordValueReader::formatted(value, decimals) : QString();
    };
    switch (function) {
    case AggregateFunction::sum: return shown(sums.value(path, 0));
    // Counts records, not values, so path and decimals have no effect.
    case AggregateFunction::count: return QString::number(records);
    case AggregateFunction::average: {
        const qint64 count = counts.value(path, 0);
        // Without a single number there is no average, which is shown as blank rather than 0.
        if (count == 0)
            return QString();
        return shown(sums.value(path, 0) / double(count));
    }
    }
    return QString();
}

} // namespace brevastol
