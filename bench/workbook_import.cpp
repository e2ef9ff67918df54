// Reading an uploaded workbook and copying it into an import table, 100,000 rows x 10 columns
// (numbers, decimals, dates, texts, a non-ASCII text), against baselines measured in the same run:
//   bare      libzip + expat over the sheet part, only counting cells (no shared strings, no
//             styles, no texts made): the limit of any reader built on these two libraries
//   openpyxl  Debian's python3-openpyxl in read-only mode, iterating every cell, timed inside the
//             script (interpreter start not counted)
//   insert    one prepared INSERT of the same rows in one transaction on the same connection
// Targets: reading within 1.5x of bare and at least 3x faster than openpyxl; "Create and Populate
// Table" within 2x of insert, on SQLite and, when ZORV_BENCH_PG (or ZORV_TEST_DB) names a
// PostgreSQL server, on PostgreSQL. Also printed: peak memory, and the bytes the browser gets
// for the form after a reading of the whole workbook through a logged-in test session.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/run_times.h"
#include "database/demo/demo.h"
#include "database/import_tables.h"
#include "platform/workbook/workbook.h"
#include "server/settings.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tools/excel_form.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;
std::filesystem::path gDir;
// Built once in main and read by every reading benchmark and by the form upload.
std::string gBook;   // the workbook's bytes
std::vector<std::string> gColumns;
// Filled in main from one reading by our reader, with row 0 kept apart in gColumns; both table
// benchmarks insert these same rows.
std::vector<std::vector<std::string>> gRows;   // what the reader gave, for the table runs

// Peak resident size of this process in kilobytes on Linux; being a peak, it never falls, so each
// later reading includes earlier highs.
long maxRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// Writes the workbook into gDir, reads its bytes into memory and deletes the file; constant_memory
// has the writer stream rows through temporary files in gDir instead of keeping the whole sheet in
// memory.
std::string makeWorkbook() {
  const std::string path = (gDir / "book.xlsx").string();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(gDir.c_str());
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, "yyyy-mm-dd");
  // Row 0 holds these headers; data rows run from 1 to kRows.
  const char* heads[kCols] = {"ITEM_NAME", "Qty", "Serial", "Price", "Weight", "Received", "Grade", "Location", "Note", "Code"};
  for (int c = 0; c < kCols; ++c) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), heads[c], nullptr);
  for (int i = 1; i <= kRows; ++i) {
    const lxw_row_t r = static_cast<lxw_row_t>(i);
    worksheet_write_string(ws, r, 0, ("Item " + std::to_string(i % 5000)).c_str(), nullptr);
    worksheet_write_number(ws, r, 1, i % 50 + 1, nullptr);
    worksheet_write_number(ws, r, 2, 900000000000.0 + i, nullptr);
    worksheet_write_number(ws, r, 3, (i % 10000) * 0.25 + 0.99, nullptr);
    worksheet_write_number(ws, r, 4, i * 0.001, nullptr);
    // Date serials from 43831 to 45330 (43831 + 1499), written with the date format.
    worksheet_write_number(ws, r, 5, 43831 + i % 1500, date);
    worksheet_write_string(ws, r, 6, i % 3 ? "A" : "B", nullptr);
    worksheet_write_string(ws, r, 7, ("Bay " + std::to_string(i % 40)).c_str(), nullptr);
    // The non-ASCII text column.
    worksheet_write_string(ws, r, 8, ("Grüße row " + std::to_string(i)).c_str(), nullptr);
    worksheet_write_string(ws, r, 9, ("C-" + std::to_string(i * 7)).c_str(), nullptr);
  }
  workbook_close(wb);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(path);
  return ss.str();
}

void BM_Ours(benchmark::State& state) {
  for (auto _ : state) {
    size_t cells = 0;
    // Counts the cells handed to the callback for each row; the row index is ignored.
    workbook::readSheet(gBook, "Sheet1", [&](size_t, std::vector<std::string>& c) { cells += c.size(); }, gDir);
    benchmark::DoNotOptimize(cells);
  }
}

void BM_Bare(benchmark::State& state) {
  for (auto _ : state) {
    zip_error_t err;
    zip_error_init(&err);
    // Opens the zip from memory, so no file reading is timed, and then only the sheet part.
    zip_source_t* src = zip_source_buffer_create(gBook.data(), gBook.size(), 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_file_t* f = zip_fopen(za, "xl/worksheets/sheet1.xml", 0);
    XML_Parser p = XML_ParserCreate(nullptr);
    size_t cells = 0;
    XML_SetUserData(p, &cells);
    XML_SetStartElementHandler(p, [](void* u, const char* name, const char**) {
      // Counts start tags named exactly "c", one per cell written.
      if (name[0] == 'c' && name[1] == 0) ++*static_cast<size_t*>(u);
    });
    char buf[1 << 16];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) XML_Parse(p, buf, static_cast<int>(n), 0);
    // An empty final call tells expat the document has ended.
    XML_Parse(p, buf, 0, 1);
    XML_ParserFree(p);
    zip_fclose(f);
    zip_discard(za);
    zip_error_fini(&err);
    benchmark::DoNotOptimize(cells);
  }
}

