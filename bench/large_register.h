// What the benchmarks on a large register share: the database built once per backend (the
// generated tenants of db::generateBenchData), the raw statement runners that are their
// baselines, and a reporter that keeps each benchmark's mean time for the closing ratios.
#pragma once

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/demo/generate.h"
#include "database/procedures/proc_util.h"
#include "database/schema.h"
#include "platform/data/connection.h"

namespace benchreg {

// Creates the schema in an empty database and generates `items` items over `tenants` tenants
// unless they are there already.
inline std::string prepare(const std::string& uri, int tenants, int items) {
  data::Connection conn(uri);
  if (db::databaseIsEmpty(conn)) db::createSchema(conn);
  auto n = conn.select("SELECT COUNT(*) FROM item").rows[0][0].asInt64();
  if (n < items) {
    std::fprintf(stderr, "generating %d items on %s ...\n", items, uri.c_str());
    auto r = db::generateBenchData(conn, tenants, items / tenants + 1);
    std::fprintf(stderr, "generated %lld items in %.1f s\n", static_cast<long long>(r.items), r.seconds);
  }
  return uri;
}

// The SQLite file: $envVar, else `fileName` in the temp folder.
inline std::string sqlitePath(const char* envVar, const char* fileName) {
  const char* env = std::getenv(envVar);
  return env && *env ? env : (std::filesystem::temp_directory_path() / fileName).string();
}

// The PostgreSQL server of ZORV_BENCH_PG or ZORV_TEST_DB; empty when neither names one.
inline std::string pgServer() {
  for (const char* var : {"ZORV_BENCH_PG", "ZORV_TEST_DB"}) {
    const char* v = std::getenv(var);
    if (v && std::string(v).rfind("postgresql://", 0) == 0) return v;
  }
  return {};
}

// The same server and options with database `name`, created when missing.
inline std::string pgDatabase(const std::string& name) {
  std::string server = pgServer();
  std::string uri = server;
  const auto slash = uri.find('/', std::string("postgresql://").size());
  const auto query = uri.find('?');
  uri = uri.substr(0, slash + 1) + name + (query == std::string::npos ? "" : uri.substr(query));
  data::Connection admin(server);
  if (admin.select("SELECT 1 FROM pg_database WHERE datname = '" + name + "'").rows.empty())
    admin.execute("CREATE DATABASE " + name);
  return uri;
}

// A statement of the data layer (":name" marks) with its binds, run raw: sqlite3 prepare/step
// or libpq PQexecParams, reading every value of every row. Returns the rows of the last run.
inline int64_t rawSqlite(benchmark::State& state, const std::string& uri, const std::string& sqlText, const data::Binds& binds) {
  data::Connection conn(uri);
  const std::string sql = conn.translate(sqlText);
  const auto marks = db::proc::paramMarks(sqlText);
  sqlite3* dbh = nullptr;
  sqlite3_open_v2(uri.substr(7).c_str(), &dbh, SQLITE_OPEN_READONLY, nullptr);
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(dbh, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(dbh));
      break;
    }
    for (size_t i = 0; i < marks.size(); ++i)
      for (const auto& [name, v] : binds)
        if (data::iequals(name, marks[i])) {
          if (v.holdsInt()) sqlite3_bind_int64(st, static_cast<int>(i + 1), v.asInt64());
          else sqlite3_bind_text(st, static_cast<int>(i + 1), v.asString().c_str(), -1, SQLITE_TRANSIENT);
        }
    rows = 0;
    size_t bytes = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int k = 0; k < cols; ++k) {
        if (sqlite3_column_type(st, k) == SQLITE_TEXT) bytes += static_cast<size_t>(sqlite3_column_bytes(st, k));
        else benchmark::DoNotOptimize(sqlite3_column_int64(st, k));
      }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_close(dbh);
  return rows;
}

inline int64_t rawPg(benchmark::State& state, const std::string& uri, const std::string& sqlText, const data::Binds& binds) {
  data::Connection conn(uri);
  const std::string sql = conn.translate(sqlText);
  const auto marks = db::proc::paramMarks(sqlText);
  std::vector<std::string> values(marks.size());
  for (size_t i = 0; i < marks.size(); ++i)
    for (const auto& [name, v] : binds)
      if (data::iequals(name, marks[i])) values[i] = v.asString();
  std::vector<const char*> ptrs;
  for (auto& v : values) ptrs.push_back(v.c_str());
  PGconn* pg = PQconnectdb(uri.c_str());
  int64_t rows = 0;
  for (auto _ : state) {
    PGresult* r = PQexecParams(pg, sql.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      state.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
      break;
    }
    rows = PQntuples(r);
    size_t bytes = 0;
    const int cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
      for (int k = 0; k < cols; ++k) bytes += static_cast<size_t>(PQgetlength(r, i, k));
    benchmark::DoNotOptimize(bytes);
    PQclear(r);
  }
  PQfinish(pg);
  return rows;
}

// Prints as the console reporter does and keeps each benchmark's mean time in microseconds.
class Collect : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> micros;   // benchmark name (without "/min_time...") -> mean
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (!r.error_occurred && r.iterations > 0)
        micros[r.benchmark_name().substr(0, r.benchmark_name().find("/min_time"))] = r.GetAdjustedRealTime() * 1000.0;   // ms
  }
  // "  <backend> <case> ours .. ms raw .. ms ratio .." for every case measured both ways.
  void printRatios(const std::vector<std::string>& cases) const {
    for (const char* backend : {"sqlite", "pg"})
      for (const auto& n : cases) {
        auto o = micros.find(std::string(backend) + "/ours/" + n), r = micros.find(std::string(backend) + "/raw/" + n);
        if (o == micros.end() || r == micros.end()) continue;
        std::printf("  %-7s %-11s ours %9.2f ms   raw %9.2f ms   ratio %.2f\n", backend, n.c_str(), o->second / 1000.0,
                    r->second / 1000.0, o->second / r->second);
      }
  }
};

}  // namespace benchreg
