// The real server program, started from a built application on the tests' fixture, kept
// busy for minutes: every client reads once a second (a count of customers), and the
// clients together save new customers at a steady rate, each save pushed to every client.
// Each request is timed from its own sending to its own answer. Afterwards the server is
// ended and its database is opened to check that every save it acknowledged is stored.
//
//   ServerSoakBench [--clients=N] [--minutes=M] [--writes-per-second=W] [--threads=T]
//
// Without arguments it runs briefly with few clients, as the benchmarks' smoke run does;
// scripts/soak.sh runs it at full size. Prints the answer times (p50, p99, max), the
// server's resident memory and processor time, and the saves it lost; ends with 1 when a
// save was lost, a client was cut or the server died.
#include "ServerLoad.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <random>
#include <thread>
#include <unordered_map>

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

// Drives a server process through one run. The main thread reads the settings, prepares and starts
// the server, connects the clients and deals them out into one share per worker thread. Each
// worker runs a poll loop over its own share and returns its figures in its own slot, so the
// threads share only the common end time and read-only settings and need no lock. Meanwhile the
// main thread samples the server's memory, then joins the workers and merges their slots. The
// order of the last steps matters: the clients are closed first, the server is terminated next,
// and only then is the database opened to look up the acknowledged saves.
struct Settings {
    int clients = 40;
    double minutes = 0.1;
    double writesPerSecond = 5;
    int threads = 4;
};

// Matches each argument by its prefix and ignores those it does not know, so a misspelt option
// leaves its default in place. A value that is no number converts to 0 and is then lifted to the
// lower bound: `--clients=abc` gives 1 client, not the default 40.
Settings readSettings(const QStringList &arguments)
{
    Settings settings;
    for (const QString &argument : arguments) {
        // Everything after the first '=', so `--clients=200` gives "200".
        const QString value = argument.section(QLatin1Char('='), 1);
        if (argument.startsWith(QStringLiteral("--clients=")))
            settings.clients = std::max(1, value.toInt());
        else if (argument.startsWith(QStringLiteral("--minutes=")))
            settings.minutes = std::max(0.01, value.toDouble());
        else if (argument.startsWith(QStringLiteral("--writes-per-second=")))
            settings.writesPerSecond = std::max(0.0, value.toDouble());
        else if (argument.startsWith(QStringLiteral("--threads=")))
            settings.threads = std::max(1, value.toInt());
    }
    return settings;
}

// Processor seconds the process has used, user and system together; -1 when unknown.
double processorSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which ends with the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The first field kept here is the process state, the third of the whole line, so index 11 is
    // the 14th field (user time) and index 12 the 15th (system time). An empty or cut line has too
    // few fields and ends here.
    if (fields.size() < 13)
        return -1;
    // Both times are in clock ticks: 250 and 50 ticks at 100 ticks a second make 3.0 seconds.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

using Clock = std::chrono::steady_clock;

// A request sent and not yet answered, kept under its message id.
struct Outstanding {
    Clock::time_point sent;
    // Null for a read. The answer is filed as a read or a write by this alone, and for a write it
    // is the id that goes into the list of acknowledged saves.
    QUuid saved;
};

// What one worker's clients measured.
struct Measured {
    std::vector<double> readMilliseconds;
    std::vector<double> writeMilliseconds;
    // Ids of the saves answered with a response. A save that was refused or never answered is not
    // in here, so it cannot count as lost later.
    QList<QUuid> acknowledged;
    // Answers to a known request that were neither a response nor a push; no time is recorded for
    // them.
    qint64 refused = 0;
    qint64 cut = 0;
    // Requests still open when the worker stops, those of cut clients included.
    qint64 unanswered = 0;
    qint64 pushes = 0;
};

