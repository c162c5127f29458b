#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// How many edits (insert, delete, replace, or swap of two neighbouring characters)
// turn one text into the other, ignoring case. Characters are what a reader sees as
// one (grapheme clusters), equal when canonically equivalent. A swapped pair is never
// edited again, so "ca" and "abc" are 3 apart.
int editDistance(const QString &first, const QString &second);

// The candidate closest to the name when it is at most 3 edits away; the earliest of
// equally close candidates.
std::optional<QString> closestName(const QString &name, const QStringList &candidates);

// " Did you mean “candidate”?" for the closest candidate, or the empty text. Every
// "Did you mean" hint of the runtime appends this to its sentence.
QString didYouMeanHint(const QString &name, const QStringList &candidates);

} // namespace brevastol
