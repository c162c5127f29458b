/*
 * Opens the per-user settings and turns free text into a single flat key.
 */
#include "workspace/UserDefaults.h"

namespace brevastol {

std::unique_ptr<QSettings> UserDefaults::standard()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brevastol"),
                                       QStringLiteral("Brevastol"));
}

QString UserDefaults::key(const QString &text)
{
    QString key = text;
    // The percent sign goes first, or the ones added below would be escaped again. "a/b%" becomes
    // "a%2Fb%25".
    key.replace(QLatin1Char('%'), QStringLiteral("%25"));
    key.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    key.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return key;
}

} // namespace brevastol
