/*
 * Builds the view of one form object and keeps it in step with the window's state. The constructor
 * nests a styled frame, an optional caption and the control chosen by kind, while the problem mark
 * becomes a sibling in the parent widget. Changes come in through the reaction methods, which read
 * the state again and refresh the part concerned; events go out through dispatch. The value last
 * shown is remembered, so a repeated notice of an equal value does nothing. The destructor deletes
 * the parts itself, because the control still needs the bindings while it goes.
 */
#include "Forms/Views/FormWindows/FormObjectView.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormEventDelivery.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/FormWindows/FormValidation.h"
#include "Forms/FormWindows/ValueDisplay.h"
#include "Forms/Views/Display/BoxControl.h"
#include "Forms/Views/Controls/ButtonControl.h"
#include "Forms/Views/Calendar/CalendarPlannerView.h"
#include "Forms/Views/Display/CaptionLine.h"
#include "Forms/Views/Display/CardControl.h"
#include "Forms/Views/Display/ChartHost.h"
#include "Forms/Views/Controls/CheckboxControl.h"
#include "Forms/Views/Controls/DateFieldControl.h"
#include "Forms/Views/Controls/EditableFocus.h"
#include "Forms/Views/Controls/FileWellControl.h"
#include "Forms/Views/Display/HostControl.h"
#include "Forms/Views/Display/ImageControl.h"
#include "Forms/Views/Display/LabelControl.h"
#include "Forms/Views/Lists/ListControl.h"
#include "Forms/Views/Controls/NumberFieldControl.h"
#include "Forms/Views/Display/PlaceholderControl.h"
#include "Forms/Views/Controls/PopupMenuControl.h"
#include "Forms/Views/Display/ProblemBubble.h"
#include "Forms/Views/Display/ProblemMark.h"
#include "Forms/Views/Display/ProgressControl.h"
#include "Forms/Views/Controls/RadioGroupControl.h"
#include "Forms/Views/RecordField/RecordFieldView.h"
#include "Forms/Views/Controls/SearchFieldControl.h"
#include "Forms/Views/Controls/SegmentedControl.h"
#include "Forms/Views/Display/SeparatorControl.h"
#include "Forms/Views/Controls/SliderControl.h"
#include "Forms/Views/Display/SparklineControl.h"
#include "Forms/Views/Controls/StepperControl.h"
#include "Forms/Views/Display/StyledFrame.h"
#include "Forms/Views/Display/TabsControl.h"
#include "Forms/Views/Controls/TextAreaControl.h"
#include "Forms/Views/Controls/TextEntryControl.h"
#include "Forms/Views/Display/TimerFace.h"

#include <QMouseEvent>

