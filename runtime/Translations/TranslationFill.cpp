/*
 * Asks a translator for the texts that lack a current translation and writes the answers into the
 * project's entries. fill collects the open texts per language, sends them in chunks and applies
 * the answers by position. A translator is a plain function that reports failure as a value, so
 * systemTranslator and modelTranslator can be used alike; the latter goes through modelPrompt and
 * translations. The event loop may run while a fill waits, so entries can change and fill can be
 * called again: running() and the before and after comparisons deal with that.
 */
#include "Translations/TranslationFill.h"

#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Scripting/Intelligence/OnDeviceModel.h"
#include "Scripting/Intelligence/TranslationDriver.h"
#include "Support/CancelToken.h"
#include "Translations/ProjectTranslations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace brevastol::TranslationFill {

namespace {

const QString countFailure = QStringLiteral("Translating into %@ answered %@ texts for %@ — nothing of it was used.");

// The translations being filled right now, by address: one project holds one.
QSet<const ProjectTranslations *> &running()
{
    static QSet<const ProjectTranslations *> fills;
    return fills;
}

// Registers the address for as long as it lives, so the translations are released however fill
// ends, even through an exception from a translator.
class RunningFill {
public:
    explicit RunningFill(const ProjectTranslations &translations) : m_translations(&translations)
    {
        running().insert(m_translations);
    }
    ~RunningFill() { running().remove(m_translations); }
    RunningFill(const RunningFill &) = delete;
    RunningFill &operator=(const RunningFill &) = delete;

private:
    const ProjectTranslations *m_translations;
};

// An empty answer counts as blank, since all_of holds for an empty range. Tabs and Unicode spaces
// count too, line breaks do not.
bool isBlankAnswer(const QString &answer)
{
    return std::all_of(answer.begin(), answer.end(), [](QChar c) {
        return c == u'\t' || c.category() == QChar::Separator_Space;
    });
}

// An accented letter may be one code point or a letter plus a combining mark; both forms compare
// equal here. The plain comparison comes first to spare the normalising.
bool sameText(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// What one language's fill wrote, so that taking the language back restores exactly that.
struct Written {
    QString key;
    std::optional<ProjectTranslations::Entry> before;
    ProjectTranslations::Entry after;
};

// Goes backwards because a key may have been written twice: for A to B to C, undoing the last step
// first gives B, then A. Forwards, the first step would find C instead of B and skip, and the text
// would end at B.
void takeBack(ProjectTranslations &translations, Language language, const QList<Written> &written)
{
    for (auto it = written.crbegin(); it != written.crend(); ++it) {
        // A hand edit made while the fill waited for its translator is the developer's,
        // not the fill's: it stays.
        if (translations.entry(language, it->key) == it->after)
            translations.set(it->before, language, it->key);
    }
}

} // namespace

bool fills(ProjectTranslations::State state)
{
    return state == ProjectTranslations::State::missing || state == ProjectTranslations::State::staleAutomatic;
}

QList<Text> fillable(const QList<Text> &texts, const ProjectTranslations &translations, Language language,
                     Language baseLanguage)
{
    QList<Text> result;
    if (language == baseLanguage)
        return result;
    for (const Text &text : texts) {
        if (fills(ProjectTranslations::state(translations.entry(language, text.key), text.baseText)))
            result.append(text);
    }
    return result;
}

bool isFilling(const ProjectTranslations &translations)
{
    return running().contains(&translations);
}

// Progress is called once before any request and again after each applied chunk; returning false
// cancels, and what was applied by then stays. An error ends just the language it occurred in: its
// earlier chunks are kept and the next language is still tried.
Outcome fill(ProjectTranslations &translations, const QList<Text> &texts, const QList<Language> &languages,
             Language baseLanguage, qint64 chunk, const Progress &progress, const Translator &translate)
{
    Outcome outcome;
    if (isFilling(translations)) {
        outcome.failures.append(BrevastolError(
            QStringLiteral("These translations are being filled already — wait until that fill has finished.")));
        return outcome;
    }
    // Made after the check, so the refused call above returns without a guard and cannot
    // deregister the running fill.
    const RunningFill guard(translations);

    // The work is fixed before the first request, so total stays constant while progress counts
    // towards it.
    QList<std::pair<Language, QList<Text>>> work;
    qint64 total = 0;
    for (const Language language : languages) {
        if (language == baseLanguage)
            continue;
        QList<Text> todo = fillable(texts, translations, language, baseLanguage);
        if (todo.isEmpty())
            continue;
        total += todo.size();
        work.append({language, std::move(todo)});
    }
    if (progress && !progress(0, total)) {
        outcome.wasCancelled = true;
        return outcome;
    }
    // At least one, or the loop over start would not advance.
    const qint64 step = std::max<qint64>(chunk, 1);
    qint64 done = 0;
    for (const auto &[language, todo] : work) {
        LanguageReport report(language);
        QList<Written> written;
        bool stopped = false;
        for (qsizetype start = 0; start < todo.size() && !stopped && !outcome.wasCancelled; start += step) {
            // mid stops at the end: five texts with a step of two give parts of two, two and one.
            const QList<Text> part = todo.mid(start, step);
            const TranslatorResult answer = translate(part, baseLanguage, language);
            if (const auto *failure = std::get_if<BrevastolError>(&answer)) {
                outcome.failures.append(*failure);
                stopped = true;
                break;
            }
            const QStringList &answers = std::get<QStringList>(answer);
            // Answers carry no keys and are matched by position, so with one too few there is no
            // telling which text was left out, and the whole part is dropped.
            if (answers.size() != part.size()) {
                outcome.failures.append(BrevastolError(countFailure, {RuntimeText::ownName(language),
                                                                      QString::number(answers.size()),
                                                                      QString::number(part.size())}));
                stopped = true;
                break;
            }
            for (qsizetype i = 0; i < part.size(); ++i) {
                const Text &text = part.at(i);
                const QString &translation = answers.at(i);
                // The entry is not touched, so the text keeps its state and the next fill offers
                // it again.
                if (isBlankAnswer(translation))
                    continue;
                // applyMachine may refuse, so the entry is read before and after; the pair also
                // lets takeBack undo this step.
                const std::optional<ProjectTranslations::Entry> before = translations.entry(language, text.key);
                translations.applyMachine(translation, language, text.key, text.baseText);
                const std::optional<ProjectTranslations::Entry> after = translations.entry(language, text.key);
                if (!after)
                    continue;
                // Refused over a hand translation typed while the translator was asked.
                if (after == before && before && before->provenance == ProjectTranslations::Provenance::manual)
                    continue;
                written.append({text.key, before, *after});
                if (sameText(translation, text.baseText)) {
                    ++report.unchanged;
                } else if (!report.example) {
                    report.example = QStringLiteral("“") + text.baseText + QStringLiteral("” → “") + translation
                        + QStringLiteral("”");
                }
                ++report.filled;
                ++outcome.filled;
            }
            done += part.size();
            if (progress && !progress(done, total))
                outcome.wasCancelled = true;
        }
        // Up to four unchanged texts are accepted, as short captions may be the same in both
        // languages; from five on, a result with no difference at all is treated as a failure.
        // Five of five is undone, five of six stays.
        if (report.filled >= 5 && report.filled == report.unchanged) {
            takeBack(translations, language, written);
            outcome.filled -= report.filled;
            outcome.failures.append(BrevastolError(
                QStringLiteral("Translating into %@ answered every one of the %@ texts with the text it was given — nothing of it was used. The language pack or the model did not really translate."),
                {RuntimeText::ownName(language), QString::number(report.filled)}));
            report.filled = 0;
        }
        outcome.reports.append(report);
    }
    return outcome;
}

// An empty result means the driver gave no status for this pair, which differs from a status that
// says no.
std::optional<QString> availability(Language from, Language to)
{
    const std::optional<TranslationDriver::Status> status =
        TranslationDriver::status(RuntimeText::rawValue(from), RuntimeText::rawValue(to));
    if (!status)
        return std::nullopt;
    return TranslationDriver::rawValue(*status);
}

Translator systemTranslator()
{
    return [](const QList<Text> &texts, Language from, Language to) -> TranslatorResult {
        // The driver gets bare strings, so its answers must follow the order of texts; fill checks
        // their number but cannot check their order.
        QStringList baseTexts;
        for (const Text &text : texts)
            baseTexts.append(text.baseText);
        TranslationDriver::Result result =
            TranslationDriver::translate(baseTexts, RuntimeText::rawValue(from), RuntimeText::rawValue(to));
        if (auto *failure = std::get_if<BrevastolError>(&result))
            return *failure;
        return std::get<QStringList>(result);
    };
}

// A text Save with the context Button becomes "1. Save" with "(where it stands: Button)" on the
// line below. The prompt insists on the count and the order because the answers are matched by
// position later.
QString modelPrompt(const QList<Text> &texts, Language from, Language to)
{
    const QString count = QString::number(texts.size());
    QString prompt = QStringLiteral("Translate these ") + count + QStringLiteral(" user-interface texts from ")
        + RuntimeText::ownName(from) + QStringLiteral(" into ") + RuntimeText::ownName(to)
        + QStringLiteral(". Each one says where it appears — use that to pick the right word, the way somebody translating the application itself would.\n\n");
    QStringList blocks;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        blocks.append(QString::number(i + 1) + QStringLiteral(". ") + texts.at(i).baseText
                      + QStringLiteral("\n   (where it stands: ") + texts.at(i).context + QStringLiteral(")"));
    }
    prompt += blocks.join(QLatin1Char('\n'));
    prompt += QStringLiteral("\n\nAnswer with a JSON array of exactly ") + count
        + QStringLiteral(" strings, in the same order, and nothing else: no markdown fence, no commentary, no keys.\n\n")
        + QStringLiteral("Translate each text **whole**. Do not shorten it, do not summarise it, do not drop a part after a dash — a caption that says two things must still say two things. If a text already contains a placeholder in braces, such as {number}, keep it exactly as it stands; never add one that was not there.");
    return prompt;
}

