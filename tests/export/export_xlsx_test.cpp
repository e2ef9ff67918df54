/*
 * Tests DataSetToXlsxBytes, which writes every record of a Dataset into a one-sheet workbook and
 * returns its bytes; the test parses them back with xlsxtest::Workbook and checks each cell's
 * type, value and number format. Row 1 holds the field names in bold and the records follow from
 * row 2. Nulls become absent cells, and numbers, booleans and date-time serials become typed
 * cells. Text, and values that a number cell cannot hold exactly, become string cells. Further
 * cases cover the cursor after the export, sheet-name checks, removal of the scratch file, and a
 * query that fetches its rows on demand.
 */
#include "session/export_xlsx.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/export/xlsx_reader.h"
#include "tests/support/testdb.h"

namespace {

using data::FieldType;
using data::Value;
using xlsxtest::ref;

// Builds an open in-memory table: one field definition per column, then the rows, each holding one
// value per column.
std::unique_ptr<data::MemTable> makeTable(const std::vector<data::Column>& cols,
                                          const std::vector<std::vector<Value>>& rows) {
  auto t = std::make_unique<data::MemTable>();
  for (const auto& c : cols) t->addFieldDef(c.name, c.type, c.size);
  data::RowSet rs;
  rs.columns = cols;
  rs.rows = rows;
  t->setRows(std::move(rs));
  t->open();
  return t;
}

xlsxtest::Workbook exportToWorkbook(data::Dataset& ds, const std::string& sheet = "data") {
  // Exports and parses in one step; the sheet is "data" unless a test names another.
  return xlsxtest::Workbook(session::DataSetToXlsxBytes(ds, sheet));
}

// col is zero-based and row is one-based, as ref takes them: (0, 1) is A1, the first heading.
xlsxtest::Cell cellAt(const xlsxtest::Workbook& wb, int col, int row) {
  const auto c = wb.cell(ref(col, row));
  // A missing cell fails the test but still returns an empty Cell, so the later checks run and
  // report too.
  if (!c) ADD_FAILURE() << "no cell " << ref(col, row);
  return c.value_or(xlsxtest::Cell{});
}

// ---------------------------------------------------------------- header and layout

TEST(ExportXlsx, HeaderHoldsFieldNamesInBoldAndRecordsFollowInOrder) {
  auto t = makeTable({{"Cust #", FieldType::Integer}, {"Date In", FieldType::String, 20}},
                     {{1, "first"}, {2, "second"}, {3, "third"}});
  t->fieldAt(0).displayLabel = "Customer number";   // the name is exported, not the label

  const auto wb = exportToWorkbook(*t);

  EXPECT_EQ(wb.sheetNames(), std::vector<std::string>{"data"});
  for (int c = 0; c < 2; ++c) {
    const auto h = cellAt(wb, c, 1);
    EXPECT_TRUE(h.isString());
    EXPECT_TRUE(h.bold) << ref(c, 1);
  }
  EXPECT_EQ(cellAt(wb, 0, 1).value, "Cust #");
  EXPECT_EQ(cellAt(wb, 1, 1).value, "Date In");
  // Rows 1 to 4: the header and then the three records, with no gap.
  EXPECT_EQ(wb.rows(), (std::vector<int>{1, 2, 3, 4}));
  const char* texts[] = {"first", "second", "third"};
  for (int r = 0; r < 3; ++r) {
    // Integers come back as their decimal text, so record 1 in row 2 holds "1".
    EXPECT_EQ(cellAt(wb, 0, r + 2).value, std::to_string(r + 1));
    EXPECT_FALSE(cellAt(wb, 0, r + 2).bold);
    EXPECT_EQ(cellAt(wb, 1, r + 2).value, texts[r]);
  }
}

TEST(ExportXlsx, NoRecordsGiveOnlyTheHeaderRow) {
  auto t = makeTable({{"id", FieldType::Integer}, {"name", FieldType::String, 10}}, {});
  const auto wb = exportToWorkbook(*t);
  EXPECT_EQ(wb.rows(), std::vector<int>{1});
  EXPECT_EQ(cellAt(wb, 1, 1).value, "name");
  EXPECT_TRUE(cellAt(wb, 1, 1).bold);
}

TEST(ExportXlsx, DatasetIsLeftAfterItsLastRecord) {
  auto t = makeTable({{"id", FieldType::Integer}}, {{1}, {2}, {3}});
  // Moves the cursor to the second record before the export.
  t->setRecNo(2);
  session::DataSetToXlsxBytes(*t, "data");
  // The export walks to the end and leaves the cursor there, on the record holding 3.
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->field("id").asInteger(), 3);
}

