// The real server program, started from a built application, with 1500 clients on
// loopback connected at once (--clients=N for fewer: the tests' brief run uses a few).
// Every request is timed from its own send to its own answer, as its client sees it; the
// clients are spread over a few threads, each sending for its own clients and reading
// their answers as they come (pushes passed over), so no answer waits for another
// client's to be read.
// - Steady load: every client sends a `count` of the customers 1, 4 and 10 times a second
//   for a few seconds (--seconds=S), each at its own moment within the second. Saves are
//   left out: each is pushed to every client, and one save in twenty at 10 a second would
//   push 750 saves a second to each of the 1500 clients.
// - Bursts: every client sends one request at once, a ping (framing, sealing and the
//   connection loops only), or work: a count, or a save in one request in twenty, each
//   save pushed to every client.
// Afterwards the server is killed outright and started again.
//
// Printed: the answer time per request at the 50th and 99th percentile of each load, the
// connections held, the server's resident memory per held connection, the time from the
// kill until a client is answered again, and the saves the restarted server lacks (which
// must be none). Aims: a p99 under 10 ms at 10 requests a second per client, and under
// 50 ms for a burst.
#include "BenchSupport.h"
#include "BenchWireClient.h"
#include "ServerLoad.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/epoll.h>
#include <thread>
#include <unordered_map>

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

int clientCount = 1500;
double steadySeconds = 5;
constexpr int clientThreads = 4;

std::uint64_t nanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000ULL + std::uint64_t(now.tv_nsec);
}

// A greeted client of the paired device whose socket the load threads drive.
struct LoadClient {
    int socket = -1;
    std::shared_ptr<SecureChannel::Session> session;
    Wire::Framer framer;
    // The send time of each request not answered yet, by its id.
    std::unordered_map<std::uint64_t, std::uint64_t> sentAt;
    std::uint64_t nextSend = 0;
    ~LoadClient()
    {
        if (socket >= 0)
            ::close(socket);
    }
};

