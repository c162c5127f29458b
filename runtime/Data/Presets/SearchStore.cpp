/*
 * Keeps two maps of saved searches, the shipped ones given at construction and the user's read
 * from a folder of JSON files, and looks in the user's map first. save and remove change the
 * folder before the map, so an exception from the folder leaves the map as it was. Both refuse a
 * name for which isShipped is true; duplicate picks a free name and then goes through save.
 */
#include "Data/Presets/SearchStore.h"

#include "Schema/JsonReader.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <algorithm>

namespace brevastol {

namespace {

// Code point order of the canonically composed names: case-sensitive and the same
// in every locale.
bool nameOrder(const SearchStore::Entry &left, const SearchStore::Entry &right)
{
    // Compares code points, not UTF-16 units: U+1F600 begins with the unit 0xD83D and would
    // otherwise sort before U+FF21.
    const QList<uint> a = left.name.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> b = right.name.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

QList<SearchStore::Entry> sortedEntries(const QMap<QString, SavedSearch> &searches, bool isShipped)
{
    QList<SearchStore::Entry> result;
    for (const SavedSearch &search : searches)
        result.append({search.name, search.table, isShipped});
    // Names that differ only in composition compare equal here; a stable sort leaves them in the
    // map's order.
    std::stable_sort(result.begin(), result.end(), nameOrder);
    return result;
}

bool isBlank(const QString &name)
{
    // all_of is true for an empty range, so an empty name is blank too.
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

QString SearchStore::defaultUserFolder(const QString &bundleIdentifier)
{
    return PresetFolder::userFolder(bundleIdentifier, QStringLiteral("Views"));
}

SearchStore::SearchStore(QMap<QString, SavedSearch> shipped, QString userFolder)
    : m_shipped(std::move(shipped)), m_folder(std::move(userFolder))
{
    // Needs m_folder, which the initialiser list has already built.
    reloadUserSearches();
}

QString SearchStore::fileName(const QString &name)
{
    // Different names can share a file: "A/B" and "A-B" both give "A-B.json". displacedBy looks
    // for this.
    QString result = name;
    result.replace(QLatin1Char('/'), QLatin1Char('-'));
    return result + QStringLiteral(".json");
}

void SearchStore::reloadUserSearches()
{
    m_userSearches.clear();
    for (const PresetFolder::File &file : m_folder.jsonFiles()) {
        // The try sits inside the loop, so a file that does not decode costs only itself.
        try {
            const SavedSearch search = SavedSearch::read(JsonReader::parseObject(file.bytes));
            // The key is the name inside the file, not the file's name. When two files hold the
            // same name, the one read later wins.
            m_userSearches.insert(search.name, search);
        } catch (const JsonReader::Failure &failure) {
            PresetFolder::noteUnreadable(file.name, failure.description);
        }
    }
}

QList<SearchStore::Entry> SearchStore::entries() const
{
    // A user's search that covers a shipped one is listed beside it, so a name can appear twice.
    return sortedEntries(m_shipped, true) + sortedEntries(m_userSearches, false);
}

QList<SearchStore::Entry> SearchStore::entries(const QString &forTable) const
{
    QList<Entry> result;
    for (const Entry &entry : entries()) {
        if (entry.table == forTable)
            result.append(entry);
    }
    return result;
}

std::optional<SavedSearch> SearchStore::search(const QString &named) const
{
    if (const auto found = m_userSearches.constFind(named); found != m_userSearches.constEnd())
        return *found;
    if (const auto found = m_shipped.constFind(named); found != m_shipped.constEnd())
        return *found;
    return std::nullopt;
}

bool SearchStore::isShipped(const QString &name) const
{
    // False for unknown names too, and for a shipped name the user's map covers, which lets save
    // and remove work on the user's one.
    return !m_userSearches.contains(name) && m_shipped.contains(name);
}

void SearchStore::save(const SavedSearch &search)
{
    if (isShipped(search.name)) {
        throw BrevastolError(
            QStringLiteral("“%@” came with the application and cannot be changed. Duplicate it and change the copy."),
            {search.name});
    }
    if (isBlank(search.name))
        throw BrevastolError(QStringLiteral("A saved search needs a name."));
    // Encoded before the folder is touched, so a failure here leaves nothing on disk.
    QByteArray bytes;
    try {
        bytes = Schema::makeEncoder().encode(search.toJson());
    } catch (const BrevastolError &error) {
        throw BrevastolError(QStringLiteral("“%@” could not be saved."), {search.name}, error.description());
    }
    // A folder that cannot be made is reported as it is; a file that cannot be
    // written as this saved search not being saved.
    m_folder.create();
    try {
        writeFileAtomically(m_folder.filePath(fileName(search.name)), bytes);
    } catch (const BrevastolError &error) {
        throw BrevastolError(QStringLiteral("“%@” could not be saved."), {search.name}, error.description());
    }
    m_userSearches.insert(search.name, search);
}

std::optional<SearchStore::Entry> SearchStore::displacedBy(const SavedSearch &search) const
{
    const QString written = fileName(search.name);
    for (const SavedSearch &other : m_userSearches) {
        if (fileName(other.name) != written)
            continue;
        // The same name for the same table is an ordinary update and displaces nothing.
        if (other.name != search.name || other.table != search.table)
            return Entry{other.name, other.table, false};
    }
    return std::nullopt;
}

void SearchStore::remove(const QString &named)
{
    if (isShipped(named))
        throw BrevastolError(QStringLiteral("“%@” came with the application and cannot be removed."), {named});
    m_folder.remove(fileName(named));
    // If this one covered a shipped search, lookups find the shipped one again.
    m_userSearches.remove(named);
}

SavedSearch SearchStore::duplicate(const QString &named)
{
    const std::optional<SavedSearch> original = search(named);
    if (!original)
        throw BrevastolError(QStringLiteral("There is no saved search called “%@”."), {named});
    SavedSearch copy = *original;
    // The name is free in both maps, so the shipped check in save cannot refuse the copy.
    copy.name = freeName(named);
    save(copy);
    return copy;
}

QString SearchStore::freeName(const QString &basedOn) const
{
    if (!search(basedOn))
        return basedOn;
    // With "Moll" and "Moll 2" taken, "Moll" gives "Moll 3". A number already in the base is not
    // counted up: "Moll 2" gives "Moll 2 2".
    QString candidate;
    qint64 number = 2;
    do {
        candidate = basedOn + QLatin1Char(' ') + QString::number(number++);
    } while (search(candidate));
    return candidate;
}

} // namespace brevastol
