// The workbook reader: sheets written by libxlsxwriter, hand-made packages for what that writer
// never produces (inline strings, prefixed XML, rich text, an .xlsm), an .xls made by xlwt
// (make_sample_xls.py), and the uploads a careless or hostile user sends.
#include "platform/workbook/workbook.h"
#include "tests/support/make_workbook.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using workbook::WorkbookError;

namespace {

// Creates, if missing, a folder under the system temp directory whose name includes the process
// id, so test processes running at the same time do not share it. Every reader call gets it as
// scratch space, and the .xls test checks afterwards that nothing the reader left behind remains.
fs::path tempFolder() {
  const fs::path p = fs::temp_directory_path() / ("zorv-workbook-test-" + std::to_string(getpid()));
  fs::create_directories(p);
  return p;
}

// Reads the whole file in binary mode, so the .xls bytes reach the reader unchanged.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const auto writeXlsx = testsupport::makeXlsx;

using Rows = std::map<std::size_t, std::vector<std::string>>;

// Keys each delivered row by its index in a map, so rows the reader skips are simply absent; the
// tests check for that with count. The cells are copied out of the vector the callback receives.
Rows read(const std::string& bytes, const std::string& sheet, const workbook::Limits& limits = {}) {
  Rows rows;
  workbook::readSheet(
      bytes, sheet, [&](std::size_t r, std::vector<std::string>& cells) { rows[r] = cells; }, tempFolder(), limits);
  return rows;
}

// Returns the message of a WorkbookError. Any other exception escapes and fails the test. When
// nothing is thrown, the result "(no error)" matches no expected message, so the comparison fails
// and shows why.
std::string errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const WorkbookError& e) {
    return e.what();
  }
  return "(no error)";
}

// A minimal package by hand: content types, relationships, workbook, one sheet part.
std::string handMade(const std::string& sheetXml, const std::string& contentType, const std::string& sharedXml = {}) {
  // The sheet relationship rId7 targets an absolute path containing "..", which must resolve to
  // xl/worksheets/data.xml. The shared-strings target "strings.xml" is relative to the xl folder,
  // and its relationship is listed even when no such part is added. The workbook and sheet XML use
  // the "x:" prefix throughout.
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + contentType + "\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><x:sheets>"
       "<x:sheet name=\"Data\" sheetId=\"1\" r:id=\"rId7\"/></x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "worksheet\" Target=\"/xl/sheets/../worksheets/data.xml\"/>"
       "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "sharedStrings\" Target=\"strings.xml\"/></Relationships>"},
      {"xl/worksheets/data.xml",
       "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<x:sheetData>" + sheetXml + "</x:sheetData></x:worksheet>"},
  };
  if (!sharedXml.empty())
    parts.push_back({"xl/strings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                                       "spreadsheetml/2006/main\">" + sharedXml + "</sst>"});
  return workbook::zipArchive(parts);
}

// These are the content types of the main workbook part of an .xlsx and of a macro-enabled .xlsm;
// handMade writes one of them into the override for /xl/workbook.xml.
const std::string kXlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const std::string kXlsmType = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";

}  // namespace

