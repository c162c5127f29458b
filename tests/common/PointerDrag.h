#pragma once

// A drag as the pointer makes it: pressed on one place of a view, moved and let go on
// another, through the platform's own drag and drop. The offscreen platform has no drag
// and drop (a drag there ends at once, dropped nowhere), so a test that drags calls
// `dragsHere()` first and, on the offscreen platform, runs itself again in a child program
// on the minimal platform, which has one.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QProcess>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace brevastol::test {

// True where a drag can be made; elsewhere the test has been run again on a platform that
// can, and its result reported, and the caller returns.
inline bool dragsHere()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return true;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool ended = child.waitForFinished(120000);
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(ended) << "the child program did not end";
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return false;
}

inline void sendPointer(QWidget &target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
}

// Presses at `from` on the view's viewport and pulls past the drag distance, which starts
// the view's drag; the platform's drag then waits for the pointer in a loop of its own,
// where timers carry the pointer on to `to` and let go. Returns once the drop is over.
inline void dragWithThePointer(QWidget &viewport, QPoint from, QPoint to)
{
    // The steps belong to this drag only: a drag that never started leaves none behind.
    const auto steps = std::make_unique<QObject>();
    constexpr int count = 6;
    for (int step = 1; step <= count; ++step) {
        QTimer::singleShot(20 * step, steps.get(), [&viewport, from, to, step] {
            sendPointer(viewport, QEvent::MouseMove, from + (to - from) * step / count, Qt::NoButton, Qt::LeftButton);
        });
    }
    QTimer::singleShot(20 * (count + 2), steps.get(),
                       [&viewport, to] { sendPointer(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, {}); });
    sendPointer(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The first move makes the press a drag; the one past the distance starts it.
    sendPointer(viewport, QEvent::MouseMove, from + QPoint(0, 1), Qt::NoButton, Qt::LeftButton);
    const QPoint pulled = from + QPoint(0, QGuiApplication::styleHints()->startDragDistance() + 4);
    sendPointer(viewport, QEvent::MouseMove, pulled, Qt::NoButton, Qt::LeftButton);
    // What the drag leaves to be done later goes before the next drag begins.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace brevastol::test
