/*
 * Gives a report's page layout its display texts, its equality test and its JSON form. The kind
 * steers every method here, and the grid matters only when that kind is labels. What toJson
 * writes, read takes back: an object whose one key names the kind and whose value holds the
 * payload.
 */
#include "Reports/Layout/ReportPageLayout.h"

#include "Schema/JsonReader.h"

namespace brevastol {

QString ReportPageLayout::displayName() const
{
    switch (m_kind) {
    case continuous: return QStringLiteral("Continuous");
    case labels: return QStringLiteral("Labels");
    case letter: return QStringLiteral("One page per record");
    }
    // Reached only if the kind holds a value outside the enum, since every enumerator returns
    // above.
    return {};
}

QString ReportPageLayout::explanation() const
{
    switch (m_kind) {
    case continuous: return QStringLiteral("Bands one below the other, as many records as fit on a page.");
    case labels: return QStringLiteral("A grid of identical cells, one record in each. The detail band is one label.");
    case letter: return QStringLiteral("Every record gets a page of its own. The detail band is the letter.");
    }
    return {};
}

std::optional<LabelGrid> ReportPageLayout::grid() const
{
    if (m_kind == labels)
        return m_grid;
    return std::nullopt;
}

bool ReportPageLayout::operator==(const ReportPageLayout &other) const
{
    // Two letter layouts are equal whatever their grids hold, while two label layouts also need
    // equal grids.
    return m_kind == other.m_kind && (m_kind != labels || m_grid == other.m_grid);
}

QJsonObject ReportPageLayout::toJson() const
{
    switch (m_kind) {
    case continuous: return {{QStringLiteral("continuous"), QJsonObject()}};
    // The grid sits one level deeper, under the key _0, where read looks for it.
    case labels: return {{QStringLiteral("labels"), QJsonObject{{QStringLiteral("_0"), m_grid.toJson()}}}};
    case letter: return {{QStringLiteral("letter"), QJsonObject()}};
    }
    return {};
}

ReportPageLayout ReportPageLayout::read(const JsonReader &reader)
{
    const QString kind = reader.singleCase({QStringLiteral("continuous"), QStringLiteral("labels"), QStringLiteral("letter")});
    const JsonReader body = reader.member(kind);
    // The plain layouts carry nothing, but their value must still be an object.
    if (!body.value().isObject())
        body.fail(QStringLiteral("Expected an object."));
    if (kind == QLatin1String("labels"))
        return makeLabels(LabelGrid::read(body.member(QStringLiteral("_0"))));
    if (kind == QLatin1String("letter"))
        return makeLetter();
    // Neither labels nor letter, so the remaining name of the three passed to singleCase.
    return makeContinuous();
}

} // namespace brevastol
