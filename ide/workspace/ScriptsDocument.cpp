/*
 * Keeps script sources in two documents that share one base and differ in undo scope, path prefix
 * and the project map they exchange. The base turns a key into a script path by putting the prefix
 * before it.
 */
#include "workspace/ScriptsDocument.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

ScriptsDocument::ScriptsDocument(QString kind, UndoScope undoScope, QString pathPrefix, QMap<QString, QString> scripts)
    : MapDocument(std::move(kind), undoScope, std::move(scripts)), m_pathPrefix(std::move(pathPrefix))
{
}

// The prefix is empty because these keys are full script paths already.
FormScriptsDocument::FormScriptsDocument(QMap<QString, QString> scripts)
    : ScriptsDocument(kindName(), UndoScope::design, {}, std::move(scripts))
{
}

void FormScriptsDocument::writeInto(BrevastolProject &project) const
{
    project.formScripts = value();
}

void FormScriptsDocument::takeFrom(const BrevastolProject &project)
{
    set(project.formScripts);
}

// Keys are bare file names here, so "app.onStart.js" gets the path "app/app.onStart.js".
ApplicationScriptsDocument::ApplicationScriptsDocument(QMap<QString, QString> scripts)
    : ScriptsDocument(kindName(), UndoScope::application, pathPrefix(), std::move(scripts))
{
}

void ApplicationScriptsDocument::writeInto(BrevastolProject &project) const
{
    project.applicationScripts = value();
}

void ApplicationScriptsDocument::takeFrom(const BrevastolProject &project)
{
    set(project.applicationScripts);
}

} // namespace brevastol
