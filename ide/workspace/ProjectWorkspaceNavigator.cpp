/*
 * Keeps the navigator's layout, groupings, folders and group expansion in the project's JSON text,
 * and reads them back. A setter on the workspace reaches the navigator state, whose callback runs
 * storeNavigatorSettings, which rebuilds the whole text and marks the project edited. Restoring
 * runs the other way through the same setters, so the restoring flag has to be up meanwhile.
 * Folder and group edits work on a copy of the current map or set and hand it back whole.
 */
#include "workspace/NavigatorSettings.h"

#include "Project/BrevastolProject.h"
#include "workspace/ProjectWorkspace.h"

#include <algorithm>

namespace brevastol {

namespace {

// QSet has no stable iteration order, so the groups are sorted before they are written. The same
// set then gives the same text from one save to the next.
QStringList sorted(const QSet<QString> &texts)
{
    QStringList list(texts.cbegin(), texts.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

QString ProjectWorkspace::trimmedOfSpaces(const QString &text)
{
    // A tab is a control character, not a space separator, so it needs its own test. Line breaks
    // are not trimmed: for a space, a tab, "Sales", a space and a newline, begin stops at 2 and
    // end stays at 9, which keeps the last space and the newline.
    const auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

void ProjectWorkspace::storeNavigatorSettings()
{
    if (isRestoring())
        return;
    NavigatorSettings settings;
    settings.layout = navigatorLayout();
    settings.tableGrouping = tableGrouping();
    settings.formGrouping = formGrouping();
    settings.reportGrouping = reportGrouping();
    settings.tableFolders = tableFolders();
    settings.formFolders = formFolders();
    settings.reportFolders = reportFolders();
    settings.collapsedGroups = sorted(collapsedGroups());
    settings.expandedGroups = sorted(expandedGroups());
    try {
        m_project->navigatorSettingsJSON = settings.jsonText();
    } catch (const std::exception &) {
        // The project's save writes no empty text, and the next change writes a whole one.
        m_project->navigatorSettingsJSON.clear();
    }
    markProjectEdited();
}

void ProjectWorkspace::restoreNavigatorSettings()
{
    NavigatorSettings settings;
    try {
        settings = NavigatorSettings::fromJSON(m_project->navigatorSettingsJSON.toUtf8());
    } catch (const BrevastolError &) {
        // A project without the file, or with one it cannot use, starts with the defaults.
        return;
    }
    // The setters below end in storeNavigatorSettings. Without the flag the first of them would
    // overwrite the project's text with a half-restored mix and mark a freshly opened project
    // edited.
    setIsRestoring(true);
    setNavigatorLayout(settings.layout);
    setTableGrouping(settings.tableGrouping);
    setFormGrouping(settings.formGrouping);
    setReportGrouping(settings.reportGrouping);
    setTableFolders(settings.tableFolders);
    setFormFolders(settings.formFolders);
    setReportFolders(settings.reportFolders);
    setCollapsedGroups(QSet<QString>(settings.collapsedGroups.cbegin(), settings.collapsedGroups.cend()));
    const QStringList expanded = settings.expandedGroups.value_or(QStringList());
    setExpandedGroups(QSet<QString>(expanded.cbegin(), expanded.cend()));
    setIsRestoring(false);
}

const QMap<QString, QString> &ProjectWorkspace::folders(FormFiling::Kind kind) const
{
    switch (kind) {
    case FormFiling::Kind::table: return tableFolders();
    case FormFiling::Kind::form: return formFolders();
    case FormFiling::Kind::report: break;
    }
    return reportFolders();
}

void ProjectWorkspace::assignFolder(const QString &folder, const QString &to, FormFiling::Kind kind)
{
    const QString name = trimmedOfSpaces(folder);
    QMap<QString, QString> assigned = folders(kind);
    // A folder name of nothing but spaces takes the item out of the map, so an item without a
    // folder has no entry rather than an empty one.
    if (name.isEmpty())
        assigned.remove(to);
    else
        assigned.insert(to, name);
    // Each setter stores the settings, changed or not.
    switch (kind) {
    case FormFiling::Kind::table: setTableFolders(std::move(assigned)); break;
    case FormFiling::Kind::form: setFormFolders(std::move(assigned)); break;
    case FormFiling::Kind::report: setReportFolders(std::move(assigned)); break;
    }
}

bool ProjectWorkspace::groupExpansion(const QString &group, bool expandedByDefault) const
{
    // An explicit expansion wins over the default and over the collapsed set. A group in neither
    // set follows expandedByDefault.
    if (expandedGroups().contains(group))
        return true;
    return expandedByDefault && !collapsedGroups().contains(group);
}

void ProjectWorkspace::setGroupExpansion(const QString &group, bool expandedByDefault, bool expanded)
{
    Q_UNUSED(expandedByDefault);
    // The local copy hides the getter of the same name, even in its own initializer, so this-> is
    // needed. Both sets are changed together to keep a group out of one when it enters the other.
    QSet<QString> expandedGroups = this->expandedGroups();
    QSet<QString> collapsedGroups = this->collapsedGroups();
    if (expanded) {
        expandedGroups.insert(group);
        collapsedGroups.remove(group);
    } else {
        expandedGroups.remove(group);
        collapsedGroups.insert(group);
    }
    setExpandedGroups(std::move(expandedGroups));
    setCollapsedGroups(std::move(collapsedGroups));
}

bool ProjectWorkspace::groupExpansion(const QString &group) const
{
    return !collapsedGroups().contains(group);
}

void ProjectWorkspace::setGroupExpansion(const QString &group, bool expanded)
{
    QSet<QString> collapsedGroups = this->collapsedGroups();
    if (expanded)
        collapsedGroups.remove(group);
    else
        collapsedGroups.insert(group);
    setCollapsedGroups(std::move(collapsedGroups));
}

void ProjectWorkspace::showNavigatorSection(NavigatorSection section)
{
    setShowsSchema(section == NavigatorSection::schema);
    setShowsForms(section == NavigatorSection::forms);
    setShowsReports(section == NavigatorSection::reports);
    setShowsScripts(section == NavigatorSection::scripts);
}

} // namespace brevastol
