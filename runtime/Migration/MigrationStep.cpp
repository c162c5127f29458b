/*
 * Puts a step into words and judges whether it can lose stored values, both by looking at which
 * alternative the variant kind holds. The wording goes through std::visit with one lambda per
 * alternative, so a new alternative does not compile until it has a sentence. The judgement tests
 * single cases instead and answers false for a kind it does not name, so a new lossy kind must be
 * added there by hand.
 */
#include "Migration/MigrationStep.h"

#include <QStringList>
#include <algorithm>

namespace brevastol {

namespace {

// Inherits the call operators of several lambdas, so that overload resolution picks the one for
// the alternative held.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the compiler deduce the lambda types, which have no names to write out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

} // namespace

QString MigrationStep::description() const
{
    return std::visit(
        Overloaded{
            [](const CreateTable &s) { return QStringLiteral("Create table ") + quoted(s.name) + QLatin1Char('.'); },
            [](const DropTable &s) {
                return QStringLiteral("Delete table ") + quoted(s.name) + QStringLiteral(" and all of its records.");
            },
            [](const RenameTable &s) {
                return QStringLiteral("Rename table ") + quoted(s.from) + QStringLiteral(" to ") + quoted(s.to)
                    + QLatin1Char('.');
            },
            [](const AddColumn &s) {
                return QStringLiteral("Add field ") + quoted(s.field.name) + QStringLiteral(" to ") + quoted(s.table)
                    + QLatin1Char('.');
            },
            [](const RenameColumn &s) {
                return QStringLiteral("Rename field ") + quoted(s.from) + QStringLiteral(" to ") + quoted(s.to)
                    + QStringLiteral(" in ") + quoted(s.table) + QLatin1Char('.');
            },
            [](const DropColumn &s) {
                return QStringLiteral("Remove field ") + quoted(s.column) + QStringLiteral(" from ") + quoted(s.table)
                    + QStringLiteral(" and discard its values.");
            },
            [](const RebuildTable &s) { return QStringLiteral("Rebuild table ") + quoted(s.name) + QStringLiteral(": ") + s.reason; },
            [](const CreateIndex &s) {
                return QStringLiteral("Index ") + s.index.table + QLatin1Char('.')
                    + s.index.columns.join(QStringLiteral(", ")) + QLatin1Char('.');
            },
            [](const DropIndex &s) { return QStringLiteral("Remove index ") + quoted(s.name) + QLatin1Char('.'); },
        },
        kind);
}

bool MigrationStep::isDestructive() const
{
    if (as<DropTable>() || as<DropColumn>())
        return true;
    if (const auto *rebuild = as<RebuildTable>()) {
        // Fewer decimal places of an amount round its stored values, just as a changed type may lose them.
        return std::any_of(rebuild->columnMapping.cbegin(), rebuild->columnMapping.cend(), [](const ColumnMapping &m) {
            // A changed type counts whatever the two types are. For an amount, going from 3 places
            // to 2 counts, 2 to 3 does not, and 8 to 6 does not because both clamp to 6.
            return m.castTo.has_value()
                || (m.sourceScale && m.targetScale && m.targetType == FieldType::amount && m.sourceType == FieldType::amount
                    && std::clamp<qint64>(*m.targetScale, 0, 6) < std::clamp<qint64>(*m.sourceScale, 0, 6));
        });
    }
    return false;
}

} // namespace brevastol
