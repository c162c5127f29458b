#pragma once

#include "FormModel/Look/FormBackground.h"
#include "inspector/FormObjectInspector.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// The form's Background group: the system's background or one of the form's own, its
// colours and direction, the project's palette of four tiles and the line that tells
// whether the form reads as light or dark. The palette is the project's, kept in its
// settings, so its edits record no undo step; choosing "System" or "Custom" and applying
// a tile change the form and do, all under one label.
class FormBackgroundGroup {
public:
    static constexpr qsizetype slotCount = 4;

    static QString undoLabel();
    // What "Custom" gives the form: the palette's first entry, else the first built-in
    // background, else none.
    static std::optional<FormBackground> customBackground(const QList<FormBackground> &palette);
    // The four slots from the left: the palette's entry, or none for an empty slot.
    static QList<std::optional<FormBackground>> slotsShown(const QList<FormBackground> &palette);
    // The palette after saving, replacing or removing; a slot that holds no entry leaves it
    // as it is.
    static QList<FormBackground> saved(QList<FormBackground> palette, const FormBackground &background);
    static QList<FormBackground> replaced(QList<FormBackground> palette, qsizetype slot, const FormBackground &background);
    static QList<FormBackground> removed(QList<FormBackground> palette, qsizetype slot);
    // The sentence under the colours, and the symbol beside it.
    static QString lightnessLine(const FormBackground &background);
    static QString lightnessSymbol(const FormBackground &background);

    // --- Writing, by the form's name

    // "System" (false) or "Custom" (true); an undo step. Choosing what the form already
    // has changes nothing.
    static void choose(ProjectWorkspace &workspace, const QString &formName, bool custom);
    // An undo step.
    static void apply(ProjectWorkspace &workspace, const QString &formName, const FormBackground &entry);
    // The form's background into the palette; nothing while the form has none.
    static void save(ProjectWorkspace &workspace, const QString &formName);
    static void replace(ProjectWorkspace &workspace, const QString &formName, qsizetype slot);
    static void remove(ProjectWorkspace &workspace, qsizetype slot);
    // One field of the form's present background; no undo step, nothing without one.
    static void change(ProjectWorkspace &workspace, const QString &formName,
                       const std::function<void(FormBackground &)> &change);

    // Fills the "form.background" group's body.
    static void addBody(InspectorGroup &group, const FormObjectInspector::BodyContext &context);
};

} // namespace brevastol
