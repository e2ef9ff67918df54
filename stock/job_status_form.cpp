/*
 * Lays out the Job Status form over the main module's job datasets and handles its page actions.
 * The grids only display what the caller has already run. The status procedure is re-run here only
 * when the radio filter changes, and its Jobno and Company_id parameters keep the caller's values.
 * Step columns are coloured green for "Yes" and red otherwise, a barcode click opens the item page
 * in a window, and the accounting page exports its dataset to a spreadsheet.
 */
#include "stock/job_status_form.h"

#include "platform/web/links.h"
#include "session/export_xlsx.h"
#include "session/main_module.h"

TUniFormStatus& UniFormStatus() { return web::formOf<TUniFormStatus>(); }

namespace {
// The item grid's columns whose "Yes" means the step is done.
const char* const kStepColumns[] = {"Test Result", "Deductions", "Graded", "Data Wiped"};
}  // namespace

TUniFormStatus::TUniFormStatus(web::Session& s) : Form(s, "TUniFormStatus") {
  setCaption("Job Status");
  setClientSize(980, 600);
  setLayout(web::Layout::Column);
  UniPCDetail.setFlex(1);
  UniPCDetail.setActivePage(UniTSJobAccounting);
  TUniMainModule& mm = UniMainModule();
  // Index 0 is "Show All", which matches the "A" that the caller runs the status procedure with.
  UniRadioGroup1.setItemIndex(0);
  UniRadioGroup1.columns = 4;

  UniDBGridJobStatus.setDataSource(&mm.UniDSJobStatus);
  for (const char* f : {"Item Barcode", "Item Name", "Category", "Subcategory", "Item Template", "Test Result",
                        "Deductions", "Graded", "Data Wiped"})
    UniDBGridJobStatus.addColumn(f, f);
  // Index 3 is Subcategory: it stays among the grid's columns but is hidden.
  UniDBGridJobStatus.column(3).visible = false;
  // Barcode cells render as links; the cell-click handler below opens them.
  UniDBGridJobStatus.column(0).link = true;
  UniDBGridSales.setDataSource(&mm.UniDSJobSales);
  UniDBGridSales.addColumn("item_barcode", "Item Barcode").link = true;
  UniDBGridSales.addColumn("item_name", "Item Name");
  UniDBGridSales.addColumn("category_name", "Category Name");
  UniDBGridSales.addColumn("subcategory_name").visible = false;
  UniDBGridSales.addColumn("itemtemplate_name").visible = false;
  UniDBGridAccounting.setDataSource(&mm.UniDSJobAccounting);
  const std::pair<const char*, const char*> labour[] = {{"respperson_name", "Employee Name"},
                                                        {"workdate", "Date of Work"},
                                                        {"timein", "Start Time"},
                                                        {"timeout", "End Time"},
                                                        {"totalhrs", "Total Hours"}};
  for (const auto& [f, t] : labour) UniDBGridAccounting.addColumn(f, t);
  for (web::DBGrid* g : {&UniDBGridJobStatus, &UniDBGridSales, &UniDBGridAccounting}) {
    g->setFlex(1);
    g->setLoadMask("Loading data...");
  }

  UniRadioGroup1.onChange = [this] { UniRadioGroup1ChangeValue(); };
  UniDBGridJobStatus.onCellClick = [this](int col) { UniDBGridJobStatusCellClick(col); };
  UniDBGridJobStatus.onDrawColumnCell = [this](const web::GridRow& r, int c, web::CellAttribs& a) {
    UniDBGridJobStatusDrawColumnCell(r, c, a);
  };
  UniBExcel.onClick = [this] { UniBExcelClick(); };
}

void TUniFormStatus::UniRadioGroup1ChangeValue() {
  // One letter per radio item, in the items' order: All, Complete, Partially Complete, Yet to
  // Start. Any index outside 0..3, such as -1 with nothing picked, falls back to "A".
  static const char* const letters[] = {"A", "C", "P", "Y"};
  const int i = UniRadioGroup1.itemIndex();
  data::StoredProc& sp = UniMainModule().UniSPJobStatus;
  sp.paramByName("JobStatus").setAsString(letters[i >= 0 && i < 4 ? i : 0]);
  // Only JobStatus changes; the job and company parameters keep the values the caller set.
  sp.close();
  sp.execProc();
}

void TUniFormStatus::UniDBGridJobStatusCellClick(int col) {
  // Only the barcode column reacts, and the barcode is read from the dataset's current record.
  if (col != 0) return;
  data::StoredProc& sp = UniMainModule().UniSPJobStatus;
  // A closed or empty result has no current record to read a barcode from.
  if (!sp.active() || sp.isEmpty()) return;
  session().openWindow(web::centralUrl("mod_item.asp", {{"val1", sp.field("Item Barcode").asString()}}));
}

void TUniFormStatus::UniDBGridJobStatusDrawColumnCell(const web::GridRow& row, int col, web::CellAttribs& attribs) {
  const auto& cols = UniDBGridJobStatus.columns();
  // Skips any index outside the declared columns.
  if (col < 0 || col >= static_cast<int>(cols.size())) return;
  for (const char* step : kStepColumns)
    if (cols[static_cast<size_t>(col)].fieldName == step)
      attribs.fontColor = row.text(step) == "Yes" ? web::rgb(0, 128, 0) : web::rgb(255, 0, 0);
}

void TUniFormStatus::UniBExcelClick() {
  session::ExportDataSetToXlsx(session(), UniMainModule().UniSPJobAccounting, "data", "export.xlsx");
}
