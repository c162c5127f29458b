#pragma once

#include "FormModel/FormObject.h"
#include "FormModel/Look/ObjectStyle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class FormObjectInspectorModel;

// What the Content, Layout, Appearance, Behavior and Pages groups of a selected object show
// and do, without their widgets. Every read finds the form and the object afresh through
// the inspector's model; every write goes through the workspace by the form's name and the
// object's id.
class ObjectGroupRules {
public:
    explicit ObjectGroupRules(FormObjectInspectorModel &model) : m_model(model) {}

    // --- Which rows a kind shows

    static bool showsBinding(FormObjectKind kind);
    // "Text", "Heading" (a card) or none.
    static std::optional<QString> textLabel(FormObjectKind kind);
    static bool showsCaption(FormObjectKind kind);
    // "Placeholder", "Second line" (a card) or none.
    static std::optional<QString> placeholderLabel(FormObjectKind kind);
    static bool showsSymbol(FormObjectKind kind);
    // "Visible" and "Enabled" with their note: every kind but the timer, which is never seen.
    static bool showsStateToggles(FormObjectKind kind);
    static bool showsRequirement(FormObjectKind kind);
    // The Return and Escape toggles: buttons only.
    static bool showsKeyboard(FormObjectKind kind);
    // "Border": boxes only.
    static bool showsBorder(FormObjectKind kind);
    static bool showsAlignment(FormObjectKind kind);
    static bool showsCorners(const FormObject &object);
    // "Behind", "Filled", "Color" or "Fill".
    static QString fillLabel(FormObjectKind kind);
    // The note of the kinds that paint their own background; none for the others.
    static std::optional<QString> fillNote(FormObjectKind kind);

    // --- Content

    // The paths "Shows" offers after "Nothing", in the order they are listed.
    QStringList bindingChoices(const FormObject &object) const;
    // The to-one relationship names of the form's bound table.
    QStringList belongsToChoices() const;
    // Empty text is stored as not set; any other text as typed.
    static std::optional<QString> storedText(const QString &typed);
    // The sentence that refuses the name for the object: empty, reserved, or another
    // object's name on the form; none when it may be taken (also its own current name).
    std::optional<QString> nameProblem(const QString &objectID, const QString &name) const;
    // Renames the object as one undo step "Rename ‹old›" that also holds the translations:
    // its name, its scripts, a tab object's page keys and its translations follow. Throws
    // the refusal's sentence; the object's own name again changes nothing.
    void renameObject(const QString &objectID, const QString &name);

    // --- Layout

    static QString anchorSentence(const Anchors &anchors);

    // --- Appearance

    // The look the object has without its own exceptions.
    ObjectStyle inheritedStyle(const FormObject &object) const;
    // The style that decides one of the four marked attributes; none when no style does.
    enum class LookField { fontSize, fontWeight, textColor, backgroundColor };
    std::optional<QString> decidingStyle(const FormObject &object, LookField field) const;
    static bool hasOwn(const FormObject &object, LookField field);
    // The first entry of the style menu: "None" or "‹default› (default)".
    QString noStyleTitle(const FormObject &object) const;
    double shownSize(const FormObject &object) const;
    FontWeight shownWeight(const FormObject &object) const;
    double shownCorners(const FormObject &object) const;
    // The colour "Custom" starts from.
    QString customStart(const FormObject &object, LookField field) const;

    void chooseStyle(const QString &objectID, const std::optional<QUuid> &styleID);
    void resetToStyle(const QString &objectID, LookField field);
    // A size typed into the field: above 0 is stored, 0 or less unsets it.
    void commitSize(const QString &objectID, double size);
    // A stepper step: clamped into 8…96.
    void stepSize(const QString &objectID, double size);
    void setWeight(const QString &objectID, FontWeight weight);
    void setColor(const QString &objectID, LookField field, const std::optional<QString> &hex);
    // Below 0 is stored as 0.
    void commitCorners(const QString &objectID, double radius);
    void setBorder(const QString &objectID, bool on);
    void setAlignment(const QString &objectID, ObjectAlignment alignment);

    // --- Behavior

    bool schemaRequires(const FormObject &object) const;
    // The first segment of "Required".
    QString automaticTitle(const FormObject &object) const;
    // Whether the orange note (the schema requires it, the form says "No") shows.
    bool warnsOptional(const FormObject &object) const;

    // Return (isDefault) or Escape: one step "Default Button" / "Cancel Button"; turning it
    // on takes the flag from every other object of the form.
    void setKeyButton(const QString &objectID, bool on, bool isDefault);

    // --- Pages

    // "page" and the first free number from the count of pages plus one.
    static QString nextPageName(const QList<TabPage> &pages);
    void addPage(const QString &objectID);
    void setPageTitle(const QString &objectID, qsizetype index, const QString &title);
    // One step "Remove Page"; the page's objects stay on the form itself.
    void removePage(const QString &objectID, qsizetype index);

private:
    FormObjectInspectorModel &m_model;
};

} // namespace brevastol
