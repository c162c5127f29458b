/*
 * Holds one report while it is edited, together with the selection, the zoom and the state of a
 * running drag. An edit changes m_report in place and then announces it through write; selection
 * and zoom have signals of their own, and an edit that also moves the selection announces the
 * report first. Bands are addressed by their index in stored order, objects by id within a band,
 * and an index out of range is ignored. Moving and resizing are series of calls that must be
 * closed by endMove or endResize.
 */
#include "Reports/ReportDesigner.h"

#include "Support/RuntimeText.h"

#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// The same wording the ready-made list report puts in its page footer.
const QString pageNumberTemplate = QStringLiteral("Page {page} of {pages}");

// Whole points, the fraction dropped, as the designer shows lengths.
QString whole(double value)
{
    // Converting a double beyond the range of qint64 is undefined, hence the clamp to just inside
    // it; infinities and NaN give an empty text. 595.9 shows as "595".
    return std::isfinite(value) ? QString::number(qint64(std::trunc(std::clamp(value, -9e18, 9e18)))) : QString();
}

// Nearest multiple of the step, halves going away from zero: 13 with a step of 4 gives 12, and 14
// gives 16. The step must not be 0.
double snapped(double value, double step)
{
    return step * std::round(value / step);
}

} // namespace

ReportDesigner::ReportDesigner(ReportDefinition report, Schema schema, StyleSheet styles, QObject *parent)
    : QObject(parent), m_report(std::move(report)), m_schema(std::move(schema)), m_styles(std::move(styles))
{
}

// The selection is left as it was. It is held as ids, so an id the new report lacks simply finds
// nothing.
void ReportDesigner::setReport(const ReportDefinition &report)
{
    m_report = report;
    emit reportChanged();
}

// Only announces; the change must already be complete in m_report, since listeners may read it at
// once.
void ReportDesigner::write()
{
    emit reportChanged();
}

// The pointer leads into the report itself, so use it before objects or bands are added or
// removed. Null covers both a bad index and an unknown id.
ReportObject *ReportDesigner::find(qsizetype bandIndex, const QString &objectID)
{
    if (bandIndex < 0 || bandIndex >= m_report.bands.size())
        return nullptr;
    QList<ReportObject> &objects = m_report.bands[bandIndex].objects;
    const auto found = std::find_if(objects.begin(), objects.end(),
                                    [&](const ReportObject &object) { return object.id == objectID; });
    return found == objects.end() ? nullptr : &*found;
}

// MARK: Derived values

QSizeF ReportDesigner::paperSize() const
{
    return m_report.paper.size(m_report.orientation);
}

// Not clamped: margins wider than the paper give a negative width, which callers such as move
// allow for.
double ReportDesigner::contentWidth() const
{
    return paperSize().width() - m_report.margins.left - m_report.margins.right;
}

QList<ReportDesigner::PlacedBand> ReportDesigner::bandsInOrder() const
{
    QList<PlacedBand> result;
    // Bands are shown by kind whatever their stored order, and only the first of each kind. The
    // stored index travels along because the editing methods expect that one, not the position on
    // the canvas.
    for (const BandKind kind : BandKind::designOrder()) {
        for (qsizetype index = 0; index < m_report.bands.size(); ++index) {
            if (m_report.bands.at(index).kind == kind) {
                result.append({index, m_report.bands.at(index)});
                break;
            }
        }
    }
    return result;
}

// A band of height 0 still gets a visible strip on the canvas; the stored height is untouched.
double ReportDesigner::drawnHeight(const ReportBand &band)
{
    return std::max(band.height, minimumDrawnBandHeight);
}

double ReportDesigner::drawnHeight() const
{
    double height = m_report.margins.top + m_report.margins.bottom;
    for (const PlacedBand &placed : bandsInOrder())
        height += drawnHeight(placed.band);
    // The canvas is never shorter than the paper but grows past it when the bands need more room.
    return std::max(height, paperSize().height());
}

// Worked out from the id at each call, because indices shift when setLayout removes bands. A
// remembered id whose band has gone gives nothing.
std::optional<qsizetype> ReportDesigner::selectedBandIndex() const
{
    if (!m_selectedBandID)
        return std::nullopt;
    for (qsizetype index = 0; index < m_report.bands.size(); ++index) {
        if (m_report.bands.at(index).id == *m_selectedBandID)
            return index;
    }
    return std::nullopt;
}

