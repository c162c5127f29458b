#pragma once

#include "projecteditors/TranslationEditorModel.h"
#include "shell/EditorRegistry.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace brevastol {

class ApplicationController;
class EmptyStateView;
class SoftSegments;
class TranslationCellDelegate;
class TranslationEditorGrid;

// The Translations tab of one module (the application's, or one table's): a chip per
// language, the grid of the module's texts with the translation cells of the chosen
// language, the filter, the fill control and the "Add Language" menu. A thin view over
// TranslationEditorModel; it draws again whenever a translation, the design or the chosen
// language changes, collecting the texts once each time.
class TranslationEditor : public EditorPage {
    Q_OBJECT
public:
    TranslationEditor(const EditorRegistry::Context &context, std::optional<QString> table, QWidget *parent = nullptr);
    ~TranslationEditor() override;

    // Makes this the editor of the translations tabs.
    static void registerIn(EditorRegistry &registry);

    void showTab(const EditorTab &tab) override;
    void refresh();

    TranslationEditorModel &model() { return m_model; }
    QLabel *title() const { return m_title; }
    SoftSegments *filterControl() const { return m_filter; }
    QToolButton *fillButton() const { return m_fill; }
    QToolButton *headerAddLanguage() const { return m_headerAdd; }
    QToolButton *stripAddLanguage() const { return m_stripAdd; }
    QWidget *strip() const { return m_strip; }
    QList<QAbstractButton *> chips() const;
    EmptyStateView *placard() const { return m_placard; }
    QToolButton *placardAddLanguage() const { return m_placardAdd; }
    QTableView *grid() const { return m_grid; }
    TranslationEditorGrid *gridModel() const { return m_gridModel; }
    // The page on show: the placard or the grid.
    QWidget *shownContent() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *makeAddLanguage(QWidget *parent);
    void fillAddLanguageMenu(QMenu *menu);
    void showFillControl(TranslationEditorModel::Language language);
    void refreshWhenShown();

    ProjectWorkspace &m_workspace;
    ApplicationController &m_controller;
    TranslationEditorModel m_model;
    bool m_isStale = true;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    SoftSegments *m_filter = nullptr;
    QToolButton *m_fill = nullptr;
    QMenu *m_fillMenu = nullptr;
    QToolButton *m_headerAdd = nullptr;
    QToolButton *m_stripAdd = nullptr;
    QScrollArea *m_stripArea = nullptr;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_chipLine = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_placardPage = nullptr;
    EmptyStateView *m_placard = nullptr;
    QToolButton *m_placardAdd = nullptr;
    QTableView *m_grid = nullptr;
    TranslationEditorGrid *m_gridModel = nullptr;
    TranslationCellDelegate *m_delegate = nullptr;
};

} // namespace brevastol
