/*
 * Reads and writes the default style of each kind and the caption style in the styles document,
 * and clears looks typed into objects in the forms document. Both setters copy the whole sheet,
 * change the copy and hand it back through set, so a change arrives as one new sheet. Status
 * combines the stored defaults with a StyleUsage that the caller counts beforehand, so a stale
 * usage gives a stale status. Only followStyle touches the forms and the undo history.
 */
#include "projecteditors/StyleDefaultsEditing.h"

#include "Support/RuntimeText.h"
#include "projecteditors/StyleUsage.h"
#include "workspace/FormsDocument.h"
#include "workspace/StylesDocument.h"
#include "workspace/UndoHistory.h"

#include <algorithm>

namespace brevastol {

StyleDefaultsEditing::StyleDefaultsEditing(StylesDocument &styles, FormsDocument &forms, UndoHistory &undo)
    : m_styles(styles), m_forms(forms), m_undo(undo)
{
}

std::optional<QUuid> StyleDefaultsEditing::defaultStyle(FormObjectKind kind) const
{
    const QMap<QString, QUuid> &defaults = m_styles.value().kindDefaults;
    const auto entry = defaults.constFind(kind.rawValue());
    // A stored ID is returned without a check that the sheet still has that style.
    return entry == defaults.cend() ? std::nullopt : std::optional(*entry);
}

void StyleDefaultsEditing::setDefaultStyle(FormObjectKind kind, const std::optional<QUuid> &styleID)
{
    StyleSheet sheet = m_styles.value();
    sheet.setDefaultStyle(styleID, kind);
    m_styles.set(std::move(sheet));
}

std::optional<QUuid> StyleDefaultsEditing::captionStyle() const
{
    return m_styles.value().captionStyleID;
}

void StyleDefaultsEditing::setCaptionStyle(const std::optional<QUuid> &styleID)
{
    StyleSheet sheet = m_styles.value();
    sheet.captionStyleID = styleID;
    m_styles.set(std::move(sheet));
}

StyleDefaultsEditing::Status StyleDefaultsEditing::status(FormObjectKind kind, const StyleUsage &usage) const
{
    // Without a default there is nothing to follow, so three objects set by hand still give
    // nothing here.
    if (!m_styles.value().kindDefaults.contains(kind.rawValue()))
        return Status::nothing;
    // Tested before the object count: of five objects with two set by hand, the answer is
    // setByHand, not allFollowing.
    if (usage.handSetCount(kind) > 0)
        return Status::setByHand;
    return usage.objectCount(kind) > 0 ? Status::allFollowing : Status::nothing;
}

void StyleDefaultsEditing::followStyle(FormObjectKind kind)
{
    // The names are copied before the loop because update changes the document while it runs;
    // sorting fixes the order of the updates.
    QStringList names = m_forms.value().keys();
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const QList<FormObject> &objects = m_forms.value().value(name).objects;
        const bool handSet = std::any_of(objects.cbegin(), objects.cend(), [kind](const FormObject &object) {
            return object.kind == kind && object.settings.hasOwnAppearance();
        });
        // A form with no typed look is neither recorded nor updated, so when no form has one, no
        // undo step appears.
        if (!handSet)
            continue;
        // The first form records the step; the others find the same label on top.
        m_undo.record(undoLabel());
        m_forms.update(name, [kind](FormDefinition &form) {
            for (FormObject &object : form.objects) {
                if (object.kind == kind)
                    object.settings.clearAppearance();
            }
        });
    }
}

QString StyleDefaultsEditing::countText(int count)
{
    return count == 0 ? QStringLiteral("—") : QString::number(count);
}

QString StyleDefaultsEditing::countHelp(int count)
{
    // Zero takes the plural too: "0 objects in this project".
    return count == 1 ? T(QStringLiteral("1 object in this project"))
                      : T(QStringLiteral("%@ objects in this project"), count);
}

QString StyleDefaultsEditing::handSetTitle(int count)
{
    return T(QStringLiteral("%@ set by hand"), count);
}

QString StyleDefaultsEditing::handSetHelp(int count)
{
    return T(QStringLiteral("These %@ carry their own size or color, so the style cannot reach them. Click to let it."),
             count);
}

} // namespace brevastol
