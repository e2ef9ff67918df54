#include "session/export_xlsx.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include "platform/web/server_module.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace session {
namespace {

constexpr int kMaxCellChars = 32767;
// Doubles hold every whole number up to 2^53; past that a number cell would show another value.
constexpr int64_t kMaxExactInteger = int64_t{1} << 53;

[[noreturn]] void fail(const char* what, lxw_error err) {
  throw std::runtime_error(std::string("XLSX export: ") + what + ": " + lxw_strerror(err));
}

void check(lxw_error err, const char* what) {
  if (err != LXW_NO_ERROR) fail(what, err);
}

// ---------------------------------------------------------------- text

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t utf8SequenceLength(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;   // bounds of the second byte (excludes overlongs, surrogates)
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

// Text as a cell can hold it: NUL-free valid UTF-8 of at most kMaxCellChars characters. Returns
// nothing when `s` already is (the common case, so no copy is made).
std::optional<std::string> cellText(std::string_view s) {
  bool clean = true;
  size_t chars = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = s[i] == '\0' ? 0 : utf8SequenceLength(s, i);
    if (n == 0) { clean = false; break; }
    i += n;
    ++chars;
  }
  if (clean && chars <= kMaxCellChars) return std::nullopt;

  std::string out;
  out.reserve(std::min(s.size(), size_t{kMaxCellChars} * 4));
  chars = 0;
  for (size_t i = 0; i < s.size() && chars < kMaxCellChars; ++chars) {
    const size_t n = s[i] == '\0' ? 0 : utf8SequenceLength(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// ---------------------------------------------------------------- dates

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `width` digits at s[pos].
bool digits(std::string_view s, size_t pos, size_t width, int& out) {
  if (pos + width > s.size()) return false;
  int v = 0;
  for (size_t k = 0; k < width; ++k) {
    const char c = s[pos + k];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// "HH:MM[:SS[.fff]]" at s[pos] to the end, as a fraction of a day.
std::optional<double> parseTime(std::string_view s, size_t pos) {
  int h, mi, sec = 0;
  if (!digits(s, pos, 2, h) || pos + 2 >= s.size() || s[pos + 2] != ':' || !digits(s, pos + 3, 2, mi))
    return std::nullopt;
  pos += 5;
  double frac = 0;
  if (pos < s.size()) {
    if (s[pos] != ':' || !digits(s, pos + 1, 2, sec)) return std::nullopt;
    pos += 3;
    if (pos < s.size()) {
      if (s[pos] != '.' || pos + 1 == s.size()) return std::nullopt;
      double scale = 0.1;
      for (++pos; pos < s.size(); ++pos, scale /= 10) {
        if (s[pos] < '0' || s[pos] > '9') return std::nullopt;
        frac += (s[pos] - '0') * scale;
      }
    }
  }
  if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return ((h * 60.0 + mi) * 60.0 + sec + frac) / 86400.0;
}

// The Excel serial number (1900 date system) of an ISO date, time or date-time text:
// "YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS" ('T' also separates; seconds and fractions
// optional). A time field keeps only its time of day, so a database's 1899-12-30 or 1900-01-01
// date part on a time does not matter. Nothing for text that is no such value or a date before
// 1900-01-01, which a spreadsheet cannot show.
std::optional<double> excelSerial(std::string_view s, data::FieldType type) {
  int y, m, d;
  const bool hasDate = s.size() >= 10 && s[4] == '-' && s[7] == '-' && digits(s, 0, 4, y) &&
                       digits(s, 5, 2, m) && digits(s, 8, 2, d);
  if (!hasDate) return s.size() >= 5 ? parseTime(s, 0) : std::nullopt;

  double time = 0;
  if (s.size() > 10) {
    if (s[10] != ' ' && s[10] != 'T') return std::nullopt;
    const auto t = parseTime(s, 11);
    if (!t) return std::nullopt;
    time = *t;
  }
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
  if (type == data::FieldType::Time) return time;
  if (y < 1900) return std::nullopt;
  // Day 1 is 1900-01-01; the 1900 system counts a 29 February 1900 that never was, so from
  // March 1900 on the serial is the day count from 1899-12-30.
  static const int64_t epoch = daysFromCivil(1899, 12, 30);
  int64_t serial = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - epoch;
  if (serial < 61) --serial;
  return static_cast<double>(serial) + time;
}

// ---------------------------------------------------------------- scratch file

class ScratchFile {
 public:
  explicit ScratchFile(const std::filesystem::path& dir) {
    const auto folder = dir.empty() ? std::filesystem::temp_directory_path() : dir;
    std::string pattern = (folder / "zorv-xlsx-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
      throw std::system_error(errno, std::generic_category(),
                              "XLSX export: cannot create a scratch file in " + folder.string());
    ::close(fd);
    path_ = pattern;
    folder_ = folder.string();
  }
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw std::runtime_error("XLSX export: cannot read back " + path_);
    std::string bytes;
    in.seekg(0, std::ios::end);
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("XLSX export: cannot read back " + path_);
    return bytes;
  }

 private:
  std::string path_;
  std::string folder_;
};

// Frees the workbook when the export stops before it is closed; closing frees it otherwise.
struct WorkbookFree {
  void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

// ---------------------------------------------------------------- cells

enum class CellKind { Integer, Boolean, Decimal, Date, Time, DateTime, Text };

CellKind cellKind(data::FieldType t) {
  using data::FieldType;
  switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return CellKind::Integer;
    case FieldType::Boolean: return CellKind::Boolean;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return CellKind::Decimal;
    case FieldType::Date: return CellKind::Date;
    case FieldType::Time: return CellKind::Time;
    case FieldType::DateTime: return CellKind::DateTime;
    default: return CellKind::Text;   // text, memo, AutoInc, Blob, Unknown
  }
}

class SheetWriter {
 public:
  SheetWriter(lxw_workbook* wb, lxw_worksheet* ws) : ws_(ws) {
    bold_ = workbook_add_format(wb);
    whole_ = workbook_add_format(wb);
    decimal_ = workbook_add_format(wb);
    date_ = workbook_add_format(wb);
    time_ = workbook_add_format(wb);
    dateTime_ = workbook_add_format(wb);
    if (!bold_ || !whole_ || !decimal_ || !date_ || !time_ || !dateTime_)
      fail("cannot add a format", LXW_ERROR_MEMORY_MALLOC_FAILED);
    format_set_bold(bold_);
    format_set_num_format(whole_, "0");
    format_set_num_format(decimal_, "0.00");
    format_set_num_format(date_, "yyyy-mm-dd");
    format_set_num_format(time_, "hh:mm:ss");
    format_set_num_format(dateTime_, "yyyy-mm-dd hh:mm:ss");
  }

  void header(lxw_col_t col, const std::string& name) { text(0, col, name, bold_); }

  void cell(lxw_row_t row, lxw_col_t col, const data::Field& f, CellKind kind) {
    const data::Value& v = f.value();
    if (v.isNull()) return;   // an absent cell reads back empty in every spreadsheet program
    switch (kind) {
      case CellKind::Integer: {
        const int64_t n = v.holdsInt() ? v.intValue() : v.asInt64();
        if (n > kMaxExactInteger || n < -kMaxExactInteger)
          return text(row, col, f.displayText(), nullptr);
        return number(row, col, static_cast<double>(n), whole_);
      }
      case CellKind::Boolean:
        check(worksheet_write_boolean(ws_, row, col, v.asBoolean(), nullptr), "cannot write a cell");
        return;
      case CellKind::Decimal: {
        const double x = v.holdsFloat() ? v.floatValue() : v.asFloat();
        if (!std::isfinite(x)) return text(row, col, f.displayText(), nullptr);
        return number(row, col, x, decimal_);
      }
      case CellKind::Date:
      case CellKind::Time:
      case CellKind::DateTime: {
        const std::string owned = v.holdsString() ? std::string() : f.displayText();
        const std::string_view s = v.holdsString() ? v.text() : std::string_view(owned);
        const auto serial = excelSerial(s, f.type());
        if (!serial) return text(row, col, s, nullptr);
        return number(row, col, *serial,
                      kind == CellKind::Date ? date_ : kind == CellKind::Time ? time_ : dateTime_);
      }
      case CellKind::Text:
        if (data::isTextType(f.type()) && v.holdsString())
          return text(row, col, v.text(), nullptr);
        return text(row, col, f.displayText(), nullptr);
    }
  }

 private:
  void number(lxw_row_t row, lxw_col_t col, double x, lxw_format* fmt) {
    check(worksheet_write_number(ws_, row, col, x, fmt), "cannot write a cell");
  }

  void text(lxw_row_t row, lxw_col_t col, std::string_view s, lxw_format* fmt) {
    if (s.empty()) return;   // the writer would store an empty string as a blank cell anyway
    const auto fixed = cellText(s);
    if (!fixed) scratch_.assign(s);   // the writer wants a terminated string; it copies it
    check(worksheet_write_string(ws_, row, col, fixed ? fixed->c_str() : scratch_.c_str(), fmt),
          "cannot write a cell");
  }

  lxw_worksheet* ws_;
  std::string scratch_;
  lxw_format *bold_, *whole_, *decimal_, *date_, *time_, *dateTime_;
};

// Suspends the dataset's controls while the export walks it, so a bound grid is not redrawn
// once per record. release() resumes them on the normal path, where an error of a control may
// propagate; when the export fails they are resumed quietly, as the export's own error is the one
// to report.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(data::Dataset& ds) : ds_(&ds) { ds.disableControls(); }
  ~ControlsDisabled() {
    if (!ds_) return;
    try {
      ds_->enableControls();
    } catch (...) {
    }
  }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;
  void release() { std::exchange(ds_, nullptr)->enableControls(); }

 private:
  data::Dataset* ds_;
};

void checkSheetName(lxw_workbook* wb, const std::string& name) {
  if (name.empty()) throw std::invalid_argument("XLSX export: the sheet name is empty");
  if (cellText(name))
    throw std::invalid_argument("XLSX export: the sheet name is not valid UTF-8");
  const lxw_error err = workbook_validate_sheet_name(wb, name.c_str());
  if (err != LXW_NO_ERROR)
    throw std::invalid_argument("XLSX export: sheet name \"" + name + "\": " + lxw_strerror(err));
}

std::filesystem::path serverTempFolder() {
  try {
    return web::serverModule().tempFolderPath;
  } catch (const std::logic_error&) {
    return {};   // no server module in this process (tools, tests)
  }
}

std::string writeXlsx(data::Dataset& ds, const std::string& sheetName, const std::vector<XlsxColumn>& columns,
                      bool autoIncAsNumber, const std::filesystem::path& tempDir);

}  // namespace

std::string DataSetToXlsxBytes(data::Dataset& ds, const std::string& sheetName,
                               const std::filesystem::path& tempDir) {
  std::vector<XlsxColumn> columns;
  for (data::Field* f : ds.fields()) columns.push_back({f->name(), f->name()});
  return writeXlsx(ds, sheetName, columns, false, tempDir);
}

std::string DataSetToXlsxBytes(data::Dataset& ds, const std::string& sheetName, const std::vector<XlsxColumn>& columns,
                               const std::filesystem::path& tempDir) {
  return writeXlsx(ds, sheetName, columns, true, tempDir);
}

namespace {

std::string writeXlsx(data::Dataset& ds, const std::string& sheetName, const std::vector<XlsxColumn>& columns,
                      bool autoIncAsNumber, const std::filesystem::path& tempDir) {
  const int fieldCount = static_cast<int>(columns.size());
  if (fieldCount > LXW_COL_MAX)
    throw std::runtime_error("XLSX export: " + std::to_string(fieldCount) +
                             " fields do not fit in a sheet's " + std::to_string(LXW_COL_MAX) +
                             " columns");

  ScratchFile file(tempDir);
  // Constant-memory mode streams each row to the scratch folder as it is written, so memory does
  // not grow with the number of records; strings are stored in their cells.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(file.folder().c_str());
  WorkbookPtr wb(workbook_new_opt(file.path().c_str(), &options));
  if (!wb) fail("cannot create the workbook", LXW_ERROR_MEMORY_MALLOC_FAILED);
  checkSheetName(wb.get(), sheetName);
  lxw_worksheet* ws = workbook_add_worksheet(wb.get(), sheetName.c_str());
  if (!ws) fail("cannot add the worksheet", LXW_ERROR_MEMORY_MALLOC_FAILED);

  SheetWriter out(wb.get(), ws);
  std::vector<data::Field*> fields;
  std::vector<CellKind> kinds;
  kinds.reserve(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    fields.push_back(&ds.field(columns[c].fieldName));
    out.header(static_cast<lxw_col_t>(c), columns[c].title);
    const bool autoInc = fields[c]->type() == data::FieldType::AutoInc;
    kinds.push_back(autoInc && autoIncAsNumber ? CellKind::Integer : cellKind(fields[c]->type()));
  }

  {
    ControlsDisabled quiet(ds);
    lxw_row_t row = 1;
    for (ds.first(); !ds.eof(); ds.next(), ++row) {
      if (row >= LXW_ROW_MAX)
        throw std::runtime_error("XLSX export: more records than a sheet's " +
                                 std::to_string(LXW_ROW_MAX - 1) + " rows");
      for (size_t c = 0; c < fields.size(); ++c)
        out.cell(row, static_cast<lxw_col_t>(c), *fields[c], kinds[c]);
    }
    quiet.release();
  }

  // workbook_close frees the workbook whether or not it succeeds.
  const lxw_error err = workbook_close(wb.release());
  check(err, "cannot save the workbook");
  return file.read();
}

}  // namespace

void ExportDataSetToXlsx(web::Session& session, data::Dataset& ds, const std::string& sheetName,
                         const std::string& fileName) {
  session.download(fileName, DataSetToXlsxBytes(ds, sheetName, serverTempFolder()), kXlsxMimeType);
}

}  // namespace session

namespace session {

void ExportDataSetToXlsx(web::Session& session, data::Dataset& ds, const std::string& sheetName,
                         const std::string& fileName, const std::vector<XlsxColumn>& columns) {
  session.download(fileName, DataSetToXlsxBytes(ds, sheetName, columns, serverTempFolder()), kXlsxMimeType);
}

}  // namespace session
