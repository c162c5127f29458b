/*
 * Holds the list of symbol names the picker offers and finds names in it by category and by search
 * words. The constructor reads the order file and fixes the names and their positions; the search
 * terms and the categories are read from their own files when first needed and then kept. Those
 * positions tie everything together: prepared entries and category lists refer to a name by its
 * index, so the names must not change after construction. A file that cannot be read or has the
 * wrong shape counts as empty, so the library then offers less but does not fail.
 */
#include "databrowser/SymbolLibrary.h"

#include "Kit/SymbolCatalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace brevastol {

namespace {

// A file that does not open and one that does not parse give the same answer, so callers have one
// failure to handle.
std::optional<QJsonDocument> readJson(const QString &folder, const QString &file)
{
    QFile source(QDir(folder).filePath(file));
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

// All or nothing: one item that is not a string rejects the whole array, so no caller works with a
// shortened list.
std::optional<QStringList> strings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isString())
            return std::nullopt;
        result.append(item.toString());
    }
    return result;
}

QStringList orderIn(const QString &folder)
{
    const std::optional<QJsonDocument> document = readJson(folder, QStringLiteral("symbol_order.json"));
    if (!document || !document->isArray())
        return {};
    return strings(document->array()).value_or(QStringList());
}

// Name → list of texts; anything else in the file makes the whole file count as absent.
QHash<QString, QStringList> tableIn(const QString &folder, const QString &file)
{
    const std::optional<QJsonDocument> document = readJson(folder, file);
    if (!document || !document->isObject())
        return {};
    const QJsonObject object = document->object();
    QHash<QString, QStringList> table;
    table.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        std::optional<QStringList> list = strings(it.value());
        if (!list)
            return {};
        table.insert(it.key(), std::move(*list));
    }
    return table;
}

// Empty parts are left out, so a doubled dot or one at the end adds no piece.
QStringList piecesOf(const QString &text)
{
    return text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

} // namespace

const QString SymbolLibrary::sharedFolder = QStringLiteral(":/Symbols/catalogue");

// Keeps the file's order, which is also the order shown when nothing is searched for. A name is
// left out when it came before, when it is the language form of another listed name, or when
// canDraw refuses it.
SymbolLibrary::SymbolLibrary(const QString &folder, CanDraw canDraw) : m_folder(folder)
{
    const QStringList raw = orderIn(folder);
    // Holds the unfiltered names, so a language form is recognised even if its base name comes
    // later in the file or cannot be drawn.
    const QSet<QString> all(raw.cbegin(), raw.cend());
    m_names.reserve(raw.size());
    for (const QString &name : raw) {
        if (m_indexOfName.contains(name) || isLanguageVariant(name, all) || !canDraw(name))
            continue;
        // The index is the size before the append, which is the position the name is about to
        // take.
        m_indexOfName.insert(name, m_names.size());
        m_names.append(name);
    }
}

// Built at the first search and kept. Entry i belongs to name i, which search and score rely on
// when they index with a name's position; skipping a name here would shift the ones after it.
const std::vector<SymbolLibrary::Entry> &SymbolLibrary::entries() const
{
    if (!m_entries) {
        const QHash<QString, QStringList> terms = tableIn(m_folder, QStringLiteral("symbol_search.json"));
        std::vector<Entry> entries;
        entries.reserve(std::size_t(m_names.size()));
        // Split and lower-cased once here, so that a search only compares.
        for (const QString &name : m_names) {
            Entry entry;
            entry.lowered = name.toLower();
            entry.pieces = piecesOf(entry.lowered);
            // A name the file does not list gets no terms and can still be found by its own
            // pieces.
            entry.terms = terms.value(name);
            entries.push_back(std::move(entry));
        }
        m_entries = std::move(entries);
    }
    return *m_entries;
}

// One library for the whole process, made at the first call, so the order file is read and
// filtered once.
const SymbolLibrary &SymbolLibrary::shared()
{
    static const SymbolLibrary library(sharedFolder, [](const QString &name) { return SymbolCatalogue::knows(name); });
    return library;
}

