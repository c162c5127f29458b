#pragma once

#include "Scripting/Intelligence/IntelligenceProvider.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslatableTexts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace brevastol {

// Fills a project's missing and outdated machine translations: it works out which texts
// need one in each language, hands them in chunks to a translator the caller chooses,
// checks every answer, stores the accepted ones as machine-made entries, takes back a
// language whose answers only repeat their input, and reports per language. A fill of a
// project's translations refuses to start while another one of the same translations
// runs (a translator that waits keeps the event loop turning, so a second fill could
// otherwise be started from the interface meanwhile). Main thread.
namespace TranslationFill {

using Language = RuntimeText::Language;
using Text = TranslatableTexts::Text;

struct LanguageReport {
    Language language = Language::english;
    // Answers taken, those equal to their base text included; 0 when the language was taken back.
    qint64 filled = 0;
    // Answers equal to their base text.
    qint64 unchanged = 0;
    // The first answer that differs from its base text: “base” → “answer”.
    std::optional<QString> example;

    LanguageReport() = default;
    explicit LanguageReport(Language language) : language(language) {}
    bool operator==(const LanguageReport &) const = default;
};

struct Outcome {
    // Entries stored over all languages, after languages taken back.
    qint64 filled = 0;
    QList<BrevastolError> failures;
    // One per language worked on, in the order asked for.
    QList<LanguageReport> reports;
    bool wasCancelled = false;
};

// One translation per text, in order, or why there is none.
using TranslatorResult = std::variant<QStringList, BrevastolError>;
using Translator = std::function<TranslatorResult(const QList<Text> &texts, Language from, Language to)>;
// Texts done and the total; false stops the fill after the chunk in hand.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Fills the translations in place; never fails as a whole: failures go into the outcome.
Outcome fill(ProjectTranslations &translations, const QList<Text> &texts, const QList<Language> &languages,
             Language baseLanguage, qint64 chunk, const Progress &progress, const Translator &translate);
// Whether a fill writes over an entry in this state: only a missing one or a machine
// translation of an older base text; what the developer wrote is never filled.
bool fills(ProjectTranslations::State state);
// The texts a fill would send for the language: missing or out-of-date machine translations.
QList<Text> fillable(const QList<Text> &texts, const ProjectTranslations &translations, Language language,
                     Language baseLanguage);
// Whether a fill of these translations is running.
bool isFilling(const ProjectTranslations &translations);

// The system's translation service: "ready", "needsDownload" or "unsupported"; none
// without an answer. This system has none, so every pair is "unsupported".
std::optional<QString> availability(Language from, Language to);
// A translator over the system's translation service, which answers every chunk with
// the sentence the script object's language.translate gives.
Translator systemTranslator();

// The prompt that asks a language model for one chunk.
QString modelPrompt(const QList<Text> &texts, Language from, Language to);
// The translations in a model's whole answer: a JSON array of exactly `expecting`
// strings, allowing a code fence and words around it.
TranslatorResult translations(const QString &modelAnswer, qint64 expecting, Language language);
// A translator that asks the provider's model. The calling thread keeps its event loop
// turning while it waits; without an answer within the limit the request is abandoned
// and the chunk fails.
Translator modelTranslator(const IntelligenceProvider &provider,
                           std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace TranslationFill

} // namespace brevastol
