#include "Server/SocketLoop.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <mutex>

using namespace brevastol;

// Long work handed in as slices lets the work posted meanwhile through between two
// slices, and the pieces of sliced work keep their order.
TEST(SocketLoop, PostedWorkRunsBetweenTheSlicesOfLongerWork)
{
    SocketLoop loop(QStringLiteral("test.loop"));
    std::mutex lock;
    QStringList order;
    const auto note = [&](const QString &what) {
        std::lock_guard guard(lock);
        order.append(what);
    };
    loop.run([&] {
        for (const QString &piece : {QStringLiteral("a"), QStringLiteral("b")}) {
            loop.postInSlices([&, piece, left = 3]() mutable {
                note(piece + QString::number(left));
                if (piece == QStringLiteral("a") && left == 3)
                    loop.post([&] { note(QStringLiteral("answer")); });
                return --left > 0;
            });
        }
    });
    // One slice runs in each turn of the loop.
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard guard(lock);
            if (order.size() == 7)
                break;
        }
        loop.run([] {});
    }
    std::lock_guard guard(lock);
    ASSERT_EQ(order.size(), 7);
    EXPECT_LT(order.indexOf(QStringLiteral("answer")), order.indexOf(QStringLiteral("a2"))) << order.join(u' ').toStdString();
    QStringList slices = order;
    slices.removeAll(QStringLiteral("answer"));
    EXPECT_EQ(slices, (QStringList{QStringLiteral("a3"), QStringLiteral("a2"), QStringLiteral("a1"), QStringLiteral("b3"),
                                   QStringLiteral("b2"), QStringLiteral("b1")}));
}
