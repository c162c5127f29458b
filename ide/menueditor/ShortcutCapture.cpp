/*
 * Records one key combination for a menu shortcut by filtering the events of the whole
 * application. start() installs the filter, and eventFilter() claims shortcut overrides and hands
 * each key press to decide(), which needs no object state. A capture or Escape stops the recording
 * before the matching signal goes out; a press that is passed on leaves it running.
 */
#include "menueditor/ShortcutCapture.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace brevastol {

namespace {

// The characters a shortcut stores for keys that type nothing; keySequence() reads the
// same ones back.
std::optional<char32_t> storedSpecialKey(int key)
{
    // The function keys are consecutive in Qt, so F5 gives 0xF704 + 4 = 0xF708 and F35 gives
    // 0xF726, just below the value for Insert.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return char32_t(0xF704 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Up: return 0xF700;
    case Qt::Key_Down: return 0xF701;
    case Qt::Key_Left: return 0xF702;
    case Qt::Key_Right: return 0xF703;
    case Qt::Key_Insert: return 0xF727;
    case Qt::Key_Delete: return 0xF728;
    case Qt::Key_Home: return 0xF729;
    case Qt::Key_End: return 0xF72B;
    case Qt::Key_PageUp: return 0xF72C;
    case Qt::Key_PageDown: return 0xF72D;
    case Qt::Key_Clear: return 0xF739;
    case Qt::Key_Help: return 0xF746;
    case Qt::Key_Return: return u'\r';
    case Qt::Key_Enter: return 0x03;
    case Qt::Key_Tab: return u'\t';
    case Qt::Key_Backtab: return 0x19;
    case Qt::Key_Backspace: return 0x7F;
    default: return std::nullopt;
    }
}

// The keys Qt names by the Unicode character they type (letters by their capital).
bool typesCharacter(int key)
{
    // Qt's codes for keys without a character start at 0x01000000, above the last Unicode code
    // point, so a lone Shift is turned away here.
    if (key < 0x20 || key > 0x10FFFF)
        return false;
    const auto scalar = char32_t(key);
    const QChar::Category category = QChar::category(scalar);
    return category != QChar::Other_Control && category != QChar::Other_PrivateUse
        && category != QChar::Other_Surrogate && category != QChar::Other_NotAssigned;
}

} // namespace

ShortcutCapture::Decision ShortcutCapture::decide(int key, Qt::KeyboardModifiers modifiers)
{
    // Tested before anything else, so Escape cancels with modifiers too and can never be recorded.
    if (key == Qt::Key_Escape)
        return {Outcome::cancel, std::nullopt};
    QString text;
    if (const std::optional<char32_t> special = storedSpecialKey(key))
        text = QString::fromUcs4(&*special, 1);
    else if (typesCharacter(key)) {
        const auto scalar = char32_t(key);
        // Qt reports the A key as the capital, with or without Shift. It is stored as "a", and
        // Shift is kept only in its own flag.
        text = QString::fromUcs4(&scalar, 1).toLower();
    } else
        return {};
    MenuShortcut shortcut;
    shortcut.key = text;
    // On macOS Qt by default reports the Command key as ControlModifier and the Control key as
    // MetaModifier, which this mapping follows.
    shortcut.command = modifiers.testFlag(Qt::ControlModifier);
    shortcut.shift = modifiers.testFlag(Qt::ShiftModifier);
    shortcut.option = modifiers.testFlag(Qt::AltModifier);
    shortcut.control = modifiers.testFlag(Qt::MetaModifier);
    return {Outcome::capture, shortcut};
}

ShortcutCapture::ShortcutCapture(QObject *parent) : QObject(parent) {}

ShortcutCapture::~ShortcutCapture()
{
    stop();
}

void ShortcutCapture::start()
{
    // A second start() changes nothing, and without an application object recording stays off.
    if (m_recording || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_recording = true;
}

void ShortcutCapture::stop()
{
    if (!m_recording)
        return;
    // The application object may already be gone when the destructor calls this; the flag is
    // cleared all the same.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_recording = false;
}

bool ShortcutCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_recording)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed: the press then comes as an ordinary key press, which is caught below,
        // and no menu command or shortcut of the program fires.
        event->accept();
        return true;
    }
    // Key releases and mouse events go on to their targets during recording.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *press = static_cast<QKeyEvent *>(event);
    const Decision decision = decide(press->key(), press->modifiers());
    switch (decision.outcome) {
    case Outcome::passOn: return false;
    case Outcome::cancel:
        stop();
        emit cancelled();
        return true;
    case Outcome::capture:
        // Stopping first lets a slot call start() again without that new recording being ended
        // here.
        stop();
        emit captured(*decision.shortcut);
        return true;
    }
    return false;
}

} // namespace brevastol

#include "moc_ShortcutCapture.cpp"
