/*
 * Implements the report as a value: how it is constructed, what is derived from it, and its way to
 * and from JSON. The stored sorts and group path stay as entered, and effectiveSorts merges them
 * on request. Saving runs from jsonData through toJson, and loading from fromJSON through read,
 * which turns reading failures into one error for the user.
 */
#include "Reports/ReportDefinition.h"

#include "Schema/JsonReader.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>
#include <QUuid>

namespace brevastol {

QString newReportItemId()
{
    // Lower case without braces keeps one spelling for all generated ids, which are compared as
    // plain strings.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

ReportDefinition::ReportDefinition(QString name, QString table, std::optional<QString> title, PaperSize paper,
                                   Orientation orientation, PageMargins margins, ReportPageLayout pageLayout,
                                   std::optional<QString> groupPath, QList<ReportSort> sorts,
                                   std::optional<QList<ReportBand>> bands)
    : name(std::move(name)),
      table(std::move(table)),
      paper(paper),
      orientation(orientation),
      margins(margins),
      storedPageLayout(std::move(pageLayout)),
      groupPath(std::move(groupPath)),
      sorts(std::move(sorts)),
      bands(bands ? std::move(*bands) : emptyBands())
{
    // The parameter has already been moved from, so the default title must come from the member,
    // not from the parameter of the same name.
    this->title = title ? std::move(*title) : this->name;
}

QSizeF ReportDefinition::contentSize() const
{
    const QSizeF page = paper.size(orientation);
    return {page.width() - margins.left - margins.right, page.height() - margins.top - margins.bottom};
}

std::optional<ReportBand> ReportDefinition::band(BandKind kind) const
{
    for (const ReportBand &candidate : bands) {
        if (candidate.kind == kind)
            return candidate;
    }
    return std::nullopt;
}

QList<ReportSort> ReportDefinition::effectiveSorts() const
{
    if (!groupPath)
        return sorts;
    // Grouped by "city" with stored sorts "name" and "city" descending, the result is "city"
    // ascending, then "name". The new id means two calls give lists that differ in their first
    // entry.
    QList<ReportSort> result{ReportSort(newReportItemId(), *groupPath, false)};
    for (const ReportSort &sort : sorts) {
        if (sort.path != *groupPath)
            result.append(sort);
    }
    return result;
}

const QList<ReportBand> &ReportDefinition::emptyBands()
{
    // A function-local static: initialised exactly once even under concurrent first use.
    static const QList<ReportBand> bands = [] {
        // Group and report footer bands start without height; a designer gives them room when
        // objects are added.
        const auto height = [](BandKind kind) -> double {
            switch (kind) {
            case BandKind::pageHeader: return 60;
            case BandKind::detail: return 20;
            case BandKind::pageFooter: return 24;
            case BandKind::groupHeader:
            case BandKind::groupFooter:
            case BandKind::reportFooter: return 0;
            }
            return 0;
        };
        QList<ReportBand> made;
        for (const BandKind kind : BandKind::designOrder())
            made.append(ReportBand(newReportItemId(), kind, height(kind), {}, std::nullopt));
        return made;
    }();
    return bands;
}

QJsonObject ReportDefinition::toJson() const
{
    QJsonArray sortArray;
    for (const ReportSort &sort : sorts)
        sortArray.append(sort.toJson());
    QJsonArray bandArray;
    for (const ReportBand &band : bands)
        bandArray.append(band.toJson());
    QJsonObject json{
        {QStringLiteral("name"), name},
        {QStringLiteral("table"), table},
        {QStringLiteral("title"), title},
        {QStringLiteral("paper"), paper.rawValue()},
        {QStringLiteral("orientation"), orientation.rawValue()},
        {QStringLiteral("margins"), margins.toJson()},
        {QStringLiteral("sorts"), sortArray},
        {QStringLiteral("bands"), bandArray},
    };
    // An absent layout is left out, so a report that never had one set reads back the same and
    // still compares equal.
    if (storedPageLayout)
        json.insert(QStringLiteral("pageLayout"), storedPageLayout->toJson());
    if (groupPath)
        json.insert(QStringLiteral("groupPath"), *groupPath);
    return json;
}

ReportDefinition ReportDefinition::read(const JsonReader &reader)
{
    // Fills the members directly instead of using the full constructor, so neither the default
    // title nor the default bands come into play here. The two values toJson may leave out are the
    // ones read as optional.
    ReportDefinition report;
    report.name = reader.string(QStringLiteral("name"));
    report.table = reader.string(QStringLiteral("table"));
    report.title = reader.string(QStringLiteral("title"));
    report.paper = PaperSize::read(reader.member(QStringLiteral("paper")));
    report.orientation = Orientation::read(reader.member(QStringLiteral("orientation")));
    report.margins = PageMargins::read(reader.member(QStringLiteral("margins")));
    report.storedPageLayout = reader.optional(QStringLiteral("pageLayout"), &ReportPageLayout::read);
    report.groupPath = reader.optionalString(QStringLiteral("groupPath"));
    report.sorts = reader.list(QStringLiteral("sorts"), &ReportSort::read);
    report.bands = reader.list(QStringLiteral("bands"), &ReportBand::read);
    return report;
}

QByteArray ReportDefinition::jsonData() const
{
    return Schema::makeEncoder().encode(toJson());
}

ReportDefinition ReportDefinition::fromJSON(const QByteArray &bytes)
{
    try {
        // Bytes that do not parse fail here, before a name is known, and go straight to the outer
        // handler.
        const JsonReader reader = JsonReader::parseObject(bytes);
        // The report's name, when it can be read at all, leads the detail so that a
        // project with many reports says which one is damaged.
        const QJsonValue name = reader.value().toObject().value(QStringLiteral("name"));
        // The inner handler only adds the report's name to the detail; whatever it throws, new or
        // passed on, is caught by the outer one.
        try {
            return read(reader);
        } catch (const JsonReader::Failure &failure) {
            if (!name.isString())
                throw;
            // Both values go in with one call to arg, so a name that itself contains "%2" is not
            // taken for a placeholder.
            throw JsonReader::Failure{QStringLiteral("In the report “%1”: %2").arg(name.toString(), failure.description)};
        }
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("A report could not be read. It may have been edited by hand or written by a newer version of Brevastol."),
                             {}, failure.description);
    }
}

} // namespace brevastol