std::optional<BandKind> ReportDesigner::selectedBandKind() const
{
    if (const std::optional<qsizetype> index = selectedBandIndex())
        return m_report.bands.at(*index).kind;
    return std::nullopt;
}

// Searches all bands, so it does not depend on which band is selected. The object returned is a
// copy; changes must go through update with the index that comes with it.
std::optional<ReportDesigner::SelectedObject> ReportDesigner::selectedObject() const
{
    if (!m_selectedID)
        return std::nullopt;
    for (qsizetype index = 0; index < m_report.bands.size(); ++index) {
        for (const ReportObject &object : m_report.bands.at(index).objects) {
            if (object.id == *m_selectedID)
                return SelectedObject{object, index};
        }
    }
    return std::nullopt;
}

QString ReportDesigner::paperSummary() const
{
    const QSizeF size = paperSize();
    const QString paper = m_report.paper == PaperSize::letter ? QStringLiteral("US Letter") : QStringLiteral("A4");
    const QString orientation =
        m_report.orientation == Orientation::landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
    return paper + QStringLiteral(" · ") + orientation + QStringLiteral(" · ") + whole(size.width())
           + QStringLiteral(" × ") + whole(size.height()) + QStringLiteral(" pt");
}

QString ReportDesigner::zoomText() const
{
    return whole(m_zoom * 100) + QLatin1Char('%');
}

// Lists the table's own visible fields first, then those one step away, such as "customer.city".
QStringList ReportDesigner::paths() const
{
    QStringList result;
    const std::optional<Table> table = m_schema.table(m_report.table);
    if (!table)
        return result;
    for (const Field &field : table->visibleFields())
        result.append(field.name);
    for (const Relationship &relationship : m_schema.relationshipsInvolving(m_report.table)) {
        // The report's table may stand at either end of the relationship, so both names are tried.
        // To-many steps are left out because they lead to no single value.
        for (const QString &name : {relationship.nameFromA, relationship.nameFromB}) {
            const std::optional<RelationshipStep> step = m_schema.relationshipStep(m_report.table, name);
            if (!step || !step->isToOne)
                continue;
            const std::optional<Table> target = m_schema.table(step->targetTable);
            if (!target)
                continue;
            for (const Field &field : target->visibleFields())
                result.append(name + QLatin1Char('.') + field.name);
        }
    }
    return result;
}

// These types match the ones ReportBuilder aligns as numbers.
QStringList ReportDesigner::numericPaths() const
{
    QStringList result;
    for (const QString &path : paths()) {
        const std::optional<Field> field = m_schema.field(path, m_report.table);
        if (field && (field->type == FieldType::integer || field->type == FieldType::decimal
                      || field->type == FieldType::amount))
            result.append(path);
    }
    return result;
}

// Only stored sorts count as used; the group path stays in the list unless it is also a sort.
QStringList ReportDesigner::unsortedPaths() const
{
    QStringList result;
    for (const QString &path : paths()) {
        const bool used = std::any_of(m_report.sorts.begin(), m_report.sorts.end(),
                                      [&](const ReportSort &sort) { return sort.path == path; });
        if (!used)
            result.append(path);
    }
    return result;
}

QString ReportDesigner::firstTextField() const
{
    const std::optional<Table> table = m_schema.table(m_report.table);
    if (!table)
        return QString();
    const QList<Field> fields = table->visibleFields();
    for (const Field &field : fields) {
        if (field.type == FieldType::text)
            return field.name;
    }
    // Without a text field the first visible field has to do; an unknown table or one with no
    // visible fields gives an empty string.
    return fields.isEmpty() ? QString() : fields.front().name;
}

// MARK: Selection

void ReportDesigner::selectBand(const QString &bandID)
{
    m_selectedBandID = bandID;
    // Band and object selection are not independent: choosing a band drops the object, while
    // choosing an object also selects its band.
    m_selectedID.reset();
    emit selectionChanged();
}

void ReportDesigner::selectObject(const QString &objectID, qsizetype bandIndex)
{
    m_selectedID = objectID;
    // Selecting the band too makes add place the next object beside this one. A bad index leaves
    // the band selection as it was.
    if (bandIndex >= 0 && bandIndex < m_report.bands.size())
        m_selectedBandID = m_report.bands.at(bandIndex).id;
    emit selectionChanged();
}

void ReportDesigner::clearSelection()
{
    m_selectedID.reset();
    m_selectedBandID.reset();
    emit selectionChanged();
}

// MARK: The canvas

