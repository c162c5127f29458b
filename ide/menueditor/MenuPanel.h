#pragma once

#include "Menus/MenuItem.h"

#include <QPointF>
#include <QRect>
#include <QWidget>
#include <optional>

class QLineEdit;

namespace brevastol {

class MenuBarEditing;

// The open menu drawn as it hangs under its title: one row per item with its check mark,
// title, lock and shortcut, then "Item" and "Separator" to add one. Rows are chosen by a
// click, renamed by a double click, moved by a vertical drag and offer their commands in a
// context menu.
class MenuPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 290;

    explicit MenuPanel(MenuBarEditing &editing, QWidget *parent = nullptr);

    void refresh();
    // The rectangle of the displayed row, in the panel's coordinates.
    QRect rowRect(int displayedIndex) const;
    QRect addItemRect() const { return m_addItem; }
    QRect addSeparatorRect() const { return m_addSeparator; }
    QLineEdit *renameField() const { return m_field; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Row {
        QRect rect;
        bool isSeparator = false;
    };
    int rowAt(const QPoint &point) const;
    QRect lockRect(int displayedIndex) const;
    void paintRow(QPainter &painter, int index, const MenuItem &item);
    // The press that may become a drag, until the button is released.
    struct Press {
        QPointF at;
        int index = -1;
        QString itemID;
        bool dragging = false;
    };
    void endPress(bool released);

    MenuBarEditing &m_editing;
    QList<Row> m_rows;
    QList<MenuItem> m_items;
    QRect m_addItem;
    QRect m_addSeparator;
    int m_height = 0;
    std::optional<Press> m_press;
    QLineEdit *m_field = nullptr;
};

} // namespace brevastol
