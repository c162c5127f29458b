// Writes one application icon file from the drawn default icon (every size scaled from the
// large picture, each encoded as PNG, packed, written, then read back and counted) against
// only PNG-encoding the same ten images, already scaled, in the same run. Encoding is the
// bulk of the work, so the whole icon file should cost little more than the encoding alone.
#include "BenchSupport.h"
#include "build/ApplicationIcon.h"
#include "build/BuildPipeline.h"
#include "build/IconFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace brevastol;

namespace {

void writeIconFile(benchmark::State &state)
{
    const QImage icon = ApplicationIcon(ApplicationIcon::Variant::client).defaultImage(1024);
    QList<QImage> scaled;
    for (const IconFile::Rendition &rendition : IconFile::renditions())
        scaled.append(icon.scaled(rendition.pixels(), rendition.pixels(), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32));
    QTemporaryDir folder;
    const QString bundle = QDir(folder.path()).filePath(QStringLiteral("Bench.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    const auto [iconFile, encoding] = bench::alternating(
        state, [&] { BuildPipeline::writeIcon(icon, bundle, QStringLiteral("AppIcon")); },
        [&] {
            for (const QImage &image : scaled) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                benchmark::DoNotOptimize(png.size());
            }
        });
    const double iconMs = iconFile / double(state.iterations()) * 1e3;
    const double encodingMs = encoding / double(state.iterations()) * 1e3;
    state.counters["iconfile_ms"] = iconMs;
    state.counters["encoding_ms"] = encodingMs;
    state.counters["ratio"] = encodingMs > 0 ? iconMs / encodingMs : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("IconFileFromDefaultIcon", writeIconFile)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, counters] : reporter.counters) {
        std::printf("\n%s: icon file %.1f ms, PNG encoding of the ten sizes %.1f ms, ratio %.2f\n", name.c_str(),
                    counters.at("iconfile_ms"), counters.at("encoding_ms"), counters.at("ratio"));
    }
    reporter.aim("IconFileFromDefaultIcon", "ratio", "icon file / PNG encoding of its ten sizes", true, 1.3);
    benchmark::Shutdown();
    return 0;
}
