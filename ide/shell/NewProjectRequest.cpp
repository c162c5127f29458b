/*
 * Fills a new project request with a fresh id, the standard name and an identifier that
 * ProjectSettings derives from that name.
 */
#include "shell/NewProjectRequest.h"

#include "Project/ProjectSettings.h"

namespace brevastol {

NewProjectRequest NewProjectRequest::standard()
{
    return {QUuid::createUuid(), standardName, suggestedBundleIdentifier(standardName)};
}

QString NewProjectRequest::suggestedBundleIdentifier(const QString &forName)
{
    return ProjectSettings::suggestedBundleIdentifier(forName, placeholderOrganization);
}

} // namespace brevastol
