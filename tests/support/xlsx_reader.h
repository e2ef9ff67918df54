// Reads back what the XLSX export produced: unpacks the bytes with the `unzip` tool and parses the
// few parts the tests look at (sheet cells, shared strings, cell styles, sheet names). Just
// enough XML reading for the writer's own output, not a general parser.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace xlsxtest {

struct Cell {
  std::string type;          // the cell's t attribute: "" (number), "s", "inlineStr", "str", "b"
  std::string value;         // number text, "0"/"1" for Booleans, the text itself for strings
  bool hasValue = false;     // false for a cell element that holds no value
  bool bold = false;
  std::string numFormat;     // format code, e.g. "0.00"; "General" when none

  bool isString() const { return type == "s" || type == "inlineStr" || type == "str"; }
  bool isNumber() const { return type.empty() || type == "n"; }
};

class Workbook {
 public:
  // Raises std::runtime_error when the bytes are no readable zip or a part is missing.
  explicit Workbook(const std::string& bytes);

  std::vector<std::string> sheetNames() const { return sheetNames_; }
  // Cells of the first sheet by reference ("A1"); a cell with no element is absent.
  std::optional<Cell> cell(const std::string& ref) const;
  // Row numbers that have a row element, in order.
  const std::vector<int>& rows() const { return rows_; }
  // References of the cells in the given row that hold a value.
  std::vector<std::string> valuedCellsInRow(int row) const;

  const std::string& sheetXml() const { return sheetXml_; }

 private:
  std::vector<std::string> sheetNames_;
  std::map<std::string, Cell> cells_;
  std::vector<int> rows_;
  std::string sheetXml_;
};

// "A1"-style reference of a 0-based column and 1-based row.
std::string ref(int col, int row);

}  // namespace xlsxtest
