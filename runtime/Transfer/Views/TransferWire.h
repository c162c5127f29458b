#pragma once

#include <QWidget>

namespace brevastol {

// The connector between a file's column and the field it goes into: a line ending in a
// small arrowhead, solid in the accent colour when the column is imported, dashed and
// faint when it is left out.
class TransferWire : public QWidget {
public:
    explicit TransferWire(QWidget *parent = nullptr);

    bool isLive() const { return m_live; }
    void setLive(bool live);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_live = false;
};

} // namespace brevastol
