#pragma once

#include "Transfer/Import/ImportProfile.h"

#include <QList>
#include <QString>
#include <functional>

namespace brevastol {

// Where the import dialog finds saved import set-ups and where it puts a new one. Only a
// pair of callbacks, so each caller decides the storage: a built application keeps one
// file per profile in its own folder, the development environment keeps them in the
// project settings, and the field editor keeps none. A small value, copied freely.
struct ImportProfileShelf {
    // The saved profiles in the shelf's order; a profile that cannot be read is left out.
    std::function<QList<ImportProfile>()> load;
    // Adds or replaces the profile. Throws BrevastolError when it cannot be stored, so the
    // dialog can say so instead of treating the set-up as kept.
    std::function<void(const ImportProfile &)> save;

    ImportProfileShelf(std::function<QList<ImportProfile>()> load, std::function<void(const ImportProfile &)> save)
        : load(std::move(load)), save(std::move(save))
    {
    }

    // Lists nothing and keeps nothing.
    static ImportProfileShelf none();
    // The application's folder of saved imports: the same folder as its import preset
    // store, so what is saved here becomes one of the store's presets at the next start.
    static ImportProfileShelf files(const QString &bundleIdentifier);
    // One JSON file per profile in the folder, named after the profile as the preset
    // stores name their files; the folder is made by the first save. Profiles load
    // sorted by their names' code points in canonical form, equal names in file order.
    static ImportProfileShelf inFolder(const QString &folder);
    // A list kept by its owner (the project settings): a profile replaces the one of the
    // same name and table, or is appended. The setter may throw BrevastolError.
    static ImportProfileShelf list(std::function<QList<ImportProfile>()> get,
                                   std::function<void(const QList<ImportProfile> &)> set);
};

} // namespace brevastol