void ReportDesigner::update(const ReportObject &object, qsizetype bandIndex,
                            const std::function<void(ReportObject &)> &change)
{
    // The object passed in may be an older copy, so it serves only for its id and the change is
    // applied to the stored one. If that has gone, nothing is announced.
    ReportObject *current = find(bandIndex, object.id);
    if (!current)
        return;
    change(*current);
    write();
}

void ReportDesigner::move(const ReportObject &object, qsizetype bandIndex, QSizeF translation)
{
    const ReportObject *current = find(bandIndex, object.id);
    if (!current)
        return;
    const QPointF proposed = m_moveTracker.position(QPointF(current->x, current->y), translation);
    // Keeps the right edge inside the margins: an object 140 wide in a content width of 499 stops
    // at 359. One wider than the content is held at 0 at most.
    const double rightmost = std::max(contentWidth() - current->width, 0.0);
    update(object, bandIndex, [&](ReportObject &moved) {
        moved.x = std::min(proposed.x(), rightmost);
        moved.y = proposed.y();
    });
}

void ReportDesigner::endMove(const ReportObject &object, qsizetype bandIndex)
{
    const ReportObject *current = find(bandIndex, object.id);
    if (!current) {
        // The object vanished during the drag; the tracker must still be reset, or its state would
        // carry into the next one.
        m_moveTracker.cancel();
        return;
    }
    const QPointF position = m_moveTracker.finish(QPointF(current->x, current->y));
    update(object, bandIndex, [&](ReportObject &moved) {
        moved.x = position.x();
        moved.y = position.y();
    });
}

void ReportDesigner::resize(const ReportObject &object, qsizetype bandIndex, QSizeF translation)
{
    const ReportObject *current = find(bandIndex, object.id);
    if (!current)
        return;
    // The first call of a drag remembers the starting size, and each translation is measured from
    // there. Adding it to the current size would count earlier movement again.
    if (!m_resizeOrigin)
        m_resizeOrigin = QSizeF(current->width, current->height);
    const QSizeF origin = *m_resizeOrigin;
    update(object, bandIndex, [&](ReportObject &resized) {
        // The minimum of 12 by 8 is applied after snapping, so it holds even where it is no
        // multiple of the grid step.
        resized.width = std::max(snapped(origin.width() + translation.width(), gridStep), 12.0);
        resized.height = std::max(snapped(origin.height() + translation.height(), gridStep), 8.0);
    });
}

void ReportDesigner::endResize()
{
    // Without this the next resize, even of another object, would start from the old size.
    m_resizeOrigin.reset();
}

void ReportDesigner::duplicate(const ReportObject &object, qsizetype bandIndex)
{
    if (bandIndex < 0 || bandIndex >= m_report.bands.size())
        return;
    ReportObject copy = object;
    // Lookups and the selection go by id, so the copy needs its own.
    copy.id = newReportItemId();
    copy.name = object.name + QStringLiteral("Copy");
    // Placed 2 points below the original's lower edge: y 2 and height 14 put the copy at 18. The
    // band is not enlarged for it.
    copy.y = object.y + object.height + 2;
    m_report.bands[bandIndex].objects.append(copy);
    write();
    // Selected after write, so that the copy is already known when listeners hear of the new
    // selection.
    m_selectedID = copy.id;
    emit selectionChanged();
}

void ReportDesigner::remove(const ReportObject &object, qsizetype bandIndex)
{
    if (bandIndex < 0 || bandIndex >= m_report.bands.size())
        return;
    m_report.bands[bandIndex].objects.removeIf([&](const ReportObject &each) { return each.id == object.id; });
    write();
    // Removing some other object leaves the selection alone.
    if (m_selectedID == object.id) {
        m_selectedID.reset();
        emit selectionChanged();
    }
}

void ReportDesigner::setBandHeight(qsizetype bandIndex, double height)
{
    // Checked separately because a clamp would let NaN through.
    if (bandIndex < 0 || bandIndex >= m_report.bands.size() || !std::isfinite(height))
        return;
    m_report.bands[bandIndex].height = std::clamp(height, 0.0, 600.0);
    write();
}

// MARK: The toolbar

void ReportDesigner::setTitle(const QString &title)
{
    m_report.title = title;
    write();
}

