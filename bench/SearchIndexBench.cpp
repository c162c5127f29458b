// Prefix search over 100 000 indexed rows: the search text a person types goes
// through SearchIndex::matchExpression and SQLiteConnection, against the same
// MATCH query written by hand and run with raw sqlite3 calls on the same file.
// Prints system/raw ratios after the runs.
#include "Data/Queries/SearchIndex.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/Schema.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include "BenchSupport.h"

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

// Builds a temporary database of generated articles, fills its search index and opens the file
// twice, once through the project's connection and once with plain sqlite3. Each search first runs
// untimed on both sides, and the benchmark is skipped unless they find the same non-zero number of
// hits. The timed runs then alternate between the two sides, and main prints the counters they
// leave. Everything hangs on one global that setUp must fill before any benchmark runs and that
// main deletes at the end.
constexpr int rowCount = 100000;
constexpr int wordsPerTitle = 3;
constexpr int wordsPerBody = 12;

const char *const syllables[] = {"ka", "lo", "mi", "ren", "tu", "sa", "vel", "no", "ri", "da",
                                 "fen", "go", "ha", "ji", "qua", "be", "xo", "ze", "pi", "wu"};
constexpr int syllableCount = sizeof syllables / sizeof syllables[0];

// A made-up word of three syllables: 8000 of them, each row drawing from all.
QString word(unsigned number)
{
    // Keeps the number below 8000 so the last index stays under 20. The syllables are base-20
    // digits, lowest first: 585 gives 5, 9 and 1, which is sadalo.
    number %= syllableCount * syllableCount * syllableCount;
    return QLatin1String(syllables[number % syllableCount])
        + QLatin1String(syllables[(number / syllableCount) % syllableCount])
        + QLatin1String(syllables[number / (syllableCount * syllableCount)]);
}

// The seed is passed by reference, so each call continues the sequence where the last one stopped.
QString words(unsigned &seed, int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i) {
        // Unsigned overflow wraps, which this generator relies on. Its low bits repeat after short
        // periods, so the lowest eight are dropped before a word is picked.
        seed = seed * 1103515245u + 12345u;
        result.append(word(seed >> 8));
    }
    return result.join(QLatin1Char(' '));
}

// What a person types, and the expression someone writing the query by hand would bind.
struct Search {
    const char *name;
    QString typed;
    QByteArray handWritten;
};

// Only the last word typed is a prefix; those before it must match whole. In the third search the
// apostrophe disappears and joins its two halves into one word.
const Search searches[] = {
    {"OneWordPrefix", QStringLiteral("kalo"), "kalo*"},
    {"TwoWords", QStringLiteral("renmika ve"), "\"renmika\" \"ve\"*"},
    {"Punctuated", QStringLiteral("  Sada'lo, haji…"), "\"Sadalo\" \"haji\"*"},
};

// bm25 gives better matches lower values, so ascending order puts the best first. The limit means
// a search reports at most 50 hits.
const char *const searchSql =
    "SELECT \"recordId\" FROM \"Articles_search\" WHERE \"Articles_search\" MATCH ? "
    "ORDER BY bm25(\"Articles_search\") LIMIT 50";

struct RawHandle {
    sqlite3 *db = nullptr;
    sqlite3_stmt *search = nullptr;
    // The statement is finalised before its connection closes. Both calls accept null, so a handle
    // that setUp abandoned halfway is cleaned up too.
    ~RawHandle()
    {
        sqlite3_finalize(search);
        sqlite3_close_v2(db);
    }
};

// Members are destroyed in reverse order, so both connections close before the folder holding
// their file is removed.
struct Files {
    QTemporaryDir folder;
    std::unique_ptr<SQLiteConnection> system;
    std::unique_ptr<RawHandle> raw;
};

Files *files = nullptr;

