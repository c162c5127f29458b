#include "Scripting/Intelligence/SentimentScorer.h"

#include "Scripting/Intelligence/LanguageRecognizer.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brevastol::SentimentScorer {

namespace {

// How far a negation reaches, and how much it takes off the word it turns round.
constexpr int negationReach = 3;
constexpr int followingNegationReach = 2;
constexpr double negationFactor = -0.74;
constexpr double intensifierFactor = 1.3;
// Spreads the sum of weights over −1 … +1: one strong word gives about 0.6.
constexpr double normalization = 15.0;

struct Lexicon {
    QString language;
    bool negationFollows = false;
    QSet<QString> negations;
    QSet<QString> intensifiers;
    QHash<QString, double> words;
    // Stems written with a trailing "*": a word that begins with one counts with its
    // weight, the longest stem winning, so inflected forms need no entry of their own.
    QList<std::pair<QString, double>> stems;

    std::optional<double> weight(const QString &word) const
    {
        if (const auto found = words.constFind(word); found != words.cend())
            return *found;
        std::optional<double> best;
        qsizetype bestLength = 0;
        for (const auto &[stem, value] : stems) {
            if (stem.size() > bestLength && word.startsWith(stem)) {
                best = value;
                bestLength = stem.size();
            }
        }
        return best;
    }
};

QList<Lexicon> loadLexicons()
{
    QFile file(QStringLiteral(":/Scripting/sentimentLexicon.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QList<Lexicon> lexicons;
    // A fixed order, so that a tie between languages always goes the same way.
    for (const char *code : {"en", "de", "fr", "es", "it", "pt", "nl", "pl", "tr"}) {
        const QJsonObject entry = root.value(QLatin1String(code)).toObject();
        Lexicon lexicon;
        lexicon.language = QLatin1String(code);
        lexicon.negationFollows = entry.value(QLatin1String("negationFollows")).toBool();
        for (const QJsonValue &word : entry.value(QLatin1String("negations")).toArray())
            lexicon.negations.insert(word.toString());
        for (const QJsonValue &word : entry.value(QLatin1String("intensifiers")).toArray())
            lexicon.intensifiers.insert(word.toString());
        const QJsonObject words = entry.value(QLatin1String("words")).toObject();
        for (auto it = words.begin(); it != words.end(); ++it) {
            if (it.key().endsWith(QLatin1Char('*')))
                lexicon.stems.append({it.key().chopped(1), it.value().toDouble()});
            else
                lexicon.words.insert(it.key(), it.value().toDouble());
        }
        lexicons.append(std::move(lexicon));
    }
    return lexicons;
}

const QList<Lexicon> &lexicons()
{
    static const QList<Lexicon> loaded = loadLexicons();
    return loaded;
}

// A paragraph as clauses of lower-case words: punctuation ends a clause, so a negation
// never reaches across a comma or a full stop.
using Clause = QStringList;

QList<Clause> clauses(const QString &paragraph, bool turkish)
{
    QString text = paragraph;
    text.replace(QChar(0x2019), QLatin1Char('\''));
    if (turkish) {
        // Turkish pairs dotted and dotless i differently from the other languages.
        text.replace(QChar(0x0130), QLatin1Char('i'));
        text.replace(QLatin1Char('I'), QChar(0x0131));
    }
    text = text.toLower();

    QList<Clause> result{Clause()};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString segment = text.mid(start, end - start);
        start = end;
        bool hasLetter = false;
        for (const QChar c : segment)
            hasLetter = hasLetter || c.isLetterOrNumber();
        if (!hasLetter) {
            static const QRegularExpression clauseEnd(QStringLiteral("[,.;:!?¡¿…()\\[\\]\"«»–—]"));
            if (segment.contains(clauseEnd) && !result.last().isEmpty())
                result.append(Clause());
            continue;
        }
        // "don't" is "do" and a negation; "n'aime", "l'ottimo" are two words.
        if (segment.endsWith(QLatin1String("n't")) && segment.size() > 3) {
            result.last().append(segment.chopped(3));
            result.last().append(QStringLiteral("not"));
            continue;
        }
        for (const QString &part : segment.split(QLatin1Char('\''), Qt::SkipEmptyParts))
            result.last().append(part);
    }
    return result;
}

int hits(const Lexicon &lexicon, const QList<Clause> &parts)
{
    int count = 0;
    for (const Clause &clause : parts)
        for (const QString &word : clause)
            if (!lexicon.intensifiers.contains(word) && !lexicon.negations.contains(word) && lexicon.weight(word))
                ++count;
    return count;
}

double sum(const Lexicon &lexicon, const QList<Clause> &parts)
{
    double total = 0;
    for (const Clause &clause : parts) {
        for (qsizetype index = 0; index < clause.size(); ++index) {
            const QString &word = clause.at(index);
            if (lexicon.intensifiers.contains(word) || lexicon.negations.contains(word))
                continue;
            const std::optional<double> weight = lexicon.weight(word);
            if (!weight)
                continue;
            double value = *weight;
            if (index > 0 && lexicon.intensifiers.contains(clause.at(index - 1)))
                value *= intensifierFactor;
            bool negated = false;
            for (qsizetype back = std::max<qsizetype>(0, index - negationReach); back < index; ++back)
                negated = negated || lexicon.negations.contains(clause.at(back));
            if (lexicon.negationFollows) {
                const qsizetype last = std::min(clause.size() - 1, index + followingNegationReach);
                for (qsizetype ahead = index + 1; ahead <= last; ++ahead)
                    negated = negated || lexicon.negations.contains(clause.at(ahead));
            }
            if (negated)
                value *= negationFactor;
            total += value;
        }
    }
    return total;
}

} // namespace

double paragraphScore(const QString &paragraph)
{
    const QList<Lexicon> &all = lexicons();
    if (all.isEmpty())
        return 0;
    // The recognised language's list is used when it knows any word of the paragraph;
    // short texts are often recognised wrongly, and then the list that knows the most
    // words decides.
    const std::optional<QString> recognised = LanguageRecognizer::dominantLanguage(paragraph);
    const Lexicon *chosen = nullptr;
    QList<Clause> chosenParts;
    int chosenHits = 0;
    const QList<Clause> plain = clauses(paragraph, false);
    const QList<Clause> turkish = clauses(paragraph, true);
    for (const Lexicon &lexicon : all) {
        const QList<Clause> &parts = lexicon.language == QLatin1String("tr") ? turkish : plain;
        const int count = hits(lexicon, parts);
        if (count == 0)
            continue;
        if (recognised == lexicon.language) {
            chosen = &lexicon;
            chosenParts = parts;
            break;
        }
        if (count > chosenHits) {
            chosen = &lexicon;
            chosenParts = parts;
            chosenHits = count;
        }
    }
    if (!chosen)
        return 0;
    const double total = sum(*chosen, chosenParts);
    return std::clamp(total / std::sqrt(total * total + normalization), -1.0, 1.0);
}

double score(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    double total = 0;
    int paragraphs = 0;
    for (const QString &paragraph : text.split(lineBreak)) {
        if (paragraph.trimmed().isEmpty())
            continue;
        total += paragraphScore(paragraph);
        ++paragraphs;
    }
    return paragraphs == 0 ? 0 : total / paragraphs;
}

} // namespace brevastol::SentimentScorer