TEST(ExportXlsx, ExportsEveryRecordWhateverTheCurrentOne) {
  auto t = makeTable({{"id", FieldType::Integer}}, {{10}, {20}, {30}});
  // Starting on the last record must not skip the earlier ones, so row 2 still holds 10.
  t->last();
  const auto wb = exportToWorkbook(*t);
  EXPECT_EQ(cellAt(wb, 0, 2).value, "10");
  EXPECT_EQ(cellAt(wb, 0, 4).value, "30");
}

// ---------------------------------------------------------------- cell per field type

TEST(ExportXlsx, EachFieldTypeGivesItsCell) {
  struct Case {
    FieldType type;
    Value value;
    // Number cells are compared as doubles together with their format, Boolean cells by type "b"
    // and "1" or "0", and String cells by exact text.
    enum { Number, Boolean, String } kind;
    std::string expected;   // number text, "1"/"0", or the text
    std::string format;     // for numbers
  };
  // AutoInc is written as text, not as a number. Float, Currency and BCD all get format 0.00 but
  // keep their full value, such as 1234.567. Time 12:30:00 is 12.5 / 24 = 0.5208333 of a day, and
  // the DateTime at 06:00 is its date's serial plus 6 / 24 = 0.25.
  const Case cases[] = {
      {FieldType::SmallInt, 7, Case::Number, "7", "0"},
      {FieldType::Integer, -42, Case::Number, "-42", "0"},
      {FieldType::LargeInt, 123456789012LL, Case::Number, "123456789012", "0"},
      {FieldType::AutoInc, 15, Case::String, "15", ""},
      {FieldType::Boolean, true, Case::Boolean, "1", ""},
      {FieldType::Boolean, false, Case::Boolean, "0", ""},
      {FieldType::Float, 2.5, Case::Number, "2.5", "0.00"},
      {FieldType::Currency, 1234.567, Case::Number, "1234.567", "0.00"},
      {FieldType::BCD, 0.1, Case::Number, "0.1", "0.00"},
      {FieldType::Date, "2024-03-15", Case::Number, "45366", "yyyy-mm-dd"},
      {FieldType::Time, "12:30:00", Case::Number, "0.5208333333333334", "hh:mm:ss"},
      {FieldType::DateTime, "2024-03-15 06:00:00", Case::Number, "45366.25", "yyyy-mm-dd hh:mm:ss"},
      {FieldType::String, "plain", Case::String, "plain", ""},
      {FieldType::WideString, "Grüße aus Köln", Case::String, "Grüße aus Köln", ""},
      {FieldType::Memo, "line 1\nline 2 <&>", Case::String, "line 1\nline 2 <&>", ""},
      {FieldType::WideMemo, "東京 ✓ 😀", Case::String, "東京 ✓ 😀", ""},
      {FieldType::Unknown, "other", Case::String, "other", ""},
  };
  std::vector<data::Column> cols;
  std::vector<Value> row;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // One column per case, all in a single record, so case i is read from column i of row 2.
    cols.push_back({"f" + std::to_string(i), cases[i].type, 0});
    row.push_back(cases[i].value);
  }
  auto t = makeTable(cols, {row});
  const auto wb = exportToWorkbook(*t);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(std::string(data::fieldTypeName(k.type)) + " case " + std::to_string(i));
    const auto c = cellAt(wb, static_cast<int>(i), 2);
    ASSERT_TRUE(c.hasValue);
    EXPECT_FALSE(c.bold);
    switch (k.kind) {
      case Case::Number:
        EXPECT_TRUE(c.isNumber()) << "type " << c.type;
        // Compared as doubles so that "2.5" and "2.50" would both pass; the format is checked
        // separately.
        EXPECT_DOUBLE_EQ(std::stod(c.value), std::stod(k.expected));
        EXPECT_EQ(c.numFormat, k.format);
        break;
      case Case::Boolean:
        EXPECT_EQ(c.type, "b");
        EXPECT_EQ(c.value, k.expected);
        break;
      case Case::String:
        EXPECT_TRUE(c.isString()) << "type " << c.type;
        EXPECT_EQ(c.value, k.expected);
        break;
    }
  }
}