// Does nothing unless a band is selected and accepts this kind of object.
void ReportDesigner::add(ReportObjectKind kind)
{
    const std::optional<qsizetype> bandIndex = selectedBandIndex();
    if (!bandIndex)
        return;
    ReportBand &band = m_report.bands[*bandIndex];
    if (!kind.isAllowed(band.kind))
        return;

    ReportObject object;
    object.id = newReportItemId();
    // The third object in a band gets the number 3. The name is a label for people; the id made
    // above is what identifies the object.
    object.name = kind.rawValue() + QString::number(band.objects.size() + 1);
    object.kind = kind;
    object.x = 8;
    object.y = 2;
    object.width = 140;
    object.height = 14;
    object.alignment = ObjectAlignment::leading;
    object.fontSize = 10;
    // Kinds bound to data start without a binding, which caption shows as a placeholder until one
    // is chosen.
    switch (kind) {
    case ReportObjectKind::label: object.text = QStringLiteral("Text"); break;
    case ReportObjectKind::box:
        // With x at 8 this leaves 8 points free on either side; height 1 without a border makes it
        // a rule.
        object.width = contentWidth() - 16;
        object.height = 1;
        object.hasBorder = false;
        break;
    case ReportObjectKind::aggregate: object.function = AggregateFunction::sum; break;
    case ReportObjectKind::pageNumber: object.text = pageNumberTemplate; break;
    case ReportObjectKind::chart:
        object.width = 320;
        object.height = 170;
        object.chartKind = ChartKind::column;
        // Counting needs no bound field, so a new chart is meaningful with a category alone: the
        // group path if there is one, else the first text field.
        object.function = AggregateFunction::count;
        object.showsValues = true;
        object.categoryPath = m_report.groupPath.value_or(firstTextField());
        break;
    case ReportObjectKind::field:
    case ReportObjectKind::image:
    case ReportObjectKind::barcode:
    case ReportObjectKind::mergeText: break;
    }

    // The new object reaches from 2 to 16, so a lower band is opened to 22. Heights are only ever
    // raised here.
    if (band.height < 16)
        band.height = 22;
    // A chart of 170 needs a band of 178, whatever the step above left.
    if (kind == ReportObjectKind::chart && band.height < object.height + 8)
        band.height = object.height + 8;
    band.objects.append(object);
    write();
    m_selectedID = object.id;
    emit selectionChanged();
}

// Stores the layout only; setLayout also fits the bands to it.
void ReportDesigner::setPageLayout(const ReportPageLayout &layout)
{
    m_report.setPageLayout(layout);
    write();
}

void ReportDesigner::setLayout(const ReportPageLayout &layout)
{
    m_report.setPageLayout(layout);
    const std::optional<LabelGrid> grid = layout.grid();
    if (layout.kind() == ReportPageLayout::labels && grid) {
        const auto detail = std::find_if(m_report.bands.begin(), m_report.bands.end(),
                                         [](const ReportBand &band) { return band.kind == BandKind::detail; });
        // A report without a detail band keeps its bands, since removing the others would leave
        // none.
        if (detail != m_report.bands.end()) {
            // The height must be set before the removal, which invalidates the iterator. The bands
            // removed do not come back when another layout is chosen later.
            detail->height = grid->cellHeight;
            m_report.bands.removeIf([](const ReportBand &band) { return band.kind != BandKind::detail; });
        }
    }
    write();
}

void ReportDesigner::zoomIn()
{
    // Held at the limit, yet the signal still goes out when the value stays the same.
    m_zoom = std::min(m_zoom + zoomStep, maximumZoom);
    emit zoomChanged();
}

void ReportDesigner::zoomOut()
{
    m_zoom = std::max(m_zoom - zoomStep, minimumZoom);
    emit zoomChanged();
}

void ReportDesigner::actualSize()
{
    m_zoom = 1.0;
    emit zoomChanged();
}

// MARK: The report and band inspector

void ReportDesigner::setPaper(PaperSize paper)
{
    m_report.paper = paper;
    write();
}

void ReportDesigner::setOrientation(Orientation orientation)
{
    m_report.orientation = orientation;
    write();
}

void ReportDesigner::setGroupPath(const QString &path)
{
    // An empty path means no grouping. The stored sorts are left alone, as effectiveSorts settles
    // any overlap.
    m_report.groupPath = path.isEmpty() ? std::nullopt : std::optional(path);
    write();
}

// The member pointer lets one method serve all four sides, as in setMargin(&PageMargins::left,
// 36). Negative values become 0; there is no upper limit.
void ReportDesigner::setMargin(double PageMargins::*margin, double value)
{
    if (!std::isfinite(value))
        return;
    m_report.margins.*margin = std::max(value, 0.0);
    write();
}

