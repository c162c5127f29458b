/*
 * Drives the shortcut recorder with real clicks and key presses in a shown window. A click on its
 * button starts a recording, and the next usable key is reported through onChange instead of
 * reaching the focused field or the program's own Ctrl+Q command. The tests send their keys to the
 * text field, not to the recorder, to prove that a recording takes them first. They also check
 * that the keyboard is given back however a recording ends.
 */
#include "menueditor/ShortcutRecorder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace brevastol::test {
namespace {

// A window with a recorder, a text field holding the keyboard focus and a Ctrl+Q command
// of the program, as the project window has one.
struct RecorderWindow {
    // Must stay the first member, because members are initialised in this order and quit takes the
    // window as its parent. The layout hands the recorder and the field to the window as children,
    // so the raw pointers below need no delete.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ShortcutRecorder *recorder = new ShortcutRecorder;
    QLineEdit *field = new QLineEdit;
    QAction *quit = new QAction(QStringLiteral("Quit"), window.get());
    int quits = 0;
    // Collects what onChange reports, in order. An entry without a value means that the shortcut
    // was removed.
    QList<std::optional<MenuShortcut>> written;

    RecorderWindow()
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(recorder);
        layout->addWidget(field);
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        window->addAction(quit);
        // This callback and the one below capture this, so a RecorderWindow has to stay where it
        // was built and must not be copied or moved.
        QObject::connect(quit, &QAction::triggered, [this] { ++quits; });
        recorder->onChange = [this](const std::optional<MenuShortcut> &shortcut) { written.append(shortcut); };
        window->show();
        QApplication::setActiveWindow(window.get());
        field->setFocus();
        // Lets the pending show and focus events run, so that the field has the keyboard before a
        // test presses its first key.
        QCoreApplication::processEvents();
    }
    void click() { QTest::mouseClick(recorder->recorderButton(), Qt::LeftButton); }
    // Whether a plain key still reaches the text field: no recording holds the keyboard.
    bool typingReachesTheField()
    {
        // Clears the field and takes the focus again first, since earlier steps may have left text
        // in it or moved the focus, as a click on the button can.
        field->clear();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_X);
        return field->text() == QStringLiteral("x");
    }
};

