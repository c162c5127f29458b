#include "Kit/SymbolCatalogue.h"

#include <QFile>
#include <QHash>
#include <algorithm>

namespace brevastol {

namespace {

const QString aliasTable = QStringLiteral(":/Symbols/aliases.txt");
const QString iconFolder = QStringLiteral(":/Symbols/tabler/");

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

} // namespace

bool SymbolCatalogue::knows(const QString &name)
{
    return aliases().contains(name);
}

QStringList SymbolCatalogue::names()
{
    QStringList list = aliases().keys();
    std::sort(list.begin(), list.end());
    return list;
}

std::optional<QString> SymbolCatalogue::iconName(const QString &name)
{
    const auto found = aliases().constFind(name);
    if (found == aliases().constEnd())
        return std::nullopt;
    return *found;
}

QByteArray SymbolCatalogue::svg(const QString &name)
{
    const std::optional<QString> icon = iconName(name);
    if (!icon)
        return {};
    QFile file(iconFolder + *icon + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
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