// "all" is no entry of the category file: names and search treat it apart and use the full list.
// The other ids are looked up among those in symbol_categories.json, so the spelling must match;
// the second text is the title and the third a symbol name.
const QList<SymbolLibrary::Category> &SymbolLibrary::categories()
{
    static const QList<Category> list{
        {QStringLiteral("all"), QStringLiteral("All"), QStringLiteral("square.grid.2x2")},
        {QStringLiteral("communication"), QStringLiteral("Communication"), QStringLiteral("message")},
        {QStringLiteral("objectsandtools"), QStringLiteral("Objects & Tools"), QStringLiteral("folder")},
        {QStringLiteral("devices"), QStringLiteral("Devices"), QStringLiteral("desktopcomputer")},
        {QStringLiteral("commerce"), QStringLiteral("Commerce"), QStringLiteral("cart")},
        {QStringLiteral("time"), QStringLiteral("Time"), QStringLiteral("timer")},
        {QStringLiteral("human"), QStringLiteral("People"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("editing"), QStringLiteral("Editing"), QStringLiteral("slider.horizontal.3")},
        {QStringLiteral("textformatting"), QStringLiteral("Text"), QStringLiteral("textformat")},
        {QStringLiteral("media"), QStringLiteral("Media"), QStringLiteral("playpause")},
        {QStringLiteral("arrows"), QStringLiteral("Arrows"), QStringLiteral("arrow.forward")},
        {QStringLiteral("shapes"), QStringLiteral("Shapes"), QStringLiteral("square.on.circle")},
        {QStringLiteral("indices"), QStringLiteral("Letters & Numbers"), QStringLiteral("a.circle")},
        {QStringLiteral("math"), QStringLiteral("Maths"), QStringLiteral("plusminus")},
        {QStringLiteral("privacyandsecurity"), QStringLiteral("Privacy & Security"), QStringLiteral("lock")},
        {QStringLiteral("connectivity"), QStringLiteral("Connectivity"),
         QStringLiteral("antenna.radiowaves.left.and.right")},
        {QStringLiteral("transportation"), QStringLiteral("Transport"), QStringLiteral("car.fill")},
        {QStringLiteral("nature"), QStringLiteral("Nature"), QStringLiteral("leaf")},
        {QStringLiteral("weather"), QStringLiteral("Weather"), QStringLiteral("cloud.sun")},
        {QStringLiteral("health"), QStringLiteral("Health"), QStringLiteral("heart")},
        {QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("house")},
        {QStringLiteral("maps"), QStringLiteral("Maps"), QStringLiteral("map")},
    };
    return list;
}

const QSet<QString> &SymbolLibrary::languageSuffixes()
{
    static const QSet<QString> codes{
        QStringLiteral("ar"), QStringLiteral("he"), QStringLiteral("hi"), QStringLiteral("ja"), QStringLiteral("ko"),
        QStringLiteral("th"), QStringLiteral("zh"), QStringLiteral("bn"), QStringLiteral("mr"), QStringLiteral("gu"),
        QStringLiteral("pa"), QStringLiteral("kn"), QStringLiteral("ml"), QStringLiteral("or"), QStringLiteral("te"),
        QStringLiteral("si"), QStringLiteral("ta"), QStringLiteral("el"), QStringLiteral("ru"), QStringLiteral("km"),
        QStringLiteral("my")};
    return codes;
}

// A last piece that is a language code is not enough, the rest must be a listed name too:
// "textformat.ar" is a variant if "textformat" is listed, else it stays as a symbol of its own.
bool SymbolLibrary::isLanguageVariant(const QString &name, const QSet<QString> &allNames)
{
    QStringList pieces = piecesOf(name);
    // takeLast also shortens the list, so the join below gives the base name. The size test comes
    // first, so a single piece such as "or" is never taken for a suffix.
    if (pieces.size() < 2 || !languageSuffixes().contains(pieces.takeLast()))
        return false;
    return allNames.contains(pieces.join(QLatin1Char('.')));
}

// Splits at spaces and dots, the dots because names are built with them: "Cart.fill" gives "cart"
// and "fill".
QStringList SymbolLibrary::words(const QString &query)
{
    const QString lowered = query.toLower();
    QStringList result;
    qsizetype start = 0;
    // Runs one step past the end, so the last word is closed like the others.
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        if (i < lowered.size() && lowered.at(i) != QLatin1Char(' ') && lowered.at(i) != QLatin1Char('.'))
            continue;
        // Two separators in a row leave nothing between them, and no empty word is added.
        if (i > start)
            result.append(lowered.mid(start, i - start));
        start = i + 1;
    }
    return result;
}

