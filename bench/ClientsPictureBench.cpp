// Paints the clients picture of the server's status window with 1500 connected desks,
// half of them busy, frame after frame as its clock moves on, and in the same run a
// blank pass of a QPainter over an image of the same size (the least any frame costs).
// The picture animates at up to 30 frames a second, so a frame must stay far below
// 33 ms; the ratio says what the desks cost over painting nothing.
#include "BenchSupport.h"
#include "../tests/Server/FakeServerStatusSource.h"
#include "Server/Views/ClientsPicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace brevastol;

namespace {

using brevastol::bench::alternating;

constexpr int deskCount = 1500;
const QSize pictureSize(760, 240);

void fill(test::FakeServerStatusSource &source)
{
    const QDateTime now = source.clock;
    for (int i = 1; i <= deskCount; ++i) {
        ServerStatistics::ConnectionLoad load;
        load.id = quint64(i);
        load.name = QStringLiteral("Desk ") + QString::number(i);
        load.address = QStringLiteral("192.168.1.") + QString::number(i % 250) + QStringLiteral(":50000");
        load.since = now.addSecs(-600);
        // Every other desk answered within the last second: it is drawn active.
        load.lastActivity = i % 2 == 0 ? now.addMSecs(-500) : now.addSecs(-30);
        source.statistics.connections.append(load);
    }
    // The 2000 kept requests, spread over the desks and the last minute, give them rings.
    for (int i = 0; i < 2000; ++i) {
        source.statistics.recentRequests.append(ServerStatistics::RequestSample{
            quint64(1 + i % deskCount), QStringLiteral("records"), 600, 1.5, now.addMSecs(-qint64(i) * 30)});
    }
}

double pictureSeconds = 0;
double blankSeconds = 0;

void paintBoth(benchmark::State &state)
{
    test::FakeServerStatusSource source;
    fill(source);
    ClientsPicture picture(source);
    picture.resize(pictureSize);
    QImage pictureImage(pictureSize, QImage::Format_ARGB32_Premultiplied);
    QImage blankImage(pictureSize, QImage::Format_ARGB32_Premultiplied);
    // The pixmaps of icons, rings and names are made on the first frame, as on screen.
    {
        QPainter painter(&pictureImage);
        picture.paintFrame(painter);
    }
    const auto [system, baseline] = alternating(
        state,
        [&] {
            // Each frame is a moment later, so the running wires and breathing icons move.
            source.clock = source.clock.addMSecs(ClientsPicture::frameInterval);
            pictureImage.fill(Qt::transparent);
            QPainter painter(&pictureImage);
            picture.paintFrame(painter);
        },
        [&] {
            blankImage.fill(Qt::transparent);
            QPainter painter(&blankImage);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(QRect(QPoint(), pictureSize), Qt::transparent);
        });
    pictureSeconds = system / double(state.iterations());
    blankSeconds = baseline / double(state.iterations());
    state.counters["frame_ms"] = pictureSeconds * 1e3;
    state.counters["blank_ms"] = blankSeconds * 1e3;
    state.counters["frame/blank"] = blankSeconds > 0 ? pictureSeconds / blankSeconds : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Painted off screen wherever it runs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ClientsPicture1500Desks", paintBoth)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d desks in %dx%d points, CPU time of one frame:\n", deskCount, pictureSize.width(),
                pictureSize.height());
    std::printf("  clients picture  %8.3f ms\n", pictureSeconds * 1e3);
    std::printf("  blank QPainter   %8.3f ms\n", blankSeconds * 1e3);
    std::printf("  picture/blank    %8.1f  (a frame every %d ms leaves %.0f %% of it)\n",
                blankSeconds > 0 ? pictureSeconds / blankSeconds : 0, ClientsPicture::frameInterval,
                100.0 - pictureSeconds * 1e3 / ClientsPicture::frameInterval * 100.0);
    benchmark::Shutdown();
    return 0;
}
