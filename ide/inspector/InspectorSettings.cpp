/*
 * Reads and writes the inspector's choices straight through the user defaults, holding no copy.
 * Setters store first and emit afterwards, so a slot that reads back sees the new value. Readers
 * fall back to a default when the stored value is unusable.
 */
#include "inspector/InspectorSettings.h"

#include "workspace/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

QString expandedKey(const QString &groupID)
{
    return UserDefaults::key(InspectorSettings::expandedKeyPrefix + groupID);
}

} // namespace

InspectorSettings &InspectorSettings::shared()
{
    // Created on first use and never deleted, so it stays valid for widgets destroyed late in the
    // program's exit.
    static InspectorSettings *settings = new InspectorSettings;
    return *settings;
}

double InspectorSettings::storedWidth() const
{
    bool isNumber = false;
    const double width = UserDefaults::standard()->value(widthKey).toDouble(&isNumber);
    return isNumber && std::isfinite(width) ? width : defaultWidth;
}

void InspectorSettings::setStoredWidth(double width)
{
    // Compared with the effective width: while nothing is stored, setting 300 writes and announces
    // nothing.
    if (!std::isfinite(width) || width == storedWidth())
        return;
    UserDefaults::standard()->setValue(widthKey, width);
    emit widthChanged();
}

double InspectorSettings::shownWidth(double stored)
{
    // 700 is shown as 620, and 100 as 240.
    return std::max(std::min(stored, maximumWidth), minimumWidth);
}

int InspectorSettings::shownWidth() const
{
    return int(std::lround(shownWidth(storedWidth())));
}

double InspectorSettings::draggedWidth(double startWidth, double translation)
{
    // From 300, a drag of -50 gives 350; one of 100 would give 200 and stops at 240.
    return shownWidth(startWidth - translation);
}

bool InspectorSettings::isExpanded(const QString &groupID, bool defaultExpanded) const
{
    const QVariant stored = UserDefaults::standard()->value(expandedKey(groupID));
    if (!stored.isValid())
        return defaultExpanded;
    // QSettings' text files give the Boolean back as text.
    const QString text = stored.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return defaultExpanded;
}

void InspectorSettings::setExpanded(const QString &groupID, bool expanded)
{
    UserDefaults::standard()->setValue(expandedKey(groupID), expanded);
    emit expansionChanged(groupID);
}

void InspectorSettings::toggleExpanded(const QString &groupID, bool defaultExpanded)
{
    setExpanded(groupID, !isExpanded(groupID, defaultExpanded));
}

} // namespace brevastol

#include "moc_InspectorSettings.cpp"
