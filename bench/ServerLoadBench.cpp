// The real server program, started from a built application, with 1500 clients on
// loopback connected at once. Each round every client sends one request before any answer
// is read: a round of pings (framing, sealing and the connection loops only) is the
// baseline for a round of work (counts, one save in twenty, each save pushed to every
// client). Afterwards the server is killed outright and started again.
//
// Printed: the connections held, the answer time at the 50th and 99th percentile of both
// kinds of round, the server's resident memory per held connection, the time from the
// kill until a client is answered again, and the saves the restarted server lacks
// (which must be none).
#include "BenchSupport.h"
#include "ServerLoad.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

constexpr int clientCount = 1500;

struct Figures {
    std::vector<double> milliseconds;
    double p50() const { return percentile(milliseconds, 0.5); }
    double p99() const { return percentile(milliseconds, 0.99); }
};

ClientFleet *fleet = nullptr;
Figures pings;
Figures work;
QList<QUuid> saved;

QByteArray customersQuery()
{
    return WireMessage::encode(Query(QStringLiteral("Customer")));
}

// One round through the fleet; the wall time of the whole round is the iteration's time.
void runRound(benchmark::State &state, Figures &figures, const std::function<std::optional<ClientFleet::Sent>(qsizetype, QUuid &)> &requestOf)
{
    qint64 unanswered = 0;
    for (auto _ : state) {
        std::vector<QUuid> ids(size_t(fleet->size()));
        QElapsedTimer clock;
        clock.start();
        const ClientFleet::Round round =
            fleet->round([&](qsizetype client) { return requestOf(client, ids[size_t(client)]); });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        for (size_t i = 0; i < round.answers.size(); ++i) {
            if (!round.answers[i] || round.answers[i]->kind != WireMessage::Kind::response) {
                ++unanswered;
                continue;
            }
            figures.milliseconds.push_back(round.milliseconds[i]);
            if (!ids[i].isNull())
                saved.append(ids[i]);
        }
    }
    state.counters["p50_ms"] = figures.p50();
    state.counters["p99_ms"] = figures.p99();
    state.counters["unanswered"] = double(unanswered);
}

void pingRound(benchmark::State &state)
{
    runRound(state, pings, [](qsizetype, QUuid &) {
        return std::optional<ClientFleet::Sent>({fleet->nextID(), Command::ping, {}});
    });
}

void workRound(benchmark::State &state)
{
    static qint64 turn = 0;
    runRound(state, work, [](qsizetype client, QUuid &id) {
        if ((client + turn++) % 20 == 0) {
            id = QUuid::createUuid();
            return std::optional<ClientFleet::Sent>({fleet->nextID(), Command::save, newCustomer(id, QStringLiteral("Load"))});
        }
        return std::optional<ClientFleet::Sent>({fleet->nextID(), Command::count, customersQuery()});
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!allowOpenFiles(2 * clientCount + 512)) {
        std::fprintf(stderr, "This system allows too few open files for %d clients.\n", clientCount);
        return 1;
    }
    ServerBundle bundle;
    ServerProgram program(bundle);
    if (!program.install(QStringLiteral(BREVASTOL_SERVER_PROGRAM))) {
        std::fprintf(stderr, "The server program could not be copied into its application.\n");
        return 1;
    }
    const auto [device, serverKey] = program.pairDevice(QStringLiteral("Bench"));
    QProcess server;
    program.start(server);
    const std::optional<quint16> port = program.port(0);
    if (!port) {
        std::fprintf(stderr, "The server did not start: %s\n", server.readAllStandardError().constData());
        return 1;
    }
    QThread::msleep(300);
    const qint64 idleBytes = ServerProgram::residentBytes(server);
    ClientFleet clients(*port, device, serverKey);
    fleet = &clients;
    const int held = clients.connect(clientCount);
    QThread::msleep(300);
    const qint64 heldBytes = ServerProgram::residentBytes(server);

    benchmark::RegisterBenchmark("Round1500/ping", pingRound)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Round1500/work", workRound)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    // Killed outright, started again: the time until a client is answered once more.
    QElapsedTimer recovery;
    recovery.start();
    ServerProgram::killHard(server);
    QProcess restarted;
    program.start(restarted);
    double recoveryMilliseconds = -1;
    qsizetype lost = -1;
    if (const std::optional<quint16> again = program.port(1)) {
        if (const auto probe = greetedClient(*again, device, serverKey, QStringLiteral("Probe"))) {
            const qint64 customers = probe->count(QStringLiteral("Customer"));
            recoveryMilliseconds = double(recovery.nsecsElapsed()) / 1e6;
            lost = std::max<qint64>(0, 1 + saved.size() - customers);
        }
    }
    ServerProgram::terminate(restarted);

    std::printf("\nThe server program with %d clients on loopback:\n", clientCount);
    std::printf("  connections held      %d\n", held);
    std::printf("  ping round            p50 %8.2f ms   p99 %8.2f ms  (%zu answers)\n", pings.p50(), pings.p99(),
                pings.milliseconds.size());
    std::printf("  work round            p50 %8.2f ms   p99 %8.2f ms  (%zu answers)\n", work.p50(), work.p99(),
                work.milliseconds.size());
    std::printf("  memory per connection %8.1f KiB  (%.1f MiB idle, %.1f MiB holding them)\n",
                held > 0 ? double(heldBytes - idleBytes) / held / 1024 : 0, double(idleBytes) / 1048576,
                double(heldBytes) / 1048576);
    std::printf("  recovery after kill   %8.0f ms  (kill to the first answer of the restarted server)\n",
                recoveryMilliseconds);
    std::printf("  saves lost            %lld of %lld\n", static_cast<long long>(lost), static_cast<long long>(saved.size()));
    benchmark::Shutdown();
    return lost == 0 && held == clientCount ? 0 : 1;
}
