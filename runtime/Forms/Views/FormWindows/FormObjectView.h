#pragma once

#include "Forms/Controls/CaptionLayout.h"
#include "Forms/FormWindows/FormValue.h"
#include "FormModel/FormEvent.h"
#include "FormModel/FormObject.h"
#include "FormModel/Look/ObjectStyle.h"
#include "Forms/FormWindows/ValueBindings.h"
#include "Schema/Field.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
class CaptionLine;
class FormControl;
class FormInstance;
class ProblemBubble;
class ProblemMark;
class StyledFrame;

// The view of one object in a form window: the control that the object's kind calls for,
// framed the same way for every kind: the resolved look, the caption with its required
// mark, the red problem mark and the bubble that explains it. Every event of the object
// leaves through dispatch().
//
// The renderer makes one per shown object, sets its frame and tells it when something of
// its object's state changed; the view then refreshes only what that change concerns.
class FormObjectView : public QWidget {
    Q_OBJECT
public:
    // The controls of one window share `focusGuard` (one is made when none is given).
    FormObjectView(FormObject object, FormInstance &instance, ApplicationRuntime &runtime, bool dispatchesEvents,
                   QWidget *parent = nullptr, std::shared_ptr<ValueBindings::FocusGuard> focusGuard = nullptr);
    ~FormObjectView() override;

    const FormObject &object() const { return m_object; }
    FormInstance &instance() const { return m_instance; }
    ApplicationRuntime &runtime() const { return m_runtime; }
    bool dispatchesEvents() const { return m_dispatchesEvents; }

    // The object's look: a style a script chose in this window wins, attribute by
    // attribute, over the object's own settings, its chosen style and its kind's default.
    ObjectStyle style() const;
    CaptionLayout captionLayout() const;
    FormControl *control() const { return m_control; }
    // None when the object shows no caption.
    CaptionLine *captionLine() const { return m_caption; }
    ProblemMark *problemMark() const;
    // While open: the bubble that shows the object's problem.
    ProblemBubble *bubble() const;
    bool showsBubble() const;

    // The object's value as the controls read and write it.
    ValueBindings &bindings() const { return *m_bindings; }
    // While the view is being taken down, its control's focus leaving is no user's doing.
    bool isGoing() const { return m_isGoing; }

    // --- The object's value as text
    // The field the object's binding reaches; none without one.
    std::optional<Field> boundField() const;
    bool isMoney() const;
    std::optional<qint64> boundFieldScale() const;
    QString displayedText() const;
    std::optional<QString> displayedTextOrNil() const;
    QString formattedNumber() const;

    // One event of the object. Nothing while the window does not dispatch events;
    // onClose, onBeforeSave and onValidate run at once, every other one after the
    // interface event at hand.
    void dispatch(FormEvent event, const std::optional<FormValue> &value = std::nullopt);

    // --- What the renderer passes on from the window's state
    void valueChanged();
    void problemChanged();
    void styleChanged();
    void requirementChanged();
    // A script asked for the cursor in some object; only the named one acts.
    void focusRequested();
    // Every entry of the state may have changed.
    void stateReplaced();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The control for the object's kind; one branch per kind.
    FormControl *makeControl();
    FormControl *placeholder();
    FormControl *timerFace();
    void layOut();
    void updateMark();
    void openBubble();
    void closeBubble();
    std::optional<QString> problem() const;

    FormObject m_object;
    FormInstance &m_instance;
    ApplicationRuntime &m_runtime;
    bool m_dispatchesEvents = false;
    std::unique_ptr<ValueBindings> m_bindings;
    StyledFrame *m_styled = nullptr;
    CaptionLine *m_caption = nullptr;
    FormControl *m_control = nullptr;
    // Lies over the object in the renderer, so it can reach outside the object's frame.
    QPointer<ProblemMark> m_mark;
    QPointer<ProblemBubble> m_bubble;
    FormValue m_shownValue;
    bool m_isGoing = false;
};

} // namespace brevastol
