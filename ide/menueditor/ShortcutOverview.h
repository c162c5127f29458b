#pragma once

#include "menueditor/ShortcutOverviewModel.h"
#include "shell/EditorRegistry.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace brevastol {

class EmptyStateView;
class MenuBarDocument;

// The read-only tab that lists every shortcut of the menu bar, sorted by key, with the ones
// used more than once marked, narrowed by a filter. It follows the menu bar document, so it
// always lists the bar as edited; the filter text stays as typed meanwhile.
class ShortcutOverview : public EditorPage {
    Q_OBJECT
public:
    explicit ShortcutOverview(const EditorRegistry::Context &context, QWidget *parent = nullptr);

    void showTab(const EditorTab &tab) override;
    void setMenuBar(MenuBar menuBar);

    const ShortcutOverviewModel &model() const { return m_model; }
    QLineEdit *filterField() const { return m_filter; }
    QLabel *footerLabel() const { return m_footer; }
    EmptyStateView *emptyState() const { return m_empty; }
    // The list's rows as widgets, top to bottom.
    QList<QWidget *> rowWidgets() const;

private:
    void refresh();

    ShortcutOverviewModel m_model;
    QLineEdit *m_filter = nullptr;
    QStackedWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    EmptyStateView *m_empty = nullptr;
    QLabel *m_footerSymbol = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace brevastol
