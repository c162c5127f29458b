/*
 * Keeps one FormObjectView for each object that FormLayout places and matches them to the window's
 * state. The central step is place, which reuses views by object key, makes the missing ones and
 * retires those left over. It runs at construction, on a resize, and when visibility, a tab
 * control's value, the edited page or the whole state changes. Other changes reach just the views
 * of the named object, through forViewsOf. The views refer to the state without owning it, so the
 * destructor removes them while m_instance still holds it.
 */
#include "Forms/Views/FormWindows/FormRenderer.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/FormWindows/FormLayout.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/Display/ProblemMark.h"

#include <QPainter>
#include <cmath>

namespace brevastol {

namespace {

// Frames are laid out in points; widgets sit on whole pixels.
QRect onPixels(const QRectF &frame)
{
    // lround takes halves away from zero: 10.5 becomes 11 and -0.5 becomes -1.
    return {int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
            int(std::lround(frame.height()))};
}

} // namespace

FormRenderer::FormRenderer(std::shared_ptr<FormInstance> instance, ApplicationRuntime &runtime, bool dispatchesEvents,
                           bool isWindowRoot, std::optional<QString> editedPage, QWidget *parent)
    : QWidget(parent), m_instance(std::move(instance)), m_runtime(runtime), m_dispatchesEvents(dispatchesEvents),
      m_isWindowRoot(isWindowRoot), m_editedPage(std::move(editedPage))
{
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const FormDefinition &definition = m_instance->definition();
    // The size is set before place() runs below, so the first layout is made at the form's
    // designed size.
    resize(int(std::lround(definition.width)), int(std::lround(definition.height)));

    FormInstance *state = m_instance.get();
    connect(state, &FormInstance::valueChanged, this, &FormRenderer::valueChanged);
    connect(state, &FormInstance::visibilityChanged, this, &FormRenderer::place);
    connect(state, &FormInstance::enabledChanged, this, [this](const QString &name) {
        const FormInstance::ObjectState *found = m_instance->state(name);
        // An object without an entry in the state counts as enabled.
        forViewsOf(name, [found](FormObjectView &view) { view.setEnabled(!found || found->isEnabled); });
    });
    connect(state, &FormInstance::styleChanged, this,
            [this](const QString &name) { forViewsOf(name, [](FormObjectView &view) { view.styleChanged(); }); });
    connect(state, &FormInstance::requirementChanged, this, [this](const QString &name) {
        forViewsOf(name, [](FormObjectView &view) { view.requirementChanged(); });
    });
    connect(state, &FormInstance::problemChanged, this,
            [this](const QString &name) { forViewsOf(name, [](FormObjectView &view) { view.problemChanged(); }); });
    connect(state, &FormInstance::focusRequested, this,
            [this](const QString &name) { forViewsOf(name, [](FormObjectView &view) { view.focusRequested(); }); });
    connect(state, &FormInstance::statesReplaced, this, [this] {
        // Placing comes first, so the loop below reaches the views made for the new state and none
        // of those it retired.
        place();
        for (FormObjectView *view : std::as_const(m_stack))
            view->stateReplaced();
    });
    place();
}

FormRenderer::~FormRenderer()
{
    // The views go first: they still reach the state and the marks beside them.
    const QList<FormObjectView *> views = m_views.values();
    // The containers are emptied before any view is deleted. If a view's going changes the state,
    // the signals handled here then find no view to call.
    m_views.clear();
    m_viewsByName.clear();
    m_stack.clear();
    qDeleteAll(views);
}

void FormRenderer::setEditedPage(const std::optional<QString> &page)
{
    if (m_editedPage == page)
        return;
    m_editedPage = page;
    place();
}

QBrush FormRenderer::backgroundStyle() const
{
    if (const std::optional<FormBackground> &background = m_instance->definition().background)
        return background->swiftUIStyle();
    return palette().window();
}

QRectF FormRenderer::resolvedFrame(const FormObject &object, const QSizeF &size) const
{
    return FormLayout::resolvedFrame(m_instance->definition(), object, size);
}

FormObjectView *FormRenderer::objectView(const QString &name) const
{
    // The search runs from the lowest view up, so of several shown objects with one name the
    // lowest is returned.
    for (FormObjectView *view : m_stack) {
        if (view->object().name == name)
            return view;
    }
    return nullptr;
}

QSize FormRenderer::sizeHint() const
{
    const FormDefinition &definition = m_instance->definition();
    return {int(std::lround(definition.width)), int(std::lround(definition.height))};
}

template <typename Reaction>
void FormRenderer::forViewsOf(const QString &name, Reaction reaction) const
{
    // A reaction may run a script that changes what is shown: work on a copy.
    const QList<FormObjectView *> views = m_viewsByName.values(name);
    for (FormObjectView *view : views) {
        // A view retired by an earlier reaction has left m_viewsByName, though its deletion is
        // still pending, and is skipped.
        if (m_viewsByName.contains(name, view))
            reaction(*view);
    }
}

void FormRenderer::valueChanged(const QString &name)
{
    forViewsOf(name, [](FormObjectView &view) { view.valueChanged(); });
    // The value of a tab control is its page on show.
    if (const std::optional<FormObject> object = m_instance->definition().object(name);
        object && object->kind == FormObjectKind::tabs)
        place();
}

void FormRenderer::place()
{
    const QList<FormLayout::Placement> placements =
        FormLayout::placements(*m_instance, QSizeF(size()), m_dispatchesEvents, m_editedPage);
    QHash<QString, FormObjectView *> kept;
    QList<FormObjectView *> stack;
    stack.reserve(placements.size());
    for (const FormLayout::Placement &placement : placements) {
        // Two objects that share an id still get a view each.
        QString key = placement.object.id;
        // With the id "a" three times, the keys are "a", "a\n2" and "a\n3". They follow the order
        // of the placements, so the same order finds the same views again.
        for (int copy = 2; kept.contains(key); ++copy)
            key = placement.object.id + QLatin1Char('\n') + QString::number(copy);
        // Taking the view out of m_views means that whatever is left there after the loop is no
        // longer shown.
        FormObjectView *view = m_views.take(key);
        if (!view) {
            view = new FormObjectView(placement.object, *m_instance, m_runtime, m_dispatchesEvents, this,
                                      m_focusGuard);
            m_viewsByName.insert(placement.object.name, view);
        }
        kept.insert(key, view);
        view->setGeometry(onPixels(placement.frame));
        view->setEnabled(placement.isEnabled);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        view->show();
        stack.append(view);
    }
    // What is no longer shown loses its view with everything the view held. It may be
    // the view whose event led here, so it goes once that event is over.
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        FormObjectView *gone = it.value();
        m_viewsByName.remove(gone->object().name, gone);
        // Through the view's hideEvent this also hides its mark and bubble at once, ahead of the
        // deferred deletion.
        gone->hide();
        gone->deleteLater();
    }
    m_views = std::move(kept);
    // An unchanged order needs no restacking. Otherwise raising from the lowest up leaves the last
    // view on top: A, B, C ends with C highest.
    if (stack != m_stack) {
        for (FormObjectView *view : std::as_const(stack))
            view->raise();
        // The marks are siblings of the views and were just covered by them. This second pass
        // lifts the visible ones above every view, not only above their own.
        for (FormObjectView *view : std::as_const(stack)) {
            if (ProblemMark *mark = view->problemMark(); mark && mark->isVisible())
                mark->raise();
        }
        m_stack = std::move(stack);
    }
}

void FormRenderer::writeSize()
{
    m_instance->setCurrentSize(QSizeF(size()));
}

void FormRenderer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundStyle());
}

void FormRenderer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size is written before placing, so whatever the layout reads from the state already
    // matches the size passed to it.
    writeSize();
    place();
}

void FormRenderer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    writeSize();
}

} // namespace brevastol

#include "moc_FormRenderer.cpp"
