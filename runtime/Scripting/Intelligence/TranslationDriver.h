#pragma once

#include "Support/BrevastolError.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace brevastol {

// The system's translation service behind language.canTranslate, language.translate
// and the translation filler of the development environment.
//
// This system has no translation service of its own, so every language pair answers
// "unsupported" and a translation fails with the sentence that says so; the questions
// are still asked in the order a service would need them (source language first), so
// callers see the same sentences for the same mistakes.
namespace TranslationDriver {

enum class Status { ready, needsDownload, unsupported };
QString rawValue(Status status);

// Whether the pair can be translated here; none when the system gave no answer in time.
std::optional<Status> status(const QString &source, const QString &target);

using Result = std::variant<QStringList, BrevastolError>;
// The texts translated in order, or the reason they were not; never throws. Without a
// source language the texts' own language is recognised first.
Result translate(const QStringList &texts, const std::optional<QString> &source, const QString &target);

} // namespace TranslationDriver
} // namespace brevastol
