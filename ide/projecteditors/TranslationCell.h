#pragma once

#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslatableTexts.h"

#include <QString>

namespace brevastol {

class TranslationsDocument;

// The one editable cell of the translations grid, without widgets: what it shows for a text
// in a language, and what committing a typed text or confirming a reviewed one stores. The
// translations are the document's; the cell keeps no copy. Translation edits are not undone.
namespace TranslationCell {

using Language = RuntimeText::Language;
using Text = TranslatableTexts::Text;
using State = ProjectTranslations::State;

// The state symbol's colour.
enum class Ink { tertiary, accent, orange, secondary, yellow };

struct Look {
    QString symbol;
    Ink ink = Ink::tertiary;
    // In English; shown through the interface texts.
    QString help;
    // Machine translations are drawn dimmer than the developer's own.
    bool isDimmed = false;
    // Only a hand translation of an older base text offers the ✓.
    bool offersConfirm = false;
    bool operator==(const Look &) const = default;
};

Look look(State state);
QString confirmHelp();

State state(const TranslationsDocument &translations, Language language, const Text &text);
// The stored translation, or the empty text.
QString stored(const TranslationsDocument &translations, Language language, const Text &text);

// Stores a typed text as the developer's own; the empty text removes the entry. A text equal
// to what is stored now stores nothing. Answers whether anything was stored.
bool commit(TranslationsDocument &translations, Language language, const Text &text, const QString &typed);
// Says that a hand translation of an older base text still fits.
bool confirm(TranslationsDocument &translations, Language language, const Text &text);

} // namespace TranslationCell

} // namespace brevastol
