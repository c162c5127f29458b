#pragma once

#include "FormModel/Look/FontWeight.h"

#include <QWidget>

namespace brevastol {

struct LookColors;

// One catalogue symbol at a fixed point size, drawn in one of the label colours of the
// widget's own appearance, so that it follows a dark window: the small glyphs that sit
// beside texts in controls (a search field's magnifying glass, a box's symbol).
class SymbolGlyph : public QWidget {
    Q_OBJECT
public:
    enum class Ink : unsigned char { label, secondary, tertiary, onAccent };

    SymbolGlyph(QString name, double pointSize, Ink ink, FontWeight weight = FontWeight::regular,
                QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    Ink ink() const { return m_ink; }
    void setInk(Ink ink);
    static QColor color(Ink ink, const LookColors &colors);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    double m_pointSize;
    Ink m_ink;
    FontWeight m_weight;
};

} // namespace brevastol
