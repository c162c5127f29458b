/*
 * Counts, reports and fills the project's translations, and passes on what the script marking
 * found. A fill collects the texts, puts off languages whose pack must be downloaded first, runs
 * the chosen engine over the rest, hands the result to the translations document and then writes a
 * summary to the console. Languages put off are stored with a download request;
 * downloadLanguagePack consumes both and starts the fill again once the pack is ready. The counts
 * before a fill and after a save rest on the same comparison of a stored entry with the current
 * base text.
 */
#include "workspace/ProjectWorkspace.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/MainLoop.h"
#include "Forms/Application/ProgressDialog.h"
#include "Project/BrevastolProject.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslationFill.h"
#include "Translations/TranslationMarking.h"
#include "preferences/AISettings.h"
#include "workspace/TranslationPackSession.h"
#include "workspace/TranslationsDocument.h"

#include <QPointer>
#include <utility>

namespace brevastol {

namespace {

using Language = RuntimeText::Language;
using State = ProjectTranslations::State;

// Picks the word form for a count: 1 takes the singular, and 0 takes the plural like 2 or more.
QString plural(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : many;
}

// With a table name, both the module kind and the name must match, so a module of another kind
// with the same name is left out. Without one, the application's own texts match, not the texts of
// the whole project.
bool isAbout(const TranslatableTexts::Text &text, const std::optional<QString> &table)
{
    return table ? text.module.kind == TranslatableTexts::Module::Kind::table && text.module.tableName == *table
                 : text.module.isApplication();
}

} // namespace

// Carries no provider, since fillTranslations reads that field just for the provider kind.
ProjectWorkspace::TranslationEngine ProjectWorkspace::TranslationEngine::systemTranslation()
{
    return {Kind::systemTranslation, std::nullopt};
}

ProjectWorkspace::TranslationEngine ProjectWorkspace::TranslationEngine::onDeviceModel()
{
    return {Kind::onDeviceModel, std::nullopt};
}

// Takes the provider the settings name at the time of this call, so the engine should be made when
// the fill is started.
ProjectWorkspace::TranslationEngine ProjectWorkspace::TranslationEngine::withProvider(const AISettings &settings)
{
    return {Kind::provider, settings.intelligenceProvider()};
}

ProjectWorkspace::TranslationEngine ProjectWorkspace::TranslationEngine::withProvider(IntelligenceProvider provider)
{
    return {Kind::provider, std::move(provider)};
}

// Counts pairs of text and language, not texts: one text missing in two of three languages adds 2.
// The table argument selects texts as isAbout does, so no table means the application's texts.
qint64 ProjectWorkspace::openTranslationCount(const std::optional<QString> &table) const
{
    const ProjectTranslations &translations = m_project->translations;
    const QList<Language> languages = translations.languages();
    // Without target languages nothing can be open, and returning here spares collecting the
    // texts.
    if (languages.isEmpty())
        return 0;
    qint64 open = 0;
    for (const TranslatableTexts::Text &text : collectTranslatableTexts()) {
        if (!isAbout(text, table))
            continue;
        for (const Language language : languages) {
            // The state is worked out against the base text as it reads now, which is how an entry
            // becomes stale without having been touched itself.
            const State state = ProjectTranslations::state(translations.entry(language, text.key), text.baseText);
            // Texts in need of review count as open although a fill leaves them to the user, so
            // this number can be higher than what a fill would write.
            if (state == State::missing || state == State::staleAutomatic || state == State::needsReview)
                ++open;
        }
    }
    return open;
}

// Looks at the whole project, tables and application alike, and writes at most one console
// warning. Missing translations are not mentioned, because they are no consequence of a changed
// text.
void ProjectWorkspace::reportTranslationsAfterSave()
{
    const ProjectTranslations &translations = m_project->translations;
    const QList<Language> languages = translations.languages();
    if (languages.isEmpty())
        return;
    qint64 stale = 0;
    qint64 review = 0;
    for (const TranslatableTexts::Text &text : collectTranslatableTexts()) {
        for (const Language language : languages) {
            const State state = ProjectTranslations::state(translations.entry(language, text.key), text.baseText);
            // The comparison adds 1 when it holds and 0 otherwise.
            stale += state == State::staleAutomatic;
            review += state == State::needsReview;
        }
    }
    if (stale + review == 0)
        return;
    QStringList parts;
    if (stale >= 1)
        parts.append(QString::number(stale) + plural(stale, QStringLiteral(" machine translation is"),
                                                      QStringLiteral(" machine translations are"))
                     + QStringLiteral(" out of date"));
    if (review >= 1)
        parts.append(QString::number(review) + QStringLiteral(" of your own ")
                     + plural(review, QStringLiteral("waits"), QStringLiteral("wait")) + QStringLiteral(" for your ✓"));
    // One stale machine translation is enough to choose the advice about Fill, even when some of
    // the user's own wait too. With 2 stale and 1 to review the line begins "2 machine
    // translations are out of date, 1 of your own waits for your ✓" and then explains Fill.
    const QString tail = stale >= 1
                             ? QStringLiteral(" — a text they were translated from has changed. Fill says how many it "
                                              "would redo and touches only those; yours are never touched.")
                             : QStringLiteral(" — a text they were translated from has changed. Nothing is redone "
                                              "without you: press the ✓ if your translation still fits.");
    appendConsole(ConsoleMessage::Kind::warning, parts.join(QStringLiteral(", ")) + tail);
}

// Runs the whole fill before returning, with the progress dialog as its way to be cancelled. When
// allTexts is set, the table is ignored for choosing texts, though it is still kept for a resumed
// fill.
void ProjectWorkspace::fillTranslations(const QList<RuntimeText::Language> &languages,
                                        const std::optional<QString> &table, bool allTexts,
                                        const TranslationEngine &engine)
{
    QList<TranslatableTexts::Text> texts;
    for (const TranslatableTexts::Text &text : collectTranslatableTexts()) {
        if (allTexts || isAbout(text, table))
            texts.append(text);
    }
    const Language base = m_project->settings.baseLanguage();
    QList<Language> postponed;
    // Language packs matter to the system translation alone; the model engines skip this check and
    // take on the languages as given. The base language is left out, as it needs no translation
    // from itself.
    if (engine.kind == TranslationEngine::Kind::systemTranslation) {
        for (const Language language : languages) {
            if (language != base && TranslationFill::availability(base, language) == QStringLiteral("needsDownload"))
                postponed.append(language);
        }
    }
    // Languages that are ready are filled now, in the order given, so one missing pack doesn't
    // hold up the others.
    QList<Language> toFill;
    for (const Language language : languages) {
        if (!postponed.contains(language))
            toFill.append(language);
    }

    // The progress callback holds this dialog by reference, so the dialog has to live until the
    // fill has returned.
    ProgressDialog dialog;
    dialog.setPanel(m_windowSystem.progressPanel);
    QStringList targets;
    for (const Language language : toFill) {
        // The base language may still be in toFill; it is left out of the direction, which reads
        // like "base → first, second" in the languages' own names.
        if (language != base)
            targets.append(RuntimeText::ownName(language));
    }
    const QString direction = RuntimeText::ownName(base) + QStringLiteral(" → ") + targets.join(QStringLiteral(", "));
    // The return value tells the fill whether to go on: true continues, false follows from Cancel
    // in the dialog.
    const TranslationFill::Progress progress = [&dialog, &direction](qint64 done, qint64 total) {
        // With nothing to translate the dialog is never opened, and the fill may go on to its
        // empty outcome.
        if (total < 1)
            return true;
        // The call with done at 0 opens the dialog and sets its maximum; later calls move the
        // value and the text, for instance "12 of 40 texts".
        if (done == 0)
            dialog.show(QStringLiteral("Translating…"), {{QStringLiteral("maximum"), total},
                                                          {QStringLiteral("showAfter"), 0.3},
                                                          {QStringLiteral("cancelTitle"), QStringLiteral("Cancel")},
                                                          {QStringLiteral("detail"), direction}});
        dialog.set(QStringLiteral("value"), done);
        dialog.set(QStringLiteral("detail"), QString::number(done) + QStringLiteral(" of ") + QString::number(total)
                                                 + QStringLiteral(" texts"));
        return !dialog.wasCancelled();
    };
    TranslationFill::Translator translator;
    switch (engine.kind) {
    case TranslationEngine::Kind::systemTranslation: translator = TranslationFill::systemTranslator(); break;
    case TranslationEngine::Kind::onDeviceModel:
        translator = [this](const QList<TranslatableTexts::Text> &chunk, Language from, Language to) {
            return translateWithModel(chunk, from, to, IntelligenceProvider::apple());
        };
        break;
    case TranslationEngine::Kind::provider: {
        // An engine of this kind without a provider falls back to Apple's. The lambda keeps its
        // own copy of the provider, so it doesn't depend on the engine argument.
        const IntelligenceProvider provider = engine.provider.value_or(IntelligenceProvider::apple());
        translator = [this, provider](const QList<TranslatableTexts::Text> &chunk, Language from, Language to) {
            return translateWithModel(chunk, from, to, provider);
        };
        break;
    }
    }

    // Filled in place, so a second fill started while this one waits for a model is refused;
    // then handed to the document as one change, so it is announced and marked like any other.
    const ProjectTranslations before = m_project->translations;
    const TranslationFill::Outcome outcome =
        TranslationFill::fill(m_project->translations, texts, toFill, base, 6, progress, translator);
    // Takes the filled translations out and puts the earlier ones back in one step. The project
    // must hold the old state again before the document is set; otherwise the change would already
    // be in place when the document announces it.
    ProjectTranslations after = std::exchange(m_project->translations, before);
    // A change of the document raises the generation itself; a fill that changed nothing
    // raises it all the same, once.
    if (!m_translations->set(std::move(after)))
        setTranslationsGeneration(m_translationsGeneration + 1);
    markProjectEdited();

    if (outcome.filled > 0)
        appendConsole(ConsoleMessage::Kind::information,
                      QStringLiteral("Filled ") + QString::number(outcome.filled)
                          + plural(outcome.filled, QStringLiteral(" translation"), QStringLiteral(" translations"))
                          + QStringLiteral(" — machine-made, shown gray; typing over one makes it yours."));
    // Writes at most one line for a language in which something was filled: its example, followed
    // by the number of unchanged texts if there are some, or that number alone when there is no
    // example.
    for (const TranslationFill::LanguageReport &report : outcome.reports) {
        if (report.filled <= 0)
            continue;
        const QString name = RuntimeText::ownName(report.language);
        if (report.example) {
            QString line = name + QStringLiteral(": ") + *report.example;
            if (report.unchanged >= 1)
                line += QStringLiteral(" — ") + QString::number(report.unchanged) + QStringLiteral(" stayed as written.");
            appendConsole(ConsoleMessage::Kind::information, line);
        } else if (report.unchanged >= 1) {
            appendConsole(ConsoleMessage::Kind::information,
                          name + QStringLiteral(": ") + QString::number(report.unchanged)
                              + QStringLiteral(" stayed as written — likely the same word in both languages."));
        }
    }
    if (outcome.wasCancelled)
        appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Stopped — what was already translated is kept."));
    // Failures are listed whether or not other texts were filled, so a partly successful fill
    // still shows what went wrong.
    for (const BrevastolError &failure : outcome.failures)
        appendConsole(ConsoleMessage::Kind::warning, failure.englishMessage());
    // The closing message is for a fill that wrote nothing and put nothing off. With failures, an
    // alert shows the first one, while the console above already holds the full list.
    if (outcome.filled == 0 && postponed.isEmpty()) {
        if (!outcome.failures.isEmpty()) {
            AlertRequest request;
            request.style = AlertRequest::Style::warning;
            request.message = QStringLiteral("Nothing was translated.");
            request.informativeText = outcome.failures.first().englishMessage();
            request.buttons = {QStringLiteral("OK")};
            if (m_windowSystem.dialogs)
                m_windowSystem.dialogs->runAlert(request);
        } else {
            appendConsole(ConsoleMessage::Kind::information,
                          QStringLiteral("Nothing to fill — every entry is translated or yours."));
        }
    }
    // This also runs after a fill that wrote something, since the ready languages were handled
    // first.
    if (!postponed.isEmpty()) {
        appendConsole(ConsoleMessage::Kind::information,
                      RuntimeText::ownName(postponed.first())
                          + QStringLiteral(" needs its language pack — the system asks whether to download it, and the fill "
                                           "continues by itself."));
        // Keeps all the postponed languages but requests a pack for the first. With two languages
        // waiting, the resumed fill handles the first, finds the second still without its pack and
        // postpones it again, which leads to the next request. The engine isn't stored, because
        // this path exists for the system translation alone.
        setResumeFillAfterDownload(PostponedFill{postponed, table, allTexts});
        setPendingTranslationDownload(TranslationDownload{base, postponed.first()});
    }
    dialog.close();
}

// Makes a fresh model translator for the chunk and calls it at once. The wait is read at that
// moment, so a new value from setTranslationWait applies from the next chunk on.
TranslationFill::TranslatorResult ProjectWorkspace::translateWithModel(const QList<TranslatableTexts::Text> &chunk,
                                                                       RuntimeText::Language from,
                                                                       RuntimeText::Language to,
                                                                       const IntelligenceProvider &provider)
{
    return TranslationFill::modelTranslator(provider, m_translationWait)(chunk, from, to);
}

void ProjectWorkspace::setTranslationWait(std::chrono::milliseconds wait)
{
    m_translationWait = wait;
}

// Uses up the pending download and the fill waiting for it. Both are cleared before the session is
// asked, so neither a refused download nor a null session leaves an old request behind; a later
// fill makes a new one.
void ProjectWorkspace::downloadLanguagePack(const std::shared_ptr<TranslationPackSession> &using_)
{
    // Copied before the next line clears the stored value, as the callback needs it later.
    const std::optional<PostponedFill> waiting = resumeFillAfterDownload();
    setResumeFillAfterDownload(std::nullopt);
    setPendingTranslationDownload(std::nullopt);
    if (!using_)
        return;
    // The session may answer after the workspace is gone. The guarded pointer turns null then, and
    // it is checked again in the posted call, because the workspace can also go away between the
    // two.
    const QPointer<ProjectWorkspace> self(this);
    using_->prepareTranslation([self, waiting](std::optional<BrevastolError> failure) {
        if (!self)
            return;
        if (failure) {
            self->appendConsole(ConsoleMessage::Kind::warning,
                                QStringLiteral("The language pack was not downloaded — the language stays unfilled. "
                                               "Fill Missing Translations offers it again."));
            return;
        }
        // A pack can be downloaded without a fill waiting for it; then there is nothing to resume.
        if (!waiting)
            return;
        // Posted rather than called here, so that the long fill with its dialog starts from the
        // main loop and not inside the session's callback.
        self->mainLoop()->post([self, waiting] {
            if (self)
                self->fillTranslations(waiting->languages, waiting->table, waiting->allTexts,
                                       TranslationEngine::systemTranslation());
        });
    });
}

// Reports the two counts separately, since one run can both mark sentences and leave others to the
// user. With both at 0 a single line says there was nothing to do.
void ProjectWorkspace::reportTranslationMarking(qint64 marked, qint64 builtWithPlus)
{
    if (marked == 0 && builtWithPlus == 0) {
        appendConsole(ConsoleMessage::Kind::information,
                      QStringLiteral("Nothing to mark — every sentence this script shows already travels."));
        return;
    }
    if (marked >= 1)
        appendConsole(ConsoleMessage::Kind::information,
                      QStringLiteral("Marked ") + QString::number(marked)
                          + plural(marked, QStringLiteral(" sentence"), QStringLiteral(" sentences"))
                          + QStringLiteral(" for translation. They appear under “Not about a table” · Translations."));
    if (builtWithPlus >= 1)
        appendConsole(ConsoleMessage::Kind::warning,
                      QString::number(builtWithPlus)
                          + plural(builtWithPlus, QStringLiteral(" place built with + was"),
                                   QStringLiteral(" places built with + were"))
                          + QStringLiteral(" left for you: a text made of pieces needs language.text(\"… {name} …\", "
                                           "{ name: … }), and the placeholder names are yours to choose."));
}

// Warns about texts joined with +, one console line for each such find, and passes over finds of
// other kinds. The file name goes into the console place together with the line.
void ProjectWorkspace::warnTextsBuiltWithPlus(const QString &in, const QString &file)
{
    for (const TranslationMarking::Find &find : TranslationMarking::finds(in)) {
        if (find.kind != TranslationMarking::Find::Kind::concatenation)
            continue;
        const int line = int(in.left(find.range.location).count(QLatin1Char('\n'))) + 1;
        // Text of up to 40 characters is shown whole; one of 41 is cut to 40 and gets an ellipsis.
        const QString shown = find.text.size() > 40 ? find.text.left(40) + QStringLiteral("…") : find.text;
        appendConsole(ConsoleMessage::Kind::warning,
                      QStringLiteral("“") + shown + QStringLiteral("” is built with + — it needs placeholders."),
                      ConsoleMessage::Place{file, line});
    }
}

// Choosing the current language again returns early, so it doesn't mark the project as edited.
// Otherwise the project's settings are written first and the workspace's own value after them.
void ProjectWorkspace::changeBaseLanguage(RuntimeText::Language language)
{
    if (m_project->settings.baseLanguage() == language)
        return;
    m_project->settings.setBaseLanguage(language);
    setBaseLanguage(language);
    markProjectEdited();
}

// Works like changeBaseLanguage, but the language may be absent. Clearing a language that is
// already absent counts as no change.
void ProjectWorkspace::changeBuiltLanguage(std::optional<RuntimeText::Language> language)
{
    if (m_project->settings.language() == language)
        return;
    m_project->settings.setLanguage(language);
    setBuiltLanguage(language);
    markProjectEdited();
}

} // namespace brevastol
