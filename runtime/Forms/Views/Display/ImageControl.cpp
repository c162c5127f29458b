/*
 * Shows an image object through one child widget, the face, and lays buttons over it in a live
 * form. The work centres on refresh: it picks the face from the settings, keeps or replaces the
 * widget, then works out which button applies and places everything. A resize or a change of the
 * hover lift only places things again. Buttons, drops and drags share one ObjectFile, while mouse
 * events pass through the face to the control, which tells clicks from drags.
 */
#include "Forms/Views/Display/ImageControl.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Kit/LookColors.h"
#include "Forms/Views/Display/BarcodeView.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/HoverLift.h"
#include "Forms/Views/Controls/ObjectFileViews.h"
#include "Kit/Views/SymbolImage.h"
#include "Kit/Views/SymbolView.h"
#include "Support/RuntimeText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace brevastol {

namespace {

constexpr double placeholderRadius = 4;
constexpr double placeholderSymbol = 22;
constexpr int saveSymbolSide = 16;

} // namespace

// MARK: The picture face

PictureFace::PictureFace(QWidget *parent) : QWidget(parent)
{
}

void PictureFace::setPicture(const std::optional<QImage> &picture, ImageScaling scaling, Qt::Alignment alignment)
{
    m_picture = picture;
    m_scaling = scaling;
    m_alignment = alignment;
    update();
}

QRectF PictureFace::pictureRect() const
{
    if (!m_picture)
        return QRectF(rect());
    return placement(m_picture->deviceIndependentSize(), m_scaling, m_alignment, QRectF(rect()), layoutDirection());
}

// A picture of 200 by 100 in a frame of 100 by 100 at the origin: fitted it is 100 by 50 and
// starts at y 25; filled it is 200 by 100 and starts at x -50, so the caller has to clip.
QRectF PictureFace::placement(const QSizeF &natural, ImageScaling scaling, Qt::Alignment alignment,
                              const QRectF &frame, Qt::LayoutDirection direction)
{
    QSizeF size = natural;
    switch (scaling) {
    case ImageScaling::originalSize: {
        // Placed as a widget of whole pixels would be, whatever the frame's origin.
        const QRect whole(QPoint(), frame.size().toSize());
        // A picture of 40 by 20, leading and centred vertically, in a 100 by 60 frame at (10, 10)
        // is placed at (0, 20) and then moved to (10, 30). In a right-to-left direction leading
        // means the right side.
        const QRectF placed = QStyle::alignedRect(direction, alignment, natural.toSize(), whole);
        return QRectF(placed.topLeft() + frame.topLeft(), natural);
    }
    case ImageScaling::fitProportionally: size = natural.scaled(frame.size(), Qt::KeepAspectRatio); break;
    case ImageScaling::fillProportionally: size = natural.scaled(frame.size(), Qt::KeepAspectRatioByExpanding); break;
    case ImageScaling::stretch: return frame;
    }
    QRectF placed(QPointF(), size);
    placed.moveCenter(frame.center());
    return placed;
}

void PictureFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_picture) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        painter.drawImage(pictureRect(), *m_picture);
        return;
    }
    paintPlaceholder(painter, QRectF(rect()), LookColors::from(palette()));
}

void PictureFace::paintPlaceholder(QPainter &painter, const QRectF &bounds, const LookColors &colors)
{
    // The painter may belong to a caller with more to draw, so its pen, brush and hints are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min({placeholderRadius, outline.width() / 2, outline.height() / 2});
    QPen dashes(colors.separator, 1, Qt::CustomDashLine);
    dashes.setDashPattern({4, 3});
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);
    // At least 2 points stay free on each side: bounds of 20 by 20 give an outline of 19 and a
    // symbol of 15. In a tiny frame the side falls to 0 or below and the symbol is left out.
    const double side = std::min({placeholderSymbol, outline.width() - 4, outline.height() - 4});
    if (side > 0) {
        QRectF symbol(0, 0, side, side);
        symbol.moveCenter(outline.center());
        SymbolImage::paint(painter, symbol, QStringLiteral("photo"), colors.tertiaryLabel);
    }
    painter.restore();
}

// MARK: The image object

