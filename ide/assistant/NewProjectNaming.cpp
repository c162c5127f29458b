/*
 * Holds the rules that tie a proposed project name to its bundle identifier, with no widgets
 * involved. Nothing records that the developer has typed something: this is worked out afresh each
 * time, by comparing the current name and identifier with what would have been proposed. typeName
 * and choose therefore compare the old values before they store new ones.
 */
#include "assistant/NewProjectNaming.h"

#include "Project/BrevastolProject.h"
#include "Project/ProjectSettings.h"
#include "shell/NewProjectRequest.h"

namespace brevastol {

QList<NewProjectNaming::Way> NewProjectNaming::allWays()
{
    // NewProjectSheet uses positions in this list as indexes into its rows and detail pages, so a
    // new order here needs the same order in makeDetails.
    return {Way::empty, Way::example, Way::described};
}

QString NewProjectNaming::rawValue(Way way)
{
    switch (way) {
    case Way::empty: return QStringLiteral("empty");
    case Way::example: return QStringLiteral("example");
    case Way::described: break;
    }
    return QStringLiteral("described");
}

QString NewProjectNaming::title(Way way)
{
    switch (way) {
    case Way::empty: return QStringLiteral("Empty");
    case Way::example: return QStringLiteral("From an example");
    case Way::described: break;
    }
    return QStringLiteral("Describe it");
}

QString NewProjectNaming::symbol(Way way)
{
    switch (way) {
    case Way::empty: return QStringLiteral("doc");
    case Way::example: return QStringLiteral("shippingbox");
    case Way::described: break;
    }
    return QStringLiteral("sparkles");
}

QString NewProjectNaming::subtitle(Way way)
{
    switch (way) {
    case Way::empty: return QStringLiteral("One window, no table yet, and it runs straight away.");
    case Way::example: return QStringLiteral("A finished project with its data — open it and take it apart.");
    case Way::described: break;
    }
    return QStringLiteral("Say what the business does; a model proposes the data model.");
}

QString NewProjectNaming::derivedIdentifier(const QString &name)
{
    return NewProjectRequest::suggestedBundleIdentifier(name);
}

NewProjectNaming NewProjectNaming::from(const NewProjectRequest &request, const QString &exampleName)
{
    return {request.name, Way::empty, exampleName, request.name, request.bundleIdentifier};
}

void NewProjectNaming::typeName(const QString &text)
{
    // Compared while name still holds the old text. With the identifier derived from "Shop",
    // typing "Shops" moves it along; one edited by hand no longer matches and stays.
    if (identifier == derivedIdentifier(name))
        identifier = derivedIdentifier(text);
    name = text;
}

void NewProjectNaming::choose(Way chosen, const std::optional<QString> &example)
{
    // Must be settled before exampleName changes: going from example "A" to "B" with the name "A",
    // a later test would take "A" for the developer's own and keep it.
    const bool isOwnName = name != suggestedName && name != exampleName;
    way = chosen;
    if (example)
        exampleName = *example;
    if (isOwnName)
        return;
    const QString proposed = way == Way::example ? exampleName : suggestedName;
    if (identifier == derivedIdentifier(name))
        identifier = derivedIdentifier(proposed);
    name = proposed;
}

bool NewProjectNaming::hasUsableName() const
{
    qsizetype start = 0;
    qsizetype end = name.size();
    // Only spaces and tabs count as blank, and the name itself is not trimmed: " a " passes as it
    // stands, while " " and "a/b" do not.
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && isBlank(name.at(start)))
        ++start;
    while (end > start && isBlank(name.at(end - 1)))
        --end;
    return start < end && !name.contains(QLatin1Char('/'));
}

bool NewProjectNaming::hasValidIdentifier() const
{
    return ProjectSettings::isValidBundleIdentifier(identifier);
}

QString NewProjectNaming::mainButtonTitle() const
{
    return way == Way::described ? QStringLiteral("Continue…") : QStringLiteral("Choose Location…");
}

FolderPanelRequest NewProjectNaming::locationPanel(const QString &name)
{
    return {QStringLiteral("Where should “") + name + QLatin1Char('.') + BrevastolProject::fileExtension()
                + QStringLiteral("” be created?"),
            QStringLiteral("Create Here")};
}

} // namespace brevastol
