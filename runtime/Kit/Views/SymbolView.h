#pragma once

#include "FormModel/Look/ImageScaling.h"

#include <QWidget>
#include <optional>

namespace brevastol {

// One symbol of the catalogue, drawn by name in a colour given as hex text and scaled
// as pictures are. Image objects set to a symbol show it; so do the report editor's
// preview and the inspector. A name the catalogue does not know shows the placeholder,
// faint and fitted, with a tooltip naming the unknown name.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    explicit SymbolView(QWidget *parent = nullptr);
    SymbolView(QString name, std::optional<QString> color, ImageScaling scaling,
               Qt::Alignment alignment = Qt::AlignCenter, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    // Six hex digits, "#" optional; none or empty: the colour of primary text here.
    // Any other text draws white.
    std::optional<QString> color() const { return m_color; }
    void setColor(const std::optional<QString> &color);
    ImageScaling scaling() const { return m_scaling; }
    void setScaling(ImageScaling scaling);
    // Where the symbol sits at its original size; ignored by the other scalings.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    bool showsPlaceholder() const;
    // The colour the symbol is drawn in.
    QColor tint() const;
    // Where the symbol is drawn in the view.
    QRectF symbolRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshToolTip();

    QString m_name;
    std::optional<QString> m_color;
    ImageScaling m_scaling = ImageScaling::fitProportionally;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

} // namespace brevastol
