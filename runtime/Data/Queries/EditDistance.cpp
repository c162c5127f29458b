/*
 * Measures how far two names are apart and uses that to suggest a likely spelling. Both texts are
 * lower-cased and split into characters, then compared row by row in a table of which only three
 * rows are kept. closestName runs this for each candidate, and didYouMeanHint wraps the winner in
 * a sentence that starts with a space, so it can be appended directly.
 */
#include "Data/Queries/EditDistance.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace brevastol {

namespace {

// The text's grapheme clusters, each in composed form so that canonically equivalent
// spellings compare equal.
QStringList characters(const QString &text)
{
    const QString lowered = text.toLower();
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lowered);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(lowered.mid(start, end - start).normalized(QString::NormalizationForm_C));
        start = end;
    }
    return result;
}

} // namespace

int editDistance(const QString &first, const QString &second)
{
    const QStringList a = characters(first);
    const QStringList b = characters(second);
    const size_t m = size_t(a.size());
    const size_t n = size_t(b.size());
    if (m == 0)
        return int(n);
    if (n == 0)
        return int(m);

    // Three rows: the one before the previous (for swaps), the previous and the current.
    std::vector<int> beforePrevious(n + 1, 0);
    std::vector<int> previous(n + 1);
    std::vector<int> current(n + 1);
    // Row zero: reaching the first j characters from an empty text takes j inserts.
    for (size_t j = 0; j <= n; ++j)
        previous[j] = int(j);
    for (size_t i = 1; i <= m; ++i) {
        current[0] = int(i);
        for (size_t j = 1; j <= n; ++j) {
            const int cost = a[qsizetype(i - 1)] == b[qsizetype(j - 1)] ? 0 : 1;
            int cell = std::min({current[j - 1] + 1, previous[j] + 1, previous[j - 1] + cost});
            // “ab” against “ba” costs 2 by replacing both, but at i = 2 and j = 2 the swap costs
            // beforePrevious[0] + 1 = 1.
            if (i >= 2 && j >= 2 && a[qsizetype(i - 1)] == b[qsizetype(j - 2)]
                && a[qsizetype(i - 2)] == b[qsizetype(j - 1)])
                cell = std::min(cell, beforePrevious[j - 2] + 1);
            current[j] = cell;
        }
        // After both swaps current holds the oldest row, which the next round overwrites; the
        // finished row is in previous, which is why the result is read there.
        std::swap(beforePrevious, previous);
        std::swap(previous, current);
    }
    return previous[n];
}

std::optional<QString> closestName(const QString &name, const QStringList &candidates)
{
    std::optional<QString> best;
    int bestDistance = 0;
    for (const QString &candidate : candidates) {
        const int distance = editDistance(name, candidate);
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (!best || bestDistance > 3)
        return std::nullopt;
    return best;
}

QString didYouMeanHint(const QString &name, const QStringList &candidates)
{
    if (const auto candidate = closestName(name, candidates))
        return QStringLiteral(" Did you mean “") + *candidate + QStringLiteral("”?");
    return QString();
}

} // namespace brevastol
