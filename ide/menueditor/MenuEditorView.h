#pragma once

#include "shell/EditorRegistry.h"

#include <memory>

class QLabel;
class QScrollArea;
class QSplitter;

namespace brevastol {

class MenuBarEditing;
class MenuItemInspector;
class MenuPanel;
class MenuStrip;

// The editor tab of the menu bar: the strip of menu titles, the open menu hanging under
// its title, and the item inspector beyond a movable divider. It edits the menu bar
// document (and writes the scripts of new items); what is open, chosen, typed or dragged
// is its own and never saved.
class MenuEditorView : public EditorPage {
    Q_OBJECT
public:
    explicit MenuEditorView(const EditorRegistry::Context &context, QWidget *parent = nullptr);
    ~MenuEditorView() override;

    void showTab(const EditorTab &tab) override;

    MenuBarEditing &editing() const { return *m_editing; }
    MenuStrip *strip() const { return m_strip; }
    MenuPanel *panel() const { return m_panel; }
    MenuItemInspector *inspector() const { return m_inspector; }
    // Under the open menu: what this desktop makes of it (MenuBarEditing::desktopNote).
    QLabel *desktopNote() const { return m_desktopNote; }
    QSplitter *splitter() const { return m_split; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void placePanel();

    std::unique_ptr<MenuBarEditing> m_editing;
    QSplitter *m_split = nullptr;
    MenuStrip *m_strip = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    MenuPanel *m_panel = nullptr;
    QLabel *m_desktopNote = nullptr;
    MenuItemInspector *m_inspector = nullptr;
};

} // namespace brevastol
