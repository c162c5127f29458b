#pragma once

#include <QWidget>

class QVBoxLayout;

namespace brevastol {

// A rounded box of rows with thin lines between them, as lists of a few things are
// drawn in the status window's panes. Rows are added and cleared as widgets.
class InsetGroup : public QWidget {
    Q_OBJECT
public:
    explicit InsetGroup(QWidget *parent = nullptr);

    void addRow(QWidget *row);
    void clear();
    int rowCount() const;
    QWidget *row(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_rows = nullptr;
};

} // namespace brevastol