std::unique_ptr<LoadClient> connectClient(quint16 port, const Curve25519::PrivateKey &key,
                                          const Curve25519::PublicKey &server, int number)
{
    auto client = std::make_unique<LoadClient>();
    client->socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(client->socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A read that waits forever would hang the run: the handshake gets half a minute.
    const timeval patience{30, 0};
    setsockopt(client->socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    if (!bench::connectAndGreet(*client, port, key, server, QStringLiteral("Desk %1").arg(number)))
        return nullptr;
    return client;
}

std::vector<std::unique_ptr<LoadClient>> clients;
std::atomic<std::uint64_t> nextID{1'000'000};
QList<QUuid> saved;

struct Request {
    Command command = Command::ping;
    QByteArray payload;
    // The customer a save adds.
    QUuid saves;
};

// What one thread measured: the milliseconds of each answered request, the requests that
// got no answer in time, and the customers whose saves were answered.
struct Measured {
    std::vector<double> milliseconds;
    std::uint64_t unanswered = 0;
    QList<QUuid> saved;
};

void send(LoadClient &client, const Request &request, std::unordered_map<std::uint64_t, QUuid> &saves)
{
    const std::uint64_t id = nextID++;
    const QByteArray frame = Wire::frame(client.session->seal(WireMessage::request(id, request.command, request.payload)));
    client.sentAt.emplace(id, nanoseconds());
    if (!request.saves.isNull())
        saves.emplace(id, request.saves);
    bench::sendAll(client.socket, frame);
}

// Drives the clients from `from` to `to`: each sends at its `nextSend`, then every
// `interval` until `end` (only once without an interval); once all have sent, their
// answers are awaited for at most `patience` more. `requestOf` makes a request of a client.
void drive(size_t from, size_t to, std::uint64_t end, std::uint64_t patience, std::uint64_t interval,
           const std::function<Request(size_t client)> &requestOf, Measured &measured)
{
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    for (size_t i = from; i < to; ++i) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = i;
        epoll_ctl(poller, EPOLL_CTL_ADD, clients[i]->socket, &event);
    }
    std::unordered_map<std::uint64_t, QUuid> saves;
    std::vector<epoll_event> events(256);
    std::vector<char> buffer(256 * 1024);
    std::uint64_t allSent = 0;
    for (;;) {
        const std::uint64_t now = nanoseconds();
        bool sending = false, waiting = false;
        for (size_t i = from; i < to; ++i) {
            LoadClient &client = *clients[i];
            if (client.nextSend <= now && client.nextSend < end) {
                send(client, requestOf(i), saves);
                client.nextSend = interval ? client.nextSend + interval : end;
            }
            sending = sending || client.nextSend < end;
            waiting = waiting || !client.sentAt.empty();
        }
        if (!sending && !allSent)
            allSent = now;
        if (!sending && (!waiting || now > allSent + patience))
            break;
        const int ready = epoll_wait(poller, events.data(), int(events.size()), 1);
        for (int e = 0; e < ready; ++e) {
            LoadClient &client = *clients[events[e].data.u64];
            const ssize_t n = ::recv(client.socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n <= 0)
                continue;
            const std::uint64_t arrived = nanoseconds();
            client.framer.consume(QByteArrayView(buffer.data(), n), [&](const QByteArray &frame) {
                const WireMessage::Opened message = WireMessage::open(client.session->open(frame));
                if (message.kind == WireMessage::Kind::push)
                    return;
                const auto sent = client.sentAt.find(message.id);
                if (sent == client.sentAt.end())
                    return;
                if (message.kind == WireMessage::Kind::response) {
                    measured.milliseconds.push_back(double(arrived - sent->second) / 1e6);
                    if (const auto save = saves.find(message.id); save != saves.end())
                        measured.saved.append(save->second);
                } else {
                    ++measured.unanswered;
                }
                client.sentAt.erase(sent);
            });
        }
    }
    for (size_t i = from; i < to; ++i) {
        measured.unanswered += clients[i]->sentAt.size();
        clients[i]->sentAt.clear();
    }
    ::close(poller);
}

// Runs the clients on the threads, every one first sending at its moment of `firstSend`.
Measured load(std::uint64_t end, std::uint64_t patience, std::uint64_t interval,
              const std::function<std::uint64_t(size_t client)> &firstSend,
              const std::function<Request(size_t client)> &requestOf)
{
    for (size_t i = 0; i < clients.size(); ++i)
        clients[i]->nextSend = firstSend(i);
    std::vector<Measured> parts(clientThreads);
    std::vector<std::thread> threads;
    const size_t slice = (clients.size() + clientThreads - 1) / clientThreads;
    for (size_t t = 0; t < size_t(clientThreads); ++t) {
        const size_t from = std::min(clients.size(), t * slice), to = std::min(clients.size(), from + slice);
        threads.emplace_back([&, t, from, to] { drive(from, to, end, patience, interval, requestOf, parts[t]); });
    }
    for (std::thread &thread : threads)
        thread.join();
    Measured whole;
    for (Measured &part : parts) {
        whole.milliseconds.insert(whole.milliseconds.end(), part.milliseconds.begin(), part.milliseconds.end());
        whole.unanswered += part.unanswered;
        whole.saved.append(part.saved);
    }
    return whole;
}

QByteArray customersCount()
{
    return WireMessage::encode(Query(QStringLiteral("Customer")));
}

void report(benchmark::State &state, const std::vector<double> &milliseconds, std::uint64_t unanswered)
{
    state.counters["p50_ms"] = percentile(milliseconds, 0.5);
    state.counters["p99_ms"] = percentile(milliseconds, 0.99);
    state.counters["answers"] = double(milliseconds.size());
    state.counters["unanswered"] = double(unanswered);
}

// Every client sends one request at once; a burst is the iteration.
void burst(benchmark::State &state, bool work)
{
    static std::uint64_t round = 0;
    std::vector<double> milliseconds;
    std::uint64_t unanswered = 0;
    const QByteArray count = customersCount();
    for (auto _ : state) {
        const std::uint64_t start = nanoseconds();
        const Measured measured = load(
            UINT64_MAX, 20'000'000'000ULL, 0, [&](size_t) { return start; },
            [&](size_t client) {
                if (!work)
                    return Request{Command::ping, {}, {}};
                // One client in twenty saves, a different twenty each round.
                if ((client + round) % 20 == 0) {
                    const QUuid id = QUuid::createUuid();
                    return Request{Command::save, newCustomer(id, QStringLiteral("Load")), id};
                }
                return Request{Command::count, count, {}};
            });
        state.SetIterationTime(double(nanoseconds() - start) / 1e9);
        ++round;
        milliseconds.insert(milliseconds.end(), measured.milliseconds.begin(), measured.milliseconds.end());
        unanswered += measured.unanswered;
        saved.append(measured.saved);
    }
    report(state, milliseconds, unanswered);
}

// Every client sends `perSecond` counts a second, each client at its own moment.
void steady(benchmark::State &state, int perSecond)
{
    std::vector<double> milliseconds;
    std::uint64_t unanswered = 0;
    const QByteArray count = customersCount();
    const std::uint64_t interval = 1'000'000'000ULL / std::uint64_t(perSecond);
    for (auto _ : state) {
        const std::uint64_t start = nanoseconds();
        const Measured measured = load(
            start + std::uint64_t(steadySeconds * 1e9), 5'000'000'000ULL, interval,
            [&](size_t client) { return start + interval * client / clients.size(); },
            [&](size_t) { return Request{Command::count, count, {}}; });
        state.SetIterationTime(double(nanoseconds() - start) / 1e9);
        milliseconds.insert(milliseconds.end(), measured.milliseconds.begin(), measured.milliseconds.end());
        unanswered += measured.unanswered;
    }
    report(state, milliseconds, unanswered);
    state.counters["answered_per_s"] = double(milliseconds.size()) / (steadySeconds * double(state.iterations()));
}

// --clients=N and --seconds=S, which the benchmark library leaves alone.
void readOptions(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--clients=", 10) == 0)
            clientCount = std::max(1, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            steadySeconds = std::max(0.1, std::atof(argv[i] + 10));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    readOptions(argc, argv);
    if (!allowOpenFiles(2 * rlim_t(clientCount) + 512)) {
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
    for (int i = 0; i < clientCount; ++i) {
        if (auto client = connectClient(*port, device, serverKey, i + 1))
            clients.push_back(std::move(client));
    }
    const int held = int(clients.size());
    QThread::msleep(300);
    const qint64 heldBytes = ServerProgram::residentBytes(server);

    const std::string fleet = std::to_string(clientCount);
    for (const int perSecond : {1, 4, 10}) {
        benchmark::RegisterBenchmark(("Steady" + fleet + "/" + std::to_string(perSecond) + "PerSecond").c_str(),
                                     [perSecond](benchmark::State &state) { steady(state, perSecond); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("Burst" + fleet + "/ping").c_str(), [](benchmark::State &state) { burst(state, false); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Burst" + fleet + "/work").c_str(), [](benchmark::State &state) { burst(state, true); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    clients.clear();

    // Killed outright, started again: the time until a client is answered once more.
    const std::uint64_t killed = nanoseconds();
    ServerProgram::killHard(server);
    QProcess restarted;
    program.start(restarted);
    double recoveryMilliseconds = -1;
    qsizetype lost = -1;
    if (const std::optional<quint16> again = program.port(1)) {
        if (const auto probe = greetedClient(*again, device, serverKey, QStringLiteral("Probe"))) {
            const qint64 customers = probe->count(QStringLiteral("Customer"));
            recoveryMilliseconds = double(nanoseconds() - killed) / 1e6;
            lost = std::max<qint64>(0, 1 + saved.size() - customers);
        }
    }
    ServerProgram::terminate(restarted);

    std::printf("\nThe server program with %d clients on loopback, answer time per request:\n", clientCount);
    for (const auto &[name, counters] : reporter.counters) {
        const auto value = [&](const char *counter) {
            const auto found = counters.find(counter);
            return found == counters.end() ? 0.0 : found->second;
        };
        std::printf("  %-28s p50 %8.2f ms   p99 %8.2f ms  (%.0f answers, %.0f unanswered)\n", name.c_str(),
                    value("p50_ms"), value("p99_ms"), value("answers"), value("unanswered"));
    }
    std::printf("  connections held      %d\n", held);
    std::printf("  memory per connection %8.1f KiB  (%.1f MiB idle, %.1f MiB holding them)\n",
                held > 0 ? double(heldBytes - idleBytes) / held / 1024 : 0, double(idleBytes) / 1048576,
                double(heldBytes) / 1048576);
    std::printf("  recovery after kill   %8.0f ms  (kill to the first answer of the restarted server)\n",
                recoveryMilliseconds);
    std::printf("  saves lost            %lld of %lld\n", static_cast<long long>(lost), static_cast<long long>(saved.size()));
    reporter.aim("Steady" + fleet + "/10PerSecond", "p99_ms",
                 "server, " + fleet + " clients x 10 counts/s, p99 ms per request", true, 10);
    reporter.aim("Burst" + fleet + "/ping", "p99_ms", "server, burst of " + fleet + " pings, p99 ms per request", true,
                 50);
    reporter.aim("Burst" + fleet + "/work", "p99_ms",
                 "server, burst of " + fleet + " counts and saves, p99 ms per request", true, 50);
    benchmark::Shutdown();
    return lost == 0 && held == clientCount ? 0 : 1;
}
