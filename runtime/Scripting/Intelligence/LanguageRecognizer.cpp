#include "Scripting/Intelligence/LanguageRecognizer.h"

#include <cstdio>
// The recognizer's public header uses FILE without including its header.
#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <QByteArray>

#include <algorithm>
#include <climits>

namespace brevastol::LanguageRecognizer {

std::optional<QString> dominantLanguage(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    CLD2::CLDHints hints = {nullptr, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    CLD2::Language top[3];
    int percent[3];
    double normalizedScore[3];
    int textBytes = 0;
    bool reliable = false;
    int validPrefix = 0;
    // Scripts ask about short texts too ("Guten Tag"), which the recognizer otherwise
    // leaves unknown; a best-effort answer is what a caller of detect expects.
    const CLD2::Language language = CLD2::ExtDetectLanguageSummaryCheckUTF8(
        bytes.constData(), int(std::min<qsizetype>(bytes.size(), INT_MAX)), true, &hints,
        CLD2::kCLDFlagBestEffort, top, percent, normalizedScore, nullptr, &textBytes, &reliable, &validPrefix);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return std::nullopt;
    const char *code = CLD2::LanguageCode(language);
    const QString answer = code ? QString::fromLatin1(code) : QString();
    // "xx-Latn" and its kind name only a writing system: the language itself is unknown.
    if (answer.isEmpty() || answer.startsWith(QLatin1String("xx-")))
        return std::nullopt;
    return answer;
}

} // namespace brevastol::LanguageRecognizer
