#pragma once

#include "workspace/EditorTab.h"

#include <QObject>
#include <QList>
#include <optional>
#include <functional>

namespace brevastol {

// The tabs of the editor area, in tab-strip order, the active one and whether the
// inspector is shown beside them.
//
// A write of a value equal to the stored one stores it without a signal, except for the
// fields without equality. Main thread only.
class EditorTabs : public QObject {
    Q_OBJECT
public:
    explicit EditorTabs(QObject *parent = nullptr);
    ~EditorTabs() override;

    const QList<EditorTab> &openTabs() const { return m_openTabs; }
    void setOpenTabs(QList<EditorTab> openTabs);
    const std::optional<EditorTab> &activeTab() const { return m_activeTab; }
    void setActiveTab(std::optional<EditorTab> activeTab);
    bool showsInspector() const { return m_showsInspector; }
    void setShowsInspector(bool showsInspector);

    // Adds the tab at the end unless an equal one is open, and makes it the active tab.
    // A tab of a document that does not exist opens all the same.
    void openTab(const EditorTab &tab);
    // Takes the tab out. When it was the active tab, the last tab left becomes active
    // (none when no tab is left); any other active tab stays.
    void closeTab(const EditorTab &tab);
    // After a form's name changed: its form tab and its script tabs, open or active, name
    // the new form. Nothing else is touched.
    void retargetTabs(const QString &renamingForm, const QString &to);
    // Closes the tabs; an active tab among them gives way to the last tab left.
    void removeTabsAndKeepOneActive(const std::function<bool(const EditorTab &)> &goes);

signals:
    void openTabsChanged();
    void activeTabChanged();
    void showsInspectorChanged();

private:
    QList<EditorTab> m_openTabs{EditorTab::schema()};
    std::optional<EditorTab> m_activeTab = EditorTab::schema();
    bool m_showsInspector = true;
};

} // namespace brevastol
