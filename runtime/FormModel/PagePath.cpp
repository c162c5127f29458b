/*
 * Splits a page text into its two names and joins them again; only the page name can contain a
 * slash.
 */
#include "FormModel/PagePath.h"

#include <QStringList>

namespace brevastol {

std::optional<PagePath> PagePath::parse(const QString &text)
{
    // Doubled slashes collapse too: "Tabs//a" reads like "Tabs/a".
    QStringList pieces = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    PagePath path;
    path.tabsName = pieces.takeFirst();
    path.pageName = pieces.join(QLatin1Char('/'));
    return path;
}

QString PagePath::key(const QString &tabsName, const QString &pageName)
{
    return tabsName + QLatin1Char('/') + pageName;
}

} // namespace brevastol
