#pragma once

#include "projecteditors/StylesEditing.h"
#include "shell/EditorRegistry.h"

class QListWidget;
class QStackedWidget;
class QToolButton;

namespace brevastol {

class EmptyStateView;
class SoftSegments;
class StyleDefaults;
class StylePreview;
class StyleProperties;
class StylesDocument;

// The Styles tab: the project's named looks. One half lists the styles beside the property
// list and the preview of the selected one; the other gives each object kind its default
// style. A project without styles shows an empty state offering the usual set or one new
// style. A thin view over StylesEditing, following the style sheet whoever changes it.
class StylesEditor : public EditorPage {
    Q_OBJECT
public:
    explicit StylesEditor(const EditorRegistry::Context &context, QWidget *parent = nullptr);
    ~StylesEditor() override;

    // Makes this the editor of the Styles tab.
    static void registerIn(EditorRegistry &registry);

    void showTab(const EditorTab &tab) override;

    StylesEditing &editing() { return m_editing; }
    SoftSegments *halfSwitch() const { return m_halfSwitch; }
    QWidget *emptyState() const { return m_empty; }
    QListWidget *styleList() const { return m_list; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *duplicateButton() const { return m_duplicate; }
    StyleProperties *properties() const { return m_properties; }
    StylePreview *preview() const { return m_preview; }
    StyleDefaults *defaults() const { return m_defaults; }
    // The page on show: the empty state, the styles half or the defaults half.
    QWidget *shownPage() const;

    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeEmptyState();
    QWidget *makeStylesHalf(const EditorRegistry::Context &context);
    void selectionMoved();

    StylesDocument &m_styles;
    StylesEditing m_editing;
    SoftSegments *m_halfSwitch = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_stylesHalf = nullptr;
    QListWidget *m_list = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_duplicate = nullptr;
    StyleProperties *m_properties = nullptr;
    StylePreview *m_preview = nullptr;
    StyleDefaults *m_defaults = nullptr;
};

} // namespace brevastol
