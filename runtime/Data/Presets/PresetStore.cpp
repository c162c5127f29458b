/*
 * Holds the rules on names that do not depend on the preset type: the file name, the blank test
 * and the list order.
 */
#include "Data/Presets/PresetStore.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace brevastol::PresetRules {

QString fileName(const QString &name)
{
    QString result = name;
    result.replace(QLatin1Char('/'), QLatin1Char('-'));
    result.replace(QLatin1Char(':'), QLatin1Char('-'));
    return result + QStringLiteral(".json");
}

bool isBlankName(const QString &name)
{
    // all_of is true for an empty range, so the empty name counts as blank.
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

void sortEntries(QList<PresetEntry> &entries)
{
    QCollator collator{QLocale()};
    collator.setNumericMode(false);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Equal names keep their incoming order, which is how PresetStore::entries gets shipped
    // presets first.
    std::stable_sort(entries.begin(), entries.end(), [&collator](const PresetEntry &a, const PresetEntry &b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

} // namespace brevastol::PresetRules
