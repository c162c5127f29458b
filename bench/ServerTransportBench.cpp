// 1500 clients held by the server's transport on loopback, each sending a steady stream of
// small `find` requests (a `records` query for one customer by id), against the same finds
// answered by the session directly on the lane in the same run. Reported: the answer time
// at the 50th and 99th percentile as the client measures it (framing, sealing, the lane and
// the network included), the requests answered per second, and the server's memory for
// each idle connection.
//
// The clients run in a second process (this program started again with --clients), so the
// server's memory holds only the server, and the two sides do not share a heap.
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Schema/Schema.h"
#include "Wire/ChannelLabels.h"
#include "Wire/PairingStore.h"
#include "Wire/SecureChannel.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransport.h"
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"
#include "Support/MemoryFootprint.h"
#include "BenchWireClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace brevastol;

namespace {

// Measures request latency between two processes of the same program that talk over pipes. The
// benchmark's process fills a database, starts the transport, writes the clients' keys and the
// record ids to files and launches the second process. That one connects all clients, prints
// "ready", and then answers each "go rate seconds" line with one "result" line until its input is
// closed. For each round it splits the clients among threads, and every thread runs an epoll loop
// over its own slice. Once the clients have gone, the benchmark times the same finds without the
// network and reports both sets of figures.
constexpr int clientCount = 1500;
constexpr int customerCount = 10'000;
constexpr int clientThreads = 4;

// The monotonic clock does not jump when the system's time is set, so differences between two
// calls are usable as durations.
std::uint64_t nanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000ULL + std::uint64_t(now.tv_nsec);
}

// Sets the soft limit to 8192, or to the hard limit where that is lower. Both processes call it,
// since each holds one end of every connection.
void raiseOpenFiles()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &limit);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Holds the query without a request id, so one payload can be sent many times, by any client.
// `directFinds` builds the same query; a change here has to be made there too, or the two figures
// no longer compare.
QByteArray findPayload(const QUuid &id)
{
    const Query query = Query(QStringLiteral("Customer"))
                            .adding(QueryCondition::comparison(QStringLiteral("id"), QueryOperator::equals,
                                                               QVariant::fromValue(RecordReference(QStringLiteral("Customer"), id))))
                            .limited(1);
    return WireMessage::encode(query);
}

// MARK: The clients' process

struct Client {
    // -1 until `connectClient` opens it; closed at the end of `clientsMain`.
    int socket = -1;
    std::shared_ptr<SecureChannel::Session> session;
    // One per client, because TCP delivers a stream and a single receive can end in the middle of
    // a frame.
    Wire::Framer framer;
    // Send times of the requests without an answer, oldest first. An answer is matched to the
    // front entry and not by its id, so the times are right only while answers come in the order
    // of the requests.
    std::deque<std::uint64_t> sentAt;
    // When the next request is due, on the clock of `nanoseconds()`.
    std::uint64_t nextSend = 0;
    // Runs on through all rounds, so no id is used twice on a connection.
    std::uint64_t nextID = 1;
    // Place in the list of finds. Every client starts at the first one and walks the list in the
    // same order, carrying on where the last round stopped.
    size_t nextRecord = 0;
};

