#pragma once

#include "FormModel/FormObject.h"
#include "Forms/FormWindows/ValueBindings.h"

#include <QBrush>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QWidget>
#include <memory>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
class FormInstance;
class FormObjectView;

// The content of one form window: the window's background and one view per shown object,
// stacked and framed as FormLayout decides at the content's current size. It writes the
// content's size into the window's state and follows the state's changes: a change of
// one object touches that object's view only, and only a change of visibility or of a
// tab control's page places the objects anew (a view keeps its own state, such as the
// focus, while its object stays shown).
//
// In a window the content always starts below the title bar: the desktop draws title
// bars here, and nothing may lie under them.
class FormRenderer : public QWidget {
    Q_OBJECT
public:
    // `dispatchesEvents` false draws the form inert, as the designer's previews do; then
    // `editedPage` limits the objects on pages to that one page ("Tabs/Page").
    FormRenderer(std::shared_ptr<FormInstance> instance, ApplicationRuntime &runtime, bool dispatchesEvents,
                 bool isWindowRoot, std::optional<QString> editedPage = std::nullopt, QWidget *parent = nullptr);
    ~FormRenderer() override;

    FormInstance &instance() const { return *m_instance; }
    const std::shared_ptr<FormInstance> &sharedInstance() const { return m_instance; }
    ApplicationRuntime &runtime() const { return m_runtime; }
    bool dispatchesEvents() const { return m_dispatchesEvents; }
    bool isWindowRoot() const { return m_isWindowRoot; }
    const std::optional<QString> &editedPage() const { return m_editedPage; }
    void setEditedPage(const std::optional<QString> &page);

    // The form's own background, else the window colour of the content's appearance.
    QBrush backgroundStyle() const;
    // The rectangle the object occupies at that content size.
    QRectF resolvedFrame(const FormObject &object, const QSizeF &size) const;

    // The views of the shown objects, lowest first.
    QList<FormObjectView *> objectViews() const { return m_stack; }
    // The view of the first shown object of that name; none while it is not shown.
    FormObjectView *objectView(const QString &name) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void place();
    void writeSize();
    template <typename Reaction>
    void forViewsOf(const QString &name, Reaction reaction) const;
    void valueChanged(const QString &name);

    std::shared_ptr<FormInstance> m_instance;
    ApplicationRuntime &m_runtime;
    bool m_dispatchesEvents = false;
    bool m_isWindowRoot = false;
    std::optional<QString> m_editedPage;
    // By object id, and by object name for the state's signals.
    QHash<QString, FormObjectView *> m_views;
    QMultiHash<QString, FormObjectView *> m_viewsByName;
    QList<FormObjectView *> m_stack;
    std::shared_ptr<ValueBindings::FocusGuard> m_focusGuard = std::make_shared<ValueBindings::FocusGuard>();
};

} // namespace brevastol
