#pragma once

#include "workspace/EditorTab.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <functional>

class QHBoxLayout;

namespace brevastol {

class ProjectWorkspace;

// The strip of open editor tabs above the editor: one button per open tab in the
// workspace's order, the active one joined to the editor below by its ground and marked by
// an accent line. A click makes a tab active; its close button (on the active tab, and on
// any other while the pointer is over it; never on the Schema tab) closes it. Too many
// tabs scroll sideways; titles never wrap or shrink.
class EditorTabBar : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int barHeight = 32;

    class TabButton : public QAbstractButton {
    public:
        TabButton(EditorTab tab, bool isActive, std::function<void()> select, std::function<void()> close,
                  QWidget *parent = nullptr);

        const EditorTab &tab() const { return m_tab; }
        bool isActive() const { return m_isActive; }
        void setActive(bool active);
        bool canClose() const { return m_tab.kind() != EditorTab::Kind::schema; }
        bool isHovering() const { return m_isHovering; }
        // Where the close button is; empty while it is not shown.
        QRect closeRect() const;
        bool showsCloseButton() const { return canClose() && (m_isActive || m_isHovering); }

        QSize sizeHint() const override;

    protected:
        void paintEvent(QPaintEvent *event) override;
        void enterEvent(QEnterEvent *event) override;
        void leaveEvent(QEvent *event) override;
        void mousePressEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;
        bool hitButton(const QPoint &position) const override;

    private:
        EditorTab m_tab;
        bool m_isActive = false;
        bool m_isHovering = false;
        bool m_pressedOnClose = false;
        std::function<void()> m_select;
        std::function<void()> m_close;
    };

    explicit EditorTabBar(ProjectWorkspace &workspace, QWidget *parent = nullptr);

    QList<TabButton *> buttons() const;
    TabButton *button(const EditorTab &tab) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void refreshActive();

    ProjectWorkspace &m_workspace;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_layout = nullptr;
};

} // namespace brevastol
