#pragma once

#include <QString>
#include <optional>

namespace brevastol {

// Which language a text is written in, from the language recognizer built into the
// runtime (CLD2), without a network.
namespace LanguageRecognizer {

// The code of the text's dominant language ("de", "en", "zh-Hant" …), or none when the
// text has no recognisable language (empty, digits, punctuation).
std::optional<QString> dominantLanguage(const QString &text);

} // namespace LanguageRecognizer
} // namespace brevastol
