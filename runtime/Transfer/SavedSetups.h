#pragma once

#include "Data/Presets/PresetStore.h"

#include <QString>
#include <optional>

namespace brevastol {

// What the import and export dialogs do alike with their saved set-ups: the naming
// prompt's state, and the store's removal and duplication, whose failures the dialogs
// do not show (the list shows what the store still holds).
namespace SavedSetups {

struct Naming {
    bool isOpen = false;
    QString name;
    // Why the last save was refused; shown in the prompt, which stays open.
    std::optional<QString> problem;

    void open()
    {
        name.clear();
        problem.reset();
        isOpen = true;
    }
    void close()
    {
        isOpen = false;
        problem.reset();
    }
};

// The chosen name, unless the application shipped it (or there is no store).
template <NamedPreset T>
std::optional<QString> removableName(const PresetStore<T> *store, const std::optional<QString> &chosen)
{
    if (!chosen || !store || store->isShipped(*chosen))
        return std::nullopt;
    return chosen;
}

template <NamedPreset T>
void remove(PresetStore<T> &store, const QString &name)
{
    try {
        store.remove(name);
    } catch (const BrevastolError &) {
        // The list shows what the store still holds.
    }
}

// The copy's name; none when no copy could be made.
template <NamedPreset T>
std::optional<QString> duplicate(PresetStore<T> &store, const QString &name)
{
    try {
        return store.duplicate(name).name;
    } catch (const BrevastolError &) {
        return std::nullopt;
    }
}

} // namespace SavedSetups

} // namespace brevastol