ImageControl::ImageControl(FormObjectView &view)
    : FormControl(view), m_file(std::make_unique<ObjectFile>(view.runtime(), view.object(), view.bindings()))
{
    setAcceptDrops(true);
    // Must exist before refresh runs, because placeFace reads its scale without a check.
    m_lift = new HoverLift(*this, grownScale, [this] { return answersClicks(); });
    connect(m_lift, &HoverLift::changed, this, &ImageControl::placeFace);
    refresh();
}

ImageControl::~ImageControl() = default;

Qt::Alignment ImageControl::placement(const std::optional<ObjectAlignment> &alignment)
{
    if (alignment == ObjectAlignment::center)
        return Qt::AlignCenter;
    if (alignment == ObjectAlignment::trailing)
        return Qt::AlignTrailing | Qt::AlignVCenter;
    return Qt::AlignLeading | Qt::AlignVCenter;
}

bool ImageControl::answersClicks() const
{
    return view().runtime().hasScript(FormEvent::onClick, view().instance().definition().name, view().object().name);
}

QString ImageControl::barcodeText() const
{
    return ObjectFile::barcodeText(view().displayedText(), view().object());
}

// A barcode object with an empty text goes on to the file it holds; with neither, the result is
// nullopt.
std::optional<QString> ImageControl::dragFile() const
{
    const ObjectSettings &settings = view().object().settings;
    if (settings.barcodeKind) {
        if (const QString text = barcodeText(); !text.isEmpty())
            return m_file->barcodeFile(text);
    }
    if (const std::optional<StoredFile> stored = ObjectFile::storedFile(view().instance().value(view().object().name)))
        return ObjectFile::privateCopy(*stored);
    return std::nullopt;
}

void ImageControl::refresh()
{
    const FormObject &object = view().object();
    const ObjectSettings &settings = object.settings;
    const FormValue value = view().instance().value(object.name);
    const bool hasSymbol = settings.symbolName && !settings.symbolName->isEmpty();

    // The face: the first source that applies.
    if (settings.barcodeKind) {
        // The cast gives null both for a face of another class and for no face yet, so a new one
        // is made only then. A face of the right class is kept and just given new values; the
        // other branches work the same way.
        auto *barcode = qobject_cast<BarcodeView *>(m_face);
        if (!barcode) {
            delete m_face;
            m_face = barcode = new BarcodeView(barcodeText(), *settings.barcodeKind, this);
        }
        barcode->setBarcode(barcodeText(), *settings.barcodeKind);
    } else if (hasSymbol) {
        auto *symbol = qobject_cast<SymbolView *>(m_face);
        if (!symbol) {
            delete m_face;
            m_face = symbol = new SymbolView(this);
        }
        symbol->setName(*settings.symbolName);
        symbol->setColor(settings.symbolColor);
        symbol->setScaling(settings.scaling.value_or(ImageScaling::fitProportionally));
        symbol->setAlignment(placement(settings.alignment));
    } else {
        auto *picture = qobject_cast<PictureFace *>(m_face);
        if (!picture) {
            delete m_face;
            m_face = picture = new PictureFace(this);
        }
        picture->setPicture(ObjectFile::loadedImage(object, value, view().runtime()),
                            settings.scaling.value_or(ImageScaling::fitProportionally),
                            placement(settings.alignment));
    }
    // Without this the face would receive the presses and moves meant for the control's click and
    // drag handling.
    m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A face made later than the buttons would lie above them, and a child made after its parent
    // was shown stays hidden until show is called.
    m_face->lower();
    m_face->show();
    placeFace();

    // The buttons of a live form.
    const std::optional<StoredFile> stored = ObjectFile::storedFile(value);
    const bool holdsFiles = object.kind == FormObjectKind::image && !settings.barcodeKind && !settings.symbolName
                            && !settings.assetName;
    const bool live = view().dispatchesEvents();
    // At most one of the three buttons is wanted: choosing needs no stored file, the menu needs
    // one, and saving needs a barcode kind, which rules out holdsFiles.
    const bool wantsChoose =
        live && holdsFiles && !stored && !ObjectFile::loadedImage(object, value, view().runtime());
    const bool wantsMenu = live && holdsFiles && stored;
    const bool wantsSave = live && !wantsMenu && settings.barcodeKind && !barcodeText().isEmpty();

    if (wantsChoose && !m_choose)
        m_choose = ObjectFileViews::chooseButton(*m_file, this);
    else if (!wantsChoose) {
        ObjectFileViews::retire(m_choose);
        m_choose = nullptr;
    }
    // The menu is built for one stored file, so a replaced file retires it here and the next step
    // builds another; m_shownFile remembers which file the present one serves.
    if (!wantsMenu || stored != m_shownFile) {
        ObjectFileViews::retire(m_menu);
        m_menu = nullptr;
    }
    if (wantsMenu && !m_menu) {
        m_menu = ObjectFileViews::menuButton(*m_file, *stored, this);
        ObjectFileViews::plate(m_menu);
    }
    m_shownFile = wantsMenu ? stored : std::nullopt;
    if (wantsSave && !m_saveBarcode) {
        m_saveBarcode = new QToolButton(this);
        m_saveBarcode->setAutoRaise(true);
        m_saveBarcode->setIcon(SymbolImage::icon(QStringLiteral("square.and.arrow.down"),
                                                 LookColors::from(palette()).secondaryLabel));
        m_saveBarcode->setIconSize(QSize(saveSymbolSide, saveSymbolSide));
        m_saveBarcode->setToolTip(T(QStringLiteral("Save this barcode as a picture")));
        m_saveBarcode->setCursor(Qt::ArrowCursor);
        ObjectFileViews::plate(m_saveBarcode);
        // The text is read at the click, so the button can stay while the barcode changes.
        connect(m_saveBarcode, &QToolButton::clicked, this, [this] { m_file->saveBarcode(barcodeText()); });
    } else if (!wantsSave) {
        ObjectFileViews::retire(m_saveBarcode);
        m_saveBarcode = nullptr;
    }
    placeButtons();
}

