#pragma once

#include <QHash>
#include <QRectF>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace brevastol {

class MenuBarEditing;

// The row of menu titles across the top of the menu bar editor, with "Menu" to add one.
// The open menu's title sits on the accent colour; the application menu shows the
// application's name. A click opens a menu, a double click renames it in place, the
// context menu offers renaming and deleting where the menu allows them.
class MenuStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 30;

    MenuStrip(MenuBarEditing &editing, std::function<QString()> applicationName, QWidget *parent = nullptr);

    void refresh();
    // Where each menu's title was last laid out, by menu id; menus that went keep theirs.
    const QHash<QString, QRectF> &titleFrames() const { return m_titleFrames; }
    QRect addMenuRect() const { return m_addRect; }
    QLineEdit *renameField() const { return m_field; }

    QSize sizeHint() const override;

signals:
    // The title rectangles moved.
    void titleFramesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Title {
        QString menuID;
        QString text;
        QRect rect;
        bool isApplication = false;
        int index = 0;
    };
    QList<Title> layoutTitles() const;
    QString shownTitle(int index) const;
    const Title *titleAt(const QPoint &point) const;

    MenuBarEditing &m_editing;
    std::function<QString()> m_applicationName;
    QList<Title> m_titles;
    QHash<QString, QRectF> m_titleFrames;
    QRect m_addRect;
    QLineEdit *m_field = nullptr;
};

} // namespace brevastol
