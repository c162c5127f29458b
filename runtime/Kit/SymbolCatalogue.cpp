/*
 * Resolves symbol names to icon SVGs through two tables, an alias list and an icon pack, each
 * loaded from the program's resources on first use. A name becomes an icon name in iconName(), and
 * svg() then joins that icon's shared head with its own bytes from the pack. Both tables are
 * function-local statics: the language builds each one once, even when several threads ask
 * together, and they are only read afterwards. A resource that cannot be opened leaves its table
 * empty, so its names count as unknown. The placement arithmetic in frame() uses neither table.
 */
#include "Kit/SymbolCatalogue.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <algorithm>

namespace brevastol {

namespace {

const QString aliasTable = QStringLiteral(":/Symbols/aliases.txt");
const QString iconFolder = QStringLiteral(":/Symbols/tabler/");
const QString iconPack = QStringLiteral(":/Symbols/icons.pack");

// Symbol name to icon, read once from the built-in alias table. The build refuses a
// table whose lines are not a name, a tab and an icon, so a line that is not one here
// can only be a comment or blank.
const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> result;
        QFile file(aliasTable);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const qsizetype tab = line.indexOf('\t');
            // Skips a line without a tab (-1) and one whose name would be empty (0).
            if (tab <= 0)
                continue;
            // Of two lines with the same name the later one wins. Trimming also drops a carriage
            // return left at the end of the line.
            result.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)).trimmed());
        }
        return result;
    }();
    return table;
}

// The icon pack the build makes from the icon set: the catalogue's names with their icons,
// and every icon's SVG, its opening tag shared with the icons of its style. One file,
// read once and kept whole; an icon's SVG is put together when it is asked for.
struct Pack {
    // Where one icon's SVG lies: `head` is an index into Pack::heads, while `offset` and `size`
    // mark the rest of the document within Pack::bytes.
    struct Icon {
        qsizetype head = 0;
        qsizetype offset = 0;
        qsizetype size = 0;
    };
    // Must stay whole and unchanged after loading, because every Icon offset counts from its
    // start.
    QByteArray bytes;
    QHash<QString, QString> names; // catalogue name → icon
    QList<QByteArray> heads;
    QHash<QString, Icon> icons;
};

const Pack &pack()
{
    static const Pack loaded = [] {
        Pack result;
        QFile file(iconPack);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        result.bytes = file.readAll();
        const QByteArray &bytes = result.bytes;
        qsizetype at = 0;
        // Lines are read in place, without copying.
        const auto line = [&]() -> QByteArray {
            // Takes the text up to the next newline and moves `at` past it. Without a further
            // newline, `at` jumps to the end, which also stops the loops below.
            const qsizetype end = bytes.indexOf('\n', at);
            if (end < 0) {
                at = bytes.size();
                return {};
            }
            // The returned line only points into `bytes`, so whatever is kept from it has to be
            // copied.
            const QByteArray text = QByteArray::fromRawData(bytes.constData() + at, end - at);
            at = end + 1;
            return text;
        };
        // Reads the number from a section header: "names 12" with the word "names" gives 12. A
        // header with another word or nothing after it gives -1, so the section's loop does not
        // run.
        const auto count = [&](const QByteArray &header, const QByteArray &word) -> qsizetype {
            if (!header.startsWith(word) || header.size() <= word.size() + 1)
                return -1;
            return header.mid(word.size() + 1).toLongLong();
        };
        // On any other first line the names and icons stay empty, and lookups find nothing in the
        // pack.
        if (line() != "BrevastolSymbols 2")
            return result;
        const qsizetype nameCount = count(line(), "names");
        // A count of -1 must not reach reserve().
        result.names.reserve(std::max<qsizetype>(nameCount, 0));
        for (qsizetype i = 0; i < nameCount && at < bytes.size(); ++i) {
            const QByteArray entry = line();
            const qsizetype tab = entry.indexOf('\t');
            if (tab > 0)
                result.names.insert(QString::fromUtf8(entry.constData(), tab),
                                    QString::fromUtf8(entry.constData() + tab + 1, entry.size() - tab - 1));
        }
        const qsizetype headCount = count(line(), "heads");
        for (qsizetype i = 0; i < headCount && at < bytes.size(); ++i) {
            const QByteArray head = line();
            // Makes a deep copy, since `head` itself is only a view of the line.
            result.heads.append(QByteArray(head.constData(), head.size()));
        }
        const qsizetype iconCount = count(line(), "icons");
        result.icons.reserve(std::max<qsizetype>(iconCount, 0));
        for (qsizetype i = 0; i < iconCount && at < bytes.size(); ++i) {
            const QByteArray entry = line();
            const qsizetype first = entry.indexOf('\t');
            const qsizetype second = first > 0 ? entry.indexOf('\t', first + 1) : -1;
            if (second < 0)
                break;
            const qsizetype head = entry.mid(first + 1, second - first - 1).toLongLong();
            const qsizetype size = entry.mid(second + 1).toLongLong();
            // After line() has taken the entry, `at` stands on the first byte of the icon's body,
            // so the body must fit between there and the end. A bad entry ends the loop instead of
            // being skipped, because without a valid size the start of the next entry is unknown.
            if (head < 0 || head >= result.heads.size() || size < 0 || at + size > bytes.size())
                break;
            result.icons.insert(QString::fromUtf8(entry.constData(), first), {head, at, size});
            // Steps over the body and the one byte that follows it: a body at 100 with size 40
            // puts the next entry at 141.
            at += size + 1;
        }
        return result;
    }();
    return loaded;
}

} // namespace

