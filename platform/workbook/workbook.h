// Reading the sheets of a workbook a user uploaded, as texts, row by row.
//
// .xlsx and .xlsm are unpacked in memory (libzip) and their XML parts streamed (expat): no part
// is ever held as a document tree, so memory follows the shared strings, not the sheet. Older
// .xls workbooks are read by freexl, which reads from a path only: the bytes go into a temporary
// file of the caller's folder (the system's when none is given), removed again before the call
// returns.
//
// Cells come as the user saw them: strings as typed, numbers in their shortest exact form (a
// 12-digit serial keeps every digit), dates as ISO text, TRUE/FALSE, formulas by their cached
// value. Anything that cannot be read raises WorkbookError with a message for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace workbook {

class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Caps against hostile uploads: rows and columns of the sheet read, and the bytes all parts of a
// package may inflate to (a small zip can unpack to gigabytes).
struct Limits {
  std::size_t maxRows = 1'048'576;
  std::size_t maxColumns = 16'384;
  std::uint64_t maxInflatedBytes = 512ull << 20;
};

// What a file name says: a workbook is any file whose lower-cased name holds "xls"; .xlsb is a
// binary workbook this reader does not read.
enum class NameKind { Workbook, BinaryWorkbook, Other };
NameKind kindOfName(std::string_view fileName);

// One row of the sheet: its 0-based index and its cells from column A to the last non-empty
// cell. Rows without any value are not reported; the sink may move the texts out.
using RowSink = std::function<void(std::size_t row, std::vector<std::string>& cells)>;

// The names of the workbook's sheets, in workbook order.
std::vector<std::string> sheetNames(std::string_view bytes, const std::filesystem::path& tempFolder,
                                    const Limits& limits = {});

// Streams the named sheet (exact name first, else the one name equal ignoring case) into `sink`.
// A missing sheet raises WorkbookError naming the sheets the workbook has.
void readSheet(std::string_view bytes, std::string_view sheet, const RowSink& sink,
               const std::filesystem::path& tempFolder, const Limits& limits = {});

// The texts cells are given as (exposed for their own tests).
std::string numberText(double v);
std::string serialDateText(double serial, bool date1904);
bool isDateFormat(int numFmtId, std::string_view formatCode);
// 0-based column of a cell reference ("B7" -> 1); -1 when it has no letters.
int columnOfRef(std::string_view ref);

// A zip archive built in memory from (name, content) entries, in order, deflated.
std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace workbook
