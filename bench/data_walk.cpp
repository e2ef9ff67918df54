// Opening and walking a 100,000-row Query, reading every field of every row, against the bare
// client library doing the same walk: a prepare/step loop on SQLite and a PQexec loop on PostgreSQL.
//
// PostgreSQL runs when ZORV_BENCH_PG (or ZORV_TEST_DB) holds a postgresql:// URI of a database in
// which a scratch table may be created. The ratios (ours / raw) are printed at the end.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "platform/data/dataset.h"

namespace {

// Every walk checks that its ids add up to kRows*(kRows-1)/2, the sum of 0..kRows-1. For 100,000
// rows that is 4,999,950,000, which is too big for a 32-bit int, so the sums are 64-bit. fill
// writes 100 rows per statement, so kRows must be a multiple of 100.
constexpr int kRows = 100000;
const char* kSelect = "SELECT id, name, amount, created, flag FROM bench_walk ORDER BY id";

// What a walk adds up from each row, so that every field it reads is used. DoNotOptimize on the
// result stops the compiler from dropping those reads.
struct Totals {
  int64_t ids = 0;
  double amounts = 0;
  size_t textBytes = 0;
  int64_t flags = 0;
};

// Drops and rebuilds bench_walk in one transaction, using 1,000 INSERT statements of 100 rows
// each. PostgreSQL needs "DOUBLE PRECISION" where SQLite takes "DOUBLE".
void fill(data::Connection& conn) {
  const bool pg = conn.backend() == data::Backend::PostgreSQL;
  conn.executeScript("DROP TABLE IF EXISTS bench_walk");
  conn.executeScript(std::string("CREATE TABLE bench_walk (id INTEGER PRIMARY KEY, name VARCHAR(40), ") +
                     (pg ? "amount DOUBLE PRECISION" : "amount DOUBLE") + ", created DATE, flag BOOLEAN)");
  data::Transaction tx(conn);
  for (int i = 0; i < kRows; i += 100) {
    std::string sql = "INSERT INTO bench_walk (id, name, amount, created, flag) VALUES ";
    for (int j = i; j < i + 100; ++j) {
      char row[160];
      // For j = 5 this writes "(5, 'customer name 5', 5.25, '2024-06-06', true)". Every row but
      // the first of a batch starts with a comma. Days stop at 28, so each date is valid in every
      // month.
      std::snprintf(row, sizeof row, "%s(%d, 'customer name %d', %d.25, '2024-%02d-%02d', %s)", j == i ? "" : ",", j,
                    j, j % 1000, 1 + j % 12, 1 + j % 28, j % 3 ? "true" : "false");
      sql += row;
    }
    conn.execute(sql);
  }
  tx.commit();
}

// ---------------------------------------------------------------- ours
void walkQuery(benchmark::State& state, data::Connection& conn) {
  for (auto _ : state) {
    // The Query is built and opened inside the loop, so each iteration pays for running the
    // statement as well as for walking it.
    data::Query q(&conn, kSelect);
    q.open();
    Totals t;
    for (q.first(); !q.eof(); q.next()) {
      t.ids += q.field("id").asInteger();
      t.textBytes += q.field("name").asString().size();
      t.amounts += q.field("amount").asFloat();
      t.textBytes += q.field("created").asString().size();
      t.flags += q.field("flag").asBoolean();
    }
    if (t.ids != int64_t{kRows} * (kRows - 1) / 2) state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// ---------------------------------------------------------------- SQLite
std::string sqlitePath() {
  // The process id in the name keeps runs that happen at the same time on separate files. The path
  // is worked out once, and main later removes this file together with its -wal and -shm files.
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("zorv-bench-walk-" + std::to_string(getpid()) + ".sqlite")).string();
  return path;
}

data::Connection& sqliteConn() {
  // Built and filled on the first call only. Both the Query benchmark and the raw benchmark reach
  // the same filled table through it.
  static data::Connection* conn = [] {
    auto* c = new data::Connection("sqlite:" + sqlitePath());
    fill(*c);
    return c;
  }();
  return *conn;
}

void BM_Sqlite_Raw(benchmark::State& state) {
  // Called only so the table exists and is filled before the raw handle opens the file read-only.
  sqliteConn();
  sqlite3* db = nullptr;
  sqlite3_open_v2(sqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    Totals t;
    while (sqlite3_step(st) == SQLITE_ROW) {
      t.ids += sqlite3_column_int64(st, 0);
      // The text is copied into a std::string because the Query walk returns its strings as copies
      // too, so both walks pay the same.
      t.textBytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                 static_cast<size_t>(sqlite3_column_bytes(st, 1))).size();
      t.amounts += sqlite3_column_double(st, 2);
      t.textBytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                                 static_cast<size_t>(sqlite3_column_bytes(st, 3))).size();
      t.flags += sqlite3_column_int(st, 4) != 0;
    }
    sqlite3_finalize(st);
    if (t.ids != int64_t{kRows} * (kRows - 1) / 2) state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(t);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Sqlite_Query(benchmark::State& state) { walkQuery(state, sqliteConn()); }

// ---------------------------------------------------------------- PostgreSQL
std::string pgUri() {
  // Takes the first variable that starts with "postgresql:" or "postgres:". It returns empty when
  // neither does, and main then skips PostgreSQL.
  for (const char* var : {"ZORV_BENCH_PG", "ZORV_TEST_DB"}) {
    const char* v = std::getenv(var);
    if (v && (std::string(v).rfind("postgresql:", 0) == 0 || std::string(v).rfind("postgres:", 0) == 0)) return v;
  }
  return {};
}

data::Connection& pgConn() {
  static data::Connection* conn = [] {
    auto* c = new data::Connection(pgUri());
    fill(*c);
    return c;
  }();
  return *conn;
}

void BM_Postgres_Raw(benchmark::State& state) {
  pgConn();
  PGconn* pg = PQconnectdb(pgUri().c_str());
  for (auto _ : state) {
    // PQexec returns every value as text, so the id and the amount are parsed with from_chars. A
    // parse failure leaves 0 in place.
    PGresult* res = PQexec(pg, kSelect);
    Totals t;
    const int n = PQntuples(res);
    for (int r = 0; r < n; ++r) {
      const char* id = PQgetvalue(res, r, 0);
      int64_t v = 0;
      std::from_chars(id, id + PQgetlength(res, r, 0), v);
      t.ids += v;
      t.textBytes += std::string(PQgetvalue(res, r, 1), static_cast<size_t>(PQgetlength(res, r, 1))).size();
      const char* a = PQgetvalue(res, r, 2);
      double d = 0;
      std::from_chars(a, a + PQgetlength(res, r, 2), d);
      t.amounts += d;
      t.textBytes += std::string(PQgetvalue(res, r, 3), static_cast<size_t>(PQgetlength(res, r, 3))).size();
      // PostgreSQL writes a boolean as "t" or "f", so only the first character is checked.
      t.flags += *PQgetvalue(res, r, 4) == 't';
    }
    PQclear(res);
    if (t.ids != int64_t{kRows} * (kRows - 1) / 2) state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(t);
  }
  PQfinish(pg);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Postgres_Query(benchmark::State& state) { walkQuery(state, pgConn()); }

// Keeps each benchmark's time per iteration for the ratios: the median when it was repeated
// (--benchmark_repetitions=N, steadier on a busy machine), else its one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // A median run always sets the benchmark's time and marks the name. A plain iteration run sets
  // the time only while no median has been recorded for that name. This way repeated runs report
  // their median and single runs report their only time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedRealTime();
        medians.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
        times[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_Sqlite_Raw", BM_Sqlite_Raw)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Sqlite_Query", BM_Sqlite_Query)->Unit(benchmark::kMillisecond);
  const bool pg = !pgUri().empty();
  if (pg) {
    benchmark::RegisterBenchmark("BM_Postgres_Raw", BM_Postgres_Raw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Postgres_Query", BM_Postgres_Query)->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Runs after every benchmark has finished. It drops the scratch table on PostgreSQL and deletes
  // the SQLite file with its journal files.
  if (pg) pgConn().executeScript("DROP TABLE IF EXISTS bench_walk");
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(sqlitePath() + ext);

  auto ratio = [&](const char* ours, const char* raw) {
    auto a = reporter.times.find(ours), b = reporter.times.find(raw);
    // Prints nothing when either benchmark has no time, for example when it errored or was
    // filtered out. It also prints nothing when the raw time is not positive, which would break
    // the division.
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
    std::printf("%-18s / %-16s = %.2fx (target <= 1.2x)\n", ours, raw, a->second / b->second);
  };
  std::printf("\n");
  ratio("BM_Sqlite_Query", "BM_Sqlite_Raw");
  if (pg) ratio("BM_Postgres_Query", "BM_Postgres_Raw");
  else std::printf("PostgreSQL skipped: set ZORV_BENCH_PG to a postgresql:// URI\n");
  benchmark::Shutdown();
  return 0;
}
