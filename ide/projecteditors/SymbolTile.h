#pragma once

#include <QString>
#include <QWidget>

namespace brevastol {

// The tile of a project tab's symbol in its header: the accent colour on a faint ground
// of itself, the symbol 22 points wide in the middle.
class SymbolTile : public QWidget {
public:
    SymbolTile(QString symbol, int side, double cornerRadius, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    double m_cornerRadius;
};

} // namespace brevastol
