#pragma once

#include "shell/FolderPanel.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

struct NewProjectRequest;

// What the new-project sheet edits: the way the project is made, and its name and bundle
// identifier. The identifier follows the name until the developer types one of their own;
// the name follows the way (and the example chosen) until the developer types one of theirs.
// A plain value, so that every rule of the sheet can be tried without a window.
struct NewProjectNaming {
    // In the order the sheet lists them.
    enum class Way { empty, example, described };

    static QList<Way> allWays();
    static QString rawValue(Way way);
    static QString title(Way way);
    static QString symbol(Way way);
    static QString subtitle(Way way);

    // The identifier every proposal is made of, for a name under the placeholder organisation.
    static QString derivedIdentifier(const QString &name);

    // The name the request came with: what the empty and the described ways propose.
    QString suggestedName;
    Way way = Way::empty;
    // The example chosen last: what the example way proposes.
    QString exampleName;
    QString name;
    QString identifier;

    // The sheet's start for a request, on the empty way, with the example it preselects.
    static NewProjectNaming from(const NewProjectRequest &request, const QString &exampleName);

    // The developer typed `text` in the Name field.
    void typeName(const QString &text);
    // Another way, and with it maybe another example; a name of the developer's own stays.
    void choose(Way way, const std::optional<QString> &exampleName);

    // Not blank, and not a path: a name may not hold "/". Used as typed everywhere else.
    bool hasUsableName() const;
    bool hasValidIdentifier() const;
    // The main button is enabled.
    bool canGoOn() const { return hasUsableName() && hasValidIdentifier(); }
    // "Continue…" for the described way, which asks for no folder; "Choose Location…" otherwise.
    QString mainButtonTitle() const;
    // The folder panel that asks where "‹name›.brevastol" should be created, with its
    // button "Create Here"; the assistant window asks the same.
    static FolderPanelRequest locationPanel(const QString &name);

    bool operator==(const NewProjectNaming &) const = default;
};

} // namespace brevastol
