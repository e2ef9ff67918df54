/*
 * Looks up a report definition by its key in the ReportManager table for the logged-in company. It
 * checks that the SQL is a single SELECT or WITH statement whose only parameters are the three the
 * session supplies, then runs it into the main module's dataset inside a read-only transaction
 * that is rolled back. The grid shows that module's data source, so column sizing, numeric
 * footers, link clicks and the Excel export all read the same dataset. reportSqlProblem works on a
 * copy with literals and comments blanked by codeOnly, so quotes, semicolons and colons inside
 * them are ignored.
 */
#include "reports/main_reports_form.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>

#include "platform/web/links.h"
#include "session/export_xlsx.h"
#include "session/main_module.h"

TMainReports& MainReports() { return web::formOf<TMainReports>(); }

namespace {

// Lowercases only the text, so `part` must already be lowercase to match.
bool containsNoCase(std::string text, std::string_view part) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find(part) != std::string::npos;
}

// The statement's text outside literals, quoted names and comments, each of those replaced by a
// blank; nothing when a literal or comment is left open.
std::optional<std::string> codeOnly(const std::string& sql) {
  std::string out;
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    // A doubled quote such as 'it''s' is read as two literals in a row, which still blanks both
    // and keeps the scan in step. "SELECT 'a;b' FROM t" becomes "select   from t", with no
    // semicolon left.
    if (c == '\'' || c == '"') {
      const size_t end = sql.find(c, i + 1);
      if (end == std::string::npos) return std::nullopt;
      out += ' ';
      i = end + 1;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const size_t end = sql.find('\n', i);
      out += ' ';
      // A line comment left open at the end is fine: it just runs to the end of the text.
      i = end == std::string::npos ? sql.size() : end + 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      if (end == std::string::npos) return std::nullopt;
      out += ' ';
      i = end + 2;
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ++i;
    }
  }
  return out;
}

const std::set<std::string> kSessionParams = {"company_id", "respperson_id", "sclocation_id"};

}  // namespace

