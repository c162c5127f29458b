#pragma once

#include "Forms/Controls/ObjectFile.h"
#include "Forms/Views/FormWindows/FormControl.h"
#include "Forms/Views/Controls/ObjectFileViews.h"

#include <QPointer>
#include <memory>

#include <QPushButton>
#include <QToolButton>

namespace brevastol {

// The file well: one file of any kind, shown by its icon, name and size in a rounded
// well (dashed while empty). A file comes in by a drop or the "Choose…" button; the "…"
// menu opens, saves, replaces or deletes it; a double click opens it with the desktop's
// application; it can be dragged out. Single clicks and hovering do nothing.
class FileWellControl : public FormControl {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 6;
    static constexpr double padding = 8;
    static constexpr double spacing = 10;
    static constexpr double iconSide = 32;
    static constexpr double lineSpacing = 2;

    explicit FileWellControl(FormObjectView &view);
    ~FileWellControl() override;

    // The file as read for this drawing; none while the well is empty.
    const std::optional<StoredFile> &shownFile() const { return m_shown; }
    QString title() const;
    // With a file: its readable size.
    std::optional<QString> sizeLine() const;
    // The icon of the file's type, 32 points square.
    QIcon icon() const;
    QPushButton *chooseButton() const { return m_choose; }
    QToolButton *menuButton() const { return m_menu; }
    ObjectFile &file() const { return *m_file; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void placeButtons();
    // The trailing end of the texts: the button's leading edge, else the padding.
    double textEnd() const;

    std::unique_ptr<ObjectFile> m_file;
    std::optional<StoredFile> m_shown;
    QPointer<QPushButton> m_choose;
    QPointer<QToolButton> m_menu;
    ObjectFileViews::DragStart m_dragStart;
};

} // namespace brevastol
