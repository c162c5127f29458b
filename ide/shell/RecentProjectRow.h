#pragma once

#include <QAbstractButton>
#include <functional>

namespace brevastol {

class ApplicationController;

// One recent project on the welcome window: the project's name above the folder that holds
// it (the home folder written "~", cut at its start when too long). A click, or Return
// while it has the focus, opens the project; its context menu shows the folder in the file
// manager or takes it off the list.
class RecentProjectRow : public QAbstractButton {
    Q_OBJECT
public:
    RecentProjectRow(ApplicationController &controller, QString folder, std::function<void(const QString &)> open,
                     QWidget *parent = nullptr);

    const QString &folder() const { return m_folder; }
    QString name() const;
    // The folder that holds the project, with the home folder as "~".
    QString location() const;
    // The parent folder of a path with a leading home folder written "~".
    static QString abbreviatedLocation(const QString &folder, const QString &home);
    bool isHovering() const { return m_isHovering; }

    // The two entries of the context menu, in order.
    void showInFileManager();
    void removeFromRecent();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ApplicationController &m_controller;
    QString m_folder;
    std::function<void(const QString &)> m_open;
    bool m_isHovering = false;
};

} // namespace brevastol