void setUp()
{
    files = new Files;
    const QString path = files->folder.filePath(QStringLiteral("articles.sqlite"));

    Schema schema;
    Table articles;
    articles.id = QStringLiteral("t.articles");
    articles.name = QStringLiteral("Articles");
    articles.isSearchable = true;
    for (const char *name : {"title", "body"}) {
        Field field;
        field.id = QStringLiteral("f.") + QLatin1String(name);
        field.name = QLatin1String(name);
        articles.fields.append(field);
    }
    schema.tables.append(articles);

    auto connection = std::make_unique<SQLiteConnection>(path);
    for (const QString &statement : SchemaSQL::createEverything(schema))
        connection->execute(statement);
    // Rows first and one fill afterwards, the way an existing table is switched to searchable.
    unsigned seed = 7;
    const QString insertSql = QStringLiteral("INSERT INTO \"Articles\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", "
                                             "\"title\", \"body\") VALUES (?, ?, ?, 1, ?, ?)");
    const SQLiteValue now = SQLiteValue::text(QStringLiteral("2026-01-01T00:00:00.000Z"));
    // One transaction around all the inserts avoids a commit for each of the 100000 rows. The
    // braced list is evaluated left to right, so the title draws its words before the body.
    connection->transaction([&] {
        for (int i = 0; i < rowCount; ++i)
            connection->execute(insertSql,
                                {UUIDStorage::value(QUuid::createUuid()), now, now,
                                 SQLiteValue::text(words(seed, wordsPerTitle)), SQLiteValue::text(words(seed, wordsPerBody))},
                                true);
    });
    connection->transaction([&] { SearchIndex::synchronise(schema, *connection); });
    files->system = std::move(connection);

    // The baseline: the same file through the library alone, configured alike.
    auto raw = std::make_unique<RawHandle>();
    // Opened without the create flag, so this relies on the file the first connection has already
    // made.
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the benchmark file");
    sqlite3_busy_timeout(raw->db, 5000);
    sqlite3_exec(raw->db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    // A negative size is in KiB, so this is a 64 MiB cache.
    sqlite3_exec(raw->db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    // Prepared once and kept for all raw searches. If it fails, the exception copies the message
    // before the handle closes the database that owns it.
    if (sqlite3_prepare_v3(raw->db, searchSql, -1, SQLITE_PREPARE_PERSISTENT, &raw->search, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(raw->db));
    files->raw = std::move(raw);
}

// Both sides hand out the same thing: the ids of the hits, best first.
int systemSearch(const Search &search)
{
    // Building the expression and preparing the statement both fall inside the timed work of this
    // side.
    const auto expression = SearchIndex::matchExpression(search.typed);
    if (!expression)
        throw std::runtime_error("no expression");
    const auto statement = files->system->prepare(QString::fromLatin1(searchSql), true);
    statement->bind({SQLiteValue::text(*expression)});
    int hits = 0;
    while (statement->step()) {
        benchmark::DoNotOptimize(statement->value(0));
        ++hits;
    }
    return hits;
}

int rawSearch(const Search &search)
{
    sqlite3_stmt *statement = files->raw->search;
    // A statement that has been stepped must be reset before it accepts a new binding. The text is
    // bound without a copy, which holds because the searches array lives as long as the program.
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, search.handWritten.constData(), int(search.handWritten.size()), SQLITE_STATIC);
    int hits = 0;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // Copies the id, since the column's memory is valid only until the next step.
        const QByteArray id(static_cast<const char *>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
        benchmark::DoNotOptimize(id);
        ++hits;
    }
    // The loop also ends on an error, which must not pass for a short result.
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(files->raw->db));
    return hits;
}


// The two sides alternate inside one benchmark and are timed separately, so load
// on the shared machine falls on both alike.
void paired(benchmark::State &state, const Search *search)
{
    const int expected = rawSearch(*search);
    if (expected == 0 || systemSearch(*search) != expected) {
        state.SkipWithError("the two searches disagree, or find nothing");
        return;
    }
    int hits = 0;
    const auto [systemSeconds, rawSeconds] = brevastol::bench::alternating(
        state, [&] { hits = systemSearch(*search); }, [&] { rawSearch(*search); });
    const double searches = double(state.iterations());
    state.counters["hits"] = hits;
    // Total seconds become microseconds per search: 0.5 s over 1000 iterations is 500.
    state.counters["raw_us"] = rawSeconds * 1e6 / searches;
    state.counters["system_us"] = systemSeconds * 1e6 / searches;
    state.counters["system/raw"] = rawSeconds > 0 ? systemSeconds / rawSeconds : 0;
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    // The benchmark keeps a pointer to the search, so the loop variable has to be a reference into
    // the array and not a copy.
    for (const Search &search : searches)
        benchmark::RegisterBenchmark((std::string("PrefixSearch/") + search.name).c_str(), paired, &search);
    brevastol::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nper search over %d rows, CPU time of the thread:\n", rowCount);
    for (const auto &[name, counters] : reporter.counters) {
        const auto value = [&](const char *key) {
            const auto found = counters.find(key);
            // A counter that was not recorded prints as 0.
            return found == counters.end() ? 0.0 : found->second;
        };
        std::printf("  %-28s hits %4.0f  raw %9.1f us  system %9.1f us  system/raw %.3f\n", name.c_str(), value("hits"),
                    value("raw_us"), value("system_us"), value("system/raw"));
    }
    benchmark::Shutdown();
    // Closes both connections and removes the folder while the application object still exists.
    delete files;
    return 0;
}