std::string reportSqlProblem(const std::string& sql) {
  const auto code = codeOnly(sql);
  if (!code) return "The report's statement has an unclosed quote or comment.";
  std::string text(data::trimmed(*code));
  while (!text.empty() && text.back() == ';') text = std::string(data::trimmed(text.substr(0, text.size() - 1)));
  if (text.find(';') != std::string::npos) return "The report must be a single statement.";
  // The text is already lowercased, so "SELECT", "Select" and "WITH" are all recognised. An
  // opening bracket also ends the first word.
  const std::string first = text.substr(0, text.find_first_of(" \t\r\n("));
  if (first != "select" && first != "with") return "The report must be a SELECT statement.";
  // Marks: ":name" not part of a "::" cast.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ':') continue;
    if (i + 1 < text.size() && text[i + 1] == ':') {
      ++i;
      continue;
    }
    size_t e = i + 1;
    while (e < text.size() && (std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_')) ++e;
    const std::string name = text.substr(i + 1, e - i - 1);
    if (!kSessionParams.count(name))
      return "The report uses the parameter :" + name + "; only :company_id, :respperson_id and :sclocation_id are given.";
    // Skips to the end of the name. A colon followed by no name gives an empty name, which is not
    // in the allowed set and so is rejected.
    i = e - 1;
  }
  return {};
}

TMainReports::TMainReports(web::Session& s) : Form(s, "TMainReports") {
  setCaption("MainReports");
  setMaximized(true);
  setLayout(web::Layout::Column);
  UniPTop.setLayout(web::Layout::Flow);
  UniEGuid.setReadOnly(true);
  UniEGuid.hide();
  // The grid shares the main module's data source, so whatever report that dataset holds is what
  // this grid shows.
  GridMain.setDataSource(&UniMainModule().DSDbData);
  GridMain.checkBoxSelect = true;
  GridMain.rowNumbers = true;
  // Title clicks sort the rows in memory (Shift adds a column); columns are resized and moved by
  // dragging their titles. Handlers get the declared index, which is the field's index here.
  GridMain.titleSort = GridMain.resizableColumns = GridMain.movableColumns = true;
  GridMain.showSummary = true;
  GridMain.onSummary = [](int col) -> std::string {
    data::Dataset& ds = UniMainModule().dbData;
    if (!ds.active() || col < 0 || col >= ds.fieldCount()) return {};
    if (col == 0) return "Total";
    if (!data::isIntegerType(ds.fieldAt(col).type()) && !data::isFloatType(ds.fieldAt(col).type())) return {};
    double total = 0;
    for (int r = 1; r <= ds.recordCount(); ++r) total += ds.rowValue(r, col).asFloat();
    // Rounded to six decimals so float noise does not show: 0.1 plus 0.2 displays as 0.3.
    return data::formatFloat(std::round(total * 1e6) / 1e6);
  };
  GridMain.onCellClick = [this](int col) { GridMainCellClick(col); };
  btnPrint.onClick = [this] {
    data::Dataset& ds = UniMainModule().dbData;
    // ReportGuid is empty after any failed open, so the export also refuses when a failed report
    // left the dataset closed.
    if (ReportGuid.empty() || !ds.active()) return showMessage("There is nothing to export");
    session::ExportDataSetToXlsx(session(), ds, "data", "export.xlsx");
  };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TMainReports::UniFormBeforeShow() {
  const std::string typed = UniEGuid.text();
  // A key typed into the hidden edit wins only if it is longer than 10 characters; otherwise the
  // page's "guid" URL parameter is used.
  OpenReport(typed.size() > 10 ? typed : session().urlParam("guid"));
}

// Runs the company's definition `guid`; an unknown one (or a session without a login) shows an
// empty grid and the weight 0, never the report shown before.
void TMainReports::OpenReport(const std::string& guid) {
  auto& mm = UniMainModule();
  auto& rec = mm.UserRecord;
  data::Query& data = mm.dbData;
  // All state is reset before the lookup, so every early return leaves an empty grid, a zero
  // weight and no ReportGuid.
  data.close();
  GridMain.clearSort();   // another report: its rows in the order its statement gives
  ReportGuid.clear();
  rec.TotalWeight = 0;
  rec.DataSetWeight = "0";
  LabelTotalWeight.setCaption("Total Weight = 0 Lbs/KG");

  std::string sql;
  if (rec.Companyid > 0 && !guid.empty()) {
    mm.dbReportMan.close();
    mm.dbReportMan.setSql(
        "select PK_GUID, SQL, respperson_id, Company_id, Title, sclocation_id, \nitemaccessrestriction from ReportManager "
        "where Company_id = :company_id");
    mm.dbReportMan.paramByName("company_id").setAsInteger(rec.Companyid);
    mm.dbReportMan.open();
    // The definition query stays positioned on this row. The title read after the report runs
    // depends on nothing moving it in between.
    if (mm.dbReportMan.locate("PK_GUID", data::Value(guid))) sql = mm.dbReportMan.field("SQL").asString();
  }
  if (sql.empty()) {
    GridMain.setTitle("");
    return showMessage(kNotFound);
  }
  // Checked before anything runs, so a rejected statement never reaches the connection.
  if (const std::string problem = reportSqlProblem(sql); !problem.empty()) return showMessage(problem);

  data.setSql(sql);
  // Only the parameters the statement actually uses are bound, which is why reportSqlProblem
  // limits marks to these three names.
  for (const char* name : {"company_id", "respperson_id", "sclocation_id"})
    if (auto* p = data.params().find(name))
      p->setAsInteger(std::string(name) == "company_id" ? rec.Companyid
                      : std::string(name) == "respperson_id" ? rec.RespID
                                                             : rec.SClocation);
  // The definition only reads: it runs in a read-only transaction.
  data::Connection& conn = mm.uniconn;
  const bool sqlite = conn.backend() == data::Backend::SQLite;
  conn.begin();
  try {
    if (sqlite) conn.execute("PRAGMA query_only = 1");
    else conn.execute("SET TRANSACTION READ ONLY");
    data.open();
    // Rolled back even on success, since a read-only run has nothing to keep.
    conn.rollback();
    if (sqlite) conn.execute("PRAGMA query_only = 0");
  } catch (const std::exception& e) {
    conn.rollback();
    if (sqlite) conn.execute("PRAGMA query_only = 0");
    data.close();
    rec.TotalWeight = 0;
    rec.DataSetWeight = "0";
    return showMessage(std::string("The report could not run: ") + e.what());
  }
  ReportGuid = guid;
  GridMain.setTitle(mm.dbReportMan.field("Title").asString());
  LabelTotalWeight.setCaption("Total Weight = " + rec.DataSetWeight + " Lbs/KG");
  SizeColumns();
}

// Widths from the field sizes, between 100 and 200; barcode and job-number columns are links.
void TMainReports::SizeColumns() {
  data::Dataset& ds = UniMainModule().dbData;
  GridMain.columns().clear();
  for (int i = 0; i < ds.fieldCount(); ++i) {
    const data::Field& f = ds.fieldAt(i);
    auto& col = GridMain.addColumn(f.name(), f.name());
    col.readOnly = true;
    // Eight pixels per unit of field size, clamped: size 5 gives 100, size 20 gives 160, size 40
    // or more gives 200.
    col.width = std::clamp(f.size() * 8, 100, 200);
    col.link = containsNoCase(f.name(), "barcode") || containsNoCase(f.name(), "jobnumber");
  }
  GridMain.invalidate();
}

void TMainReports::GridMainCellClick(int col) {
  data::Dataset& ds = UniMainModule().dbData;
  if (!ds.active() || col < 0 || col >= ds.fieldCount()) return;
  const std::string name = ds.fieldAt(col).name();
  const std::string value = ds.fieldAt(col).displayText();
  // The same name tests as SizeColumns, so the columns drawn as links are the ones that open a
  // page, passing the clicked value.
  if (containsNoCase(name, "barcode"))
    session().openWindow(web::centralUrl("mod_item.asp", {{"val1", value}}));
  else if (containsNoCase(name, "jobnumber"))
    session().openWindow(web::centralUrl("mod_pickup_del_sched.asp", {{"schid", value}}));
}
