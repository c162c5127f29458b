/*
 * Shows a menu item's shortcut on a button and records a new one through ShortcutCapture. Whether
 * it is recording is not stored here: isRecording() asks the capture, and the button's face asks
 * the same through a callback each time it paints. A click goes through toggleRecording() to the
 * capture, whose captured signal leads to write() and on to onChange. A change of shortcut, lock
 * or recording is followed by refresh(), which brings text, enabling and the "Remove" button into
 * line.
 */
#include "menueditor/ShortcutRecorder.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "menueditor/ShortcutCapture.h"
#include "Menus/MenuKeySequence.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace brevastol {

namespace {

// The shortcut's face: monospaced text on a rounded plate that lights up while recording.
class RecorderFace : public QPushButton {
public:
    explicit RecorderFace(std::function<bool()> recording, QWidget *parent)
        : QPushButton(parent), m_recording(std::move(recording))
    {
        setFont(LookFont::monospaced(LookFont::standardSize).qfont());
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // A text 60 wide gives a button of 110, one 130 wide gives 150.
        return {std::max(90, metrics.horizontalAdvance(text())) + 20, metrics.height() + 10};
    }
    // Equal to the hint, so that a narrow layout does not squeeze the text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        const bool recording = m_recording();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal line = recording ? 1.5 : 0.5;
        // A pen is centred on its outline. Moving the plate in by half the line, 0.75 for the
        // recording line of 1.5, keeps the outer half from being cut off at the widget's edge.
        const QRectF plate = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        QColor fill = recording ? colors.accent : colors.quaternaryLabel;
        // Multiplied rather than set, so a colour that is already translucent stays fainter than
        // an opaque one.
        fill.setAlphaF(fill.alphaF() * (recording ? 0.18 : 0.5));
        painter.setBrush(fill);
        painter.setPen(QPen(recording ? colors.accent : colors.separator, line));
        painter.drawRoundedRect(plate, 6, 6);
        painter.setPen(isEnabled() ? colors.label : colors.tertiaryLabel);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::function<bool()> m_recording;
};

} // namespace

// The capture is a child object, so it goes away with the recorder.
ShortcutRecorder::ShortcutRecorder(QWidget *parent) : QWidget(parent), m_capture(new ShortcutCapture(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_button = new RecorderFace([this] { return isRecording(); }, this);
    m_button->setAccessibleName(QStringLiteral("Shortcut"));
    row->addWidget(m_button);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setFlat(true);
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setFocusPolicy(Qt::NoFocus);
    m_remove->setFont(LookFont::style(LookFont::TextStyle::caption).qfont());
    m_remove->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                .arg(LookColors::from(palette()).accent.name()));
    row->addWidget(m_remove);
    row->addStretch(1);

    connect(m_button, &QPushButton::clicked, this, &ShortcutRecorder::toggleRecording);
    connect(m_remove, &QPushButton::clicked, this, [this] { write(std::nullopt); });
    connect(m_capture, &ShortcutCapture::captured, this, [this](const MenuShortcut &captured) {
        // A capture can only come while recording, and locking ends recording; a lock set
        // between the key and this call still wins.
        if (!m_locked)
            write(captured);
        refresh();
    });
    // The shortcut is untouched; only the label has to return from "Press keys…".
    connect(m_capture, &ShortcutCapture::cancelled, this, &ShortcutRecorder::refresh);
    refresh();
}

ShortcutRecorder::~ShortcutRecorder() = default;

void ShortcutRecorder::setShortcut(const std::optional<MenuShortcut> &shortcut)
{
    // onChange is not called from here, so a listener may pass the value it was told straight back
    // without starting a loop.
    if (m_shortcut == shortcut)
        return;
    m_shortcut = shortcut;
    refresh();
}

void ShortcutRecorder::setLocked(bool locked)
{
    // This stands before the early return so that recording ends even when the recorder is already
    // locked.
    if (locked)
        stopRecording();
    if (m_locked == locked)
        return;
    m_locked = locked;
    refresh();
}

bool ShortcutRecorder::isRecording() const
{
    return m_capture->isRecording();
}

void ShortcutRecorder::toggleRecording()
{
    if (m_locked)
        return;
    if (isRecording())
        m_capture->stop();
    else
        m_capture->start();
    refresh();
}

void ShortcutRecorder::stopRecording()
{
    if (!isRecording())
        return;
    // stop() sends no signal, so the label has to be refreshed here.
    m_capture->stop();
    refresh();
}

QString ShortcutRecorder::labelText() const
{
    if (isRecording())
        return QStringLiteral("Press keys…");
    if (m_shortcut)
        return shortcutText(*m_shortcut);
    return QStringLiteral("None");
}

void ShortcutRecorder::hideEvent(QHideEvent *event)
{
    // While recording, the filter claims key presses of the whole application; a hidden recorder
    // would leave the user no button to end that.
    stopRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::changeEvent(QEvent *event)
{
    // The style sheet holds the accent colour as text and would keep the old one. The face needs
    // nothing here, since it reads the palette while painting.
    if (event->type() == QEvent::PaletteChange)
        m_remove->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                    .arg(LookColors::from(palette()).accent.name()));
    QWidget::changeEvent(event);
}

void ShortcutRecorder::write(const std::optional<MenuShortcut> &shortcut)
{
    // Stored and shown before the listener is told, so shortcut() already gives the new value
    // inside onChange.
    m_shortcut = shortcut;
    refresh();
    if (onChange)
        onChange(shortcut);
}

void ShortcutRecorder::refresh()
{
    m_button->setText(labelText());
    m_button->setEnabled(!m_locked);
    // The size hint depends on the text, so the layout has to ask for it again; update() then
    // repaints the plate, whose colours depend on the recording state.
    m_button->updateGeometry();
    m_button->update();
    m_remove->setVisible(m_shortcut.has_value() && !m_locked);
}

} // namespace brevastol

#include "moc_ShortcutRecorder.cpp"