bool SymbolCatalogue::knows(const QString &name)
{
    return aliases().contains(name) || pack().names.contains(name);
}

QStringList SymbolCatalogue::names()
{
    QStringList list = aliases().keys();
    // A name found in both tables is listed once, from the aliases.
    for (auto it = pack().names.constBegin(); it != pack().names.constEnd(); ++it)
        if (!aliases().contains(it.key()))
            list.append(it.key());
    // The hashes give their keys in no fixed order, so sorting is what makes the list stable.
    std::sort(list.begin(), list.end());
    return list;
}

std::optional<QString> SymbolCatalogue::iconName(const QString &name)
{
    // The alias table speaks for the names the system itself uses, so it comes first.
    const auto alias = aliases().constFind(name);
    if (alias != aliases().constEnd())
        return *alias;
    const auto listed = pack().names.constFind(name);
    if (listed != pack().names.constEnd())
        return *listed;
    return std::nullopt;
}

QByteArray SymbolCatalogue::svg(const QString &name)
{
    const std::optional<QString> icon = iconName(name);
    if (!icon)
        return {};
    // An alias may name an icon that the pack does not hold; the result is then empty, as for an
    // unknown name.
    const auto found = pack().icons.constFind(*icon);
    if (found == pack().icons.constEnd())
        return {};
    // A copy of the shared head; appending to it detaches it, so the pack's own head stays as it
    // was.
    QByteArray svg = pack().heads.at(found->head);
    svg.append(pack().bytes.constData() + found->offset, found->size);
    return svg;
}

QString SymbolCatalogue::licence()
{
    // Read afresh at each call, and empty if the file cannot be opened.
    QFile file(iconFolder + QStringLiteral("LICENSE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString SymbolCatalogue::unknownNameToolTip(const QString &name)
{
    return QStringLiteral("There is no symbol called \u201C") + name + QStringLiteral("\u201D");
}

QRectF SymbolCatalogue::frame(ImageScaling scaling, Qt::Alignment alignment, const QSizeF &natural,
                              const QRectF &space)
{
    switch (scaling) {
    case ImageScaling::stretch:
        return space;
    case ImageScaling::fitProportionally:
    case ImageScaling::fillProportionally: {
        // Without an area there are no proportions to keep, so the result is a point at the
        // centre.
        if (natural.isEmpty() || space.isEmpty())
            return QRectF(space.center(), QSizeF(0, 0));
        // A 16 by 16 symbol in a 40 by 20 space becomes 20 by 20 and, once centred, starts 10 from
        // the left.
        const QSizeF fitted = natural.scaled(space.size(), Qt::KeepAspectRatio);
        QRectF rect(QPointF(0, 0), fitted);
        rect.moveCenter(space.center());
        return rect;
    }
    case ImageScaling::originalSize:
        break;
    }
    // Each axis is centred unless the alignment names an edge. A symbol larger than the space
    // hangs over equally on both sides: 16 in a width of 10 starts at -3.
    double x = space.left() + (space.width() - natural.width()) / 2;
    if (alignment & Qt::AlignLeft)
        x = space.left();
    else if (alignment & Qt::AlignRight)
        x = space.right() - natural.width();
    double y = space.top() + (space.height() - natural.height()) / 2;
    if (alignment & Qt::AlignTop)
        y = space.top();
    else if (alignment & Qt::AlignBottom)
        y = space.bottom() - natural.height();
    return QRectF(QPointF(x, y), natural);
}

} // namespace brevastol
