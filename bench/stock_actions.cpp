// Maintain Stock's bulk actions and register export on the 1,000,000-item register
// (bench/stock_bench.h), every date of the first tenant listed.
//
// Staging: 10,000 ticked rows sent to sale ("Sell Selected Items") and to a move ("Assign Selected
// Items") as the user clicks them, against a raw prepared INSERT of the same rows in one
// transaction (sqlite3 prepare/bind/step, libpq PQprepare/PQexecPrepared). Target: ratio <= 3.
// Export: "Export to Excel" of the whole listing against DataSetToXlsxBytes of the same dataset.
// Target: ratio <= 1.2.
// Finalising: "Finalize Sale" of a priced 10,000-item batch (items sold, a sale with its lines, the
// buyer's invoice, the batch used up) against the same rows changed by plain set-based statements
// in one transaction, run raw. Target: ratio <= 2.
// Ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "bench/stock_bench.h"
#include "session/export_xlsx.h"
#include "stock/sell_stock_form.h"

namespace {

using namespace stockbench;

// Both the staging benchmarks and the finalising benchmarks use this count: ten thousand rows
// ticked in the form, bound by the raw inserts, and staged for the sale that is finalised.
constexpr int kTicked = 10000;

// Maintain Stock listing every date of the tenant, the first kTicked rows ticked.
Logged wholeTenant(const std::string& uri, bool tick) {
  // login opens Maintain Stock for the tenant. The added-from date of 2000-01-01 then widens the
  // listing to every date before the refresh.
  Logged l = login(uri);
  auto& f = *l.form;
  l.ts->type(f.UniDTPAddedFrom, "2000-01-01");
  l.ts->click(f.UniBRefresh);
  // With tick set, the rows are ticked by typing the count into the row-number edit and clicking
  // the select-first-N button. The export benchmarks pass false and keep the listing unticked.
  if (tick) {
    l.ts->type(f.UniENumRows, std::to_string(kTicked));
    l.ts->click(f.UniBSelectFirstN);
  }
  return l;
}

// Empties both staging tables for every tenant, not just the benchmarked one, so each timed action
// starts with no staged rows.
void clearStaged(const std::string& uri) {
  data::Connection conn(uri);
  conn.execute("DELETE FROM unigui_sales_info");
  conn.execute("DELETE FROM item_batch_temp");
}

enum class Action { Sale, Move };

void ours(benchmark::State& state, const std::string& uri, Action a) {
  Logged l = wholeTenant(uri, true);
  auto& f = *l.form;
  // If the listing holds fewer than kTicked rows, the selected count falls short. The benchmark
  // then errors out instead of timing a smaller batch.
  if (f.UniDBGStock.selectedCount() != kTicked) {
    state.SkipWithError("fewer rows than ticked");
    return;
  }
  for (auto _ : state) {
    // Clearing the staged rows and the session's recorded output stays outside the timed part, so
    // only the click is measured. Without the clearing, each click would stage onto the previous
    // click's rows.
    state.PauseTiming();
    clearStaged(uri);
    l.ts->clear();
    state.ResumeTiming();
    // The cast gives the conditional one common type, web::Control&, since the two buttons may be
    // of different control types.
    l.ts->click(a == Action::Sale ? static_cast<web::Control&>(f.UniBSellStock) : f.UniBAssign);
  }
  // The count read here reflects the last click only, because each iteration emptied the table
  // first. With a full tick it should equal kTicked. The final clear leaves the tables empty for
  // the next benchmark.
  data::Connection conn(uri);
  const char* count = a == Action::Sale ? "SELECT COUNT(*) FROM unigui_sales_info" : "SELECT COUNT(*) FROM item_batch_temp";
  state.counters["staged"] = static_cast<double>(conn.select(count).rows[0][0].asInt64());
  clearStaged(uri);
}

// The ticked rows' ids and barcodes, as the form stages them.
std::vector<std::pair<std::string, std::string>> tickedRows(const std::string& uri, int& company) {
  // Opens its own ticked session and reports the tenant through company. The raw benchmarks then
  // bind the same rows and tenant as the form would.
  Logged l = wholeTenant(uri, true);
  company = l.company;
  std::vector<std::pair<std::string, std::string>> out;
  auto& ds = l.form->UniSPGrid;
  // Each bookmark of the grid's selection is visited in the grid's dataset, and that row's id and
  // barcode are read as strings.
  for (auto b : l.form->UniDBGStock.selectedBookmarks()) {
    ds.gotoBookmark(b);
    out.emplace_back(ds.field("item_id").asString(), ds.field("item_barcode").asString());
  }
  return out;
}

// These insert statements use PostgreSQL-style $n positions. rawPg passes them unchanged, and
// rawSqlite rewrites them first.
constexpr const char* kSaleInsert =
    "INSERT INTO unigui_sales_info (guid, company_id, item_id, item_barcode, respperson_id, member_of_compound) "
    "VALUES ($1, $2, $3, $4, $5, 'N')";
constexpr const char* kMoveInsert =
    "INSERT INTO item_batch_temp (guid, company_id, kind, item_id) VALUES ($1, $2, 'M', $3)";

void rawSqlite(benchmark::State& state, Action a) {
  const std::string uri = sqliteUri();
  int company = 0;
  const auto rows = tickedRows(uri, company);
  sqlite3* dbh = nullptr;
  // The URI is taken to begin with the seven characters "sqlite:". substr(7) drops them, leaving
  // the file path.
  sqlite3_open_v2(uri.substr(7).c_str(), &dbh, SQLITE_OPEN_READWRITE, nullptr);
  std::string sql = a == Action::Sale ? kSaleInsert : kMoveInsert;
  // Each $ becomes SQLite's anonymous ?, which binds by position. The digits after it stay in the
  // text, so "$1" becomes "?1", a numbered parameter with the same index the bind calls below use.
  for (char& c : sql)
    if (c == '$') c = '?';
  for (auto _ : state) {
    state.PauseTiming();
    clearStaged(uri);
    state.ResumeTiming();
    // One explicit transaction per iteration makes the ten thousand inserts commit once, matching
    // the single-transaction comparison.
    sqlite3_exec(dbh, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(dbh, sql.c_str(), -1, &st, nullptr);
    for (const auto& [id, barcode] : rows) {
      // The literal guid is static storage, so SQLITE_STATIC lets SQLite keep the pointer. The
      // barcode uses SQLITE_TRANSIENT, which makes SQLite take its own copy.
      sqlite3_bind_text(st, 1, "BENCH-GUID", -1, SQLITE_STATIC);
      sqlite3_bind_int(st, 2, company);
      sqlite3_bind_int64(st, 3, std::stoll(id));
      if (a == Action::Sale) {
        sqlite3_bind_text(st, 4, barcode.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, 1);
      }
      // A failed step records the error message and marks the run as errored.
      if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(dbh));
      // Reset lets the same prepared statement run for the next row. Each row's bind calls
      // overwrite the earlier values.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(dbh, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(dbh);
  clearStaged(uri);
}

void rawPg(benchmark::State& state, Action a) {
  const std::string uri = pgUri();
  int company = 0;
  const auto rows = tickedRows(uri, company);
  PGconn* pg = PQconnectdb(uri.c_str());
  // The statement is prepared once, outside the loop. The parameter count is 5 for a sale and 3
  // for a move. Null types let the server infer each parameter's type.
  PQclear(PQprepare(pg, "stage", a == Action::Sale ? kSaleInsert : kMoveInsert, a == Action::Sale ? 5 : 3, nullptr));
  const std::string companyText = std::to_string(company);
  for (auto _ : state) {
    state.PauseTiming();
    clearStaged(uri);
    state.ResumeTiming();
    PQclear(PQexec(pg, "BEGIN"));
    for (const auto& [id, barcode] : rows) {
      // All values go as text. A move sends only the first three because nParams is 3, so its $3
      // receives the item id and the barcode and "1" are ignored.
      const char* values[] = {"BENCH-GUID", companyText.c_str(), id.c_str(), barcode.c_str(), "1"};
      PGresult* r = PQexecPrepared(pg, "stage", a == Action::Sale ? 5 : 3, values, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
    }
    PQclear(PQexec(pg, "COMMIT"));
  }
  PQfinish(pg);
  clearStaged(uri);
}

// ---------------------------------------------------------------- export

void exportOurs(benchmark::State& state, const std::string& uri) {
  Logged l = wholeTenant(uri, false);
  auto& f = *l.form;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    l.ts->clear();
    state.ResumeTiming();
    l.ts->click(f.ExporttoExcel1);
    // Only the first download's size is kept. If the click produced no download, it counts as 0
    // bytes.
    bytes = l.ts->downloads().empty() ? 0 : l.ts->downloads()[0].bytes.size();
  }
  state.counters["rows"] = f.GridRecords;
  state.counters["bytes"] = static_cast<double>(bytes);
}

void exportRaw(benchmark::State& state, const std::string& uri) {
  Logged l = wholeTenant(uri, false);
  size_t bytes = 0;
  // The same dataset the grid shows is exported directly, with no click or session work, as the
  // baseline.
  for (auto _ : state) bytes = session::DataSetToXlsxBytes(l.form->UniSPGrid, "data").size();
  state.counters["rows"] = l.form->GridRecords;
  state.counters["bytes"] = static_cast<double>(bytes);
}

// ---------------------------------------------------------------- finalising a sale

constexpr const char* kSaleGuid = "BENCH-SALE";

// A priced batch of the tenant's first kTicked simple items in stock, for its first customer.
// Items sold by the previous run are put back first, with the sale that sold them gone.
int stageSale(data::Connection& conn, int company) {
  const data::Binds c = {{"c", company}, {"g", kSaleGuid}};
  // Items are put back before the sale lines are deleted. This UPDATE finds them through salestr
  // joined to the guid's sales, so removing the lines first would leave them marked as sold.
  conn.execute("UPDATE item SET stock_item_flag = 'Y', solddate = NULL, soldamount = NULL, soldto_customer_id = NULL "
               "WHERE company_id = :c AND item_id IN (SELECT l.item_id FROM salestr l JOIN sales s ON s.sales_id = l.sales_id "
               "WHERE s.guid = :g AND s.company_id = :c)", c);
  conn.execute("DELETE FROM salestr WHERE sales_id IN (SELECT sales_id FROM sales WHERE guid = :g AND company_id = :c)", c);
  // The invoices go before the sales, because this subquery reads invoice_id from the sales rows
  // that the next statement deletes.
  conn.execute("DELETE FROM invoice WHERE invoice_id IN (SELECT invoice_id FROM sales WHERE guid = :g AND company_id = :c)", c);
  conn.execute("DELETE FROM sales WHERE guid = :g AND company_id = :c", c);
  conn.execute("DELETE FROM unigui_sales_info");
  const int customer = static_cast<int>(
      conn.select("SELECT MIN(customer_id) FROM customer WHERE company_id = :c", c).rows[0][0].asInt64());
  // Each staged row is priced at 10 with 5% tax, so taxamount is 0.5 and totalvalue is 10.5. Ten
  // thousand rows therefore total 105,000, with 5,000 tax.
  conn.execute("INSERT INTO unigui_sales_info (guid, company_id, item_id, item_barcode, respperson_id, customer_id, price, "
               "uom, taxpercentage, salevalue, taxamount, totalvalue) "
               "SELECT :g, company_id, item_id, item_barcode, respperson_id, :cust, 10, 'Each', 5, 10, 0.5, 10.5 FROM item "
               "WHERE company_id = :c AND stock_item_flag = 'Y' AND item_type = 'S' AND deleted <> 'Y' "
               "ORDER BY item_id LIMIT " + std::to_string(kTicked),
               {{"c", company}, {"g", kSaleGuid}, {"cust", customer}});
  return customer;
}

void finaliseOurs(benchmark::State& state, const std::string& uri) {
  Logged l = login(uri);
  data::Connection conn(uri);
  for (auto _ : state) {
    state.PauseTiming();
    stageSale(conn, l.company);
    TUniFormSellStock* f = nullptr;
    // Opening the sell form runs inside the session, as a modal with the bench guid, before timing
    // resumes. The form then reads the batch just staged.
    l.ts->run([&] {
      f = &UniFormSellStock();
      f->UniEGuid.setText(kSaleGuid);
      f->showModal();
    });
    l.ts->run([&] { f->Customerid = 1; });   // the batch names its customer already
    l.ts->clear();
    state.ResumeTiming();
    l.ts->click(f->UniBFinalize);
    state.PauseTiming();
    // The check of the success message is paused too, so only the Finalize click is timed.
    if (l.ts->lastMessage() != "Items successfully marked as sold") state.SkipWithError(l.ts->lastMessage().c_str());
    state.ResumeTiming();
  }
  // The count of sale lines under the bench guid shows how many items the last finalise actually
  // sold.
  state.counters["sold"] = static_cast<double>(
      conn.select("SELECT COUNT(*) FROM salestr l JOIN sales s ON s.sales_id = l.sales_id WHERE s.guid = :g", {{"g", kSaleGuid}})
          .rows[0][0].asInt64());
}

// The same rows changed by plain statements: the sale, its invoice, the lines, the items, the batch.
std::vector<std::string> rawFinaliseStatements(int company, int customer) {
  // Company and customer are written into the SQL as numbers, and the guid as a quoted literal, so
  // the statements run as plain text with no binds.
  const std::string c = std::to_string(company), cust = std::to_string(customer), g = std::string("'") + kSaleGuid + "'";
  // MAX(sales_id) selects the newest sale with the guid, which is the one the first statement
  // inserts. Earlier sales with the guid were deleted by stageSale.
  const std::string sale = "(SELECT MAX(sales_id) FROM sales WHERE guid = " + g + " AND company_id = " + c + ")";
  // The order matters. The sale is inserted first, then the invoice taken from its total and
  // linked back to it, then the lines and the items priced from the staged rows. The batch is
  // deleted last because every earlier statement reads it.
  return {
      "INSERT INTO sales (company_id, customer_id, respperson_id, sales_date, guid, totalvalue, totaltax) "
      "SELECT " + c + ", " + cust + ", MIN(respperson_id), CURRENT_DATE, " + g + ", SUM(totalvalue), SUM(taxamount) "
      "FROM unigui_sales_info WHERE guid = " + g + " AND company_id = " + c,
      "INSERT INTO invoice (company_id, customer_id, invoiceno, invoicedate, salevalue, shipped) "
      "SELECT " + c + ", " + cust + ", 'SI-BENCH', CURRENT_DATE, totalvalue, 'N' FROM sales WHERE sales_id = " + sale,
      "UPDATE sales SET invoice_id = (SELECT MAX(invoice_id) FROM invoice WHERE invoiceno = 'SI-BENCH') WHERE sales_id = " + sale,
      "INSERT INTO salestr (sales_id, company_id, item_id, salestr_value, salestr_tax, uom) SELECT " + sale +
          ", company_id, item_id, salevalue, taxamount, uom FROM unigui_sales_info WHERE guid = " + g + " AND company_id = " + c,
      std::string("UPDATE item SET stock_item_flag = 'S', solddate = CURRENT_DATE, soldto_customer_id = ") + cust +
          ", soldamount = (SELECT s.salevalue FROM unigui_sales_info s WHERE s.item_id = item.item_id AND s.guid = " + g +
          " AND s.company_id = " + c + ") WHERE company_id = " + c +
          " AND item_id IN (SELECT item_id FROM unigui_sales_info WHERE guid = " + g + " AND company_id = " + c + ")",
      "DELETE FROM unigui_sales_info WHERE guid = " + g + " AND company_id = " + c};
}

void finaliseRaw(benchmark::State& state, const std::string& uri, bool pg) {
  Logged l = login(uri);
  // conn does the untimed staging through the data layer. The raw sqlite3 or libpq handle alone
  // runs the timed statements.
  data::Connection conn(uri);
  sqlite3* dbh = nullptr;
  PGconn* pgc = nullptr;
  if (pg) pgc = PQconnectdb(uri.c_str());
  else sqlite3_open_v2(uri.substr(7).c_str(), &dbh, SQLITE_OPEN_READWRITE, nullptr);
  auto run = [&](const std::string& sql) {
    if (pg) {
      PGresult* r = PQexec(pgc, sql.c_str());
      if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
    } else if (sqlite3_exec(dbh, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(dbh));
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    // Staging and building the SQL text are paused, so the timed part is just BEGIN, the six
    // statements, and COMMIT.
    const int customer = stageSale(conn, l.company);
    const auto statements = rawFinaliseStatements(l.company, customer);
    state.ResumeTiming();
    run("BEGIN");
    for (const auto& sql : statements) run(sql);
    run("COMMIT");
  }
  if (pg) PQfinish(pgc);
  else sqlite3_close(dbh);
  state.counters["sold"] = static_cast<double>(
      conn.select("SELECT COUNT(*) FROM salestr l JOIN sales s ON s.sales_id = l.sales_id WHERE s.guid = :g", {{"g", kSaleGuid}})
          .rows[0][0].asInt64());
}

void registerAll() {
  // PostgreSQL is skipped unless a server is configured.
  for (const std::string backend : {"sqlite", "pg"}) {
    if (backend == "pg" && benchreg::pgServer().empty()) continue;
    // The URI is resolved lazily inside each benchmark, so no database work happens while
    // benchmarks are only being registered.
    auto uri = [backend] { return backend == "sqlite" ? sqliteUri() : pgUri(); };
    for (Action a : {Action::Sale, Action::Move}) {
      const std::string n = a == Action::Sale ? "sale" : "move";
      // Each name is backend, then ours or raw, then the action. This pairs every ours run with a
      // raw run of the same backend and last segment, the keys main hands to printRatios.
      benchmark::RegisterBenchmark((backend + "/ours/" + n).c_str(), [uri, a](benchmark::State& s) { ours(s, uri(), a); })
          ->Unit(benchmark::kMillisecond)->MinTime(1.0);
      benchmark::RegisterBenchmark((backend + "/raw/" + n).c_str(), [backend, a](benchmark::State& s) {
        if (backend == "sqlite") rawSqlite(s, a);
        else rawPg(s, a);
      })->Unit(benchmark::kMillisecond)->MinTime(1.0);
    }
    benchmark::RegisterBenchmark((backend + "/ours/finalise").c_str(), [uri](benchmark::State& s) { finaliseOurs(s, uri()); })
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark((backend + "/raw/finalise").c_str(), [uri, backend](benchmark::State& s) {
      finaliseRaw(s, uri(), backend == "pg");
    })->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark((backend + "/ours/export").c_str(), [uri](benchmark::State& s) { exportOurs(s, uri()); })
        ->Unit(benchmark::kMillisecond)->MinTime(0.1);
    benchmark::RegisterBenchmark((backend + "/raw/export").c_str(), [uri](benchmark::State& s) { exportRaw(s, uri()); })
        ->Unit(benchmark::kMillisecond)->MinTime(0.1);
  }
}


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  // The reporter prints the usual table while collecting the results that printRatios uses
  // afterwards.
  benchreg::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOurs vs raw (targets: staging ratio <= 3, export ratio <= 1.2, finalising ratio <= 2)\n");
  // The four keys are the last name segments given in registerAll.
  reporter.printRatios({"sale", "move", "export", "finalise"});
  benchmark::Shutdown();
  return 0;
}
