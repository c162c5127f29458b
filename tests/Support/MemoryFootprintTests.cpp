/*
 * Checks how memory use is measured, judged and shown. The trend and the readable text are pure
 * functions tested with tables, while current() and machine() are compared with the running
 * process and /proc/meminfo. The parser behind the /proc figures is fed prepared files, so its
 * results do not depend on the machine.
 */
#include "Support/MemoryFootprint.h"
#include "TestSupport.h"

#include <cstring>
#include <memory>

using namespace brevastol;
using Trend = MemoryFootprint::Trend;

TEST(MemoryFootprint, TrendComparesTheFirstAndLastThirds)
{
    struct Case {
        const char *name;
        QList<qint64> samples;
        Trend expected;
    };
    // With n samples, the first and last n / 3 are averaged and compared; fewer than six samples,
    // or a first average of zero or less, gives no verdict. For six samples with a threshold of 5,
    // averages of 100 and 106 are rising, while 105 is exactly on the limit and still steady.
    const QList<Case> cases = {
        {"noSamples", {}, Trend::watching},
        {"fiveSamples", {100, 100, 100, 100, 200}, Trend::watching},
        {"sixPercentUp", {100, 100, 0, 0, 106, 106}, Trend::rising},
        {"exactlyTheThresholdUp", {100, 100, 0, 0, 105, 105}, Trend::steady},
        {"exactlyTheThresholdDown", {100, 100, 0, 0, 95, 95}, Trend::steady},
        {"sixPercentDown", {100, 100, 0, 0, 94, 94}, Trend::falling},
        {"firstSamplesZero", {0, 0, 500, 500, 900, 900}, Trend::watching},
        {"firstSamplesNegative", {-10, -10, 5, 5, 9, 9}, Trend::watching},
        // t = 2 with seven samples: the middle three are ignored.
        {"sevenSamplesIgnoreTheMiddle", {100, 100, 1, 99999, 1, 100, 100}, Trend::steady},
        {"sevenSamplesRising", {100, 100, 0, 0, 0, 110, 110}, Trend::rising},
        // Means are integer divisions: (100 + 101) / 2 = 100, (105 + 106) / 2 = 105.
        {"integerMeans", {100, 101, 0, 0, 105, 106}, Trend::steady},
        {"largeByteCounts", {4'000'000'000, 4'000'000'000, 0, 0, 8'000'000'000, 8'000'000'000}, Trend::rising},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoryFootprint::trend(c.samples, 5), c.expected) << c.name;
}

TEST(MemoryFootprint, OnlyRisingIsRising)
{
    EXPECT_TRUE(MemoryFootprint::isRising(Trend::rising));
    for (Trend trend : {Trend::watching, Trend::steady, Trend::falling})
        EXPECT_FALSE(MemoryFootprint::isRising(trend));
}

TEST(MemoryFootprint, ReadableWritesMegabytesThenGigabytes)
{
    // The unit is chosen from the bytes before rounding, so one byte below a gigabyte reads 1024
    // MB and not 1.00 GB. Megabytes are rounded to whole numbers: 1.5 becomes 2, and a single byte
    // becomes 0. No value, zero and negative values share the dash.
    const QList<std::pair<std::optional<qint64>, QString>> cases = {
        {std::nullopt, QStringLiteral("—")},
        {0, QStringLiteral("—")},
        {-5, QStringLiteral("—")},
        {1, QStringLiteral("0 MB")},
        {1'048'576, QStringLiteral("1 MB")},
        {1'572'864, QStringLiteral("2 MB")},
        {1'073'741'823, QStringLiteral("1024 MB")},
        {1'073'741'824, QStringLiteral("1.00 GB")},
        {1'610'612'736, QStringLiteral("1.50 GB")},
        {qint64(64) << 30, QStringLiteral("64.00 GB")},
    };
    // A missing value is printed as -1 if the check fails.
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(MemoryFootprint::readable(bytes), expected) << (bytes ? *bytes : -1);
}

TEST(MemoryFootprint, CurrentGrowsWithTouchedMemory)
{
    const auto before = MemoryFootprint::current();
    ASSERT_TRUE(before);
    EXPECT_GT(*before, 0);
    constexpr size_t size = 64 << 20;
    auto block = std::make_unique<char[]>(size);
    // Allocated pages usually take up no memory until they are written, so the block has to be
    // filled before the second measurement.
    std::memset(block.get(), 1, size);
    const auto after = MemoryFootprint::current();
    ASSERT_TRUE(after);
    // Only half of the 64 MB is required, which leaves room for memory the process gives back in
    // between.
    EXPECT_GE(*after - *before, qint64(size / 2));
    // Reading the block after the measurement keeps it in use until then.
    EXPECT_EQ(block[size - 1], 1);
}

TEST(MemoryFootprint, MachineIsThePhysicalMemory)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    // Collapsing the runs of spaces makes the number the second piece when the line is split.
    const QByteArray first = meminfo.readLine().simplified(); // "MemTotal: N kB"
    ASSERT_TRUE(first.startsWith("MemTotal:"));
    // The kB in /proc stands for 1024 bytes.
    const qint64 total = first.split(' ').at(1).toLongLong() * 1024;
    EXPECT_EQ(MemoryFootprint::machine(), total);
    EXPECT_GT(MemoryFootprint::machine(), *MemoryFootprint::current());
}

TEST(MemoryFootprint, ReadsTheFiguresOfEitherProcFile)
{
    test::TemporaryFolder folder;
    // Only Anonymous and Swap count here. Rss and Pss also include file pages, and SwapPss must
    // not be mistaken for Swap.
    folder.writeFile(QStringLiteral("smaps_rollup"),
                     "55d0c0a00000-7ffd3c5fe000 ---p 00000000 00:00 0                          [rollup]\n"
                     "Rss:               20480 kB\n"
                     "Pss:               10240 kB\n"
                     "Anonymous:          8192 kB\n"
                     "Swap:                 16 kB\n"
                     "SwapPss:              16 kB\n");
    // This file names the same two figures RssAnon and VmSwap: 4096 + 8 = 4104 kB, or 4,202,496
    // bytes.
    folder.writeFile(QStringLiteral("status"), "Name:\tserver\n"
                                               "VmRSS:\t   20480 kB\n"
                                               "RssAnon:\t    4096 kB\n"
                                               "RssFile:\t   16384 kB\n"
                                               "VmSwap:\t       8 kB\n");
    folder.writeFile(QStringLiteral("statusWithoutSwap"), "RssAnon:\t    4096 kB\n");
    // The keys are right but the values are not sizes in kB, and the last line is not valid UTF-8.
    folder.writeFile(QStringLiteral("garbage"), "Anonymous: lots\nSwap: 3 pages\n\xff\xfe:\n");
    // A missing swap line counts as zero, but without a usable figure for anonymous memory the
    // result is empty, not 0. A file that does not exist is treated the same way.
    const QList<std::pair<const char *, std::optional<qint64>>> cases = {
        {"smaps_rollup", (8192 + 16) * 1024},
        {"status", (4096 + 8) * 1024},
        {"statusWithoutSwap", 4096 * 1024},
        {"garbage", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(MemoryFootprint::footprintFromProcFile(folder.filePath(QString::fromUtf8(name))), expected) << name;
}
