#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/FormEvent.h"
#include "inspector/InspectorGroup.h"
#include "inspector/ScriptAction.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace brevastol {

class ProjectWorkspace;

// What the form object inspector shows and does, without its widgets. It edits one form,
// named, of the workspace; it keeps no copy of the form and no reference into the forms,
// so every read finds the form (and the object, by id) afresh and every write goes to the
// workspace by name and id. A missing form or object reads as absent and writes nothing.
//
// The group builders return shells (InspectorGroup without bodies): ids, titles, accents,
// essences, default expansion and help. FormObjectInspector adds the bodies.
class FormObjectInspectorModel {
public:
    // One script row of the Behavior groups: an event of the form or of an object.
    struct EventRow {
        FormEvent event;
        // The file inside the form's folder ("form.onOpen.js", "saveButton.onClick.js").
        QString file;
        bool hasCode = false;
        // The event's script may stop what is happening by returning false.
        bool mayRefuse = false;

        bool operator==(const EventRow &) const = default;
    };
    struct ScriptActionRow {
        ScriptAction action;
        bool hasCode = false;
        // The file, followed by " — not written yet" while the script has no code.
        QString detail;

        bool operator==(const ScriptActionRow &) const = default;
    };
    // The id of every group the inspector shows, with whether it starts expanded.
    static QList<std::pair<QString, bool>> groupDefaults();

    FormObjectInspectorModel(ProjectWorkspace &workspace, QString formName);

    ProjectWorkspace &workspace() const { return m_workspace; }
    const QString &formName() const { return m_formName; }
    void setFormName(const QString &formName) { m_formName = formName; }

    // Null while the workspace has no form of the name.
    const FormDefinition *form() const;
    // The first object of the form with the id; none for an id that matches no object.
    std::optional<FormObject> object(const std::optional<QString> &id) const;

    // --- Groups

    QList<InspectorGroup> formGroups() const;
    QList<InspectorGroup> objectGroups(const FormObject &object) const;
    InspectorGroup contentGroup(const FormObject &object) const;
    std::optional<InspectorGroup> kindGroup(const FormObject &object) const;
    InspectorGroup appearanceGroup(const FormObject &object) const;
    InspectorGroup layoutGroup(const FormObject &object) const;
    InspectorGroup behaviorGroup(const FormObject &object) const;

    // Sizes and positions as whole numbers, the fraction dropped; a value that is no
    // finite number, or lies beyond what a whole number holds, is brought to the nearest
    // end first (not a number reads 0).
    static qint64 wholeNumber(double value);
    static QString windowEssence(const FormDefinition &form);
    static QString layoutEssence(const FormObject &object);
    // "1 of 3 scripted", "3 events", "hidden", "disabled", joined by " · ".
    static QString behaviorEssence(int scripted, int candidates, bool isVisible, bool isEnabled);
    // The name of the appearance group's header button while the object has appearance
    // of its own ("Use System" or "Follow ‹style›"); none without.
    std::optional<QString> appearanceAccessoryTitle(const FormObject &object) const;

    // --- Scripts

    static QString formEventFile(FormEvent event);
    static QString objectEventFile(const QString &objectName, FormEvent event);
    static QList<ScriptAction> scriptActions(const FormObject &object);
    QList<EventRow> formEventRows() const;
    QList<EventRow> objectEventRows(const FormObject &object) const;
    QList<ScriptActionRow> scriptActionRows(const FormObject &object) const;
    // Creates a missing event script from its starter code, and opens it.
    void openEventScript(FormEvent event, const std::optional<QString> &objectName);
    // Opens the action's script, also one that does not exist yet.
    void openScriptAction(const ScriptAction &action);

    // --- Object header

    // How scripts reach the object: "form." and its name, exactly as stored.
    static QString codePath(const FormObject &object);

    // --- Writing

    // The change goes to the form's object with the id; nothing happens without one.
    void updateObject(const QString &id, const std::function<void(FormObject &)> &change);
    // Clears the object's seven appearance settings (no undo step).
    void clearAppearance(const QString &id);
    // The date group's one switch (no undo step).
    void setIncludesTime(const QString &id, bool includesTime);
    // Asks the form designer to select the object and bring it into view.
    void revealObject(const FormObject &object);
    // "Duplicate" and "Delete" of the form view; each is an undo step of the workspace.
    void duplicateForm();
    void deleteForm();

    // --- Symbol targets: the object's own symbol, or "page:N" for page N of a tab object

    // The page index of a "page:N" target with N a whole decimal number; none otherwise.
    static std::optional<qsizetype> symbolPage(const QString &target);
    std::optional<QString> symbolName(const QString &objectID, const QString &target) const;
    // Stores the symbol in the target; an index outside the pages changes nothing.
    void setSymbolName(const QString &objectID, const QString &target, const std::optional<QString> &name);

private:
    ProjectWorkspace &m_workspace;
    QString m_formName;
};

} // namespace brevastol