// The name built from `number` is the one the server's side registered for the key of that number.
// On failure the socket is left as it is, and the caller ends the process.
bool connectClient(Client &client, quint16 port, const Curve25519::PrivateKey &key, const Curve25519::PublicKey &server,
                   int number)
{
    client.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Without this, the kernel may hold back a small request until earlier data is acknowledged,
    // and that delay would show up in the answer times.
    setsockopt(client.socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return bench::connectAndGreet(client, port, key, server, QStringLiteral("Till %1").arg(number));
}

// What one thread measured in one round. The number of answers is the size of `milliseconds`,
// which falls below `sent` when some did not come back in time.
struct LoadResult {
    std::vector<double> milliseconds;
    std::uint64_t sent = 0;
};

// Every client sends one find each `interval`, whether or not its last answer is back.
void runLoad(std::vector<Client> &clients, size_t from, size_t to, const std::vector<QByteArray> &finds,
             double perSecond, double seconds, LoadResult &result)
{
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    // 4 requests a second make an interval of 250,000,000 ns.
    const std::uint64_t interval = std::uint64_t(1e9 / perSecond);
    const std::uint64_t start = nanoseconds();
    const std::uint64_t end = start + std::uint64_t(seconds * 1e9);
    // Seeded with the first index of the slice, so each thread draws other numbers than its
    // neighbours but the same ones in every run.
    std::mt19937_64 random(from);
    for (size_t i = from; i < to; ++i) {
        epoll_event event{};
        event.events = EPOLLIN;
        // The client's index comes back with each event and leads straight to its entry in
        // `clients`.
        event.data.u64 = i;
        epoll_ctl(poller, EPOLL_CTL_ADD, clients[i].socket, &event);
        // Spreads the first requests over one interval; otherwise all clients would send at the
        // same moment, again and again.
        clients[i].nextSend = start + random() % interval;
        clients[i].sentAt.clear();
    }
    std::vector<epoll_event> events(256);
    char buffer[65536];
    for (;;) {
        const std::uint64_t now = nanoseconds();
        bool waiting = false;
        // Visits every client of the slice in each pass, both to send what is due and to see
        // whether answers are still missing.
        for (size_t i = from; i < to; ++i) {
            Client &client = clients[i];
            waiting = waiting || !client.sentAt.empty();
            if (now < end && client.nextSend <= now) {
                // Starts over at the end of the list, which must not be empty.
                const QByteArray &payload = finds[client.nextRecord++ % finds.size()];
                const QByteArray request = WireMessage::request(client.nextID++, WireMessage::Command::records, payload);
                // Taken before sealing, framing and sending, so all three are part of the answer
                // time.
                client.sentAt.push_back(nanoseconds());
                bench::sendAll(client.socket, Wire::frame(client.session->seal(request)));
                ++result.sent;
                // Steps from the due time and not from now. A late client sends one request in
                // each pass until it is back on schedule, so slow answers do not lower the load.
                client.nextSend += interval;
            }
        }
        // Late answers are waited for up to 5 seconds past the end; those that come later are
        // missing from the result.
        if (now >= end && (!waiting || now > end + 5'000'000'000ULL))
            break;
        // Waits 1 ms at most, because the requests falling due are found only by going round the
        // loop again.
        const int ready = epoll_wait(poller, events.data(), int(events.size()), 1);
        for (int e = 0; e < ready; ++e) {
            Client &client = clients[events[e].data.u64];
            // The socket itself is a blocking one, so this call has to ask not to wait. One
            // receive for each event is enough: epoll reports the socket again while data is left
            // in it.
            const ssize_t n = ::recv(client.socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                continue;
            // Taken before the frames are opened, so the client's own work of opening an answer is
            // not counted. All frames completed by this receive share it.
            const std::uint64_t arrived = nanoseconds();
            client.framer.consume(QByteArrayView(buffer, n), [&](const QByteArray &frame) {
                const WireMessage::Opened message = WireMessage::open(client.session->open(frame));
                // A push answers nothing and must not take a send time off the queue. Any other
                // kind of message counts as an answer, an error as well.
                if (message.kind == WireMessage::Kind::push || client.sentAt.empty())
                    return;
                result.milliseconds.push_back(double(arrived - client.sentAt.front()) / 1e6);
                client.sentAt.pop_front();
            });
        }
    }
    ::close(poller);
}

// Expects the port, the server's public key, the key file and the id file as arguments 2 to 5, in
// the order in which the benchmark passes them. Ends with 2 when one of them cannot be used and
// with 3 when a client cannot connect.
int clientsMain(const QStringList &arguments)
{
    raiseOpenFiles();
    const quint16 port = quint16(arguments.value(2).toUInt());
    const auto server = Curve25519::PublicKey::fromBase64(arguments.value(3));
    QFile keyFile(arguments.value(4));
    QFile idFile(arguments.value(5));
    if (!server || !keyFile.open(QIODevice::ReadOnly) || !idFile.open(QIODevice::ReadOnly))
        return 2;
    const QList<QByteArray> keys = keyFile.readAll().split('\n');
    std::vector<QByteArray> finds;
    for (const QByteArray &line : idFile.readAll().split('\n')) {
        // Skips lines that hold no id, such as the empty one after the last line break.
        if (const QUuid id = QUuid::fromString(QString::fromLatin1(line)); !id.isNull())
            finds.push_back(findPayload(id));
    }
    std::vector<Client> clients(clientCount);
    for (int i = 0; i < clientCount; ++i) {
        const auto key = Curve25519::PrivateKey::fromBase64(QString::fromLatin1(keys.value(i)));
        if (!key || !connectClient(clients[size_t(i)], port, *key, *server, i)) {
            // Printed where the parent waits for "ready", so its error message can name the client
            // that failed.
            std::printf("failed %d\n", i);
            std::fflush(stdout);
            return 3;
        }
    }
    std::printf("ready\n");
    // Output to a pipe is buffered. Without the flush the line would stay in this process and the
    // parent would wait until its time ran out.
    std::fflush(stdout);
    char line[256];
    // Ends when the parent closes the pipe, or at a line that is not a well-formed "go".
    while (std::fgets(line, sizeof line, stdin)) {
        double perSecond = 0, seconds = 0;
        if (std::sscanf(line, "go %lf %lf", &perSecond, &seconds) != 2)
            break;
        std::vector<LoadResult> results(clientThreads);
        std::vector<std::thread> threads;
        // 1500 clients over 4 threads make slices of 375. The last slice runs to the end of the
        // vector, so it takes the remainder if the numbers stop dividing evenly.
        const size_t slice = clients.size() / clientThreads;
        const std::uint64_t started = nanoseconds();
        for (int t = 0; t < clientThreads; ++t) {
            const size_t from = size_t(t) * slice, to = t == clientThreads - 1 ? clients.size() : from + slice;
            // Each thread touches only its slice of `clients` and its own result, and `finds` is
            // only read, so no lock is needed. The joins below keep the captured references valid.
            threads.emplace_back([&, t, from, to] { runLoad(clients, from, to, finds, perSecond, seconds, results[size_t(t)]); });
        }
        for (std::thread &thread : threads)
            thread.join();
        // Includes the wait for late answers, so a server that falls behind shows a lower rate of
        // answers per second.
        const double elapsed = double(nanoseconds() - started) / 1e9;
        std::vector<double> all;
        std::uint64_t sent = 0;
        for (const LoadResult &result : results) {
            all.insert(all.end(), result.milliseconds.begin(), result.milliseconds.end());
            sent += result.sent;
        }
        // The parent picks the numbers out by position: answered, sent, p50, p99, answered per
        // second. The order has to stay the same on both sides.
        std::printf("result %zu %llu %.4f %.4f %.1f\n", all.size(), static_cast<unsigned long long>(sent),
                    percentile(all, 0.5), percentile(all, 0.99), double(all.size()) / elapsed);
        std::fflush(stdout);
    }
    for (Client &client : clients)
        ::close(client.socket);
    return 0;
}

// MARK: The server's process

struct Served {
    // Members are destroyed in reverse order, so the transport goes before the lane it was given,
    // and the folder goes last, after the session whose database file lies in it.
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    std::unique_ptr<ServerLane> lane;
    std::shared_ptr<PairingStore> pairing = std::make_shared<PairingStore>(std::nullopt);
    std::unique_ptr<ServerTransport> transport;
    // The customers that are asked for: every seventh one, 1429 of the 10,000.
    std::vector<QUuid> ids;
};

// The field names have to match those that `fill` sets.
Schema customerSchema()
{
    Field name;
    name.id = QStringLiteral("f.name");
    name.name = QStringLiteral("name");
    Field city;
    city.id = QStringLiteral("f.city");
    city.name = QStringLiteral("city");
    Table customer;
    customer.id = QStringLiteral("t.Customer");
    customer.name = QStringLiteral("Customer");
    customer.fields = {name, city};
    Schema schema;
    schema.tables = {customer};
    return schema;
}

void fill(Served &served)
{
    served.session = DatabaseSession::open(served.folder.filePath(QStringLiteral("bench.sqlite")), customerSchema());
    // One transaction around all the customers; a commit for each of them would make the filling
    // far slower.
    served.session->transaction([&] {
        for (int i = 0; i < customerCount; ++i) {
            const RecordPointer record = served.session->create(QStringLiteral("Customer"));
            record->setStoredValue(SQLiteValue::text(QStringLiteral("Customer %1").arg(i)), QStringLiteral("name"));
            record->setStoredValue(SQLiteValue::text(i % 2 ? QStringLiteral("Oslo") : QStringLiteral("Lyon")),
                                   QStringLiteral("city"));
            served.session->save(record);
            if (i % 7 == 0)
                served.ids.push_back(record->id());
        }
    });
}

// The same finds answered by the session directly on the lane: the floor of any answer.
std::pair<std::vector<double>, double> directFinds(Served &served, int count)
{
    // Goes through the lane because the session belongs to it by now. The closure runs all finds
    // in one go, so handing work to the lane is not part of any single time.
    return served.lane->run([&] {
        std::vector<double> times;
        times.reserve(size_t(count));
        const std::uint64_t started = nanoseconds();
        for (int i = 0; i < count; ++i) {
            // 20,000 finds go through the 1429 ids almost 14 times.
            const QUuid &id = served.ids[size_t(i) % served.ids.size()];
            // Taken before the query is built, so building it is timed along with running it.
            const std::uint64_t before = nanoseconds();
            const Query query = Query(QStringLiteral("Customer"))
                                    .adding(QueryCondition::comparison(QStringLiteral("id"), QueryOperator::equals,
                                                                       QVariant::fromValue(RecordReference(QStringLiteral("Customer"), id))))
                                    .limited(1);
            // Keeps the compiler from dropping a result that nobody reads.
            benchmark::DoNotOptimize(served.session->records(query));
            times.push_back(double(nanoseconds() - before) / 1e6);
        }
        return std::pair(times, double(count) / (double(nanoseconds() - started) / 1e9));
    });
}

// Waits inside QProcess, since no event loop runs here to take in the child's output. The time
// limit holds for each wait and not for the whole line. Returns false when it runs out or the
// child has ended.
bool readLine(QProcess &process, QByteArray &line, int milliseconds)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(milliseconds))
            return false;
    }
    line = process.readLine().trimmed();
    return true;
}

void BM_FindRequestsWith1500Clients(benchmark::State &state)
{
    raiseOpenFiles();
    Served served;
    fill(served);
    // Made only after the filling, which uses the session directly.
    served.lane = std::make_unique<ServerLane>(served.session);
    QFile keys(served.folder.filePath(QStringLiteral("keys")));
    QFile ids(served.folder.filePath(QStringLiteral("ids")));
    if (!keys.open(QIODevice::WriteOnly) || !ids.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no temporary files");
        return;
    }
    // Line i of the key file belongs to client i, and its public key is allowed under the same
    // name that client gives in its greeting. This is done before the transport exists, so no
    // client can arrive before its key is known.
    for (int i = 0; i < clientCount; ++i) {
        const Curve25519::PrivateKey key = Curve25519::PrivateKey::generate();
        served.pairing->allow(key.publicKey(), QStringLiteral("Till %1").arg(i));
        keys.write(key.base64().toLatin1() + '\n');
    }
    for (const QUuid &id : served.ids)
        ids.write(id.toString(QUuid::WithoutBraces).toLatin1() + '\n');
    // Writes out what is still buffered; the child opens both files by name.
    keys.close();
    ids.close();
    served.transport = std::make_unique<ServerTransport>(*served.lane, served.pairing, std::nullopt);
    QThread::msleep(200);
    // The baseline is taken with the database filled, the keys registered and the transport
    // running, so that the later difference comes from the connections.
    const double before = double(MemoryFootprint::current().value_or(0));

    QProcess clients;
    clients.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--clients"), QString::number(served.transport->port()),
                   served.pairing->publicKey().base64(), keys.fileName(), ids.fileName()});
    QByteArray line;
    // A child that failed sends another line than "ready", and that line goes into the error
    // message.
    if (!readLine(clients, line, 120000) || line != "ready") {
        state.SkipWithError(("the clients did not connect: " + line).constData());
        return;
    }
    QThread::msleep(500);
    // Read before the first request is sent, while the connections are idle.
    const double after = double(MemoryFootprint::current().value_or(0));
    const qsizetype held = served.transport->connectionCount();

    // Each client asks at these rates; every round lasts as long.
    const std::vector<double> rates{1, 4, 10};
    const double seconds = 3;
    // Keyed by rate, so the report comes out in rising order.
    std::map<double, std::array<double, 4>> figures;
    for (auto _ : state) {
        for (const double rate : rates) {
            clients.write(QByteArray("go ") + QByteArray::number(rate) + ' ' + QByteArray::number(seconds) + '\n');
            if (!readLine(clients, line, 120000)) {
                state.SkipWithError("the clients gave no result");
                return;
            }
            const QList<QByteArray> parts = line.split(' ');
            // Reordered to p50, p99, answered per second and the share answered; the share is 0
            // when nothing was sent.
            figures[rate] = {parts.value(3).toDouble(), parts.value(4).toDouble(), parts.value(5).toDouble(),
                             parts.value(2).toDouble() > 0 ? parts.value(1).toDouble() / parts.value(2).toDouble() : 0};
        }
    }
    // The child's read loop sees the end of its input, closes its sockets and exits. The direct
    // finds below then run without competing load.
    clients.closeWriteChannel();
    clients.waitForFinished(30000);

    const auto [direct, directPerSecond] = directFinds(served, 20'000);
    state.counters["connections_held"] = double(held);
    // A growth of 30,000,000 bytes over 1500 connections would give 20,000 each. Divided by the
    // connections really held, and 0 when there are none.
    state.counters["idle_bytes_per_connection"] = held > 0 ? (after - before) / double(held) : 0;
    for (const auto &[rate, values] : figures) {
        // The rate is cut to a whole number, so 4 gives `at_4_per_client_p50_ms`. Rates of 1 and
        // 1.5 would end up under the same name.
        const std::string prefix = "at_" + std::to_string(int(rate)) + "_per_client_";
        state.counters[prefix + "p50_ms"] = values[0];
        state.counters[prefix + "p99_ms"] = values[1];
        state.counters[prefix + "answered_per_s"] = values[2];
        state.counters[prefix + "answered_share"] = values[3];
    }
    state.counters["direct_p50_ms"] = percentile(direct, 0.5);
    state.counters["direct_p99_ms"] = percentile(direct, 0.99);
    state.counters["direct_per_s"] = directPerSecond;
    std::fprintf(stderr,
                 "1500 clients held: %lld, %.0f bytes per idle connection\n"
                 "direct finds on the session: p50 %.3f ms, p99 %.3f ms, %.0f per second\n",
                 static_cast<long long>(held), held > 0 ? (after - before) / double(held) : 0.0,
                 percentile(direct, 0.5), percentile(direct, 0.99), directPerSecond);
    for (const auto &[rate, values] : figures)
        std::fprintf(stderr, "%4.0f finds per client per second: p50 %.3f ms, p99 %.3f ms, %.0f answered per second "
                             "(%.1f%% of those sent)\n",
                     rate, values[0], values[1], values[2], values[3] * 100);
}
// Fixed at one pass. Left to itself, the library may run the function again with more iterations,
// and each run would fill the database and connect all clients anew.
BENCHMARK(BM_FindRequestsWith1500Clients)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Decided before the benchmark library sees the arguments, so the child never registers or
    // runs a benchmark of its own.
    if (arguments.value(1) == QStringLiteral("--clients"))
        return clientsMain(arguments);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
