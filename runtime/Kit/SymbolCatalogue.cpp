#include "Kit/SymbolCatalogue.h"

#include <QFile>
#include <QHash>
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
            if (tab <= 0)
                continue;
            result.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)).trimmed());
        }
        return result;
    }();
    return table;
}

// The icon pack the build makes from the icon set: the catalogue's names with their icons,
// and every icon's SVG. One file, read once, instead of thousands of small resources.
struct Pack {
    QHash<QString, QString> names; // catalogue name → icon
    QHash<QString, QByteArray> svgs; // icon → SVG
};

const Pack &pack()
{
    static const Pack loaded = [] {
        Pack result;
        QFile file(iconPack);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QByteArray bytes = file.readAll();
        qsizetype at = 0;
        const auto line = [&]() -> QByteArray {
            const qsizetype end = bytes.indexOf('\n', at);
            if (end < 0) {
                at = bytes.size();
                return {};
            }
            const QByteArray text = bytes.mid(at, end - at);
            at = end + 1;
            return text;
        };
        if (line() != "BrevastolSymbols 1")
            return result;
        QByteArray header = line();
        if (!header.startsWith("names "))
            return result;
        const qsizetype nameCount = header.mid(6).toLongLong();
        result.names.reserve(nameCount);
        for (qsizetype i = 0; i < nameCount && at < bytes.size(); ++i) {
            const QByteArray entry = line();
            const qsizetype tab = entry.indexOf('\t');
            if (tab > 0)
                result.names.insert(QString::fromUtf8(entry.left(tab)), QString::fromUtf8(entry.mid(tab + 1)));
        }
        header = line();
        if (!header.startsWith("icons "))
            return result;
        const qsizetype iconCount = header.mid(6).toLongLong();
        result.svgs.reserve(iconCount);
        for (qsizetype i = 0; i < iconCount && at < bytes.size(); ++i) {
            const QByteArray entry = line();
            const qsizetype tab = entry.indexOf('\t');
            const qsizetype size = tab > 0 ? entry.mid(tab + 1).toLongLong() : -1;
            if (size < 0 || at + size > bytes.size())
                break;
            result.svgs.insert(QString::fromUtf8(entry.left(tab)), bytes.mid(at, size));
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
    for (auto it = pack().names.constBegin(); it != pack().names.constEnd(); ++it)
        if (!aliases().contains(it.key()))
            list.append(it.key());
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
    return pack().svgs.value(*icon);
}

QString SymbolCatalogue::licence()
{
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
        if (natural.isEmpty() || space.isEmpty())
            return QRectF(space.center(), QSizeF(0, 0));
        const QSizeF fitted = natural.scaled(space.size(), Qt::KeepAspectRatio);
        QRectF rect(QPointF(0, 0), fitted);
        rect.moveCenter(space.center());
        return rect;
    }
    case ImageScaling::originalSize:
        break;
    }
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
