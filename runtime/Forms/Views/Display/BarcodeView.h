#pragma once

#include "Support/BarcodeKind.h"

#include <QWidget>

class QPainter;

namespace brevastol {

struct LookColors;

// The barcode of a text, as large as the view allows and with hard-edged modules. With
// nothing to draw it shows a dashed outline and a barcode symbol, and says "cannot be
// encoded" when there was a text the kind refused. The picture is made afresh at every
// drawing, at the view's own size. Main thread only.
class BarcodeView : public QWidget {
    Q_OBJECT
public:
    BarcodeView(QString text, BarcodeKind kind, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    BarcodeKind kind() const { return m_kind; }
    void setBarcode(const QString &text, BarcodeKind kind);
    // Whether the view shows the placeholder at its present size.
    bool showsPlaceholder() const;
    // The barcode of the text filling the bounds as the view draws it, or its placeholder;
    // the form designer draws its image objects so too.
    static void paint(QPainter &painter, const QString &text, BarcodeKind kind, const QRectF &bounds,
                      const LookColors &colors);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    BarcodeKind m_kind;
};

} // namespace brevastol
