// What a newcomer does in the development environment, step by step, as the user driver
// plays it inside the real program (see UserDriver.h). The plan is chosen by
// BREVASTOL_DRIVER_PLAN: "newcomer" builds an application from nothing, "reopen" opens the
// project again after a restart and looks that everything is still there.

#include "UserDriver.h"

#include <QProcessEnvironment>

using namespace newcomer;

namespace {

QWidget *welcomeWindow()
{
    return windowTitled(QStringLiteral("Welcome to Brevastol"));
}

void planNewcomer(UserDriver &user)
{
    user.step(QStringLiteral("the welcome window"));
    user.waitFor(QStringLiteral("the welcome window"), [] { return welcomeWindow() != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("01-welcome.png"), welcomeWindow);
}

} // namespace

extern "C" Q_DECL_EXPORT void qt_testability_init()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Made once, for the life of the program, from its event loop.
    QTimer::singleShot(0, [environment] {
        auto *user = new UserDriver(environment.value(QStringLiteral("BREVASTOL_DRIVER_OUT")),
                                    environment.value(QStringLiteral("BREVASTOL_DRIVER_SCREENS")));
        const QString plan = environment.value(QStringLiteral("BREVASTOL_DRIVER_PLAN"), QStringLiteral("newcomer"));
        if (plan == QLatin1String("newcomer"))
            planNewcomer(*user);
        else
            user->fail(QStringLiteral("there is no plan called %1").arg(plan));
        user->note(QStringLiteral("done"));
        // As a user ends the program: Ctrl+Q in whichever window is in front.
        user->deed(QStringLiteral("quit"), [] {
            QWidget *front = QApplication::activeWindow();
            if (!front)
                front = visibleWidget<QWidget>([](QWidget *widget) { return widget->isWindow(); });
            QTest::keyClick(front, Qt::Key_Q, Qt::ControlModifier);
        });
        user->start();
    });
}