void ReportDesigner::addSort(const QString &path)
{
    // Appended last, hence least significant, and ascending.
    m_report.sorts.append(ReportSort(newReportItemId(), path, false));
    write();
}

void ReportDesigner::toggle(const ReportSort &sort)
{
    // Matched by id, so the caller's copy may hold an outdated direction; the stored one is what
    // gets flipped.
    const auto found = std::find_if(m_report.sorts.begin(), m_report.sorts.end(),
                                    [&](const ReportSort &each) { return each.id == sort.id; });
    if (found == m_report.sorts.end())
        return;
    found->descending = !found->descending;
    write();
}

void ReportDesigner::removeSort(const QString &sortID)
{
    m_report.sorts.removeIf([&](const ReportSort &sort) { return sort.id == sortID; });
    write();
}

void ReportDesigner::setBandStyle(qsizetype bandIndex, const std::optional<QUuid> &styleID)
{
    if (bandIndex < 0 || bandIndex >= m_report.bands.size())
        return;
    // No id clears the band's style; objects with a style of their own are not changed.
    m_report.bands[bandIndex].styleID = styleID;
    write();
}

QString ReportDesigner::bandStyleNote(qsizetype bandIndex) const
{
    if (bandIndex < 0 || bandIndex >= m_report.bands.size())
        return QString();
    const QList<ReportObject> &objects = m_report.bands.at(bandIndex).objects;
    const qint64 own = std::count_if(objects.begin(), objects.end(),
                                     [](const ReportObject &object) { return object.styleID.has_value(); });
    // An empty band also ends up here. With five objects, two of them styled, the other text reads
    // "2 of 5".
    if (own == 0)
        return T(QStringLiteral("Everything on this band follows it."));
    return T(QStringLiteral("%lld of %lld carry a style of their own and keep it."), own, qint64(objects.size()));
}

QString ReportDesigner::bandSummary(qsizetype bandIndex) const
{
    if (bandIndex < 0 || bandIndex >= m_report.bands.size())
        return QString();
    const ReportBand &band = m_report.bands.at(bandIndex);
    // Reads like "3 objects · 22 pt", with the stored height cut to whole points rather than the
    // height drawn on the canvas.
    return RuntimeText::counted(band.objects.size(), QStringLiteral("%lld object"), QStringLiteral("%lld objects"))
        + QStringLiteral(" · ") + QString::number(qint64(std::trunc(std::clamp(band.height, -9e18, 9e18))))
        + QStringLiteral(" pt");
}

// MARK: The object preview

QString ReportDesigner::caption(const ReportObject &object)
{
    const QString binding = object.binding.value_or(QStringLiteral("…"));
    switch (object.kind) {
    case ReportObjectKind::label: return object.text.value_or(QString());
    case ReportObjectKind::field: return object.binding.value_or(QStringLiteral("field"));
    case ReportObjectKind::aggregate: {
        // Sum is the wording for every function other than count and average, and for an aggregate
        // without one.
        QString word = QStringLiteral("Sum");
        if (object.function == AggregateFunction::count)
            word = QStringLiteral("Count");
        else if (object.function == AggregateFunction::average)
            word = QStringLiteral("Average");
        return word + QStringLiteral(" of ") + binding;
    }
    case ReportObjectKind::pageNumber: return object.text.value_or(QStringLiteral("Page"));
    // The template, so that the designer sees which fields it merges.
    case ReportObjectKind::mergeText: return object.text.value_or(QString());
    // These have no caption text; a chart gets its wording from chartCaption.
    case ReportObjectKind::image:
    case ReportObjectKind::box:
    case ReportObjectKind::barcode:
    case ReportObjectKind::chart: return QString();
    }
    return QString();
}

QString ReportDesigner::chartCaption(const ReportObject &object)
{
    // A title of the chart's own wins, but an empty one counts as none.
    if (object.text && !object.text->isEmpty())
        return *object.text;
    const QString binding = object.binding.value_or(QStringLiteral("…"));
    const QString category = object.categoryPath.value_or(QStringLiteral("…"));
    if (object.function == AggregateFunction::sum)
        return QStringLiteral("Sum of ") + binding + QStringLiteral(" by ") + category;
    if (object.function == AggregateFunction::average)
        return QStringLiteral("Average ") + binding + QStringLiteral(" by ") + category;
    // Unlike caption, a missing or other function reads as a count here, which needs no binding.
    return QStringLiteral("Number of records by ") + category;
}

} // namespace brevastol

#include "moc_ReportDesigner.cpp"
