#pragma once

#include <QString>

namespace brevastol {

// How positive or negative a text sounds, from −1 to +1, by a small word list of the
// nine interface languages: each sentiment word counts with its weight, turned round by
// a nearby negation and strengthened by an intensifier before it.
namespace SentimentScorer {

// The mean of the scores of the text's paragraphs (its non-blank lines); 0 for an
// empty text.
double score(const QString &text);
// One paragraph's score; 0 when it holds no sentiment word.
double paragraphScore(const QString &paragraph);

} // namespace SentimentScorer
} // namespace brevastol