TEST(ExportXlsx, TextColumnHoldingDigitsStaysString) {
  auto t = makeTable({{"barcode", FieldType::String, 20}, {"code", FieldType::WideString, 20}},
                     {{"00123", "4711"}, {"12345678901234567890", "1e5"}});
  const auto wb = exportToWorkbook(*t);
  const std::pair<std::string, std::string> expected[] = {{"00123", "4711"},
                                                          {"12345678901234567890", "1e5"}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) {
      const auto cell = cellAt(wb, c, r + 2);
      EXPECT_TRUE(cell.isString()) << ref(c, r + 2) << " type " << cell.type;
      EXPECT_EQ(cell.value, c == 0 ? expected[r].first : expected[r].second);
    }
  }
}

// ---------------------------------------------------------------- nulls

TEST(ExportXlsx, NullFieldsAreEmptyCellsOfEveryType) {
  // Fourteen types, one column each, including Blob.
  const FieldType types[] = {FieldType::SmallInt, FieldType::Integer,  FieldType::LargeInt,
                             FieldType::AutoInc,  FieldType::Boolean,  FieldType::Float,
                             FieldType::Currency, FieldType::BCD,      FieldType::Date,
                             FieldType::Time,     FieldType::DateTime, FieldType::String,
                             FieldType::Memo,     FieldType::Blob};
  std::vector<data::Column> cols;
  std::vector<Value> nulls;
  for (FieldType ty : types) {
    cols.push_back({std::string(data::fieldTypeName(ty)), ty, 0});
    // Each field gets a default-constructed Value, which stands for null here.
    nulls.emplace_back();
  }
  auto t = makeTable(cols, {nulls, nulls});
  const auto wb = exportToWorkbook(*t);
  EXPECT_TRUE(wb.valuedCellsInRow(2).empty());
  EXPECT_TRUE(wb.valuedCellsInRow(3).empty());
  // The header still has one cell per field even when no record has a value.
  EXPECT_EQ(wb.valuedCellsInRow(1).size(), std::size(types));
}

TEST(ExportXlsx, NullBetweenValuesLeavesOnlyThatCellEmpty) {
  auto t = makeTable({{"qty", FieldType::Integer}, {"ok", FieldType::Boolean}, {"when", FieldType::Date}},
                     {{5, Value(), "2024-01-02"}, {Value(), false, Value()}});
  const auto wb = exportToWorkbook(*t);
  // In row 2, qty 5 is in A and the date is in C; the null in B leaves B2 out.
  EXPECT_EQ(wb.valuedCellsInRow(2), (std::vector<std::string>{"A2", "C2"}));
  EXPECT_EQ(wb.valuedCellsInRow(3), std::vector<std::string>{"B3"});
  EXPECT_EQ(cellAt(wb, 1, 3).value, "0");   // a stored False is still written
}

// ---------------------------------------------------------------- whole numbers

TEST(ExportXlsx, LargeIntegersKeepTheirExactValue) {
  struct Case {
    int64_t value;
    bool asNumber;   // beyond 2^53 a double cannot hold it: the exact digits go in a string cell
  };
  // 2^53 = 9007199254740992 is itself exact in a double, so it stays a number; 2^53 + 1 is the
  // first case that becomes a string. Values just outside the 32-bit range are ordinary numbers.
  const Case cases[] = {
      {2147483648LL, true},
      {-2147483649LL, true},
      {4294967296LL, true},
      {9007199254740991LL, true},
      {-9007199254740991LL, true},
      {9007199254740992LL, true},
      {9007199254740993LL, false},
      {std::numeric_limits<int64_t>::max(), false},
      {std::numeric_limits<int64_t>::min(), false},
  };
  std::vector<std::vector<Value>> rows;
  for (const auto& k : cases) rows.push_back({static_cast<long long>(k.value)});
  auto t = makeTable({{"id", FieldType::LargeInt}}, rows);
  const auto wb = exportToWorkbook(*t);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto c = cellAt(wb, 0, static_cast<int>(i) + 2);
    SCOPED_TRACE(std::to_string(cases[i].value));
    // The text is the exact digits in both cases, so a number cell never shows a rounded value.
    EXPECT_EQ(c.value, std::to_string(cases[i].value));
    EXPECT_EQ(c.isNumber(), cases[i].asNumber) << "type " << c.type;
    if (cases[i].asNumber) {
      EXPECT_EQ(c.numFormat, "0");
    }
  }
}

