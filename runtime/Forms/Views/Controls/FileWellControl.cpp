/*
 * Draws a stored file as icon, name and size, and passes button clicks, double clicks and drops on
 * to an ObjectFile. refresh() reads the object's value into m_shown, which then decides the texts,
 * the dashes, the icon's opacity and which button stands at the trailing edge. Placing has to come
 * before painting: paintEvent() ends its texts at textEnd(), which reads the geometry that
 * placeButtons() set on the last refresh or resize.
 */
#include "Forms/Views/Controls/FileWellControl.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/Controls/ObjectFileViews.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/DesktopHost.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QMimeType>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace brevastol {

namespace {

constexpr double emptyIconOpacity = 0.35;

QString emptyTitle()
{
    return QStringLiteral("Drop a file here");
}

} // namespace

FileWellControl::FileWellControl(FormObjectView &view)
    : FormControl(view), m_file(std::make_unique<ObjectFile>(view.runtime(), view.object(), view.bindings()))
{
    setAcceptDrops(true);
    refresh();
}

FileWellControl::~FileWellControl() = default;

QString FileWellControl::title() const
{
    if (!m_shown)
        return view().object().text.value_or(emptyTitle());
    return m_shown->name.isEmpty() ? QStringLiteral("Untitled") : m_shown->name;
}

std::optional<QString> FileWellControl::sizeLine() const
{
    if (!m_shown)
        return std::nullopt;
    return m_shown->readableSize();
}

QIcon FileWellControl::icon() const
{
    // The desktop theme's icon for the type, else its generic one, else the catalogue's document.
    const QMimeType type = ObjectFile::fileType(m_shown);
    // fromTheme() gives a null icon when the theme has none by that name, which is what moves the
    // search on to the next fallback.
    QIcon themed = QIcon::fromTheme(type.iconName());
    if (themed.isNull())
        themed = QIcon::fromTheme(type.genericIconName());
    if (!themed.isNull())
        return themed;
    return SymbolImage::icon(QStringLiteral("doc"), LookColors::from(palette()).secondaryLabel);
}

void FileWellControl::refresh()
{
    const std::optional<StoredFile> now = ObjectFile::storedFile(view().instance().value(view().object().name));
    // Compared before m_shown is overwritten; the menu below is remade on the strength of it.
    const bool changed = now != m_shown;
    m_shown = now;
    setToolTip(m_shown ? m_shown->name + QStringLiteral(" — ") + m_shown->readableSize() : emptyTitle());

    const bool live = view().dispatchesEvents();
    // A refresh leaves at most one button: the choose button for an empty well, the menu for a
    // filled one, and neither while the view dispatches no events. An existing choose button is
    // kept, as nothing in it depends on the file.
    if (live && !m_shown && !m_choose) {
        m_choose = ObjectFileViews::chooseButton(*m_file, this);
    } else if (m_shown || !live) {
        // The refresh may have been set off by this very button's click, so it is hidden now and
        // deleted later.
        ObjectFileViews::retire(m_choose);
        m_choose = nullptr;
    }
    // The menu's actions hold their own copy of the stored file. After a replacement the old menu
    // would still open and save the previous file, so a changed file needs a new one.
    if (changed || !m_shown || !live) {
        ObjectFileViews::retire(m_menu);
        m_menu = nullptr;
    }
    if (live && m_shown && !m_menu)
        m_menu = ObjectFileViews::menuButton(*m_file, *m_shown, this);
    placeButtons();
    update();
}

void FileWellControl::placeButtons()
{
    for (QWidget *button : {static_cast<QWidget *>(m_choose.data()), static_cast<QWidget *>(m_menu.data())}) {
        if (!button)
            continue;
        const QSize size = button->sizeHint();
        // Flush with the trailing padding and centred in height: in a well 300 by 48, a button of
        // 80 by 24 lands at x = 300 - 8 - 80 = 212 and y = (48 - 24) / 2 = 12.
        button->setGeometry(int(width() - padding - size.width()), (height() - size.height()) / 2, size.width(),
                            size.height());
        // A child made after its parent became visible stays hidden until it is shown.
        button->show();
    }
}

double FileWellControl::textEnd() const
{
    // With the button's left edge at 212 the texts end at 202; without a button in a well 300 wide
    // they run to 292.
    const QWidget *button = m_choose ? static_cast<QWidget *>(m_choose.data()) : m_menu.data();
    return button ? button->geometry().left() - spacing : width() - padding;
}

void FileWellControl::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Half a pixel inwards, so that the one-pixel line centred on this path stays inside the
    // widget.
    const QRectF outline = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // A well too small for the full radius gets half its shorter side: an outline 7 high is
    // rounded by 3.5.
    const double radius = std::min({cornerRadius, outline.width() / 2, outline.height() / 2});
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.textBackground);
    painter.drawRoundedRect(outline, radius, radius);
    QPen line(colors.tertiaryLabel, 1);
    if (!m_shown)
        line.setDashPattern({4, 3});
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);

    const double middle = bounds.center().y();
    const QRectF iconPlace(padding, middle - iconSide / 2, iconSide, iconSide);
    painter.setOpacity(m_shown ? 1 : emptyIconOpacity);
    icon().paint(&painter, iconPlace.toRect());
    painter.setOpacity(1);

    const double left = iconPlace.right() + spacing;
    // The texts start at 8 + 32 + 10 = 50, which leaves 152 when they end at 202. A very narrow
    // well would give a negative width, hence the floor of zero.
    const double room = std::max(0.0, textEnd() - left);
    const QFont titleFont = font();
    const QFontMetricsF titleMetrics(titleFont);
    const std::optional<QString> size = sizeLine();
    const QFont captionFont = LookFont::style(LookFont::TextStyle::caption).qfont();
    const QFontMetricsF captionMetrics(captionFont);
    const double height = titleMetrics.height() + (size ? lineSpacing + captionMetrics.height() : 0);
    double top = middle - height / 2;
    painter.setFont(titleFont);
    painter.setPen(m_shown ? colors.label : colors.tertiaryLabel);
    painter.drawText(QRectF(left, top, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title(), Qt::ElideMiddle, room));
    if (size) {
        top += titleMetrics.height() + lineSpacing;
        painter.setFont(captionFont);
        painter.setPen(colors.secondaryLabel);
        painter.drawText(QRectF(left, top, room, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(*size, Qt::ElideRight, room));
    }
}

void FileWellControl::resizeEvent(QResizeEvent *event)
{
    FormControl::resizeEvent(event);
    placeButtons();
}

void FileWellControl::mousePressEvent(QMouseEvent *event)
{
    m_dragStart.press(event);
    // An accepted press is not passed on to the parent, and the moves that follow come to this
    // widget.
    event->accept();
}

void FileWellControl::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStart.moved(event))
        ObjectFileViews::drag(this, m_shown ? ObjectFile::privateCopy(*m_shown) : std::nullopt);
}

void FileWellControl::mouseReleaseEvent(QMouseEvent *)
{
    m_dragStart.release();
}

void FileWellControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !view().dispatchesEvents())
        return;
    // The file is opened before the script hears of the double click; an empty well goes straight
    // to the script.
    if (m_shown)
        m_file->openStoredFile(*m_shown);
    view().dispatch(FormEvent::onDoubleClick);
}

void FileWellControl::dragEnterEvent(QDragEnterEvent *event)
{
    ObjectFileViews::enter(event);
}

void FileWellControl::dropEvent(QDropEvent *event)
{
    ObjectFileViews::drop(event, *m_file);
}

} // namespace brevastol

#include "moc_FileWellControl.cpp"