namespace brevastol {

namespace {

// A lock mark says who else is editing the record; the user's own edits leave it.
bool isLockMark(const QString &problem)
{
    // Only the start of the text tells a lock from other problems, so a lock message worded
    // differently would be cleared by valueChanged.
    return problem.startsWith(QStringLiteral("Being edited"));
}

// A single click anywhere in the control reports onClick.
class ClickReport : public QObject {
public:
    // As a child of the view, the filter outlives the control it watches, which the view's
    // destructor deletes first.
    explicit ClickReport(FormObjectView &view) : QObject(&view), m_view(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The press is taken, so that its release comes back here.
        if (event->type() == QEvent::MouseButtonPress) {
            event->accept();
            return true;
        }
        // Presses of every button are taken above, but only the left one reports a click. The
        // release itself still goes on to the control.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_view.dispatch(FormEvent::onClick);
        return QObject::eventFilter(watched, event);
    }

private:
    FormObjectView &m_view;
};

} // namespace

// The bindings are built from m_object, not from the parameter, which has been moved from by then.
// This relies on m_object being declared before m_bindings.
FormObjectView::FormObjectView(FormObject object, FormInstance &instance, ApplicationRuntime &runtime,
                               bool dispatchesEvents, QWidget *parent,
                               std::shared_ptr<ValueBindings::FocusGuard> focusGuard)
    : QWidget(parent), m_object(std::move(object)), m_instance(instance), m_runtime(runtime),
      m_dispatchesEvents(dispatchesEvents),
      m_bindings(std::make_unique<ValueBindings>(runtime, instance, m_object, dispatchesEvents, std::move(focusGuard)))
{
    setObjectName(m_object.name);
    m_styled = new StyledFrame(StyledText(style(), m_object.kind), nullptr, this);
    if (CaptionLayout::showsCaption(m_object)) {
        m_caption = new CaptionLine(*m_object.caption, m_runtime.styles.captionStyle().value_or(ObjectStyle()),
                                    m_styled);
    }
    // While makeControl runs, m_control is still null: a control's constructor can use the view's
    // object, state and bindings, but not control().
    m_control = makeControl();
    m_control->setParent(m_styled);
    // The first refresh waits until the control is complete, since a virtual call from the
    // FormControl constructor would not reach the subclass.
    m_control->refresh();
    requirementChanged();
    // The mark is a child of the parent, as a child of this view would be clipped to its frame. A
    // view without a parent has no mark, hence the tests of m_mark elsewhere.
    if (parent) {
        m_mark = new ProblemMark(parent);
        m_mark->hide();
    }
    // This is the value the control has just been refreshed with, so a first notice that brings
    // the same value is ignored.
    m_shownValue = m_instance.value(m_object.name);
}

FormObjectView::~FormObjectView()
{
    // The control goes while the bindings are still there: a focused field hears its
    // focus leave as it goes.
    m_isGoing = true;
    // Deleting the frame takes the caption and the control with it. Left to the QWidget
    // destructor, they would go only after m_bindings was destroyed. The mark and the bubble are
    // held by QPointer, so one that is already gone is null here and deleting it does nothing.
    delete m_styled;
    delete m_mark;
    delete m_bubble;
}

// MARK: The kind switch

FormControl *FormObjectView::makeControl()
{
    // There is no default branch, so a compiler can warn when a new kind is left out. A value that
    // matches no branch ends at the placeholder below.
    switch (m_object.kind) {
    case FormObjectKind::textField: return new TextEntryControl(*this, false);
    case FormObjectKind::passwordField: return new TextEntryControl(*this, true);
    case FormObjectKind::textArea: return new TextAreaControl(*this);
    case FormObjectKind::numberField: return new NumberFieldControl(*this);
    case FormObjectKind::dateField: {
        auto *picker = new DateFieldControl(*this);
        // The picker draws the date; following its focus is this switch's own layer.
        new EditableFocus(*this, picker->focusTarget());
        return picker;
    }
    case FormObjectKind::checkbox: return new CheckboxControl(*this);
    case FormObjectKind::popupMenu: return new PopupMenuControl(*this);
    case FormObjectKind::recordField: return new RecordFieldView(*this);
    case FormObjectKind::label: return new LabelControl(*this);
    case FormObjectKind::image: return new ImageControl(*this);
    case FormObjectKind::button: return new ButtonControl(*this);
    case FormObjectKind::list: return new ListControl(*this);
    case FormObjectKind::box: return new BoxControl(*this);
    case FormObjectKind::tabs: return new TabsControl(*this);
    case FormObjectKind::radioGroup: return new RadioGroupControl(*this);
    case FormObjectKind::segmented: return new SegmentedControl(*this);
    case FormObjectKind::progress: return new ProgressControl(*this);
    case FormObjectKind::timer: return timerFace();
    case FormObjectKind::separator: return new SeparatorControl(*this);
    case FormObjectKind::slider: return new SliderControl(*this);
    case FormObjectKind::stepper: return new StepperControl(*this);
    case FormObjectKind::searchField: return new SearchFieldControl(*this);
    case FormObjectKind::fileWell: return new FileWellControl(*this);
    case FormObjectKind::chart: return new ChartHost(*this);
    case FormObjectKind::card: return new CardControl(*this);
    case FormObjectKind::sparkline: {
        // The whole frame answers a click, also between the points of the line.
        auto *line = new SparklineControl(*this);
        line->installEventFilter(new ClickReport(*this));
        return line;
    }
    case FormObjectKind::calendar:
        // The planner is given the object, the state and the runtime instead of this view, so
        // HostControl stands between them as the FormControl.
        return new HostControl(*this, new CalendarPlannerView(m_object, m_instance, m_runtime, m_dispatchesEvents));
    }
    return placeholder();
}

FormControl *FormObjectView::placeholder()
{
    return new PlaceholderControl(*this);
}

FormControl *FormObjectView::timerFace()
{
    // A running timer shows nothing and lets every click through to what lies beneath.
    if (m_dispatchesEvents) {
        // The attribute is set on the whole view, so the frame and everything in it lets the mouse
        // through. The bare FormControl draws nothing but spares the other methods a null test.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        return new FormControl(*this);
    }
    return new TimerFace(*this);
}

// MARK: The value as text

std::optional<Field> FormObjectView::boundField() const
{
    // The field is looked up at each call and not kept, so the answer follows the schema the
    // session holds at that moment.
    return ValueDisplay::boundField(m_object, m_instance.definition(), m_runtime.session().schema());
}

bool FormObjectView::isMoney() const
{
    return ValueDisplay::isMoney(m_object, boundField());
}

std::optional<qint64> FormObjectView::boundFieldScale() const
{
    return ValueDisplay::boundFieldScale(boundField());
}

QString FormObjectView::displayedText() const
{
    return ValueDisplay::displayedText(m_instance.value(m_object.name), m_object, boundField());
}

std::optional<QString> FormObjectView::displayedTextOrNil() const
{
    // Only the value is passed on, so unlike in displayedText neither the object's settings nor
    // the bound field can affect the result.
    return ValueDisplay::displayedTextOrNil(m_instance.value(m_object.name));
}

QString FormObjectView::formattedNumber() const
{
    return ValueDisplay::formattedNumber(m_instance.value(m_object.name), m_object.settings.decimals);
}

// MARK: Look and layout

ObjectStyle FormObjectView::style() const
{
    // An object without an entry in the state has no style chosen by a script, and is resolved
    // from its settings and kind alone.
    const FormInstance::ObjectState *state = m_instance.state(m_object.name);
    return m_runtime.styles.effectiveStyle(m_object.settings, m_object.kind,
                                           state ? state->styleID : std::nullopt);
}

CaptionLayout FormObjectView::captionLayout() const
{
    // The control answers for the size it has now, so layOut gives it the full size before calling
    // this. A missing part counts as baseline 0.
    const double controlBaseline = m_control ? m_control->firstBaseline() : 0;
    const double captionBaseline = m_caption ? m_caption->textBaseline() : 0;
    return CaptionLayout::of(m_object, size(), controlBaseline, captionBaseline);
}

void FormObjectView::layOut()
{
    m_styled->setGeometry(rect());
    // A leading caption stands on the baseline of the control at its full height.
    m_control->resize(size());
    const CaptionLayout layout = captionLayout();
    m_control->setGeometry(layout.control.toRect());
    if (m_caption)
        m_caption->setGeometry(layout.caption.toRect());
    // The mark takes geometry(), not rect(), because it lives in the parent's coordinates.
    if (m_mark)
        m_mark->surround(geometry());
}

void FormObjectView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void FormObjectView::moveEvent(QMoveEvent *event)
{
    // The frame, caption and control move along as children, but the mark is a sibling and has to
    // be placed again.
    QWidget::moveEvent(event);
    if (m_mark)
        m_mark->surround(geometry());
    if (showsBubble())
        m_bubble->open();
}

void FormObjectView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMark();
}