// Times only the loading and iteration inside Python and prints seconds, peak RSS in kB and the
// non-empty cell count on one line, in the order fscanf reads them.
const char* kPythonScript = R"PY(
import resource, sys, time
import openpyxl
start = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
for row in wb["Sheet1"].iter_rows(values_only=True):
    for v in row:
        if v is not None:
            cells += 1
print(time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, cells)
)PY";

long gPythonPeakKb = 0;

// Writes the script and the workbook into gDir, since makeWorkbook removed its own file.
void BM_Openpyxl(benchmark::State& state) {
  const std::string script = (gDir / "read.py").string(), book = (gDir / "book.xlsx").string();
  std::ofstream(script) << kPythonScript;
  std::ofstream(book, std::ios::binary) << gBook;
  // Debian's interpreter, where python3-openpyxl is installed, even when another is first on PATH.
  const std::string py = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  for (auto _ : state) {
    FILE* p = popen((py + " " + script + " " + book).c_str(), "r");
    double seconds = 0;
    long peak = 0, cells = 0;
    // Succeeds only if all three values were read; a missing interpreter or module fails the read
    // or gives a nonzero exit status.
    const bool read = p && std::fscanf(p, "%lf %ld %ld", &seconds, &peak, &cells) == 3;
    const int rc = p ? pclose(p) : -1;
    if (!read || rc != 0) {
      state.SkipWithError("python3-openpyxl did not run (is python3-openpyxl installed?)");
      break;
    }
    gPythonPeakKb = peak;
    // Manual time takes the script's own measurement, so process start and interpreter start are
    // left out.
    state.SetIterationTime(seconds);
  }
}

std::map<std::string, std::string> gUris;   // backend name -> database URI

// Each iteration drops tenant 1's registered Import_bench table, then creates and fills it again
// inside one transaction, so every run starts without the table.
void BM_CreateAndPopulate(benchmark::State& state, const std::string& backend) {
  data::Connection conn(gUris[backend]);
  for (auto _ : state) {
    data::Transaction tx(conn);
    db::imports::dropRegistered(conn, 1, "Import_bench");
    auto r = db::imports::createAndFill(conn, 1, "Import_bench", gColumns, gRows);
    tx.commit();
    benchmark::DoNotOptimize(r.inserted);
  }
}