TEST(WorkbookReader, ReadsEveryKindOfCellOfTheNamedSheet) {
  const std::string bytes = writeXlsx([](lxw_workbook* wb) {
    // The first sheet holds a value, so reading it instead of the named sheet would show up in the
    // rows.
    worksheet_write_string(workbook_add_worksheet(wb, "Sheet1"), 0, 0, "decoy", nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Stock List");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "dd/mm/yyyy hh:mm");
    lxw_format* time = workbook_add_format(wb);
    format_set_num_format(time, "[h]:mm:ss");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "\"$\"#,##0.00;[Red]-\"$\"#,##0.00");
    const char* heads[] = {"ITEM_NAME", "Serial", "Price", "Received", "At", "Took", "Ok", "Double", "", "Cost"};
    for (int c = 0; c < 10; ++c)
      if (*heads[c]) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), heads[c], nullptr);
    worksheet_write_string(ws, 1, 0, "Größe ✓ \"quoted\" <b>", nullptr);
    worksheet_write_number(ws, 1, 1, 123456789012, nullptr);
    worksheet_write_number(ws, 1, 2, 0.1, nullptr);
    lxw_datetime d{2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 3, &d, date);
    lxw_datetime dt{1999, 12, 31, 23, 59, 0};
    worksheet_write_datetime(ws, 1, 4, &dt, stamp);
    // 1.5 / 24 is 0.0625 of a day, which with an [h] format must come out as the time "01:30:00".
    worksheet_write_number(ws, 1, 5, 1.5 / 24, time);
    worksheet_write_boolean(ws, 1, 6, 1, nullptr);
    worksheet_write_formula_num(ws, 1, 7, "=C2*2", nullptr, 0.2);
    // The currency format is ignored; the stored -1234.5 is expected as plain number text.
    worksheet_write_number(ws, 1, 9, -1234.5, money);
    // row 3 left blank; row 4 has a value in a column without a heading only
    worksheet_write_string(ws, 3, 8, "stray", nullptr);
    worksheet_write_number(ws, 4, 1, 12345678901234567890.0, nullptr);   // stored as 16 digits
    worksheet_write_boolean(ws, 4, 6, 0, nullptr);
    worksheet_write_formula_str(ws, 4, 7, "=A2&\"x\"", nullptr, "text result");
  });

  EXPECT_EQ(workbook::sheetNames(bytes, tempFolder()), (std::vector<std::string>{"Sheet1", "Stock List"}));
  const Rows rows = read(bytes, "stock list");   // the name is found ignoring case
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.at(0), (std::vector<std::string>{"ITEM_NAME", "Serial", "Price", "Received", "At", "Took", "Ok",
                                                  "Double", "", "Cost"}));
  EXPECT_EQ(rows.at(1), (std::vector<std::string>{"Größe ✓ \"quoted\" <b>", "123456789012", "0.1", "2024-02-29",
                                                  "1999-12-31 23:59:00", "01:30:00", "TRUE", "0.2", "", "-1234.5"}));
  EXPECT_FALSE(rows.count(2));
  // The row ends at its last written cell (column 8), so it has 9 entries and is not padded to the
  // heading width of 10.
  EXPECT_EQ(rows.at(3), (std::vector<std::string>{"", "", "", "", "", "", "", "", "stray"}));
  // The value 12345678901234567890 comes back with 16 significant digits in exponent form, the
  // formula cell yields its cached string result, and the boolean comes back as "FALSE".
  EXPECT_EQ(rows.at(4), (std::vector<std::string>{"", "1.234567890123457e+19", "", "", "", "", "FALSE", "text result"}));
}

TEST(WorkbookReader, ReadsHandMadePackagesAndMacroWorkbooks) {
  // No cell or row references, a namespace prefix, inline and rich strings with phonetic runs,
  // an error value, a date given as text, entities.
  const std::string sheet =
      "<x:row><x:c t=\"inlineStr\"><x:is><x:t>Name</x:t></x:is></x:c><x:c t=\"s\"><x:v>0</x:v></x:c></x:row>"
      "<x:row r=\"3\"><x:c t=\"inlineStr\"><x:is><x:r><x:t>Lap</x:t></x:r><x:r><x:t xml:space=\"preserve\">top "
      "&amp; co</x:t></x:r><x:rPh><x:t>ignored</x:t></x:rPh></x:is></x:c><x:c t=\"s\"><x:v>1</x:v></x:c>"
      "<x:c r=\"E3\" t=\"e\"><x:v>#DIV/0!</x:v></x:c><x:c t=\"d\"><x:v>2023-05-01T00:00:00</x:v></x:c></x:row>";
  const std::string shared = "<si><t>Qty</t></si><si><r><t>4</t></r><r><t>2</t></r><rPh><t>x</t></rPh></si>";
  for (const std::string& type : {kXlsxType, kXlsmType}) {
    SCOPED_TRACE(type);
    // The first row has no r attribute and becomes row 0, while r="3" becomes row 2. Cells without
    // a reference fill the next column, "E3" jumps to column 4, and the date cell after it lands
    // in column 5. The phonetic runs are dropped, and the runs of shared string 1 join up as "42".
    const Rows rows = read(handMade(sheet, type, shared), "Data");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(0), (std::vector<std::string>{"Name", "Qty"}));
    EXPECT_EQ(rows.at(2), (std::vector<std::string>{"Laptop & co", "42", "", "", "#DIV/0!", "2023-05-01"}));
  }
}

