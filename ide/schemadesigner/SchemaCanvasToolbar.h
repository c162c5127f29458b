#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace brevastol {

class SchemaCanvasModel;

// The small floating bar in the canvas's top-left corner: new and delete table, the zoom
// in steps with its percentage, actual size, automatic arrangement and, once the tables
// carry two colour labels or more, the colour-group filter. It floats over the view,
// neither scaled nor scrolled, and keeps no state of its own.
class SchemaCanvasToolbar : public QWidget {
    Q_OBJECT
public:
    explicit SchemaCanvasToolbar(SchemaCanvasModel &canvas, QWidget *parent = nullptr);

    // Read again from the workspace and the canvas.
    void refresh();

    QToolButton *addButton() const { return m_add; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *zoomOutButton() const { return m_zoomOut; }
    QToolButton *zoomInButton() const { return m_zoomIn; }
    QToolButton *actualSizeButton() const { return m_actualSize; }
    QToolButton *arrangeButton() const { return m_arrange; }
    // Present only with two colour groups or more.
    QToolButton *filterButton() const { return m_filter; }
    QString zoomText() const;

signals:
    // "Arrange" was pressed; the canvas arranges and animates the cards.
    void arrangeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QToolButton *button(const QString &symbol, const QString &help);
    void refreshIcons();
    void rebuildFilterMenu();

    SchemaCanvasModel &m_canvas;
    QToolButton *m_add = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QLabel *m_zoom = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_actualSize = nullptr;
    QToolButton *m_arrange = nullptr;
    QWidget *m_filterDivider = nullptr;
    QToolButton *m_filter = nullptr;
    QStringList m_filterGroups;
};

} // namespace brevastol