void FormObjectView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // isVisible() is already false here, so this hides the mark, which would otherwise stay behind
    // in the parent.
    updateMark();
    closeBubble();
}

// MARK: Problems

std::optional<QString> FormObjectView::problem() const
{
    const FormInstance::ObjectState *state = m_instance.state(m_object.name);
    return state ? state->problem : std::nullopt;
}

void FormObjectView::updateMark()
{
    if (!m_mark)
        return;
    const bool shown = problem().has_value() && isVisible();
    m_mark->setVisible(shown);
    if (shown) {
        m_mark->surround(geometry());
        // Views stacked above this one in the same parent would cover the mark. FormRenderer
        // raises the marks again after it restacks the views.
        m_mark->raise();
    }
}

ProblemMark *FormObjectView::problemMark() const
{
    return m_mark;
}

ProblemBubble *FormObjectView::bubble() const
{
    return showsBubble() ? m_bubble.data() : nullptr;
}

bool FormObjectView::showsBubble() const
{
    return m_bubble && m_bubble->isVisible();
}

void FormObjectView::openBubble()
{
    // The bubble is made at first need and then reused. Should it have been destroyed meanwhile,
    // the QPointer is null and a new one is made.
    if (!m_bubble)
        m_bubble = new ProblemBubble(this);
    m_bubble->setText(problem().value_or(QString()));
    m_bubble->open();
}

