// XLSX export of 100,000 records x 10 mixed fields, against two baselines measured in the same run:
//   direct  the same cells written with libxlsxwriter from ready-made native values (the limit:
//           no dataset, no field types, no text checks, no read-back into memory)
//   python  the same cells written with Debian's python3-xlsxwriter, timed inside the script
//           (interpreter start and building its rows not counted)
// Targets: ours within 1.3x of direct, at least 3x faster than python. Peak memory: the
// process's maximum resident size before and after the exports, and the Python process's own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/run_times.h"
#include "platform/data/dataset.h"
#include "session/export_xlsx.h"

namespace {

// Shared by the native fixture, the data set and the Python command line, so all three writers
// always produce the same number of rows.
constexpr int kRows = 100000;
using data::FieldType;
using data::Value;

// ---------------------------------------------------------------- the rows, three ways

// Row i of the data set. The Python script below builds the same values from the same rules.
std::string dateText(int i) {
  // 2020-01-01 plus (i % 1500) days, by a simple civil-day walk.
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Walks month by month from 2020-01-01. For example, i = 59 gives d = 60; January takes 31,
  // leaving 29, and 2020's February has 29, so the result is 2020-02-29. The largest offset, 1499,
  // reaches 2024-02-08, so the plain y % 4 leap rule holds over every year used.
  int y = 2020, m = 1, d = 1 + i % 1500;
  for (;;) {
    const int dim = m == 2 && y % 4 == 0 ? 29 : mdays[m - 1];
    if (d <= dim) break;
    d -= dim;
    if (++m == 13) m = 1, ++y;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::string stampText(int i) {
  // The seconds of the day wrap every 86400 rows. For example, i = 3725 gives 01:02:05, and i =
  // 86400 repeats 00:00:00.
  const int s = i % 86400;
  char buf[32];
  std::snprintf(buf, sizeof buf, "2024-03-15 %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

std::string barcode(int i) {
  char buf[16];
  // Seven times the row number, padded to ten digits, so i = 12 gives "0000000084". The leading
  // zeros are why every writer stores this column as text.
  std::snprintf(buf, sizeof buf, "%010lld", static_cast<long long>(i) * 7);
  return buf;
}

// The order here gives the column index in writeDirect and in the Python script, and the names
// form the header row. The third member is a size, which is set only for the two String fields.
const std::vector<data::Column> kColumns = {
    {"id", FieldType::LargeInt, 0},      {"qty", FieldType::Integer, 0},
    {"price", FieldType::Currency, 0},   {"weight", FieldType::Float, 0},
    {"active", FieldType::Boolean, 0},   {"created", FieldType::Date, 0},
    {"stamp", FieldType::DateTime, 0},   {"name", FieldType::String, 40},
    {"barcode", FieldType::String, 12},  {"note", FieldType::Memo, 0},
};

// Field definitions come first, then all rows are handed over as one RowSet, then the table is
// opened. The caller owns the returned table.
std::unique_ptr<data::MemTable> makeTable() {
  auto t = std::make_unique<data::MemTable>();
  for (const auto& c : kColumns) t->addFieldDef(c.name, c.type, c.size);
  data::RowSet rs;
  rs.columns = kColumns;
  rs.rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    // The id starts at 9,000,000,000, beyond 32 bits, hence LargeInt. Price for i = 3 is 0.75 +
    // 0.99 = 1.74. Every tenth row gets a null note.
    rs.rows.push_back({Value(9000000000LL + i), Value(i % 1000), Value((i % 10000) * 0.25 + 0.99),
                       Value(i * 0.001), Value(i % 3 == 0), Value(dateText(i)), Value(stampText(i)),
                       Value("Item " + std::to_string(i)), Value(barcode(i)),
                       i % 10 == 0 ? Value() : Value("Grüße row " + std::to_string(i))});
  }
  t->setRows(std::move(rs));
  t->open();
  return t;
}

// The same cells as native values, dates already as spreadsheet serials.
struct NativeRow {
  // All numbers are doubles because libxlsxwriter writes numeric cells as doubles. The dates are
  // already serials, so the direct writer converts nothing while timed.
  double id, qty, price, weight;
  bool active;
  double created, stamp;
  std::string name, code, note;
  // False for every tenth row, mirroring the null note in the data set. The note string itself is
  // filled on every row.
  bool hasNote;
};

double serialOf(const std::string& iso) {   // valid ISO date or date-time from 1900-03-01 on
  // The fields are read at fixed offsets, so the text must have the "YYYY-MM-DD" layout,
  // optionally followed by " HH:MM:SS".
  const int y = std::stoi(iso.substr(0, 4)), m = std::stoi(iso.substr(5, 2)), d = std::stoi(iso.substr(8, 2));
  const int yy = y - (m <= 2);
  // Counts years from March, so the leap day falls at the end of the counted year.
  const int era = yy / 400, yoe = yy - era * 400;
  const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  // Gives days since 1970-01-01, and adding 25569 turns that into a spreadsheet serial. For
  // 2020-01-01: yy = 2019, era = 5, yoe = 19, doy = 306, giving 18262 days and serial 43831.
  const long days = era * 146097L + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468 + 25569;
  double t = 0;
  // Only date-time text reaches 19 characters, so plain dates keep a zero fraction. A time of
  // 12:00:00 adds 0.5.
  if (iso.size() >= 19)
    t = (std::stoi(iso.substr(11, 2)) * 3600 + std::stoi(iso.substr(14, 2)) * 60 + std::stoi(iso.substr(17, 2))) / 86400.0;
  return static_cast<double>(days) + t;
}

std::vector<NativeRow> makeNative() {
  std::vector<NativeRow> rows;
  rows.reserve(kRows);
  // Built from the same rules as makeTable. Any change to one must be made in the other and in the
  // Python script.
  for (int i = 0; i < kRows; ++i)
    rows.push_back({static_cast<double>(9000000000LL + i), static_cast<double>(i % 1000),
                    (i % 10000) * 0.25 + 0.99, i * 0.001, i % 3 == 0, serialOf(dateText(i)),
                    serialOf(stampText(i)), "Item " + std::to_string(i), barcode(i),
                    "Grüße row " + std::to_string(i), i % 10 != 0});
  return rows;
}

// The script takes the output path and the row count as arguments. It builds its rows before
// starting the clock, and prints the elapsed seconds and its own peak RSS on one line for
// BM_Python to read.
const char* kPythonScript = R"PY(
import datetime, resource, sys, time
import xlsxwriter

path, rows = sys.argv[1], int(sys.argv[2])
base = datetime.date(2020, 1, 1)
data = []
for i in range(rows):
    s = i % 86400
    data.append((9000000000 + i, i % 1000, (i % 10000) * 0.25 + 0.99, i * 0.001, i % 3 == 0,
                 base + datetime.timedelta(days=i % 1500),
                 datetime.datetime(2024, 3, 15, s // 3600, s // 60 % 60, s % 60),
                 "Item %d" % i, "%010d" % (i * 7), None if i % 10 == 0 else "Grüße row %d" % i))

start = time.perf_counter()
wb = xlsxwriter.Workbook(path, {"constant_memory": True})
ws = wb.add_worksheet("data")
bold = wb.add_format({"bold": True})
whole = wb.add_format({"num_format": "0"})
dec = wb.add_format({"num_format": "0.00"})
date = wb.add_format({"num_format": "yyyy-mm-dd"})
stamp = wb.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
for c, name in enumerate(["id", "qty", "price", "weight", "active", "created", "stamp", "name", "barcode", "note"]):
    ws.write_string(0, c, name, bold)
for r, v in enumerate(data, 1):
    ws.write_number(r, 0, v[0], whole)
    ws.write_number(r, 1, v[1], whole)
    ws.write_number(r, 2, v[2], dec)
    ws.write_number(r, 3, v[3], dec)
    ws.write_boolean(r, 4, v[4])
    ws.write_datetime(r, 5, v[5], date)
    ws.write_datetime(r, 6, v[6], stamp)
    ws.write_string(r, 7, v[7])
    ws.write_string(r, 8, v[8])
    if v[9] is not None:
        ws.write_string(r, 9, v[9])
wb.close()
print(time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)PY";

// ---------------------------------------------------------------- the three writers

long maxRssKb() {
  // ru_maxrss is the process's peak, not its current size, and on Linux it is in kilobytes. Each
  // reading therefore includes everything before it.
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// Set by main before any benchmark runs. They point at fixtures that main keeps alive until the
// runs finish.
data::MemTable* gTable = nullptr;
const std::vector<NativeRow>* gNative = nullptr;
std::filesystem::path gDir;
// Size of the last in-memory workbook, reported as the output size.
size_t gOurBytes = 0;
long gOursPeakKb = 0;

void writeDirect(const std::string& path) {
  // Constant-memory mode streams each row as it is written, so rows must go out in increasing
  // order, as the loop below does.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // Kept in a local so the pointer handed to the library stays valid until close, inside this
  // call.
  const std::string dir = gDir.string();
  options.tmpdir = const_cast<char*>(dir.c_str());
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "data");
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* whole = workbook_add_format(wb);
  format_set_num_format(whole, "0");
  lxw_format* dec = workbook_add_format(wb);
  format_set_num_format(dec, "0.00");
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_format* stamp = workbook_add_format(wb);
  format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
  // The header goes in row 0 in bold, and data starts at row 1.
  for (size_t c = 0; c < kColumns.size(); ++c)
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), kColumns[c].name.c_str(), bold);
  lxw_row_t r = 1;
  for (const NativeRow& v : *gNative) {
    worksheet_write_number(ws, r, 0, v.id, whole);
    worksheet_write_number(ws, r, 1, v.qty, whole);
    worksheet_write_number(ws, r, 2, v.price, dec);
    worksheet_write_number(ws, r, 3, v.weight, dec);
    worksheet_write_boolean(ws, r, 4, v.active, nullptr);
    // A date cell is the serial number plus a date format, the same pair the Python script's
    // write_datetime produces.
    worksheet_write_number(ws, r, 5, v.created, date);
    worksheet_write_number(ws, r, 6, v.stamp, stamp);
    worksheet_write_string(ws, r, 7, v.name.c_str(), nullptr);
    worksheet_write_string(ws, r, 8, v.code.c_str(), nullptr);
    // A missing note leaves the cell empty, as the script does by skipping None.
    if (v.hasNote) worksheet_write_string(ws, r, 9, v.note.c_str(), nullptr);
    ++r;
  }
  // Closing writes the file. A failure throws out of the benchmark loop.
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("direct write failed");
}

void BM_Ours(benchmark::State& state) {
  for (auto _ : state) {
    // Produces the workbook as bytes in memory, so no file is left to remove.
    const std::string bytes = session::DataSetToXlsxBytes(*gTable, "data", gDir);
    gOurBytes = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  // Read once after all iterations, so it records the peak that the exports reached.
  gOursPeakKb = maxRssKb();
}

void BM_Direct(benchmark::State& state) {
  const std::string path = (gDir / "direct.xlsx").string();
  // The same file is overwritten on each iteration and removed afterwards.
  for (auto _ : state) writeDirect(path);
  std::filesystem::remove(path);
}

std::string pythonBinary() {
  // Debian's interpreter, where python3-xlsxwriter is installed, even when another python3 is
  // first on the PATH.
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

long gPythonPeakKb = 0;

void BM_Python(benchmark::State& state) {
  const std::string script = (gDir / "write.py").string();
  const std::string out = (gDir / "python.xlsx").string();
  // Written once, outside the timed loop.
  std::ofstream(script) << kPythonScript;
  const std::string cmd = pythonBinary() + " " + script + " " + out + " " + std::to_string(kRows);
  for (auto _ : state) {
    FILE* p = popen(cmd.c_str(), "r");
    double seconds = 0;
    long peak = 0;
    // Expects exactly the two numbers the script prints. A failed popen, a missing module or a
    // nonzero exit skips the benchmark.
    const bool read = p && std::fscanf(p, "%lf %ld", &seconds, &peak) == 2;
    const int rc = p ? pclose(p) : -1;
    if (!read || rc != 0) {
      state.SkipWithError("python3-xlsxwriter did not run (is python3-xlsxwriter installed?)");
      break;
    }
    gPythonPeakKb = peak;
    // Manual time, so the iteration counts only the script's own measurement.
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove(script);
  std::filesystem::remove(out);
}

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Direct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Only two runs, since each one starts a fresh interpreter.
BENCHMARK(BM_Python)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The process id keeps concurrent runs apart. The whole directory is removed after the runs.
  gDir = std::filesystem::temp_directory_path() / ("zorv-bench-xlsx-" + std::to_string(getpid()));
  std::filesystem::create_directories(gDir);

  // Three readings bracket the fixture builds, so the growth each fixture causes can be printed.
  const long startKb = maxRssKb();
  auto table = makeTable();
  gTable = table.get();
  const long tableKb = maxRssKb();
  const auto native = makeNative();
  gNative = &native;
  const long fixturesKb = maxRssKb();

  // Ours runs first, so the growth of the peak during its runs is its own.
  Collector reporter;
  // The reporter keeps seconds per benchmark name.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::remove_all(gDir);

  // Prefix match, because reported names carry suffixes such as the iteration count. A benchmark
  // that did not run yields 0, which the checks below treat as absent.
  const auto get = [&](const char* name) {
    for (const auto& [k, v] : reporter.seconds)
      if (k.rfind(name, 0) == 0) return v;
    return 0.0;
  };
  const double ours = get("BM_Ours"), direct = get("BM_Direct"), python = get("BM_Python");
  std::printf("\n%d rows x %zu fields, workbook %.1f MB\n", kRows, kColumns.size(), gOurBytes / 1e6);
  std::printf("ours %.0f ms, direct %.0f ms, python %.0f ms\n", ours * 1e3, direct * 1e3, python * 1e3);
  // For example, ours at 130 ms and direct at 100 ms gives 1.30, which just meets the target.
  if (ours > 0 && direct > 0)
    std::printf("ours/direct  = %.2f  (target <= 1.30) %s\n", ours / direct, ours / direct <= 1.3 ? "ok" : "MISSED");
  if (ours > 0 && python > 0)
    std::printf("python/ours  = %.2f  (target >= 3.00) %s\n", python / ours, python / ours >= 3.0 ? "ok" : "MISSED");
  else
    std::printf("python/ours  = n/a (python3-xlsxwriter did not run)\n");
  // Peaks only grow, so the last figure covers the table and the native rows together.
  std::printf("peak RSS: %ld kB at start, %ld kB with the data set (+%ld), %ld kB with both fixtures\n",
              startKb, tableKb, tableKb - startKb, fixturesKb);
  // Zero means BM_Ours never finished its loop.
  if (gOursPeakKb > 0)
    std::printf("peak RSS after our exports: %ld kB (+%ld over the fixtures)\n", gOursPeakKb,
                gOursPeakKb - fixturesKb);
  // Stays 0 when the script never ran.
  std::printf("python peak RSS: %ld kB\n", gPythonPeakKb);
  benchmark::Shutdown();
  return 0;
}