TEST(WorkbookReader, ReadsOlderXlsWorkbooks) {
  // The sample workbook is read from the source folder next to this test, not from the working
  // directory.
  const std::string bytes = slurp(fs::path(__FILE__).parent_path() / "sample.xls");
  EXPECT_EQ(workbook::sheetNames(bytes, tempFolder()), (std::vector<std::string>{"Notes", "Stock List"}));
  const Rows rows = read(bytes, "Stock List");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.at(0), (std::vector<std::string>{"ITEM_NAME", "Serial-No [1]", "Qty", "Price", "Received", "Ok"}));
  EXPECT_EQ(rows.at(1), (std::vector<std::string>{"Latitude 5420", "123456789012", "3", "199.95", "2024-02-29", "1"}));
  // Row 2 is absent, so the map holds three rows. The "Ok" column is expected as "1" and "0" here,
  // not TRUE and FALSE.
  EXPECT_EQ(rows.at(3), (std::vector<std::string>{"Größe ✓", "it's 1,200 units", "1", "0.1", "1999-12-31", "0"}));
  // The scratch copy freexl reads is gone again.
  for (const auto& e : fs::directory_iterator(tempFolder())) EXPECT_NE(e.path().filename().string().rfind("workbook-", 0), 0u);
}

TEST(WorkbookReader, RefusesWhatItCannotReadWithAMessage) {
  // Alpha holds five rows of three numbers, which the row and column limits below are set against,
  // and Beta stays empty.
  const std::string good = writeXlsx([](lxw_workbook* wb) {
    lxw_worksheet* a = workbook_add_worksheet(wb, "Alpha");
    workbook_add_worksheet(wb, "Beta");
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c) worksheet_write_number(a, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), r, nullptr);
  });
  std::string encrypted(512, '\0');
  // The first eight bytes are replaced with fixed values, and the rest of the 512 bytes stays
  // zero.
  encrypted.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  // The stream name is appended with a zero byte after each character, two bytes per character.
  for (char c : std::string("EncryptedPackage")) encrypted += {c, '\0'};
  // A small package whose shared strings unpack to 8 MB.
  const std::string bomb = handMade("<x:row><x:c t=\"s\"><x:v>0</x:v></x:c></x:row>", kXlsxType,
                                    "<si><t>" + std::string(8 << 20, 'A') + "</t></si>");
  const std::string xlsb = workbook::zipArchive({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", "\x83"}});
  workbook::Limits small;
  small.maxRows = 4;
  small.maxColumns = 2;
  small.maxInflatedBytes = 1 << 20;

  // Each case must throw WorkbookError with exactly this message, word for word.
  const struct {
    const char* what;
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {"plain text", [] { read("name,qty\nA,1\n", "Sheet1"); }, "The file is no readable workbook."},
      {"cut-off package", [&] { read(good.substr(0, good.size() / 2), "Alpha"); }, "The file is no readable workbook."},
      {"encrypted", [&] { read(encrypted, "Sheet1"); },
       "The workbook is protected by a password; save it without one and upload it again."},
      {"binary workbook", [&] { read(xlsb, "Sheet1"); }, "Binary workbooks (.xlsb) cannot be read; save it as .xlsx."},
      {"missing sheet", [&] { read(good, "Sheet1"); }, "The workbook has no sheet \"Sheet1\"; its sheets are: Alpha, Beta"},
      {"too many rows",
       [&] {
         workbook::Limits l;
         l.maxRows = 4;
         // The five rows of Alpha exceed the limit of 4, while the other limits keep their
         // defaults.
         read(good, "Alpha", l);
       },
       "The sheet has more than 4 rows and is not read."},
      {"too many columns",
       [&] {
         workbook::Limits l = small;
         // The row limit is raised to 100 so that the column check, 3 columns against 2, is the
         // one that fails.
         l.maxRows = 100;
         read(good, "Alpha", l);
       },
       "The sheet has more than 2 columns and is not read."},
      {"inflates too far", [&] { read(bomb, "Data", small); }, "The workbook unpacks to more than 1 MB and is not read."},
      {"broken XML", [] { read(handMade("<x:row><x:c>", kXlsxType), "Data"); },
       "The workbook is damaged: xl/worksheets/data.xml is no valid XML (mismatched tag)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.run), c.message);
  }
}

TEST(WorkbookReader, NamesSayWhatIsAWorkbook) {
  const std::pair<const char*, workbook::NameKind> cases[] = {
      {"stock.xlsx", workbook::NameKind::Workbook},     {"STOCK.XLS", workbook::NameKind::Workbook},
      {"macros.xlsm", workbook::NameKind::Workbook},    {"binary.xlsb", workbook::NameKind::BinaryWorkbook},
      {"list.csv", workbook::NameKind::Other},          {"letter.docx", workbook::NameKind::Other},
      {"xls-export.csv", workbook::NameKind::Workbook},  // the name holds "xls": read, and refused by content
  };
  // The extension is matched without regard to case, as "STOCK.XLS" shows.
  for (const auto& [name, kind] : cases) EXPECT_EQ(workbook::kindOfName(name), kind) << name;
}

TEST(WorkbookReader, CellTexts) {
  const std::pair<double, const char*> numbers[] = {
      {0, "0"}, {42, "42"}, {-7, "-7"}, {123456789012, "123456789012"}, {999999999999999, "999999999999999"},
      {0.1, "0.1"}, {1234.5678, "1234.5678"}, {1e15, "1000000000000000"}, {1e16, "1e+16"}, {1.0 / 3, "0.3333333333333333"}, {2.5e-7, "2.5e-07"}};
  for (const auto& [v, text] : numbers) EXPECT_EQ(workbook::numberText(v), text) << v;

  const std::tuple<double, bool, const char*> dates[] = {
      {1, false, "1900-01-01"},         {59, false, "1900-02-28"},   {61, false, "1900-03-01"},
      {45351, false, "2024-02-29"},     {36525.5, false, "1999-12-31 12:00:00"},
      {0.75, false, "18:00:00"},        {0, true, "1904-01-01"},     {45351.99999999, false, "2024-03-01"},
      {-1, false, "-1"}};
  for (const auto& [serial, is1904, text] : dates) EXPECT_EQ(workbook::serialDateText(serial, is1904), text) << serial;

  const std::tuple<int, const char*, bool> formats[] = {
      {0, "", false},          {14, "", true},          {22, "", true},           {4, "", false},
      {164, "yyyy-mm-dd", true}, {165, "0.00", false},  {166, "\"days\" 0", false}, {167, "[Red]0.00", false},
      {168, "[h]:mm", true},   {169, "General", false}, {170, "0.00E+00", false}, {171, "#,##0 \\m", false}};
  for (const auto& [id, code, isDate] : formats) EXPECT_EQ(workbook::isDateFormat(id, code), isDate) << id << " " << code;

  // Column letters count in base 26 starting at 1, and one is subtracted at the end. For XFD that
  // is 24·676 + 6·26 + 4 = 16384, giving 16383. A reference without letters gives -1.
  const std::pair<const char*, int> refs[] = {{"A1", 0}, {"B7", 1}, {"Z3", 25}, {"AA1", 26}, {"XFD9", 16383}, {"12", -1}};
  for (const auto& [ref, col] : refs) EXPECT_EQ(workbook::columnOfRef(ref), col) << ref;
}
