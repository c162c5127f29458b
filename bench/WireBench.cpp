// A `records` answer of 10,000 rows as the server writes it and the client reads it
// (a row set of a customer table's wire columns), against a memcpy of the same bytes
// in the same run: the floor that any encoding of them has to move. Also the answer's
// frame cut again by a framer from 1 MiB receipts, as a connection receives it.
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"

#include <QCoreApplication>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BenchSupport.h"

using namespace brevastol;

namespace {

constexpr int rowCount = 10'000;
// What one receive hands the framer.
constexpr qsizetype receipt = 1 << 20;

// Input of all three benchmarks: encode starts from columns and rows, decode and the memcpy from
// encoded, receive from framed. setUp fills it once and the benchmarks only read it.
struct Answer {
    QStringList columns;
    QList<SQLiteRow> rows;
    QByteArray encoded;
    QByteArray framed;
};

// Global because the timed lambdas capture nothing. It is set before the benchmarks run and
// deleted at the end of main.
Answer *answer = nullptr;

void setUp()
{
    answer = new Answer;
    answer->columns = {QStringLiteral("id"),   QStringLiteral("createdAt"), QStringLiteral("modifiedAt"),
                       QStringLiteral("revision"), QStringLiteral("name"),  QStringLiteral("email"),
                       QStringLiteral("city"), QStringLiteral("balance"),   QStringLiteral("active"),
                       QStringLiteral("notes")};
    answer->rows.reserve(rowCount);
    // Values follow the order of the columns above and mix the kinds of SQLite value. Row 31 gets
    // the stamp 2025-03-04T10:31:00.000Z, revision 4, Zürich, 38.75, active 1 and a null note; one
    // row in four has a note. The day stays within 1 to 28, so each stamp is a real date.
    for (int i = 0; i < rowCount; ++i) {
        const QString stamp = QStringLiteral("2025-03-%1T10:%2:00.000Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        answer->rows.append(SQLiteRow{
            SQLiteValue::blob(QUuid::createUuid().toRfc4122()),
            SQLiteValue::text(stamp),
            SQLiteValue::text(stamp),
            SQLiteValue::integer(1 + i % 7),
            SQLiteValue::text(QStringLiteral("Customer number %1").arg(i)),
            SQLiteValue::text(QStringLiteral("customer%1@example.com").arg(i)),
            SQLiteValue::text(i % 3 ? QStringLiteral("Zürich") : QStringLiteral("Amsterdam")),
            SQLiteValue::real(i * 1.25),
            SQLiteValue::integer(i % 2),
            i % 4 ? SQLiteValue::null() : SQLiteValue::text(QStringLiteral("Prefers to be called in the morning.")),
        });
    }
    answer->encoded = Wire::encodeRows(answer->columns, answer->rows);
    answer->framed = Wire::frame(WireMessage::response(7, answer->encoded));
    // Guards the figures: encoding and decoding are compared only if they give back the same rows.
    // A mismatch is reported on stderr and the run goes on.
    if (Wire::decodeRows(answer->encoded) != Wire::RowSet{answer->columns, answer->rows})
        std::fprintf(stderr, "the answer does not read back as written\n");
}

// The baseline: the same number of bytes copied into a buffer of their own.
QByteArray copied(const QByteArray &bytes)
{
    // Uninitialized spares a first pass that would fill the buffer, so the baseline is one
    // allocation and one copy.
    QByteArray copy(bytes.size(), Qt::Uninitialized);
    std::memcpy(copy.data(), bytes.constData(), size_t(bytes.size()));
    return copy;
}

// Both times are sums over all iterations, turned into microseconds per run: 0.5 s over 1,000 runs
// gives 500. main looks the counters up by these same names, so a renamed key would print as 0
// there.
void report(benchmark::State &state, double systemSeconds, double copySeconds)
{
    const double runs = double(state.iterations());
    state.counters["bytes"] = double(answer->encoded.size());
    state.counters["copy_us"] = copySeconds * 1e6 / runs;
    state.counters["system_us"] = systemSeconds * 1e6 / runs;
    state.counters["system/copy"] = copySeconds > 0 ? systemSeconds / copySeconds : 0;
}

void encode(benchmark::State &state)
{
    const auto [systemSeconds, copySeconds] = brevastol::bench::alternating(
        state, [] { benchmark::DoNotOptimize(Wire::encodeRows(answer->columns, answer->rows)); },
        [] { benchmark::DoNotOptimize(copied(answer->encoded)); });
    report(state, systemSeconds, copySeconds);
}

void decode(benchmark::State &state)
{
    // The decoded rows are destroyed within the lambda, so the time includes releasing them.
    const auto [systemSeconds, copySeconds] = brevastol::bench::alternating(
        state, [] { benchmark::DoNotOptimize(Wire::decodeRows(answer->encoded)); },
        [] { benchmark::DoNotOptimize(copied(answer->encoded)); });
    report(state, systemSeconds, copySeconds);
}

// Received in 1 MiB pieces, cut by a framer and opened as a message.
void receive(benchmark::State &state)
{
    const auto [systemSeconds, copySeconds] = brevastol::bench::alternating(
        state,
        [] {
            // A new framer for each run, so that no state carries over from the run before.
            Wire::Framer framer;
            const QByteArrayView stream(answer->framed);
            // The last piece is cut to what is left, since sliced must stay within the view: 2.5
            // MiB arrive as 1, 1 and 0.5 MiB.
            for (qsizetype at = 0; at < stream.size(); at += receipt)
                framer.consume(stream.sliced(at, std::min(receipt, stream.size() - at)), [](const QByteArray &body) {
                    benchmark::DoNotOptimize(WireMessage::open(body));
                });
        },
        [] { benchmark::DoNotOptimize(copied(answer->encoded)); });
    report(state, systemSeconds, copySeconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Must come before the benchmarks run, since they read answer without checking it; its cost
    // stays outside the timings.
    setUp();
    benchmark::RegisterBenchmark("RecordsAnswer/encode", encode);
    benchmark::RegisterBenchmark("RecordsAnswer/decode", decode);
    benchmark::RegisterBenchmark("RecordsAnswer/frameAndOpen", receive);
    brevastol::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\na records answer of %d rows (%lld bytes), CPU time of the thread:\n", rowCount,
                static_cast<long long>(answer->encoded.size()));
    for (const auto &[name, counters] : reporter.counters) {
        // A counter that is not there, as in a run that reported none, prints as 0 instead of
        // throwing.
        const auto value = [&](const char *key) {
            const auto found = counters.find(key);
            return found == counters.end() ? 0.0 : found->second;
        };
        std::printf("  %-28s memcpy %9.1f us  system %9.1f us  system/memcpy %.1f\n", name.c_str(), value("copy_us"),
                    value("system_us"), value("system/copy"));
    }
    benchmark::Shutdown();
    delete answer;
    return 0;
}