TEST(ExportXlsx, IntegerFieldHoldingTextThatIsNoNumberRaises) {
  auto t = makeTable({{"id", FieldType::Integer}}, {{"12x"}});
  // The export raises rather than writing the text or skipping the cell.
  EXPECT_THROW(session::DataSetToXlsxBytes(*t, "data"), data::ConversionError);
}

// ---------------------------------------------------------------- dates and times

TEST(ExportXlsx, DatesAndTimesBecomeSpreadsheetSerials) {
  struct Case {
    FieldType type;
    std::string text;
    double serial;
  };
  // DateTime text is accepted with T or a space, with milliseconds, without seconds and without a
  // time; 0.5 / 86400 is half a second as a fraction of a day.
  const Case cases[] = {
      {FieldType::Date, "1900-01-01", 1},
      {FieldType::Date, "1900-02-28", 59},
      {FieldType::Date, "1900-03-01", 61},   // the 1900 system counts a 29 February 1900
      {FieldType::Date, "2000-02-29", 36585},
      {FieldType::Date, "9999-12-31", 2958465},
      {FieldType::DateTime, "2024-03-15T18:00:00", 45366.75},
      {FieldType::DateTime, "2024-03-15 06:00:00.500", 45366.25 + 0.5 / 86400},
      {FieldType::DateTime, "2024-03-15 06:00", 45366.25},
      {FieldType::DateTime, "2024-03-15", 45366},
      {FieldType::Time, "00:00:00", 0},
      {FieldType::Time, "23:59:59", 86399.0 / 86400},
      {FieldType::Time, "1899-12-30 18:00:00", 0.75},   // a time stored with the zero date
  };
  std::vector<std::vector<Value>> rows;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<Value> row(3);
    // Each case fills only the column of its type and leaves the other two null, so there is one
    // record per case.
    const int col = cases[i].type == FieldType::Date ? 0 : cases[i].type == FieldType::Time ? 1 : 2;
    row[col] = Value(cases[i].text);
    rows.push_back(row);
  }
  auto t = makeTable({{"d", FieldType::Date}, {"t", FieldType::Time}, {"dt", FieldType::DateTime}}, rows);
  const auto wb = exportToWorkbook(*t);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& k = cases[i];
    SCOPED_TRACE(k.text);
    const int col = k.type == FieldType::Date ? 0 : k.type == FieldType::Time ? 1 : 2;
    const auto c = cellAt(wb, col, static_cast<int>(i) + 2);
    EXPECT_TRUE(c.isNumber()) << "type " << c.type;
    // Compared within 1e-9 because fractions of a day are not exact in binary.
    EXPECT_NEAR(std::stod(c.value), k.serial, 1e-9);
    EXPECT_EQ(c.numFormat, col == 0 ? "yyyy-mm-dd" : col == 1 ? "hh:mm:ss" : "yyyy-mm-dd hh:mm:ss");
  }
}

TEST(ExportXlsx, DateTextNoSpreadsheetDateCanHoldStaysText) {
  // Each of these fails as a date-time value: a leap day in a non-leap year, a year before the
  // serial range, month 13, hour 24, minute 61, free text, and a day-first dotted form. Each is
  // written unchanged as text.
  const std::string texts[] = {"2023-02-29", "1850-06-01", "2024-13-01", "24:00:00",
                               "2024-03-15 10:61:00", "not a date", "15.03.2024"};
  std::vector<std::vector<Value>> rows;
  for (const auto& s : texts) rows.push_back({Value(s)});
  auto t = makeTable({{"when", FieldType::DateTime}}, rows);
  const auto wb = exportToWorkbook(*t);
  for (size_t i = 0; i < std::size(texts); ++i) {
    const auto c = cellAt(wb, 0, static_cast<int>(i) + 2);
    EXPECT_TRUE(c.isString()) << texts[i] << " type " << c.type;
    EXPECT_EQ(c.value, texts[i]);
  }
}

// ---------------------------------------------------------------- text a cell cannot hold as is

TEST(ExportXlsx, TextIsMadeSafeForTheWorkbook) {
  const std::string longText(40000, 'x');
  auto t = makeTable({{"note", FieldType::Memo}},
                     {{Value(longText)}, {Value(std::string("ok\xff" "end"))}, {Value("tab\there")},
                      {Value("  padded  ")}});
  const auto wb = exportToWorkbook(*t);
  // Cut to 32767 characters.
  EXPECT_EQ(cellAt(wb, 0, 2).value, std::string(32767, 'x'));
  // The invalid byte 0xFF is replaced by U+FFFD, encoded as EF BF BD, and the bytes around it are
  // kept.
  EXPECT_EQ(cellAt(wb, 0, 3).value, "ok\xEF\xBF\xBD" "end");
  EXPECT_EQ(cellAt(wb, 0, 4).value, "tab\there");
  // Tabs and leading or trailing spaces are kept as they are.
  EXPECT_EQ(cellAt(wb, 0, 5).value, "  padded  ");
}