void FormObjectView::closeBubble()
{
    if (m_bubble)
        m_bubble->hide();
}

void FormObjectView::problemChanged()
{
    updateMark();
    const std::optional<QString> now = problem();
    // An open bubble follows the new text, but a new problem does not open one by itself;
    // focusRequested does that.
    if (!now)
        closeBubble();
    else if (showsBubble())
        m_bubble->setText(*now);
}

// MARK: Reactions to the window's state

void FormObjectView::dispatch(FormEvent event, const std::optional<FormValue> &value)
{
    FormEventDelivery::dispatch(event, m_instance, m_object.name, value, m_runtime, m_dispatchesEvents);
}

void FormObjectView::valueChanged()
{
    const FormValue now = m_instance.value(m_object.name);
    // Stopping here also keeps the problem: a notice that brings no new value must not clear a
    // mark the user has not answered.
    if (now == m_shownValue)
        return;
    // Stored before the refresh, so a further notice of this value during the refresh ends at the
    // comparison above.
    m_shownValue = now;
    m_control->refresh();
    // Changing the value answers a problem the user was told about, but not a lock.
    if (const std::optional<QString> current = problem(); current && !isLockMark(*current)) {
        // A text that starts with "Being edited" never gets here, so changing the value leaves
        // that mark standing.
        m_instance.mark(m_object.name, std::nullopt);
        closeBubble();
    }
}

void FormObjectView::styleChanged()
{
    m_styled->setStyledText(StyledText(style(), m_object.kind));
    // The refresh is needed although the value is the same, because valueChanged would skip it and
    // the control would keep its old look.
    m_control->refresh();
}

void FormObjectView::requirementChanged()
{
    // The requirement is worked out from the current state at each call, and without a caption
    // there is nowhere to show it.
    if (m_caption)
        m_caption->setRequired(FormValidation::isRequired(m_object, m_instance, m_runtime.session().schema()));
}

void FormObjectView::focusRequested()
{
    // The name comes from the state, so calling this on a view that was not asked for does
    // nothing.
    const std::optional<QString> &name = m_instance.focusRequestName();
    if (!name || *name != m_object.name)
        return;
    if (QWidget *target = m_control->focusTarget())
        target->setFocus(Qt::OtherFocusReason);
    // This runs even when the control has no focus target, so an object that cannot take the
    // cursor still explains its problem.
    if (problem())
        openBubble();
    else
        closeBubble();
}

void FormObjectView::stateReplaced()
{
    // No single change is named, so each reaction runs. The style step refreshes the control in
    // any case, and valueChanged does so again only for a different value.
    styleChanged();
    requirementChanged();
    problemChanged();
    valueChanged();
}

} // namespace brevastol

#include "moc_FormObjectView.cpp"
