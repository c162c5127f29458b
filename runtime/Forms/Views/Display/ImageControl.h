#pragma once

#include "FormModel/Look/ImageScaling.h"
#include "FormModel/Look/ObjectAlignment.h"
#include "Forms/Controls/ObjectFile.h"
#include "Forms/Views/FormWindows/FormControl.h"
#include "Forms/Views/Controls/ObjectFileViews.h"

#include <QImage>
#include <QPointer>
#include <memory>
#include <optional>

#include <QPushButton>
#include <QToolButton>

class QPainter;

namespace brevastol {

class HoverLift;
struct LookColors;

// A picture drawn by a scaling into a frame, or the dashed placeholder with a photo
// symbol when there is none.
class PictureFace : public QWidget {
    Q_OBJECT
public:
    explicit PictureFace(QWidget *parent = nullptr);

    void setPicture(const std::optional<QImage> &picture, ImageScaling scaling, Qt::Alignment alignment);
    bool showsPlaceholder() const { return !m_picture; }
    // Where the picture is drawn, before clipping to the face.
    QRectF pictureRect() const;
    // Where a picture of that natural size is drawn in a frame, before clipping: at its
    // own size placed by the alignment, fitted or filled keeping its proportions and
    // centred, or stretched over the frame. The form designer places its pictures so too.
    static QRectF placement(const QSizeF &natural, ImageScaling scaling, Qt::Alignment alignment,
                            const QRectF &frame, Qt::LayoutDirection direction = Qt::LeftToRight);
    // The dashed outline with a photo symbol that stands in for a missing picture.
    static void paintPlaceholder(QPainter &painter, const QRectF &bounds, const LookColors &colors);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QImage> m_picture;
    ImageScaling m_scaling = ImageScaling::fitProportionally;
    Qt::Alignment m_alignment = Qt::AlignLeading;
};

// The image object: a barcode of its text, a symbol, or a picture (an asset, the file it
// holds, a Base64 text), else a placeholder. In a live form a person can drop or choose a
// file into it, open, save, replace or delete the file it holds through a small menu, and
// save a barcode as PNG; its file or barcode can be dragged out. With an onClick script it
// lifts under the pointer and answers clicks; a double click always reports.
class ImageControl : public FormControl {
    Q_OBJECT
public:
    static constexpr double grownScale = 1.03;
    static constexpr int cornerInset = 4;

    explicit ImageControl(FormObjectView &view);
    ~ImageControl() override;

    // Where a symbol or a picture at its original size sits across the object: by the
    // object's alignment, leading when it sets none, and always centred from top to bottom.
    static Qt::Alignment placement(const std::optional<ObjectAlignment> &alignment);

    // The face on show: a BarcodeView, a SymbolView or a PictureFace.
    QWidget *face() const { return m_face; }
    // In a live form, when they apply.
    QPushButton *chooseButton() const { return m_choose; }
    QToolButton *menuButton() const { return m_menu; }
    QToolButton *saveBarcodeButton() const { return m_saveBarcode; }
    ObjectFile &file() const { return *m_file; }
    QString barcodeText() const;
    // What a drag out of the object offers: the barcode's PNG, else a copy of the file.
    std::optional<QString> dragFile() const;

    void refresh() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool answersClicks() const;
    void placeFace();
    void placeButtons();

    std::unique_ptr<ObjectFile> m_file;
    HoverLift *m_lift = nullptr;
    QWidget *m_face = nullptr;
    QPointer<QPushButton> m_choose;
    QPointer<QToolButton> m_menu;
    QPointer<QToolButton> m_saveBarcode;
    std::optional<StoredFile> m_shownFile;
    ObjectFileViews::DragStart m_dragStart;
};

} // namespace brevastol
