/*
 * Gives a translation cell its look and carries out its edits, without keeping any state. State
 * and stored text are read from the document on each call, and commit and confirm change a copy of
 * the translations and write it back whole. The base text goes along each time, because the state
 * depends on whether it still matches.
 */
#include "projecteditors/TranslationCell.h"

#include "workspace/TranslationsDocument.h"

namespace brevastol::TranslationCell {

// The two automatic states share a symbol and set the first flag, differing in ink and help;
// needsReview alone sets the second.
Look look(State state)
{
    switch (state) {
    case State::missing:
        return {QStringLiteral("circle.dotted"), Ink::tertiary,
                QStringLiteral("Nothing yet — Fill writes here, or type it."), false, false};
    case State::automatic:
        return {QStringLiteral("sparkles"), Ink::accent,
                QStringLiteral("The computer translated this. Type over it and it becomes yours — after which the "
                               "machine never touches it again."),
                true, false};
    case State::staleAutomatic:
        return {QStringLiteral("sparkles"), Ink::orange,
                QStringLiteral("The computer translated an older base text — the next fill redoes it."), true, false};
    case State::manual:
        return {QStringLiteral("pencil"), Ink::secondary, QStringLiteral("Yours. No machine fill touches it again."),
                false, false};
    case State::needsReview:
        return {QStringLiteral("exclamationmark.triangle.fill"), Ink::yellow,
                QStringLiteral("You translated an older base text — check it, then press the ✓."), false, true};
    }
    return {};
}

QString confirmHelp()
{
    return QStringLiteral(
        "The base text changed since this was translated — press to say the translation is still right.");
}

State state(const TranslationsDocument &translations, Language language, const Text &text)
{
    return ProjectTranslations::state(translations.value().entry(language, text.key), text.baseText);
}

QString stored(const TranslationsDocument &translations, Language language, const Text &text)
{
    const std::optional<ProjectTranslations::Entry> entry = translations.value().entry(language, text.key);
    // No entry reads as a null string, which Qt treats as equal to an empty one, so committing an
    // empty cell that was never translated writes nothing.
    return entry ? entry->translation : QString();
}

bool commit(TranslationsDocument &translations, Language language, const Text &text, const QString &typed)
{
    // Compared with what is stored now, not when typing began: a fill may have come between.
    if (typed == stored(translations, language, text))
        return false;
    ProjectTranslations changed = translations.value();
    changed.applyHand(typed, language, text.key, text.baseText);
    // The result is what set reports, while unchanged text has already returned false above.
    return translations.set(std::move(changed));
}

bool confirm(TranslationsDocument &translations, Language language, const Text &text)
{
    ProjectTranslations changed = translations.value();
    // Takes no typed text: the translation stays and is confirmed against the present base text.
    changed.confirmReviewed(language, text.key, text.baseText);
    return translations.set(std::move(changed));
}

} // namespace brevastol::TranslationCell
