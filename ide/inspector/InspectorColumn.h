#pragma once

#include <QWidget>
#include <optional>

namespace brevastol {

// The column at a window's right-hand side that holds an inspector and lets the developer
// choose its width by dragging the thin line along its left edge. The width is the
// developer's, not the window's: it is stored once ("inspector.width", InspectorSettings)
// and every column in every project window shows it, following a drag in any of them at
// once. The stored width is shown within 240 to 620 and changes only by dragging.
//
// To put an inspector beside an editor: lay the editor and `new InspectorColumn(inspector)`
// side by side in a horizontal layout (no splitter: the column sizes itself).
class InspectorColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineWidth = 1;
    static constexpr int grabWidth = 8;

    explicit InspectorColumn(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // The strip along the line that takes the pointer.
    QWidget *grabArea() const { return m_grab; }
    // The inspector's width as shown, without the line.
    int shownWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWidth();

    QWidget *m_content = nullptr;
    QWidget *m_grab = nullptr;
    // Where the pointer went down, in global coordinates, and the width then; the drag
    // begins once it has moved a pixel.
    std::optional<double> m_pressX;
    std::optional<double> m_widthWhenDragBegan;
};

} // namespace brevastol