void BM_PreparedInsert(benchmark::State& state, const std::string& backend) {
  data::Connection conn(gUris[backend]);
  // Builds CREATE TABLE bench_plain (c0 VARCHAR(100), ..., c9 VARCHAR(100)) and INSERT INTO
  // bench_plain VALUES (:v0, ..., :v9).
  std::string ddl = "CREATE TABLE bench_plain (", insert = "INSERT INTO bench_plain VALUES (";
  for (int c = 0; c < kCols; ++c) {
    ddl += (c ? ", c" : "c") + std::to_string(c) + " VARCHAR(100)";
    insert += (c ? ", :v" : ":v") + std::to_string(c);
  }
  ddl += ")";
  insert += ")";
  data::Binds binds;
  // The binds are made once; for each row only their values are replaced.
  for (int c = 0; c < kCols; ++c) binds.emplace_back("v" + std::to_string(c), data::Value());
  for (auto _ : state) {
    data::Transaction tx(conn);
    conn.execute("DROP TABLE IF EXISTS bench_plain");
    conn.execute(ddl);
    for (const auto& row : gRows) {
      for (int c = 0; c < kCols; ++c) binds[static_cast<size_t>(c)].second = data::Value(row[static_cast<size_t>(c)]);
      conn.execute(insert, binds);
    }
    tx.commit();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  gDir = std::filesystem::temp_directory_path() / ("zorv-bench-workbook-" + std::to_string(getpid()));
  std::filesystem::create_directories(gDir);
  gBook = makeWorkbook();
  const long startKb = maxRssKb();

  // resize pads short rows with empty strings to kCols columns, so every row lines up with the
  // header; row 0 becomes the column names.
  workbook::readSheet(gBook, "Sheet1", [](size_t r, std::vector<std::string>& c) {
    c.resize(kCols);
    if (r == 0) gColumns = c;
    else gRows.push_back(c);
  }, gDir);
  // readKb - startKb, printed at the end, is how far this one reading raised the peak.
  const long readKb = maxRssKb();

  // Databases: a deployment database per backend (the test support makes them).
  std::string pg;
  for (const char* var : {"ZORV_BENCH_PG", "ZORV_TEST_DB"}) {
    const char* v = std::getenv(var);
    if (pg.empty() && v && std::string(v).rfind("postgresql://", 0) == 0) pg = v;
  }
  // The test databases stay alive in dbs until main returns.
  std::vector<std::unique_ptr<testsupport::TestDatabase>> dbs;
  // ZORV_TEST_DB is set to the wanted backend just before each deploymentDatabase call.
  setenv("ZORV_TEST_DB", "sqlite", 1);
  dbs.push_back(std::make_unique<testsupport::TestDatabase>(testsupport::deploymentDatabase()));
  gUris["SQLite"] = dbs.back()->uri();
  if (!pg.empty()) {
    setenv("ZORV_TEST_DB", pg.c_str(), 1);
    dbs.push_back(std::make_unique<testsupport::TestDatabase>(testsupport::deploymentDatabase()));
    gUris["PostgreSQL"] = dbs.back()->uri();
  }

  // With these settings the run names become keys such as BM_Ours/iterations:3/real_time, read
  // below; changing Iterations or the time mode changes the key, the lookup then gives 0 and that
  // ratio is not printed.
  benchmark::RegisterBenchmark("BM_Ours", BM_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("BM_Bare", BM_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  // Manual time records what each iteration passes to SetIterationTime.
  benchmark::RegisterBenchmark("BM_Openpyxl", BM_Openpyxl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  // One create and one insert benchmark per backend; gUris always holds SQLite and also holds
  // PostgreSQL when a server URI was found.
  for (const auto& [backend, uri] : gUris) {
    benchmark::RegisterBenchmark(("BM_Create/" + backend).c_str(), BM_CreateAndPopulate, backend)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    benchmark::RegisterBenchmark(("BM_Insert/" + backend).c_str(), BM_PreparedInsert, backend)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
  }
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // The whole path a user takes: upload into the form of a logged-in session.
  size_t pageBytes = 0;
  double formSeconds = 0;
  {
    // The form path runs on the SQLite database only.
    testsupport::ServerDatabases databases(gUris["SQLite"]);
    auto ts = testsupport::loggedInSession(db::demo::kAdminEmail);
    auto& f = ts->form<TUniFormExcel>();
    ts->run([&] { f.show(); });
    ts->click(f.UniButton2);
    // Only the upload is timed, not the login or the opening of the form.
    const auto t0 = std::chrono::steady_clock::now();
    ts->upload(f.UniBUpload, "bench.xlsx", gBook);
    formSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Size of the last answer the session sent, the one after the upload.
    pageBytes = ts->lastAnswerHtml().size();
    std::printf("\nform: %s, read in %.0f ms\n", f.UniLRowCount.caption().c_str(), formSeconds * 1e3);
  }
  // Peak RSS after the form; it also covers every benchmark run before it.
  const long formKb = maxRssKb();
  std::filesystem::remove_all(gDir);

  // Returns the seconds the reporter recorded for a run name, or 0 when that run is missing, so a
  // skipped benchmark drops its ratio line instead of dividing by zero.
  const auto get = [&](const std::string& name) {
    const auto it = reporter.seconds.find(name);
    return it == reporter.seconds.end() ? 0.0 : it->second;
  };
  const double ours = get("BM_Ours/iterations:3/real_time"), bare = get("BM_Bare/iterations:3/real_time"),
               python = get("BM_Openpyxl/iterations:1/manual_time");
  std::printf("%d rows x %d columns, workbook %.1f MB\n", kRows, kCols, gBook.size() / 1e6);
  std::printf("read: ours %.0f ms, bare %.0f ms, openpyxl %.0f ms\n", ours * 1e3, bare * 1e3, python * 1e3);
  if (ours > 0 && bare > 0)
    std::printf("ours/bare      = %.2f  (target <= 1.50) %s\n", ours / bare, ours / bare <= 1.5 ? "ok" : "MISSED");
  // openpyxl/ours at 3 or more means our reader is at least three times faster.
  if (ours > 0 && python > 0)
    std::printf("openpyxl/ours  = %.2f  (target >= 3.00) %s\n", python / ours, python / ours >= 3.0 ? "ok" : "MISSED");
  for (const auto& [backend, uri] : gUris) {
    const double create = get("BM_Create/" + backend + "/iterations:2/real_time");
    const double insert = get("BM_Insert/" + backend + "/iterations:2/real_time");
    if (create > 0 && insert > 0)
      std::printf("%s: create and populate %.0f ms, prepared insert %.0f ms, ratio %.2f (target <= 2.00) %s\n",
                  backend.c_str(), create * 1e3, insert * 1e3, create / insert, create / insert <= 2.0 ? "ok" : "MISSED");
  }
  // A single entry is the SQLite one, so no PostgreSQL URI was found.
  if (gUris.size() == 1) std::printf("PostgreSQL skipped: set ZORV_BENCH_PG to a postgresql:// URI\n");
  std::printf("peak RSS: %ld kB with the workbook, %ld kB after one reading into rows (+%ld), %ld kB after the form\n",
              startKb, readKb, readKb - startKb, formKb);
  std::printf("openpyxl peak RSS: %ld kB\n", gPythonPeakKb);
  std::printf("bytes the browser gets after the form read the workbook: %zu (%.1f MB)\n", pageBytes, pageBytes / 1e6);
  benchmark::Shutdown();
  return 0;
}
