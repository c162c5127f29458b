#pragma once

#include "Data/Presets/PresetFolder.h"
#include "Data/Presets/SavedSearch.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace brevastol {

// The saved searches of a running application: those that came with it, which
// nobody changes, and the user's own, one JSON file each in the user's folder. A
// user's saved search of the same name as a shipped one takes its place in
// lookups. Used on one thread.
class SearchStore {
public:
    // One line of a list of saved searches.
    struct Entry {
        QString name;
        QString table;
        bool isShipped = false;

        const QString &id() const { return name; }
        bool operator==(const Entry &) const = default;
    };

    // The user's data folder of the application, then "Views". Creates nothing.
    static QString defaultUserFolder(const QString &bundleIdentifier);

    // Reads the user's folder at once.
    SearchStore(QMap<QString, SavedSearch> shipped, QString userFolder);

    const QMap<QString, SavedSearch> &shipped() const { return m_shipped; }
    const QString &userFolder() const { return m_folder.path(); }
    const QMap<QString, SavedSearch> &userSearches() const { return m_userSearches; }

    // Rereads the user's folder. A missing folder means no saved searches of the
    // user's; a file that does not decode is left out with a warning in the log book.
    void reloadUserSearches();

    // The shipped ones, then the user's, each part in code point order of the names.
    QList<Entry> entries() const;
    QList<Entry> entries(const QString &forTable) const;
    // The user's of that exact name, else the shipped one.
    std::optional<SavedSearch> search(const QString &named) const;
    // Shipped, and not replaced by a saved search of the user's.
    bool isShipped(const QString &name) const;

    // Writes the saved search's file in the user's folder, whole, through a temporary
    // file, replacing one of the same name. Throws BrevastolError; nothing changes when
    // it does.
    void save(const SavedSearch &search);
    // The user's own saved search, other than this one (the same name for the same
    // table), whose file saving this search would overwrite: one of another table under
    // the same name, or one whose name gives the same file name. Asked before saving,
    // so that nothing is replaced unseen.
    std::optional<Entry> displacedBy(const SavedSearch &search) const;

    // Removes the user's saved search and its file; an unknown name is left alone.
    void remove(const QString &named);
    // Saves a copy under a free name and returns it. Throws BrevastolError.
    SavedSearch duplicate(const QString &named);
    // The base itself when nothing is called so, else "‹base› 2", "‹base› 3" …
    QString freeName(const QString &basedOn) const;

    // The saved search's file name: the name with every "/" written as "-".
    static QString fileName(const QString &name);

private:
    QMap<QString, SavedSearch> m_shipped;
    PresetFolder m_folder;
    QMap<QString, SavedSearch> m_userSearches;
};

} // namespace brevastol
