#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class ScriptContext;

// Installs the frozen global `language` into a script context: its native hooks, then
// the prelude that builds the object from them.
namespace LanguageAPI {

// The translation of a script sentence into the current interface language, keyed by
// the sentence as written in the base language; none when there is no translation.
using ScriptTextLookup = std::function<std::optional<QString>(const QString &sentence)>;

// `owner` is the data bridge: the hooks hold it weakly. Once it is gone language.text
// keeps its sentence untranslated and the translation hooks answer null without a word.
void install(ScriptContext &context, std::weak_ptr<const void> owner, ScriptTextLookup scriptTexts);

// Fills "{name}" with the placeholder's value, for every placeholder given.
QString fillPlaceholders(QString text, const QList<std::pair<QString, QString>> &placeholders);

} // namespace LanguageAPI
} // namespace brevastol
