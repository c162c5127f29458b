// One file in the user's folder of saved sort orders, saved exports or saved searches,
// read by the store the way a running application reads it. The first byte picks the
// kind; the rest is the file. A file that does not decode is left out; one that does must
// write and read back as the same preset.
#include "FuzzSupport.h"

#include "Data/Presets/PresetStore.h"
#include "Data/Presets/SavedPresets.h"
#include "Data/Presets/SearchStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The same folder for every input, emptied again after it.
QString folder(const QString &name)
{
    static QTemporaryDir root;
    const QString path = root.filePath(name);
    QDir().mkpath(path);
    return path;
}

void place(const QString &folder, const QByteArray &bytes)
{
    QFile file(QDir(folder).filePath(QStringLiteral("Fuzzed.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void empty(const QString &path)
{
    QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}

template <typename T>
void readPresets(const QByteArray &bytes)
{
    using namespace brevastol;
    const QString reading = folder(QStringLiteral("read"));
    place(reading, bytes);
    PresetStore<T> store({}, reading);
    (void)store.entries();
    for (const T &preset : store.own()) {
        fuzz::expect(store.value(preset.name).has_value(), "a preset read is found by its name");
        // What saving writes, read back the way the store reads its files (the file itself
        // is left out: writing it durably would slow every input down).
        const T reread = T::read(JsonReader::parseObject(JsonWriter::encode(preset.toJson())));
        fuzz::expect(reread == preset, "a preset saved reads back the same");
    }
    empty(reading);
}

void readSearches(const QByteArray &bytes)
{
    using namespace brevastol;
    const QString reading = folder(QStringLiteral("read"));
    place(reading, bytes);
    SearchStore store({}, reading);
    (void)store.entries();
    for (const SavedSearch &search : store.userSearches()) {
        fuzz::expect(store.search(search.name).has_value(), "a saved search read is found by its name");
        (void)store.freeName(search.name);
    }
    empty(reading);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    brevastol::fuzz::Input input(data, size);
    const size_t kind = input.choice(3);
    const QByteArray bytes = input.rest();
    brevastol::fuzz::run([&] {
        switch (kind) {
        case 0:
            readPresets<brevastol::SavedSort>(bytes);
            break;
        case 1:
            readPresets<brevastol::SavedExport>(bytes);
            break;
        default:
            readSearches(bytes);
            break;
        }
    });
    return 0;
}