void ImageControl::placeFace()
{
    if (!m_face)
        return;
    // A control of 200 by 100 at scale 1.03 gets a face of 206 by 103 around the same centre, 3
    // points past the left and right edges, where the control cuts it off.
    const double scale = m_lift->scale();
    QRectF grown(QPointF(), QSizeF(size()) * scale);
    grown.moveCenter(QRectF(rect()).center());
    m_face->setGeometry(grown.toRect());
}

void ImageControl::placeButtons()
{
    if (m_choose) {
        QRect place(QPoint(), m_choose->sizeHint());
        place.moveCenter(rect().center());
        m_choose->setGeometry(place);
        m_choose->show();
    }
    // Both share the top right corner, as refresh never wants them together. With a width of 200
    // and a button 24 wide, x is 200 - 4 - 24 = 172.
    for (QToolButton *corner : {m_menu.data(), m_saveBarcode.data()}) {
        if (!corner)
            continue;
        const QSize size = corner->sizeHint();
        corner->setGeometry(width() - cornerInset - size.width(), cornerInset, size.width(), size.height());
        corner->raise();
        corner->show();
    }
}

void ImageControl::resizeEvent(QResizeEvent *event)
{
    FormControl::resizeEvent(event);
    placeFace();
    placeButtons();
}

void ImageControl::mousePressEvent(QMouseEvent *event)
{
    m_dragStart.press(event);
    event->accept();
}

void ImageControl::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStart.moved(event))
        ObjectFileViews::drag(this, dragFile());
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event)
{
    // The call to release() stands first so that it runs whatever the button and wherever the
    // pointer is; behind the other tests it could be skipped.
    if (m_dragStart.release() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && answersClicks())
        view().dispatch(FormEvent::onClick);
}

// Qt sends this in place of the second press, so m_dragStart is not told of that press.
void ImageControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        view().dispatch(FormEvent::onDoubleClick);
}

void ImageControl::dragEnterEvent(QDragEnterEvent *event)
{
    ObjectFileViews::enter(event);
}

void ImageControl::dropEvent(QDropEvent *event)
{
    ObjectFileViews::drop(event, *m_file);
}

} // namespace brevastol

#include "moc_ImageControl.cpp"
