/*
 * Builds the load and save callbacks of a shelf for three kinds of storage: none at all, a folder
 * with a file per profile, or a list held by someone else. Nothing is cached between calls:
 * loading reads the folder or asks the owner again each time, and saving to a list starts from the
 * owner's current one.
 */
#include "Transfer/Import/ImportProfileShelf.h"

#include "Data/Presets/PresetFolder.h"
#include "Data/Presets/PresetStore.h"
#include "Schema/JsonReader.h"
#include "Support/JsonWriter.h"

#include <algorithm>

namespace brevastol {

ImportProfileShelf ImportProfileShelf::none()
{
    return {[] { return QList<ImportProfile>(); }, [](const ImportProfile &) {}};
}

ImportProfileShelf ImportProfileShelf::files(const QString &bundleIdentifier)
{
    return inFolder(PresetFolder::userFolder(bundleIdentifier, QStringLiteral("Imports")));
}

ImportProfileShelf ImportProfileShelf::inFolder(const QString &folder)
{
    const PresetFolder presets(folder);
    // Both callbacks capture the folder by value, since the shelf is used long after this function
    // has returned.
    const auto load = [presets] {
        QList<ImportProfile> profiles;
        for (const PresetFolder::File &file : presets.jsonFiles()) {
            // The try sits inside the loop so that one unreadable file costs only itself and not
            // the whole list.
            try {
                profiles.append(ImportProfile::read(JsonReader::parseObject(file.bytes)));
            } catch (const JsonReader::Failure &) {
                // Not a profile: whatever else lies in the folder is none of the shelf's business.
            }
        }
        // Code points, not the locale's collation: the order must not change with the
        // user's language settings.
        std::stable_sort(profiles.begin(), profiles.end(), [](const ImportProfile &a, const ImportProfile &b) {
            // Normalising makes an accented letter compare the same whether it is stored as one
            // code point or as a letter plus its accent.
            return a.name.normalized(QString::NormalizationForm_C).toUcs4()
                < b.name.normalized(QString::NormalizationForm_C).toUcs4();
        });
        return profiles;
    };
    const auto save = [presets](const ImportProfile &profile) {
        presets.write(PresetRules::fileName(profile.name), JsonWriter::encode(profile.toJson()));
    };
    return {load, save};
}

ImportProfileShelf ImportProfileShelf::list(std::function<QList<ImportProfile>()> get,
                                            std::function<void(const QList<ImportProfile> &)> set)
{
    const auto save = [get, set](const ImportProfile &profile) {
        QList<ImportProfile> profiles = get();
        const auto same = std::find_if(profiles.begin(), profiles.end(), [&](const ImportProfile &kept) {
            return kept.name == profile.name && kept.table == profile.table;
        });
        if (same != profiles.end())
            *same = profile;
        else
            profiles.append(profile);
        set(profiles);
    };
    // The save callback already holds its own copy of get, so the parameter can be moved away
    // here.
    return {std::move(get), save};
}

} // namespace brevastol