// Cuts the JSON array out of what surrounds it. Returns an error, not a partial list, when there
// is no array or the number of strings differs from expecting.
TranslatorResult translations(const QString &modelAnswer, qint64 expecting, Language language)
{
    const BrevastolError notJSON(QStringLiteral("The model was asked for JSON and answered with something else."));
    QString answer = modelAnswer.trimmed();
    const QString fence = QStringLiteral("```");
    // Drops the first line, language tag included, and everything from the last remaining fence
    // on. A fenced answer without a line break becomes empty and ends as notJSON.
    if (answer.startsWith(fence)) {
        const qsizetype lineBreak = answer.indexOf(QLatin1Char('\n'));
        answer = lineBreak < 0 ? QString() : answer.mid(lineBreak + 1).trimmed();
        const qsizetype closing = answer.lastIndexOf(fence);
        if (closing >= 0)
            answer.truncate(closing);
    }
    // Takes the span from the first opening to the last closing bracket, so Here it is: ["Ja",
    // "Nein"] Done. yields the array alone, and brackets inside a text do not cut it short.
    const qsizetype open = answer.indexOf(QLatin1Char('['));
    const qsizetype close = answer.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close < 0 || open >= close)
        return notJSON;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return notJSON;
    QStringList strings;
    // Elements that are not strings are left out, which makes the count fall short: ["Ja", null,
    // "Nein"] gives two of three and is refused instead of shifting the answers.
    for (const QJsonValue &element : document.array()) {
        if (element.isString())
            strings.append(element.toString());
    }
    if (strings.size() != expecting) {
        return BrevastolError(countFailure, {RuntimeText::ownName(language), QString::number(strings.size()),
                                             QString::number(expecting)});
    }
    return strings;
}

