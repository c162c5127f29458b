#pragma once

#include <QColor>
#include <QWidget>

namespace brevastol {

// The rounded tile that carries an editor's symbol: a gradient of the editor's tint from
// full strength at the top left to 72 % at the bottom right, with the symbol in white.
class EditorSymbolTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 32;
    static constexpr double cornerRadius = 8;
    static constexpr int symbolSize = 16;
    static constexpr double fadedStrength = 0.72;

    EditorSymbolTile(QString symbol, QColor tint, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_tint;
};

} // namespace brevastol