TEST(ShortcutRecorder, CtrlQWhileRecordingIsRecordedAndQuitsNothing)
{
    RecorderWindow window;
    // Shows first that the command really answers Ctrl+Q. Without this, the unchanged count after
    // the recording would prove nothing.
    QTest::keyClick(window.field, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(window.quits, 1) << "the command answers Ctrl+Q while nothing records";

    window.click();
    EXPECT_TRUE(window.recorder->isRecording());
    EXPECT_EQ(window.recorder->labelText(), QStringLiteral("Press keys…"));
    // The same press on the same field as before: the count stays at 1, the field stays empty and
    // the shortcut lands in written.
    QTest::keyClick(window.field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(window.quits, 1);
    EXPECT_TRUE(window.field->text().isEmpty());
    MenuShortcut commandQ;
    commandQ.key = QStringLiteral("q");
    commandQ.command = true;
    EXPECT_EQ(window.written, QList<std::optional<MenuShortcut>>{commandQ});
    EXPECT_FALSE(window.recorder->isRecording());
    EXPECT_EQ(window.recorder->labelText(), QStringLiteral("Ctrl+Q"));
    EXPECT_TRUE(window.typingReachesTheField());
}

TEST(ShortcutRecorder, CtrlShiftKAndAPlainLetterAreStoredInLowerCase)
{
    RecorderWindow window;
    window.click();
    QTest::keyClick(window.field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // A capture ends the recording, so a second click is needed before the next key can be
    // recorded.
    window.click();
    QTest::keyClick(window.field, Qt::Key_G);
    ASSERT_EQ(window.written.size(), 2);
    // The values stand for key, command, shift, option and control, in that order. A letter
    // without modifiers is accepted as a shortcut as well, as the next line shows.
    EXPECT_EQ(window.written.at(0), (MenuShortcut{QStringLiteral("k"), true, true, false, false}));
    EXPECT_EQ(window.written.at(1), (MenuShortcut{QStringLiteral("g"), false, false, false, false}));
    EXPECT_EQ(window.recorder->labelText(), QStringLiteral("G"));
    EXPECT_TRUE(window.field->text().isEmpty());
}

TEST(ShortcutRecorder, ModifiersAloneKeepRecording)
{
    RecorderWindow window;
    window.click();
    // Someone pressing Ctrl+Shift+K sends the modifier keys first, so these must neither end the
    // recording nor be written.
    QTest::keyClick(window.field, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(window.field, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(window.recorder->isRecording());
    EXPECT_TRUE(window.written.isEmpty());
    QTest::keyClick(window.field, Qt::Key_F5, Qt::AltModifier);
    // F5 is stored as 0xF704 + 4 = 0xF708, and Alt is stored as option.
    EXPECT_EQ(window.written, (QList<std::optional<MenuShortcut>>{MenuShortcut{QString(QChar(0xF708)), false, false, true, false}}));
    EXPECT_EQ(window.recorder->labelText(), QStringLiteral("Alt+F5"));
}

TEST(ShortcutRecorder, NoFilterIsLeftAfterAnyWayOut)
{
    // One way to end a recording. The flag recorded tells whether it should report a shortcut: a
    // captured key does, the other ways end it without a change.
    struct WayOut {
        const char *name;
        std::function<void(RecorderWindow &)> leave;
        bool recorded;
    };
    const QList<WayOut> waysOut{
        {"a key", [](RecorderWindow &window) { QTest::keyClick(window.field, Qt::Key_S, Qt::ControlModifier); }, true},
        {"Escape", [](RecorderWindow &window) { QTest::keyClick(window.field, Qt::Key_Escape, Qt::ShiftModifier); }, false},
        {"a second click", [](RecorderWindow &window) { window.click(); }, false},
        {"locking", [](RecorderWindow &window) { window.recorder->setLocked(true); }, false},
        {"hiding", [](RecorderWindow &window) { window.recorder->hide(); }, false},
        {"going away", [](RecorderWindow &window) { delete window.recorder; }, false},
    };
    for (const WayOut &wayOut : waysOut) {
        RecorderWindow window;
        window.click();
        ASSERT_TRUE(window.recorder->isRecording()) << wayOut.name;
        // After this way out the recorder is deleted and its pointer must not be used, so
        // isRecording() is skipped for it. A deleted child leaves its parent, so the window will
        // not delete it a second time.
        const bool goesAway = QString::fromUtf8(wayOut.name) == QStringLiteral("going away");
        wayOut.leave(window);
        if (!goesAway) {
            EXPECT_FALSE(window.recorder->isRecording()) << wayOut.name;
        }
        EXPECT_EQ(window.written.size(), wayOut.recorded ? 1 : 0) << wayOut.name;
        EXPECT_TRUE(window.typingReachesTheField()) << wayOut.name;
        // Ctrl+Q must reach the command again. The count is exactly 1, which also shows that
        // nothing triggered it during the recording.
        QTest::keyClick(window.field, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(window.quits, 1) << wayOut.name;
    }
}

TEST(ShortcutRecorder, LockedAndEmptyRecorders)
{
    RecorderWindow window;
    EXPECT_EQ(window.recorder->labelText(), QStringLiteral("None"));
    EXPECT_FALSE(window.recorder->removeButton()->isVisible());

    window.recorder->setShortcut(MenuShortcut{QStringLiteral("c"), true, false, false, false});
    // isVisible() also depends on the window, which the constructor has already shown.
    EXPECT_TRUE(window.recorder->removeButton()->isVisible());
    window.recorder->setLocked(true);
    EXPECT_EQ(window.recorder->labelText(), QStringLiteral("Ctrl+C"));
    EXPECT_FALSE(window.recorder->removeButton()->isVisible());
    // Locking has to stop a recording started from code too, not just one started by a click.
    window.recorder->toggleRecording();
    EXPECT_FALSE(window.recorder->isRecording());

    window.recorder->setLocked(false);
    QTest::mouseClick(window.recorder->removeButton(), Qt::LeftButton);
    // Removing reports one entry without a value. It is the sole entry, so setShortcut() and
    // setLocked() above reported nothing: onChange speaks for the user's changes, not for values
    // set from code.
    EXPECT_EQ(window.written, QList<std::optional<MenuShortcut>>{std::nullopt});
    EXPECT_EQ(window.recorder->labelText(), QStringLiteral("None"));
}

} // namespace
} // namespace brevastol::test
