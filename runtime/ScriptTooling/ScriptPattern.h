#pragma once

#include "ScriptTooling/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace brevastol {

// A regular expression in ICU syntax matched over the UTF-16 units of a script, as the
// script tools write their patterns (look-behind, word boundaries, lazy quantifiers).
//
// Some of those patterns backtrack exponentially on unlucky text (a long chain of calls
// that does not end the way the pattern wants), so every search runs under a step limit.
// A search that runs out of steps gives up only the one start position it was stuck
// on and goes on after it; whatever that position might have matched is not reported.
class ScriptPattern {
public:
    struct Match {
        // Group 0 is the whole match; a group that took no part has location -1.
        QList<TextRange> groups;

        bool took(int group) const { return group < groups.size() && groups[group].location >= 0; }
        TextRange range(int group = 0) const { return took(group) ? groups[group] : TextRange{-1, 0}; }
        // The group's text, or the empty text when it took no part.
        QString captured(const QString &text, int group) const;
    };

    // A pattern that does not compile matches nothing (isValid is false).
    explicit ScriptPattern(const QString &pattern);
    // A pattern whose every match begins with one of the anchors, literal texts (the word
    // it starts with, after its look-behind): matches() tries it only where they stand,
    // which over a long script is far quicker than trying every position.
    ScriptPattern(const QString &pattern, QStringList anchors);
    ~ScriptPattern();
    ScriptPattern(const ScriptPattern &) = delete;
    ScriptPattern &operator=(const ScriptPattern &) = delete;

    bool isValid() const;

    // Every match in text order; the search goes on after each match (one unit further
    // after an empty one). Safe to call from several threads at once.
    QList<Match> matches(const QString &text) const;
    bool matchesAnywhere(const QString &text) const;
    // The matches found by trying every position, whatever the anchors: their yardstick.
    QList<Match> matchesTryingEverywhere(const QString &text) const;
    // The match that begins exactly at the position, reading no further than the limit (the
    // text in front of the position still decides word boundaries and look-behinds). Lets a
    // caller that already knows where matches can start try only those places.
    std::optional<Match> matchAt(const QString &text, qsizetype position, qsizetype limit) const;
    // matchAt at each of the places (to the end of the text), each tried by itself however
    // the matches overlap: the place and its match, for the places that match.
    QList<std::pair<qsizetype, Match>> matchesAtEach(const QString &text, const QList<qsizetype> &places) const;

    // The matches that begin at the given places (ascending), in the order and without the
    // overlaps matches() would give, for a caller that knows no match can begin anywhere
    // else: only those places are tried.
    QList<Match> matchesBeginningAt(const QString &text, const QList<qsizetype> &places) const;
    // Where any of the literals begins in the text, ascending and each place once: the
    // places to try for a pattern whose every match begins with one of them.
    static QList<qsizetype> placesOf(const QString &text, const QStringList &literals);

    // The text as a pattern that matches it literally.
    static QString escaped(const QString &literal);

    // The steps one search may take before it gives up a start position; in the order of
    // a few milliseconds of processor time.
    static constexpr int stepLimit = 40;

private:
    struct Compiled;
    QList<Match> search(const QString &text, bool firstOnly) const;
    // Tries the pattern at each place; with passOverlapped, not at a place inside the
    // match found last.
    QList<std::pair<qsizetype, Match>> tryPlaces(const QString &text, const QList<qsizetype> &places,
                                                 bool passOverlapped) const;
    static Match groupsOf(void *expression, int groupCount);

    std::unique_ptr<Compiled> m_compiled;
    QStringList m_anchors;
};

} // namespace brevastol
