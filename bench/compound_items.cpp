// Compound Items on a generated register (3 tenants, 150,000 items; its own database so that it is
// quick to build): 10,000 staged items of the first tenant grouped under a new compound as the
// user does it ("Add Selected Items"), against the same rows changed by plain set-based
// statements (the compound row, the member links, the members' flag, the batch removed) in one
// transaction. Target: ratio <= 2. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/stock_bench.h"
#include "stock/compound_items_form.h"

namespace {

constexpr int kStaged = 10000;
constexpr int kItems = 150000;
constexpr const char* kGuid = "BENCH-COMPOUND";

// The static makes the first call prepare the database and every later call reuse its URI; the
// file path comes from benchreg::sqlitePath given the two names.
std::string sqliteUri() {
  static const std::string uri = benchreg::prepare(
      "sqlite:" + benchreg::sqlitePath("ZORV_BENCH_COMPOUND_SQLITE", "zorv-bench-compound.sqlite"), stockbench::kTenants, kItems);
  return uri;
}

std::string pgUri() {
  static const std::string uri = benchreg::prepare(benchreg::pgDatabase("zorv_bench_compound"), stockbench::kTenants, kItems);
  return uri;
}

// Undoes earlier runs and stages kStaged in-stock items of the tenant under kGuid.
void stage(const std::string& uri, int company) {
  data::Connection conn(uri);
  data::Transaction tx(conn);
  // Members of earlier compounds get their flag back before their links are deleted, since this
  // statement finds them through compounditem.
  conn.execute("UPDATE item SET stock_item_flag = 'Y' WHERE company_id = :c AND item_id IN "
               "(SELECT item_id2 FROM compounditem WHERE company_id = :c)",
               {{"c", company}});
  conn.execute("DELETE FROM item WHERE company_id = :c AND item_name = 'Bench Compound'", {{"c", company}});
  conn.execute("DELETE FROM compounditem WHERE company_id = :c", {{"c", company}});
  conn.execute("DELETE FROM item_batch_temp WHERE guid = :g", {{"g", kGuid}});
  // Because the flags were restored, the same first kStaged eligible items by item_id are staged
  // on every run; all five statements commit together.
  conn.execute(
      "INSERT INTO item_batch_temp (guid, company_id, kind, item_id) SELECT :g, :c, 'C', item_id FROM "
      "(SELECT item_id FROM item WHERE company_id = :c AND stock_item_flag = 'Y' AND item_type = 'S' AND deleted <> 'Y' "
      "ORDER BY item_id LIMIT " + std::to_string(kStaged) + ") s",
      {{"g", kGuid}, {"c", company}});
  tx.commit();
}

// The first category and subcategory of the tenant, for the new compound.
std::pair<std::string, std::string> catalogue(const std::string& uri, int company) {
  data::Connection conn(uri);
  auto r = conn.select("SELECT category_id, subcategory_id FROM subcategory WHERE company_id = :c ORDER BY subcategory_id",
                       {{"c", company}});
  // at throws when the tenant has no subcategory.
  return {r.rows.at(0).at(0).asString(), r.rows.at(0).at(1).asString()};
}

int64_t members(const std::string& uri, int company) {
  data::Connection conn(uri);
  return conn.select("SELECT COUNT(*) FROM compounditem WHERE company_id = :c", {{"c", company}}).rows[0][0].asInt64();
}

void ours(benchmark::State& state, const std::string& uri) {
  stockbench::Logged l = stockbench::login(uri);
  // Category, subcategory and name are set once; each iteration only restages and sets the batch
  // guid.
  const auto [category, subcategory] = catalogue(uri, l.company);
  auto& d = l.ts->form<TUniFCompoundItems>();
  l.ts->run([&] { d.show(); });
  l.ts->choose(d.UniDBComboCat, category);
  l.ts->choose(d.UniDBComboSubcat, subcategory);
  l.ts->type(d.UniETemplateName, "Bench Compound");
  for (auto _ : state) {
    // Staging and form setup run untimed; only the click on Create is measured.
    state.PauseTiming();
    stage(uri, l.company);
    l.ts->run([&] {
      d.UniECompoundGuid.setText(kGuid);
      // The form is shown again if it is no longer showing.
      if (!d.showing()) d.show();
    });
    l.ts->clear();
    state.ResumeTiming();
    l.ts->click(d.UniBCreate);
  }
  // Only the final iteration's message is checked; any other text is reported as the run's error.
  if (l.ts->lastMessage().rfind("Items successfully compounded", 0) != 0) state.SkipWithError(l.ts->lastMessage().c_str());
  state.counters["members"] = static_cast<double>(members(uri, l.company));
}

void raw(benchmark::State& state, const std::string& uri) {
  data::Connection probe(uri);
  // The tenant is the lowest company_id with a barcode starting with B, found without logging in.
  const int company = static_cast<int>(
      probe.select("SELECT MIN(company_id) FROM item WHERE item_barcode LIKE 'B%'").rows[0][0].asInt64());
  const auto [category, subcategory] = catalogue(uri, company);
  data::Connection conn(uri);
  const data::Binds binds = {{"g", kGuid}, {"c", company}};
  for (auto _ : state) {
    state.PauseTiming();
    stage(uri, company);
    state.ResumeTiming();
    // Each iteration's statements and commit are timed together, as one transaction.
    data::Transaction tx(conn);
    // insert returns the generated item_id; std::stoll throws if the catalogue ids are not
    // numeric.
    const int64_t id = conn.insert(
        "INSERT INTO item (company_id, item_barcode, item_name, category_id, subcategory_id, item_type, stock_item_flag) "
        "VALUES (:c, 'BENCH-C', 'Bench Compound', :cat, :sub, 'R', 'Y')",
        {{"c", company}, {"cat", std::stoll(category)}, {"sub", std::stoll(subcategory)}}, "item_id");
    data::Binds withId = binds;
    withId.emplace_back("t", data::Value(static_cast<long long>(id)));
    // Links and flags are both read from the batch, so the batch is deleted last.
    conn.execute("INSERT INTO compounditem (company_id, item_id, item_id2) SELECT :c, :t, item_id FROM item_batch_temp "
                 "WHERE guid = :g AND company_id = :c AND kind = 'C'",
                 withId);
    conn.execute("UPDATE item SET stock_item_flag = 'N' WHERE company_id = :c AND item_id IN "
                 "(SELECT item_id FROM item_batch_temp WHERE guid = :g AND company_id = :c AND kind = 'C')",
                 binds);
    conn.execute("DELETE FROM item_batch_temp WHERE guid = :g AND company_id = :c AND kind = 'C'", binds);
    tx.commit();
  }
  // stage removes every compounditem row of the tenant first, so this counts only the final
  // iteration's links, at most kStaged.
  state.counters["members"] = static_cast<double>(members(uri, company));
}

void registerAll() {
  for (const std::string backend : {"sqlite", "pg"}) {
    // Postgres benchmarks are registered only when benchreg::pgServer returns a non-empty value.
    if (backend == "pg" && benchreg::pgServer().empty()) continue;
    // The URI is computed inside the benchmark, so a benchmark filtered out of the run never
    // builds its database.
    auto uri = [backend] { return backend == "sqlite" ? sqliteUri() : pgUri(); };
    benchmark::RegisterBenchmark((backend + "/ours/compound").c_str(), [uri](benchmark::State& s) { ours(s, uri()); })
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark((backend + "/raw/compound").c_str(), [uri](benchmark::State& s) { raw(s, uri()); })
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchreg::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOurs vs raw (target: compounding ratio <= 2)\n");
  reporter.printRatios({"compound"});
  benchmark::Shutdown();
  // Returns 0 whatever the benchmarks reported.
  return 0;
}