// Turns the file's table around, from categories per name to names per category, once at the first
// call. The result points into the kept table, which is not rebuilt; null means that no name is in
// this category.
const std::vector<qsizetype> *SymbolLibrary::members(const QString &categoryId) const
{
    if (!m_members) {
        const QHash<QString, QStringList> categories = tableIn(m_folder, QStringLiteral("symbol_categories.json"));
        QHash<QString, std::vector<qsizetype>> members;
        for (qsizetype index = 0; index < m_names.size(); ++index) {
            for (const QString &id : categories.value(m_names.at(index))) {
                std::vector<qsizetype> &list = members[id];
                // Names are visited in order, so a category listed twice for one name would show
                // up as the last index; comparing with that one is enough to keep the list free of
                // doubles and ascending.
                if (list.empty() || list.back() != index)
                    list.push_back(index);
            }
        }
        m_members = std::move(members);
    }
    const auto found = m_members->constFind(categoryId);
    return found == m_members->constEnd() ? nullptr : &*found;
}

QStringList SymbolLibrary::names(const QString &categoryId) const
{
    if (categoryId == QStringLiteral("all"))
        return m_names;
    QStringList result;
    if (const std::vector<qsizetype> *indices = members(categoryId)) {
        result.reserve(qsizetype(indices->size()));
        for (const qsizetype index : *indices)
            result.append(m_names.at(index));
    }
    return result;
}

// Each word must match somewhere, or the name is out. A word counts once, by the first rule that
// fits: a whole piece 100, the start of a term 60, the start of a piece 40, a part of the name 10.
std::optional<int> SymbolLibrary::score(const Entry &entry, const QStringList &words) const
{
    int points = 0;
    for (const QString &word : words) {
        if (entry.pieces.contains(word)) {
            points += 100;
            continue;
        }
        const auto begins = [&word](const QString &text) { return text.startsWith(word); };
        if (std::any_of(entry.terms.cbegin(), entry.terms.cend(), begins))
            points += 60;
        else if (std::any_of(entry.pieces.cbegin(), entry.pieces.cend(), begins))
            points += 40;
        else if (entry.lowered.contains(word))
            points += 10;
        else
            return std::nullopt;
    }
    // The number of pieces is taken off, so plainer names come first: for "cart", the name "cart"
    // gets 100 - 1 = 99 and "cart.fill" 100 - 2 = 98.
    return points - int(entry.pieces.size());
}

// A name that was filtered out or never listed has no score, the same answer as for one that does
// not match.
std::optional<int> SymbolLibrary::score(const QString &name, const QStringList &words) const
{
    const auto found = m_indexOfName.constFind(name);
    if (found == m_indexOfName.constEnd())
        return std::nullopt;
    return score(entries().at(std::size_t(*found)), words);
}

QStringList SymbolLibrary::search(const QString &query, const QString &categoryId) const
{
    const QStringList queryWords = words(query);
    // Without words there is nothing to rank, so the category is given in its own order.
    if (queryWords.isEmpty())
        return names(categoryId);
    struct Match {
        int score;
        qsizetype length;
        qsizetype index;
    };
    std::vector<Match> matches;
    const std::vector<Entry> &prepared = entries();
    const auto consider = [&](qsizetype index) {
        if (const std::optional<int> points = score(prepared[std::size_t(index)], queryWords))
            matches.push_back({*points, m_names.at(index).size(), index});
    };
    if (categoryId == QStringLiteral("all")) {
        for (qsizetype index = 0; index < m_names.size(); ++index)
            consider(index);
    } else if (const std::vector<qsizetype> *indices = members(categoryId)) {
        for (const qsizetype index : *indices)
            consider(index);
    }
    // Higher score first, then the shorter name. Matches were added by ascending index, and the
    // stable sort keeps that order for full ties, so the same query gives the same list each time.
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.length < b.length;
    });
    QStringList result;
    result.reserve(qsizetype(matches.size()));
    for (const Match &match : matches)
        result.append(m_names.at(match.index));
    return result;
}

} // namespace brevastol
