#pragma once

#include "Data/Presets/PresetFolder.h"
#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <concepts>
#include <optional>

namespace brevastol {

// A preset that belongs to one table and is kept under a name: it can be written as
// JSON, read back strictly, and compared.
template <typename T>
concept NamedPreset = requires(T preset, const T constant, const JsonReader &reader) {
    { preset.name } -> std::convertible_to<QString>;
    preset.name = QString();
    { constant.table } -> std::convertible_to<QString>;
    { constant.toJson() } -> std::convertible_to<QJsonObject>;
    { T::read(reader) } -> std::same_as<T>;
    { constant == constant } -> std::convertible_to<bool>;
};

// One line of a list of presets.
struct PresetEntry {
    QString name;
    QString table;
    bool isShipped = false;

    const QString &id() const { return name; }
    bool operator==(const PresetEntry &) const = default;
};

namespace PresetRules {

// The preset's file name: the name with every "/" and ":" written as "-", then ".json".
QString fileName(const QString &name);
// Empty once blanks and tabs are taken off both ends (line breaks are not blank).
bool isBlankName(const QString &name);
// Stable, by the current locale's collation of the names; no case folding and no
// numeric reading of digits.
void sortEntries(QList<PresetEntry> &entries);

} // namespace PresetRules

// The named presets of one kind (saved sort orders, saved exports, import profiles):
// the shipped ones, which nobody changes, and the user's own, one JSON file each in
// the kind's folder. A shipped preset wins over one of the user's of the same name.
// Used on one thread.
template <NamedPreset T>
class PresetStore {
public:
    using Entry = PresetEntry;

    // The user's data folder, then the bundle identifier, then the kind's folder
    // ("Orders", "Exports", "Imports"). Creates nothing.
    static QString folder(const QString &bundleIdentifier, const QString &named)
    {
        return PresetFolder::userFolder(bundleIdentifier, named);
    }

    PresetStore(QMap<QString, T> shipped, QString userFolder)
        : m_shipped(std::move(shipped)), m_folder(std::move(userFolder))
    {
        reload();
    }

    const QMap<QString, T> &shipped() const { return m_shipped; }
    const QString &userFolder() const { return m_folder.path(); }
    const QMap<QString, T> &own() const { return m_own; }

    // Rereads the user's folder. A missing folder means no presets of the user's; a
    // file that does not decode is left out with a warning in the log book.
    void reload()
    {
        m_own.clear();
        for (const PresetFolder::File &file : m_folder.jsonFiles()) {
            try {
                T preset = T::read(JsonReader::parseObject(file.bytes));
                const QString name = preset.name;
                m_own.insert(name, std::move(preset));
            } catch (const JsonReader::Failure &failure) {
                PresetFolder::noteUnreadable(file.name, failure.description);
            }
        }
    }

    // Shipped and own together, sorted by name; a shipped one first among equals.
    QList<Entry> entries() const
    {
        QList<Entry> result;
        for (const T &preset : m_shipped)
            result.append({preset.name, preset.table, true});
        for (const T &preset : m_own)
            result.append({preset.name, preset.table, false});
        PresetRules::sortEntries(result);
        return result;
    }

    QList<Entry> entries(const QString &forTable) const
    {
        QList<Entry> result;
        for (const Entry &entry : entries()) {
            if (entry.table == forTable)
                result.append(entry);
        }
        return result;
    }

    std::optional<T> value(const QString &named) const
    {
        if (const auto found = m_shipped.constFind(named); found != m_shipped.constEnd())
            return *found;
        if (const auto found = m_own.constFind(named); found != m_own.constEnd())
            return *found;
        return std::nullopt;
    }

    bool isShipped(const QString &name) const { return m_shipped.contains(name); }

    // The user's own preset, other than this one (the same name for the same table),
    // whose file saving this preset would overwrite: another table's of the same name,
    // or one whose name gives the same file name. Asked before saving, so that nothing
    // is replaced unseen.
    std::optional<Entry> displacedBy(const T &preset) const
    {
        const QString written = PresetRules::fileName(preset.name);
        for (const T &other : m_own) {
            if (PresetRules::fileName(other.name) != written)
                continue;
            if (other.name != preset.name || other.table != preset.table)
                return Entry{other.name, other.table, false};
        }
        return std::nullopt;
    }

    // Replaces the preset's file whole through a temporary file; the store changes only
    // once the file is written. Throws BrevastolError.
    void save(const T &preset)
    {
        if (PresetRules::isBlankName(preset.name))
            throw BrevastolError(QStringLiteral("Give it a name first."));
        if (isShipped(preset.name)) {
            throw BrevastolError(
                QStringLiteral("“%@” came with the application and cannot be changed. Duplicate it and change the copy."),
                {preset.name});
        }
        m_folder.write(PresetRules::fileName(preset.name), JsonWriter::encode(preset.toJson()));
        m_own.insert(preset.name, preset);
    }

    // Removes the user's preset and its file; a name nobody uses is left alone.
    void remove(const QString &named)
    {
        if (isShipped(named))
            throw BrevastolError(QStringLiteral("“%@” came with the application and cannot be removed."), {named});
        m_folder.remove(PresetRules::fileName(named));
        m_own.remove(named);
    }

    // Saves a copy named "‹name› copy", else "‹name› copy 2", "‹name› copy 3" …
    // whichever is free, and returns it. Throws BrevastolError.
    T duplicate(const QString &named)
    {
        const std::optional<T> original = value(named);
        if (!original)
            throw BrevastolError(QStringLiteral("There is nothing called “%@” to copy."), {named});
        QString candidate = original->name + QStringLiteral(" copy");
        for (qint64 number = 2; value(candidate); ++number)
            candidate = original->name + QStringLiteral(" copy ") + QString::number(number);
        T copy = *original;
        copy.name = candidate;
        save(copy);
        return copy;
    }

private:
    QMap<QString, T> m_shipped;
    PresetFolder m_folder;
    QMap<QString, T> m_own;
};

} // namespace brevastol
