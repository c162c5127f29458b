#pragma once

#include "FormModel/FormObjectKind.h"
#include "FormModel/Look/StyleSheet.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

class FormsDocument;
class StylesDocument;
class UndoHistory;
struct StyleUsage;

// The defaults half of the styles tab without its widgets: each styleable kind's default
// style, the caption style, and clearing the looks typed into objects that keep a kind's
// default out. Defaults and the caption style record no undo step (undo does not hold the
// sheet); clearing typed looks changes forms and is one undo step.
class StyleDefaultsEditing {
public:
    // What stands after a kind row's picker.
    enum class Status { nothing, setByHand, allFollowing };

    StyleDefaultsEditing(StylesDocument &styles, FormsDocument &forms, UndoHistory &undo);

    std::optional<QUuid> defaultStyle(FormObjectKind kind) const;
    // None removes the kind's entry; nothing changes when the choice is the stored one.
    void setDefaultStyle(FormObjectKind kind, const std::optional<QUuid> &styleID);
    std::optional<QUuid> captionStyle() const;
    void setCaptionStyle(const std::optional<QUuid> &styleID);

    // An entry counts as a default even when it names no style any more.
    Status status(FormObjectKind kind, const StyleUsage &usage) const;
    // Clears the typed looks of every object of the kind in every form that has one, as
    // one undo step "Follow the style"; chosen styles and other settings stay.
    void followStyle(FormObjectKind kind);

    static QString undoLabel() { return QStringLiteral("Follow the style"); }
    // "—" for none, else the number.
    static QString countText(int count);
    static QString countHelp(int count);
    static QString handSetTitle(int count);
    static QString handSetHelp(int count);

private:
    StylesDocument &m_styles;
    FormsDocument &m_forms;
    UndoHistory &m_undo;
};

} // namespace brevastol