Translator modelTranslator(const IntelligenceProvider &provider, std::chrono::milliseconds limit)
{
    // Captures copies, as the returned function may run after the arguments are gone.
    return [provider, limit](const QList<Text> &texts, Language from, Language to) -> TranslatorResult {
        const QString prompt = modelPrompt(texts, from, to);
        const QString instructions = QStringLiteral(
            "You translate the user interface of a database application. You answer with a JSON array of strings and nothing else.");
        const auto serviceFailure = [](const QString &description) {
            return BrevastolError(QStringLiteral("The model service answered %@"), {description});
        };
        if (provider.isApple()) {
            try {
                // A malformed answer comes back from translations as a value and keeps its own
                // message; the wrapper is for errors that respond throws.
                return translations(OnDeviceModel::system()->respond(prompt, instructions, 0.2), texts.size(), to);
            } catch (const BrevastolError &error) {
                return serviceFailure(error.message());
            }
        }

        // The transport waits in a nested event loop, so the progress dialog's cancel
        // button and a second fill's refusal are served while the model thinks. The chunk's
        // limit is an overall deadline on that wait; when it passes, the request is aborted
        // and its thread joined before this returns, so nothing outlives the fill.
        const BrevastolError silence(QStringLiteral("Translating %@ produced no answer within thirty seconds."),
                                     {RuntimeText::rawValue(from) + QStringLiteral("→") + RuntimeText::rawValue(to)});
        const auto deadline = CancelToken::make(silence);
        deadline->cancelAfter(limit);
        // complete is not handed the token, so the scope has to stand before the call and last
        // until it returns.
        const CancelToken::Scope scope(deadline);
        // fill catches nothing, so failures must leave here as values; an exception would end the
        // whole fill and not just this language.
        try {
            return translations(IntelligenceTransport::complete(prompt, instructions, 0.2, provider, false),
                                texts.size(), to);
        } catch (const BrevastolError &error) {
            return error;
        } catch (const std::exception &error) {
            return BrevastolError(QStringLiteral("%@"), {QString::fromUtf8(error.what())});
        }
    };
}

} // namespace brevastol::TranslationFill