// Serves its share of the clients with one poll until the end: sends each client's read
// when it is due and the share of writes, reads whatever comes in and times the answers.
Measured work(std::vector<std::unique_ptr<TransportTestClient>> &clients, double writesPerSecond,
              Clock::time_point end, unsigned seed)
{
    Measured measured;
    // The seed is fixed for each worker, so the read offsets and the choice of writing clients are
    // drawn from the same sequence in every run.
    std::mt19937 random(seed);
    const auto second = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1));
    std::vector<Clock::time_point> nextRead(clients.size());
    const Clock::time_point begin = Clock::now();
    // Each client's first read falls at a random point within the first second, which keeps the
    // reads from arriving at the server in one burst every second.
    for (size_t i = 0; i < clients.size(); ++i)
        nextRead[i] = begin + Clock::duration(std::uniform_int_distribution<Clock::rep>(0, second.count())(random));
    // The rate is this worker's share: 1.25 writes a second give a gap of 800 ms.
    const auto writeGap = writesPerSecond > 0
        ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / writesPerSecond))
        : Clock::duration::max();
    // With no writes wanted the next one lies at the end of time and never falls due. Adding the
    // maximal gap to `begin` would overflow, so that case is chosen apart.
    Clock::time_point nextWrite = writesPerSecond > 0 ? begin + writeGap : Clock::time_point::max();
    // One map per client, at the same index as in `clients`, `open`, `watched` and `nextRead`. No
    // entry is ever removed from these vectors, so the index stays valid when a client is cut.
    std::vector<std::unordered_map<std::uint64_t, Outstanding>> outstanding(clients.size());
    std::vector<bool> open(clients.size(), true);
    // Counts on across all clients of this worker. Other workers begin at the same number, which
    // does no harm because their requests travel on other connections and are looked up in other
    // maps.
    std::uint64_t nextID = 1'000'000;
    std::vector<pollfd> watched(clients.size());
    for (size_t i = 0; i < clients.size(); ++i)
        watched[i] = pollfd{clients[i]->descriptor(), POLLIN, 0};
    // The query is the same for every read, so it is encoded once, outside the timed part.
    QByteArray countQuery;
    WireMessage::appendQuery(Query(QStringLiteral("Customer")), countQuery);

    for (;;) {
        const Clock::time_point now = Clock::now();
        const bool ending = now >= end;
        if (!ending) {
            for (size_t i = 0; i < clients.size(); ++i) {
                if (!open[i] || now < nextRead[i])
                    continue;
                // Counted from the time it was due, not from now, so delays do not add up and the
                // rate holds. A client that is several reads behind sends one in each pass until
                // it has caught up.
                nextRead[i] += second;
                const std::uint64_t id = nextID++;
                // Noted before the sending, so the measured time includes it.
                outstanding[i].emplace(id, Outstanding{Clock::now(), {}});
                clients[i]->sendRequest(id, Command::count, countQuery);
            }
            // Sends every write that has fallen due, several in one pass after a delay.
            while (now >= nextWrite) {
                nextWrite += writeGap;
                // Needs at least one client, as `size() - 1` would wrap around at zero; the caller
                // skips empty shares.
                const size_t i = std::uniform_int_distribution<size_t>(0, clients.size() - 1)(random);
                // A write that falls on a cut client is dropped, not given to another one.
                if (!open[i])
                    continue;
                const std::uint64_t id = nextID++;
                const QUuid saved = QUuid::createUuid();
                outstanding[i].emplace(id, Outstanding{Clock::now(), saved});
                clients[i]->sendRequest(id, Command::save, newCustomer(saved, QStringLiteral("Soak")));
            }
        }
        // Only open clients are waited for: a cut client's requests will not be answered and must
        // not hold up the end.
        bool waiting = false;
        for (size_t i = 0; i < clients.size(); ++i)
            waiting = waiting || (open[i] && !outstanding[i].empty());
        // After the end, the answers still on their way are waited for, a while.
        if (ending && (!waiting || now >= end + std::chrono::seconds(10)))
            break;
        Clock::time_point due = ending ? end + std::chrono::seconds(10) : nextWrite;
        if (!ending) {
            for (size_t i = 0; i < clients.size(); ++i)
                due = std::min(due, nextRead[i]);
        }
        // The wait is at most 20 ms and at least 0 when something is overdue: a read due in 350 ms
        // waits in steps of 20, one due 3 ms ago does not wait. Incoming data ends the wait early.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        ::poll(watched.data(), nfds_t(watched.size()), int(std::clamp<long long>(wait, 0, 20)));
        for (size_t i = 0; i < clients.size(); ++i) {
            if (!open[i] || !(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            QList<WireMessage::Opened> messages;
            const bool stillOpen = clients[i]->readAvailable(messages);
            // One arrival time for all messages taken in by this read.
            const Clock::time_point arrived = Clock::now();
            for (const WireMessage::Opened &message : messages) {
                // Pushes answer no request of this client, so they are counted and not timed.
                if (message.kind == WireMessage::Kind::push) {
                    ++measured.pushes;
                    continue;
                }
                // Answers are matched by id, so they may come back in any order.
                const auto found = outstanding[i].find(message.id);
                if (found == outstanding[i].end())
                    continue;
                const double milliseconds = std::chrono::duration<double, std::milli>(arrived - found->second.sent).count();
                if (message.kind != WireMessage::Kind::response) {
                    ++measured.refused;
                } else if (!found->second.saved.isNull()) {
                    measured.writeMilliseconds.push_back(milliseconds);
                    measured.acknowledged.append(found->second.saved);
                } else {
                    measured.readMilliseconds.push_back(milliseconds);
                }
                outstanding[i].erase(found);
            }
            // Looked at only after the messages were handled, so answers that arrived just before
            // the connection closed still count.
            if (!stillOpen) {
                open[i] = false;
                // poll skips an entry with a negative descriptor, which keeps a closed connection
                // from waking the loop while its place stays taken.
                watched[i].fd = -1;
                ++measured.cut;
            }
        }
    }
    for (const auto &waiting : outstanding)
        measured.unanswered += qint64(waiting.size());
    return measured;
}

// Gives 0 for no values, since the largest element of an empty vector may not be read.
double maximum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const Settings settings = readSettings(QCoreApplication::arguments());
    // Asked for before the server is started, because a child process inherits its parent's
    // limits. 40 clients ask for 592 files.
    if (!allowOpenFiles(rlim_t(2 * settings.clients + 512))) {
        std::fprintf(stderr, "This system allows too few open files for %d clients.\n", settings.clients);
        return 1;
    }
    ServerBundle bundle;
    ServerProgram program(bundle);
    if (!program.install(QStringLiteral(BREVASTOL_SERVER_PROGRAM))) {
        std::fprintf(stderr, "The server program could not be copied into its application.\n");
        return 1;
    }
    // All clients greet the server with this one device.
    const auto [device, serverKey] = program.pairDevice(QStringLiteral("Soak"));
    QProcess server;
    program.start(server);
    const std::optional<quint16> port = program.port(0);
    if (!port) {
        std::fprintf(stderr, "The server did not start: %s\n", server.readAllStandardError().constData());
        return 1;
    }

    QElapsedTimer connecting;
    connecting.start();
    std::vector<std::vector<std::unique_ptr<TransportTestClient>>> shares(size_t(settings.threads));
    int held = 0;
    for (int i = 0; i < settings.clients; ++i) {
        // Clients are dealt out in turn: 40 over 4 threads make 10 each. One that is not greeted
        // is left out and the run goes on, but `held` then stays below the wanted number and the
        // program ends with 1.
        if (auto client = greetedClient(*port, device, serverKey, QStringLiteral("Soak %1").arg(i + 1))) {
            shares[size_t(i % settings.threads)].push_back(std::move(client));
            ++held;
        }
    }
    const double connectSeconds = double(connecting.elapsed()) / 1000;
    std::printf("%d of %d clients greeted in %.1f s; soaking for %.1f minutes at %.1f writes a second...\n", held,
                settings.clients, connectSeconds, settings.minutes, settings.writesPerSecond);
    std::fflush(stdout);

    // Read after all clients are connected, so the cost of greeting them is not part of the soak's
    // processor time.
    const double processorBefore = processorSeconds(server.processId());
    QElapsedTimer soaking;
    soaking.start();
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.minutes * 60));
    // Sized before the threads start and not changed while they run, so each worker can write to
    // its own element without a lock.
    std::vector<Measured> measured(shares.size());
    std::vector<std::thread> workers;
    for (size_t t = 0; t < shares.size(); ++t) {
        // `t` is copied because the loop moves on while the thread runs; the rest is captured by
        // reference and outlives the threads, which are joined below.
        workers.emplace_back([&, t] {
            if (!shares[t].empty())
                measured[t] = work(shares[t], settings.writesPerSecond / double(shares.size()), end, unsigned(t + 1));
        });
    }
    // The server's memory, sampled while the clients work; its processor time over the soak.
    // QProcess learns of the program's end only when asked to wait for it.
    const auto running = [&] { return server.state() == QProcess::Running && !server.waitForFinished(0); };
    qint64 peakBytes = 0;
    // Stops early when the server has died. The workers do not: they run until `end` even with all
    // their clients cut.
    while (Clock::now() < end && running()) {
        peakBytes = std::max(peakBytes, ServerProgram::residentBytes(server));
        QThread::msleep(500);
    }
    // The workers may stay up to 10 seconds past `end` for late answers. The soak's length is
    // taken after this, over the same span as the processor time.
    for (std::thread &worker : workers)
        worker.join();
    const double soakSeconds = double(soaking.elapsed()) / 1000;
    // Asked before the server is told to end, as are the two figures below, which need the process
    // to be alive.
    const bool survived = running();
    const double processorUsed = processorSeconds(server.processId()) - processorBefore;
    const qint64 endBytes = ServerProgram::residentBytes(server);

    Measured all;
    for (Measured &each : measured) {
        all.readMilliseconds.insert(all.readMilliseconds.end(), each.readMilliseconds.begin(), each.readMilliseconds.end());
        all.writeMilliseconds.insert(all.writeMilliseconds.end(), each.writeMilliseconds.begin(),
                                     each.writeMilliseconds.end());
        all.acknowledged += each.acknowledged;
        all.refused += each.refused;
        all.cut += each.cut;
        all.unanswered += each.unanswered;
        all.pushes += each.pushes;
    }
    shares.clear();
    // Stays empty when the server had already died, and an empty value does not equal 0, so it
    // cannot pass for a clean end.
    const std::optional<int> ended = survived ? ServerProgram::terminate(server) : std::nullopt;

    // Every acknowledged save, looked up in the database the server leaves behind.
    qsizetype missing = all.acknowledged.size();
    // `missing` still holds the full number here, so a database that cannot be opened leaves every
    // acknowledged save counted as lost. Counting from 0 begins only once it is open.
    try {
        const std::shared_ptr<DatabaseSession> session = DatabaseSession::open(program.databasePath(), serverSchema());
        missing = 0;
        for (const QUuid &id : all.acknowledged) {
            if (!session->find(QStringLiteral("Customer"), id))
                ++missing;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "The database could not be checked: %s\n", error.what());
    }

    std::vector<double> every = all.readMilliseconds;
    every.insert(every.end(), all.writeMilliseconds.begin(), all.writeMilliseconds.end());
    std::printf("\nThe server program with %d clients for %.0f s (%.1f writes a second):\n", held, soakSeconds,
                settings.writesPerSecond);
    std::printf("  all answers   p50 %8.2f ms   p99 %8.2f ms   max %8.2f ms  (%zu)\n", percentile(every, 0.5),
                percentile(every, 0.99), maximum(every), every.size());
    std::printf("  reads         p50 %8.2f ms   p99 %8.2f ms   max %8.2f ms  (%zu)\n", percentile(all.readMilliseconds, 0.5),
                percentile(all.readMilliseconds, 0.99), maximum(all.readMilliseconds), all.readMilliseconds.size());
    std::printf("  writes        p50 %8.2f ms   p99 %8.2f ms   max %8.2f ms  (%zu)\n",
                percentile(all.writeMilliseconds, 0.5), percentile(all.writeMilliseconds, 0.99),
                maximum(all.writeMilliseconds), all.writeMilliseconds.size());
    std::printf("  pushes heard  %lld\n", static_cast<long long>(all.pushes));
    std::printf("  refused %lld, unanswered %lld, clients cut %lld\n", static_cast<long long>(all.refused),
                static_cast<long long>(all.unanswered), static_cast<long long>(all.cut));
    std::printf("  server memory %.1f MiB at the end, %.1f MiB at most\n", double(endBytes) / 1048576,
                double(peakBytes) / 1048576);
    // 30 s of processor time over a 120 s soak are 25 %. A server busy on several cores can go
    // beyond 100 %.
    std::printf("  server CPU    %.1f %% of one core (%.1f s)\n", soakSeconds > 0 ? 100 * processorUsed / soakSeconds : 0,
                processorUsed);
    std::printf("  server        %s\n", survived ? (ended == 0 ? "stayed up and ended cleanly" : "stayed up, ended badly")
                                                 : "DIED during the soak");
    std::printf("  saves stored  %lld of %lld acknowledged\n", static_cast<long long>(all.acknowledged.size() - missing),
                static_cast<long long>(all.acknowledged.size()));
    // Refused and unanswered requests are printed but do not change the result.
    return survived && ended == 0 && missing == 0 && all.cut == 0 && held == settings.clients ? 0 : 1;
}
