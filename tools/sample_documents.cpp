/*
 * Makes two demonstration documents as byte strings. sampleWorkbook writes an .xlsx with
 * libxlsxwriter to a scratch file, lays out both sheets through fillSheet, adds four charts over
 * the first sheet's data and reads the file back; a guard object deletes the file on every exit
 * once it exists. sampleTextDocument builds WordprocessingML paragraphs with a small lambda and
 * packs them, together with the content-types and relationships parts, into a zip through
 * workbook::zipArchive.
 */
#include "tools/sample_documents.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/workbook/workbook.h"

namespace tools {
namespace {

struct Amount {
  const char* label;
  double value;
};

// Labels in column A and amounts in column B below the headings, then the two counts.
void fillSheet(lxw_worksheet* ws, lxw_format* heading, const std::vector<const char*>& headings,
               const std::vector<Amount>& amounts) {
  for (size_t c = 0; c < headings.size(); ++c) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), headings[c], heading);
  lxw_row_t row = 1;
  for (const auto& a : amounts) {
    // The amount goes to column 0 (A) and its label to column 1 (B); the charts and the formula
    // below depend on this layout.
    worksheet_write_number(ws, row, 0, a.value, nullptr);
    worksheet_write_string(ws, row, 1, a.label, nullptr);
    ++row;
  }
  // Leaves one blank row before the totals: with three amounts, data fills rows 1 to 3, row
  // becomes 5, and the totals land in rows 5 and 6 (Excel rows 6 and 7).
  ++row;
  worksheet_write_string(ws, row, 0, "Total de linhas", nullptr);
  // The heading row is counted as well, so three amounts give 4; the column total is the number of
  // headings, 2 on the first sheet.
  worksheet_write_number(ws, row, 1, static_cast<double>(amounts.size() + 1), nullptr);
  worksheet_write_string(ws, row + 1, 0, "Total de Colunas", nullptr);
  worksheet_write_number(ws, row + 1, 1, static_cast<double>(headings.size()), nullptr);
}

}  // namespace

std::string sampleWorkbook(const std::filesystem::path& tempDir) {
  const auto folder = tempDir.empty() ? std::filesystem::temp_directory_path() : tempDir;
  std::filesystem::create_directories(folder);
  std::string path = (folder / "zorv-sample-XXXXXX").string();
  // mkstemp replaces the six X characters in the string's own buffer with a unique suffix and
  // creates an empty file under that name; only the name is kept, and libxlsxwriter overwrites the
  // file.
  const int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("The sample workbook could not be made.");
  ::close(fd);
  // Declared once the file exists, so the scratch file is deleted when the function returns or
  // when any later step throws.
  struct Remove {
    std::string p;
    ~Remove() { std::filesystem::remove(p); }
  } remove{path};

  lxw_workbook* wb = workbook_new(path.c_str());
  if (!wb) throw std::runtime_error("The sample workbook could not be made.");
  lxw_format* heading = workbook_add_format(wb);
  format_set_font_name(heading, "Arial");
  format_set_font_size(heading, 12);
  format_set_bold(heading);

  lxw_worksheet* first = workbook_add_worksheet(wb, "Planilha1");
  fillSheet(first, heading, {"STATUS", "VALOR"}, {{"AGUA", 85.4}, {"LUZ", 132.9}, {"ALUGUEL", 1450}});
  // The amounts stand in column A, their labels in column B (as in the rows above).
  lxw_worksheet* second = workbook_add_worksheet(wb, "A Receber");
  fillSheet(second, heading, {"VALOR", "DESC", "SOMA"},
            {{"Emprestimo", 2500}, {"Dividendos", 310.75}, {"ALUGUEL", 1450}, {"Renda extra", 600}, {"ALUGUEL 2", 980}});
  // Only the formula text is written, into C2 under the SOMA heading; the spreadsheet program
  // computes the value when the file is opened.
  worksheet_write_formula(second, 1, 2, "=A2+A3+A4+A15", nullptr);

  const uint8_t types[] = {LXW_CHART_COLUMN, LXW_CHART_BAR, LXW_CHART_LINE, LXW_CHART_PIE};
  for (int i = 0; i < 4; ++i) {
    lxw_chart* chart = workbook_add_chart(wb, types[i]);
    // The first range gives the categories and the second the values, so the labels in B name the
    // bars or slices and the amounts in A set their size.
    chart_add_series(chart, "=Planilha1!$B$2:$B$4", "=Planilha1!$A$2:$A$4");   // labels, amounts
    chart_title_set_name(chart, "TestChart");
    lxw_chart_options opt{};
    opt.x_offset = 10;
    opt.y_offset = 10;
    // Anchors the charts down column E at Excel rows 2, 18, 34 and 50, each 10 pixels in from its
    // cell.
    worksheet_insert_chart_opt(first, static_cast<lxw_row_t>(1 + i * 16), 4, chart, &opt);
  }
  // Nothing reaches the disk until the workbook is closed, so the bytes can be read only after
  // this call.
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("The sample workbook could not be made.");

  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // The returned string is built before the guard's destructor runs, so the file is removed only
  // after its bytes have been copied.
  return ss.str();
}

std::string sampleTextDocument() {
  // Sizes are in half-points, so 32 gives the 16-point title and 24 gives 12-point text; the text
  // is put into the XML as given, so it must hold no markup characters.
  const auto run = [](const char* text, int halfPoints, bool bold) {
    std::string props = std::string("<w:rPr>") + (bold ? "<w:b/>" : "") + "<w:sz w:val=\"" +
                        std::to_string(halfPoints) + "\"/></w:rPr>";
    return "<w:p><w:r>" + props + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
  };
  const std::string body =
      run("Import from Excel Utility", 32, true) +
      run("This document was made by the import form to show how a text document is built.", 24, false) +
      run("Upload a workbook on the Capture Data tab, map its columns and create the import table.", 24, false) +
      run("Thank you for using ZORV Lite.", 24, true);
  // The content-types override must name the same part that the package relationship targets,
  // word/document.xml, or the main document is not found.
  return workbook::zipArchive({
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body +
           "</w:body></w:document>"},
  });
}

}  // namespace tools
