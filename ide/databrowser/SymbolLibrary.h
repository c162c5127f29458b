#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace brevastol {

// The index of the symbols a project may name, for the symbol picker: which names exist
// and in which order, which belong to a browsing category, and which match a typed
// search, best first. It reads a catalogue folder of three JSON files, "symbol_order.json"
// (an array of names), "symbol_search.json" (name → search terms) and
// "symbol_categories.json" (name → category ids); a file that is missing, unreadable or
// not of that shape counts as absent. Names that are language variants of a listed name,
// and names the program cannot draw, are left out. The names are read when the library is
// made; the search terms and the categories when first asked for (a picker shows its
// first symbols before anyone searches). Never written. Main thread only.
class SymbolLibrary {
public:
    struct Category {
        QString id;
        QString title;
        QString symbol;

        bool operator==(const Category &other) const = default;
    };

    // Whether the program can draw a name.
    using CanDraw = std::function<bool(const QString &name)>;

    SymbolLibrary(const QString &folder, CanDraw canDraw);

    // The catalogue built into the development environment, drawn by the symbol catalogue.
    // Made on first use.
    static const SymbolLibrary &shared();
    static const QString sharedFolder;

    // The 22 browsing categories in display order; "all" stands for every symbol.
    static const QList<Category> &categories();
    // The two-letter codes that end the names of a symbol's localised variants.
    static const QSet<QString> &languageSuffixes();
    static bool isLanguageVariant(const QString &name, const QSet<QString> &allNames);
    // The words of a query: lower-cased, split at spaces and full stops, empty ones dropped.
    static QStringList words(const QString &query);

    // Every shown name, in catalogue order.
    const QStringList &names() const { return m_names; }
    // The names of a category in catalogue order ("all": every name).
    QStringList names(const QString &categoryId) const;
    // The names of a category that match the query, best first; an empty query (or one of
    // separators only) gives the category unranked.
    QStringList search(const QString &query, const QString &categoryId) const;
    // A shown name's score for the words, or none when a word matches nowhere.
    std::optional<int> score(const QString &name, const QStringList &words) const;

private:
    struct Entry {
        QString lowered;
        QStringList pieces; // of the lower-cased name, split at "."
        QStringList terms;  // as stored
    };

    std::optional<int> score(const Entry &entry, const QStringList &words) const;
    const std::vector<qsizetype> *members(const QString &categoryId) const;
    const std::vector<Entry> &entries() const;

    QString m_folder;
    QStringList m_names;
    QHash<QString, qsizetype> m_indexOfName;
    mutable std::optional<std::vector<Entry>> m_entries; // parallel to m_names
    mutable std::optional<QHash<QString, std::vector<qsizetype>>> m_members; // category id → indices
};

} // namespace brevastol
