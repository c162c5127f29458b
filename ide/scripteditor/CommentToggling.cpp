#include "scripteditor/CommentToggling.h"

#include <QStringList>
#include <algorithm>

namespace brevastol {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isBlankLine(const QString &line)
{
    return std::all_of(line.begin(), line.end(), isBlank);
}

QStringView trimmed(QStringView line)
{
    qsizetype from = 0, to = line.size();
    while (from < to && isBlank(line[from]))
        ++from;
    while (to > from && isBlank(line[to - 1]))
        --to;
    return line.sliced(from, to - from);
}

} // namespace

QString CommentToggling::toggled(const QString &block)
{
    // A carriage return stays with its line, so a file written elsewhere keeps its endings.
    QStringList lines = block.split(QLatin1Char('\n'));
    if (std::all_of(lines.cbegin(), lines.cend(), isBlankLine))
        return block;
    const bool commented = std::all_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return isBlankLine(line) || trimmed(line).startsWith(QLatin1String("//"));
    });
    for (QString &line : lines) {
        if (isBlankLine(line))
            continue;
        if (!commented) {
            // At the very start, before the indentation, so that it survives re-indenting.
            line.prepend(QLatin1String("// "));
            continue;
        }
        const qsizetype marker = line.indexOf(QLatin1String("//"));
        const bool blankAfter = marker + 2 < line.size() && line[marker + 2].category() == QChar::Separator_Space;
        line.remove(marker, blankAfter ? 3 : 2);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace brevastol
