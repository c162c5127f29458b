#include "Scripting/Intelligence/TranslationDriver.h"

#include "Scripting/Intelligence/LanguageRecognizer.h"

namespace brevastol::TranslationDriver {

QString rawValue(Status status)
{
    switch (status) {
    case Status::ready:
        return QStringLiteral("ready");
    case Status::needsDownload:
        return QStringLiteral("needsDownload");
    case Status::unsupported:
        break;
    }
    return QStringLiteral("unsupported");
}

std::optional<Status> status(const QString &, const QString &)
{
    // No translation service and no language packs exist on this system.
    return Status::unsupported;
}

Result translate(const QStringList &texts, const std::optional<QString> &source, const QString &target)
{
    QString from;
    if (source) {
        from = *source;
    } else {
        const std::optional<QString> recognised = LanguageRecognizer::dominantLanguage(texts.join(QLatin1Char('\n')));
        if (!recognised)
            return BrevastolError(QStringLiteral("The text is too short to recognize its language — say it explicitly: language.translate(text, { from: \"de\", to: \"%@\" })."), {target});
        from = *recognised;
    }
    // Only a pair the service has installed could go further; here none is.
    return BrevastolError(QStringLiteral("The system cannot translate %@→%@."), {from, target});
}

} // namespace brevastol::TranslationDriver
