/*
 * Finds an option's value by its position in the argument list.
 */
#include "Player/RunArguments.h"

namespace brevastol {

std::optional<QString> RunArguments::value(const QString &option, const QStringList &arguments)
{
    // The match is exact and case-sensitive, so "--database=x" does not count as "--database".
    const qsizetype index = arguments.indexOf(option);
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    const QString &candidate = arguments.at(index + 1);
    if (candidate.startsWith(QLatin1String("--")))
        return std::nullopt;
    return candidate;
}

} // namespace brevastol