TEST(ExportXlsx, FloatsThatAreNoNumberAreWrittenAsText) {
  auto t = makeTable({{"ratio", FieldType::Float}},
                     {{std::numeric_limits<double>::quiet_NaN()}, {std::numeric_limits<double>::infinity()}});
  const auto wb = exportToWorkbook(*t);
  for (int r = 2; r <= 3; ++r) {
    const auto c = cellAt(wb, 0, r);
    EXPECT_TRUE(c.isString()) << "type " << c.type;
    EXPECT_FALSE(c.value.empty());
  }
}

// ---------------------------------------------------------------- sheet name and scratch files

TEST(ExportXlsx, SheetNameIsKeptIncludingNonAscii) {
  auto t = makeTable({{"id", FieldType::Integer}}, {{1}});
  EXPECT_EQ(exportToWorkbook(*t, "Performance Data").sheetNames(),
            std::vector<std::string>{"Performance Data"});
  // A non-ASCII sheet name comes back byte for byte.
  EXPECT_EQ(exportToWorkbook(*t, "Données 2024").sheetNames(), std::vector<std::string>{"Données 2024"});
}

TEST(ExportXlsx, SheetNameAWorkbookCannotHoldIsRefused) {
  auto t = makeTable({{"id", FieldType::Integer}}, {{1}});
  // Empty, holding / ? [ ], 32 characters long, or not valid UTF-8: each of these raises
  // invalid_argument.
  const std::string names[] = {"", "a/b", "q?", "[x]", std::string(32, 's'), "bad\xff"};
  for (const auto& name : names)
    EXPECT_THROW(session::DataSetToXlsxBytes(*t, name), std::invalid_argument) << name;
}

TEST(ExportXlsx, ScratchFileIsRemovedOnSuccessAndOnFailure) {
  // A directory of its own, named with the process id, so the emptiness checks see only this
  // test's files.
  const auto dir = std::filesystem::temp_directory_path() / ("zorv-xlsx-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto good = makeTable({{"id", FieldType::Integer}}, {{1}, {2}});
  auto bad = makeTable({{"id", FieldType::Integer}}, {{1}, {"not a number"}});

  // The third argument is the directory for the scratch file; "PK" opens every ZIP archive, and a
  // workbook is one.
  const std::string bytes = session::DataSetToXlsxBytes(*good, "data", dir);
  EXPECT_EQ(bytes.substr(0, 2), "PK");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // A failing export must also remove its scratch file.
  EXPECT_THROW(session::DataSetToXlsxBytes(*bad, "data", dir), data::ConversionError);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // A bad sheet name raises, and the directory must still be empty afterwards.
  EXPECT_THROW(session::DataSetToXlsxBytes(*good, "a/b", dir), std::invalid_argument);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // remove_all also clears the directory if an export left a file behind.
  std::filesystem::remove_all(dir);
}



// A query whose rows are read as they are asked for: the export reads every one of them.
TEST(ExportXlsx, ARowsOnDemandQueryExportsEveryRow) {
  auto db = testsupport::TestDatabase::empty();
  data::Connection conn(db.uri());
  conn.executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))");
  // Fills 2000 rows with a recursive CTE in one statement.
  conn.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO t (id, name) SELECT i, 'row ' || i FROM n");
  data::Query q(&conn, "SELECT id, name FROM t ORDER BY id");
  q.open();
  // Shows that the query has not read every row at open, so the export must fetch the rest itself.
  ASSERT_LT(q.rowsFetched(), 2000u);
  // Starting midway, at record 10, the export still begins with the first record.
  q.setRecNo(10);
  const auto wb = exportToWorkbook(q);
  // 2001 rows: the header plus 2000 records, and the last record's id 2000 lands in row 2001.
  EXPECT_EQ(wb.rows().size(), 2001u);
  EXPECT_EQ(cellAt(wb, 0, 2).value, "1");
  EXPECT_EQ(cellAt(wb, 1, 2001).value, "row 2000");
  EXPECT_EQ(cellAt(wb, 0, 2001).value, "2000");
}

}  // namespace
