/*
 * Drives a dashboard form that filters recycling report rows by an organisation tree, a date
 * range, a minimum weight and a drill-down state, then shows them as a grid, a total caption and a
 * pie chart, plus a role-based productivity grid. UniFormBeforeShow resets the state, loads the
 * roles and builds the tree. BRefreshDataClick collects the checked nodes through GetValues, binds
 * every procedure parameter, runs the report and rebuilds the total, columns and chart. Tree
 * checks, the mode combo, the "Everything" level choice and grid drill clicks all end in
 * BRefreshDataClick, so catID, SubID, DisplayLevel and MinVal carry state between refreshes.
 */
#include "reports/dashboard_form.h"

#include <cmath>
#include <map>

#include "platform/web/links.h"
#include "session/dates.h"
#include "session/export_xlsx.h"
#include "session/main_module.h"

// Returns the session's single instance of this form, so other code can reach its controls and
// fields.
TUniFDashboard& UniFDashboard() { return web::formOf<TUniFDashboard>(); }

namespace {
// Both procedure names are compared by exact text in BRefreshDataClick to choose the total's
// caption and unit, so the mode combo must set one of these two.
const char* const kWeightsProc = "Usp_Fetch_dashboard_all_multiple;1";
const char* const kCarbonProc = "Usp_Fetch_dashboard_all_multiple_CF;1";
// Indexed by tree node level, clamped to 4, so nodes deeper than the job level still get "Job
// Number Level".
const char* const kLevelTitles[] = {"Continental Level", "Regional Level", "Distribution Hub Level", "Facility Level",
                                    "Job Number Level"};

// Titles for the report's columns; others (the productivity's) are titled by the procedure.
std::string columnTitle(const std::string& field) {
  // Matching is case-insensitive, so "WEIGHT" and "Weight" both become "Weight"; an unmatched
  // field name is returned unchanged as its own title.
  static const std::pair<const char*, const char*> titles[] = {
      {"weight", "Weight"},         {"carbon_footprint", "Carbon Footprint"}, {"unit", "Unit"},
      {"id", "ID"},                 {"category_name", "Category"},           {"subcategory_name", "Sub Category"},
      {"template_name", "Template"}, {"items", "Items"}};
  for (auto [f, t] : titles)
    if (data::iequals(field, f)) return t;
  return field;
}

// Null counts as 0; other values round half away from zero, so 12.5 gives 13 and -12.5 gives -13.
long long wholeAmount(const data::Value& v) { return v.isNull() ? 0 : std::llround(v.asFloat()); }
}  // namespace

TUniFDashboard::TUniFDashboard(web::Session& s)
    : Form(s, "TUniFDashboard"),
      UniSPReport(&UniMainModule().uniconn),
      UniSPPerformance(&UniMainModule().uniconn),
      UniSPHours(&UniMainModule().uniconn),
      UniQueryRoles(&UniMainModule().uniconn) {
  setCaption("Recycling Dashboard");
  setStayOnTop(true);
  setClientSize(1200, 720);
  setLayout(web::Layout::Row);

  UniTreeView.setTitle("Continent Level");
  UniTreeView.checkBoxes = true;
  UniTreeView.autoExpand = true;
  UniTreeView.setWidth(260);
  UniTreeView.setHeight(640);
  UniTreeView.onChange = [this](web::TreeNode& n) { UniTreeViewChange(n); };
  UniPanelMain.setLayout(web::Layout::Column);
  UniPanelMain.setWidth(910);
  UniPanelMain.setHeight(640);
  UniPanelTop.setLayout(web::Layout::Flow);

  for (auto* p : {&UniDTPFrom, &UniDTPTo}) p->dateFormat = "MM/dd/yyyy";
  UniDTPFrom.setFieldLabel("From");
  UniDTPTo.setFieldLabel("To");
  UniCBWeightOrCarbon.setFieldLabel("Display Mode");
  UniCBWeightOrCarbon.setItemIndex(0);
  // The report is closed before its procedure name changes, so the refresh that follows prepares
  // and binds the newly chosen procedure rather than the open one.
  UniCBWeightOrCarbon.onCloseUp = [this] {
    UniSPReport.close();
    UniSPReport.setStoredProcName(UniCBWeightOrCarbon.text() == "Weights" ? kWeightsProc : kCarbonProc);
    BRefreshDataClick();
  };
  UniLevelCombo.setFieldLabel("Level");
  UniLevelCombo.setItemIndex(0);
  UniLevelCombo.onCloseUp = [this] {
    // Only "Everything" acts here: it clears the drill-down so the refresh returns the top-level
    // rows. The other choices are set by the drill-down itself and do nothing on their own.
    if (UniLevelCombo.text() != "Everything") return;
    catID = 0;
    SubID = 0;
    DisplayLevel = 0;
    BRefreshDataClick();
  };
  UniCBDataDetail.setFieldLabel("Data Level");
  UniCBDataDetail.setItemIndex(0);
  // "Summary" maps to "S"; "Detail" and the blank item both map to "D". Nothing refreshes here, so
  // the new type applies at the next refresh.
  UniCBDataDetail.onCloseUp = [this] { UniEditDisplayType.setText(UniCBDataDetail.text() == "Summary" ? "S" : "D"); };
  UniEditDisplayType.hide();
  UniEMinWeight.setFieldLabel("Exclude Weights under ");
  UniEMinWeight.setWidth(90);
  UniEMinWeight.onChange = [this] { UniEMinWeightChange(); };
  BRefreshData.onClick = [this] { BRefreshDataClick(); };
  BRefreshData.setScreenMask("Loading...");

  UniChart1.setHeight(420);
  UniChart1.setWidth(760);
  UniCBShowUnits.onChange = [this] { UniButton2Click(); };
  UniBSaveGraph.onClick = [this] { UniChart1.requestImage(); };
  UniChart1.onChartImage = [this](const std::string& png) { session().download("DashboardChart.png", png, "image/png"); };

  UniHGridReport.setDataSource(&UniDSReport);
  UniHGridReport.showSummary = true;
  // Column 0's footer sums the same per-row rounded amounts as the total caption, so both always
  // agree. Other columns get no footer.
  UniHGridReport.onSummary = [this](int col) -> std::string {
    if (col != 0 || !UniSPReport.active()) return {};
    long long total = 0;
    for (int r = 1; r <= UniSPReport.recordCount(); ++r) total += wholeAmount(UniSPReport.rowValue(r, 0));
    return std::to_string(total);
  };
  UniHGridReport.onCellClick = [this](int col) { UniHGridReportCellClick(col); };
  UniBExportExcel.onClick = [this] { ExportActiveGrid(); };
  UniMemoControl.setWidth(700);
  UniMemoControl.setHeight(300);

  UniDBLookupComboBox1.setFieldLabel("Select Role ");
  UniDBLookupComboBox1.setListSource(&UniDSRoles, "role_name", "role_name");
  UniDBLookupComboBox1.onCloseUp = [this] { UniDBLookupComboBox1CloseUp(); };
  UniBExcelExport.onClick = [this] { ExportActiveGrid(); };
  UniHGProductivity.setTitle("Performance by Role");
  UniHGProductivity.setWidth(880);
  UniHGridReport.setWidth(760);
  UniHGProductivity.setDataSource(&UniDSPerformance);
  UniHGProductivity.showSummary = true;
  // Column 0 shows the word "Total". Numeric columns are summed without rounding, and text columns
  // stay blank. The footer follows whichever of the two procedures the grid is bound to at the
  // time.
  UniHGProductivity.onSummary = [this](int col) -> std::string {
    data::Dataset* ds = UniHGProductivity.dataset();
    if (!ds || !ds->active() || col < 0 || col >= ds->fieldCount()) return {};
    if (col == 0) return "Total";
    const auto& f = ds->fieldAt(col);
    if (!data::isIntegerType(f.type()) && !data::isFloatType(f.type())) return {};
    double total = 0;
    for (int r = 1; r <= ds->recordCount(); ++r) total += ds->rowValue(r, col).asFloat();
    return data::formatFloat(total);
  };

  UniSPReport.name = "UniSPReport";
  UniSPReport.readOnly = true;
  UniSPReport.setStoredProcName(kWeightsProc);
  UniSPPerformance.name = "UniSPPerformance";
  UniSPPerformance.readOnly = true;
  UniSPPerformance.setStoredProcName("usp_fetch_employee_productivity;1");
  UniSPHours.name = "UniSPHours";
  UniSPHours.readOnly = true;
  UniSPHours.setStoredProcName("usp_fetch_hrs;1");
  UniQueryRoles.name = "UniQueryRoles";
  UniQueryRoles.setSql("SELECT role_name, roles_id, company_id FROM roles WHERE company_id = :company_id ORDER BY role_name");

  // An empty chart until the first refresh.
  UniChart1.setTitle("Graph Showing Weights For Date Range");
  // The form opens on the data page rather than the graph page.
  UniPageControl1.setActivePage(UniTSData);
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

TUniFDashboard::~TUniFDashboard() { unbindAll(); }

// Does not refresh the report. The grid and chart stay empty until a tree check, a mode change or
// the refresh button runs BRefreshDataClick.
void TUniFDashboard::UniFormBeforeShow() {
  const int company = UniMainModule().UserRecord.Companyid;
  DisplayLevel = 0;
  catID = 0;
  SubID = 0;
  MinVal = 1;
  UniEMinWeight.setText("1");
  UniDTPTo.setNow();
  std::string from = UniDTPTo.date();
  // Six steps of one month each, so the default range runs from six months before today to today.
  for (int i = 0; i < 6; ++i) from = monthBefore(from);
  UniDTPFrom.setValue(from);
  UniLevelCombo.setText("Everything");
  // The roles query must be reopened with the current company before the role lookup combo can
  // list anything or locate a role.
  UniQueryRoles.close();
  UniQueryRoles.paramByName("company_id").setAsInteger(company);
  UniQueryRoles.open();
  BuildTree();
  UniCBWeightOrCarbon.setText("Weights");
  // Resets the procedure to match the mode text set just above, since an earlier session of the
  // form may have left the carbon procedure selected.
  UniSPReport.setStoredProcName(kWeightsProc);
}

// The five levels, each read once for the session's company and hung under its parent by the
// linking column; the customers of a group are those linked by the group's name.
void TUniFDashboard::BuildTree() {
  data::Connection& conn = UniMainModule().uniconn;
  data::Binds company = {{"company_id", data::Value(UniMainModule().UserRecord.Companyid)}};
  UniTreeView.clear();
  UniTreeView.setTitle("Continent Level");
  auto entities = conn.select("SELECT company_name, company_id FROM company WHERE company_id = :company_id", company);
  auto locations = conn.select(
      "SELECT sclocation_name, sclocation_id, company_id, sclocation_state FROM sclocation WHERE company_id = :company_id "
      "ORDER BY sclocation_id",
      company);
  auto groups = conn.select(
      "SELECT custgroup_name, custgroup_id, sclocation_id FROM custgroup WHERE company_id = :company_id ORDER BY custgroup_id", company);
  auto customers = conn.select(
      "SELECT cg.customer_id, cg.custgroup_name, c.customer_name AS n_company FROM customer_group_link cg "
      "JOIN customer c ON c.customer_id = cg.customer_id AND c.company_id = cg.company_id "
      "WHERE cg.company_id = :company_id ORDER BY c.customer_name, cg.customer_id",
      company);
  auto jobs = conn.select(
      "SELECT vehicleschedule_id, vehicleschedule_date, customer_id FROM vehicleschedule WHERE company_id = :company_id "
      "ORDER BY vehicleschedule_id",
      company);

  // Children are indexed by their parent key so each level is found with equal_range instead of
  // rescanning all rows. A multimap keeps equal keys in insertion order, so children appear in the
  // order their query sorts them. The pointers stay valid because the result sets are not changed
  // before the function returns.
  std::multimap<int64_t, const std::vector<data::Value>*> groupsOf, jobsOf;
  std::multimap<std::string, const std::vector<data::Value>*> customersOf;
  for (auto& g : groups.rows) groupsOf.emplace(g[2].asInt64(), &g);
  // Customers are keyed by their lowercased group name, and groups are looked up the same way, so
  // the link between them ignores case.
  for (auto& c : customers.rows) customersOf.emplace(data::lower(c[1].asString()), &c);
  for (auto& j : jobs.rows) jobsOf.emplace(j[2].asInt64(), &j);

  for (auto& e : entities.rows) {
    auto& entity = UniTreeView.add(nullptr, "USA Parent " + e[0].asString(), e[1].asInt64());
    int shown = 0;
    for (auto& l : locations.rows) {
      if (l[2].asInt64() != e[1].asInt64()) continue;
      // Counting happens before the break, so at most kMaxLocations locations are added; for
      // example, with 26 as the limit, the 27th matching location stops the loop for that entity.
      if (++shown > kMaxLocations) break;
      auto& location = UniTreeView.add(&entity, l[0].asString(), l[1].asInt64());
      auto [gb, ge] = groupsOf.equal_range(l[1].asInt64());
      for (auto g = gb; g != ge; ++g) {
        const auto& grow = *g->second;
        auto& group = UniTreeView.add(&location, grow[0].asString(), grow[1].asInt64());
        auto [cb, ce] = customersOf.equal_range(data::lower(grow[0].asString()));
        for (auto c = cb; c != ce; ++c) {
          const auto& crow = *c->second;
          auto& customer = UniTreeView.add(&group, crow[2].asString(), crow[0].asInt64());
          auto [jb, je] = jobsOf.equal_range(crow[0].asInt64());
          // Each job node uses the schedule id both as its text and as its tag.
          for (auto j = jb; j != je; ++j) UniTreeView.add(&customer, (*j->second)[0].asString(), (*j->second)[0].asInt64());
        }
      }
    }
    entity.setExpanded(true);
  }
}

void TUniFDashboard::GetValues() {
  Locations.clear();
  Groups.clear();
  Customers.clear();
  Jobs.clear();
  // Each level's string is overwritten by every checked node at that level, so it ends up holding
  // only the last checked node in walk order, or stays empty if none is checked. Level 0 (the
  // entity) is not passed on. Groups pass their name, the others their id.
  UniTreeView.walk([this](web::TreeNode& n) {
    if (!n.checked()) return;
    switch (n.level()) {
      case 1: Locations = std::to_string(n.tag); break;
      case 2: Groups = n.text(); break;
      case 3: Customers = std::to_string(n.tag); break;
      case 4: Jobs = std::to_string(n.tag); break;
      default: break;
    }
  });
}

void TUniFDashboard::BRefreshDataClick() {
  // Closing first lets prepare rebuild the parameter list for the current procedure, which the
  // mode combo may have just changed.
  UniSPReport.close();
  GetValues();
  UniSPReport.prepare();
  auto p = [this](const char* n) -> data::Param& { return UniSPReport.paramByName(n); };
  p("jobno").setAsString(Jobs);
  // Negative or zero ids both go as 0, which stands for no drill-down filter at that level.
  p("category_id").setAsInteger(catID < 1 ? 0 : catID);
  p("subcategory_id").setAsInteger(SubID < 1 ? 0 : SubID);
  p("sclocation_id").setAsString(Locations);
  p("custgroup").setAsString(Groups);
  p("customer_id").setAsString(Customers);
  p("fromdate").setAsString(UniDTPFrom.date());
  p("todate").setAsString(UniDTPTo.date());
  p("company_id").setAsString(std::to_string(UniMainModule().UserRecord.Companyid));
  p("minval").setAsInteger(MinVal);
  // Anything other than exactly "D" is sent as "S", so a blank hidden edit still asks for the
  // summary.
  p("displaytype").setAsString(UniEditDisplayType.text() == "D" ? "D" : "S");
  // Captured before running the procedure, so the caption and unit match the procedure whose rows
  // are being totalled.
  const bool carbon = UniSPReport.storedProcName() == kCarbonProc;
  UniSPReport.execProc();

  // The total of the amounts shown, in the unit of the mode.
  long long total = 0;
  // Each row is rounded before it is added, so rows of 10.4 and 10.4 total 20, not 21.
  for (int r = 1; r <= UniSPReport.recordCount(); ++r) total += wholeAmount(UniSPReport.rowValue(r, 0));
  UniLabelTotal.setCaption(std::string(carbon ? "Total Carbon Footprint for Selection = " : "Total Weight for Selection = ") +
                           std::to_string(total) + (carbon ? " CO2e" : " Lbs"));
  // The first three columns are 60 wide and the rest 120.
  SizeColumns(UniHGridReport, UniSPReport, 3, 60, 120);
  UniButton2Click();
  std::string mode = UniCBWeightOrCarbon.text();
  // Quotes are stripped from the mode text before it is put into the chart title.
  std::erase(mode, '"');
  std::erase(mode, '\'');
  UniChart1.setTitle("Graph Showing " + mode + " For Date Range");
  // Leaves the report's current record on its first row after the refresh.
  UniSPReport.first();
}

// Rebuilds every column from the dataset's fields: fields before index `first` get `narrow` width,
// the rest `wide`. Columns named "bol" and the column at index 3 are marked as links, because
// UniHGridReportCellClick acts on those two.
void TUniFDashboard::SizeColumns(web::DBGrid& grid, data::Dataset& ds, int first, int narrow, int wide) {
  auto& cols = grid.columns();
  cols.clear();
  for (int i = 0; i < ds.fieldCount(); ++i) {
    auto& c = grid.addColumn(ds.fieldAt(i).name(), columnTitle(ds.fieldAt(i).name()));
    c.width = i < first ? narrow : wide;
    c.readOnly = true;
    c.link = data::iequals(c.fieldName, "bol") || i == 3;
  }
  grid.invalidate();
}

// Gives one slice per report row: the rounded column 0 amount, labelled by column 3 when the
// dataset has more than three fields. With units shown, the label also gets the amount and column
// 1, so a row "Paper" of 120 with unit "lb" is labelled "Paper 120 lb".
void TUniFDashboard::UniButton2Click() {
  UniChart1.clear();
  if (!UniSPReport.active()) return UniChart1.refresh();
  const bool units = UniCBShowUnits.checked();
  for (int r = 1; r <= UniSPReport.recordCount(); ++r) {
    long long amount = wholeAmount(UniSPReport.rowValue(r, 0));
    std::string label = UniSPReport.fieldCount() > 3 ? UniSPReport.rowValue(r, 3).asString() : std::string();
    if (units) label += " " + std::to_string(amount) + " " + UniSPReport.rowValue(r, 1).asString();
    UniChart1.addSlice(static_cast<double>(amount), label);
  }
  UniChart1.refresh();
}

// Only a newly checked node triggers a refresh. Unchecking just updates the title, and the grid
// keeps its rows until the next refresh.
void TUniFDashboard::UniTreeViewChange(web::TreeNode& node) {
  UniTreeView.setTitle(kLevelTitles[std::min(node.level(), 4)]);
  if (node.checked()) BRefreshDataClick();
}

// The bol column opens a print window for that bill of lading number, and the column at index 3
// offers a drill-down. Every other column is ignored.
void TUniFDashboard::UniHGridReportCellClick(int col) {
  if (!UniSPReport.active() || UniSPReport.isEmpty() || col < 0 || col >= UniSPReport.fieldCount()) return;
  if (data::iequals(UniSPReport.fieldAt(col).name(), "bol")) {
    std::string bol = UniSPReport.fieldAt(col).asString();
    if (bol.empty()) return;
    runScript("window.open(" + web::jsString(web::centralUrl("dummybol_print_new.asp", {{"bolno", bol}})) +
              ", 'BOLPrint', 'width=900,height=900,resizable=yes');");
    return;
  }
  if (col != 3) return;
  // The drill target's id is taken from column 2 of the current record, with null read as 0.
  const int id = UniSPReport.fieldAt(2).isNull() ? 0 : UniSPReport.fieldAt(2).asInteger();
  messageDlg("Would you like to Drill Into " + UniSPReport.fieldAt(3).asString(), [this, id](bool yes) {
    if (!yes) return;
    // The first drill filters by category. The second filters by sub-category and clears the
    // category. At any later depth only the counter grows, and the refresh runs with the filters
    // unchanged.
    ++DisplayLevel;
    if (DisplayLevel == 1) {
      catID = id;
      SubID = 0;
      UniLevelCombo.setText("Category");
    } else if (DisplayLevel == 2) {
      SubID = id;
      catID = 0;
      UniLevelCombo.setText("Sub Category");
    }
    BRefreshDataClick();
  });
}

void TUniFDashboard::UniEMinWeightChange() {
  std::string_view t = data::trimmed(UniEMinWeight.text());
  // Accepts only 1 to 9 digits after trimming, which keeps std::stoi within int range (at most
  // 999999999). " 0050 " is accepted as 50.
  bool ok = !t.empty() && t.size() <= 9;
  for (char c : t) ok = ok && c >= '0' && c <= '9';
  if (!ok) {
    showMessage("Please enter the minimum weight as a whole number.");
    // On bad input the edit is restored to the last accepted value, so the edit and MinVal stay in
    // step. A change never refreshes the report by itself.
    UniEMinWeight.setText(std::to_string(MinVal));
    return;
  }
  MinVal = std::stoi(std::string(t));
}

void TUniFDashboard::UniDBLookupComboBox1CloseUp() {
  // The picked role name is located in the roles query to get its roles_id. The function does
  // nothing if the roles are not loaded or the name is not found.
  if (!UniQueryRoles.active() || UniDBLookupComboBox1.keyValue().empty()) return;
  if (!UniQueryRoles.locate("role_name", data::Value(UniDBLookupComboBox1.keyValue()))) return;
  const int role = UniQueryRoles.field("roles_id").asInteger();
  const int company = UniMainModule().UserRecord.Companyid;
  const std::string today = web::todayIso();
  if (UniCBShowHourly.checked()) {
    UniSPPerformance.close();
    // The one data source is pointed at the hours procedure, and the grid is rebound, so footers
    // and export read the dataset now shown. The other procedure is closed so only one is open.
    UniDSPerformance.dataset = &UniSPHours;
    UniHGProductivity.setDataSource(&UniDSPerformance);
    UniSPHours.close();
    UniSPHours.prepare();
    UniSPHours.paramByName("roles_id").setAsInteger(role);
    // With "Today Only" the hours are for today; otherwise they are for the "To" date alone.
    UniSPHours.paramByName("processdate").setAsString(UniCBTodayOnly.checked() ? today : UniDTPTo.date());
    UniSPHours.paramByName("company_id").setAsInteger(company);
    UniSPHours.execProc();
    SizeColumns(UniHGProductivity, UniSPHours, 0, 120, 120);
  } else {
    UniSPHours.close();
    UniDSPerformance.dataset = &UniSPPerformance;
    UniHGProductivity.setDataSource(&UniDSPerformance);
    UniSPPerformance.close();
    UniSPPerformance.prepare();
    UniSPPerformance.paramByName("company_id").setAsInteger(company);
    UniSPPerformance.paramByName("fromdate").setAsString(UniCBTodayOnly.checked() ? today : UniDTPFrom.date());
    UniSPPerformance.paramByName("todate").setAsString(UniCBTodayOnly.checked() ? today : UniDTPTo.date());
    UniSPPerformance.paramByName("roles_id").setAsInteger(role);
    // The zero-suppression flag is sent as "T" or "F".
    UniSPPerformance.paramByName("supresszero").setAsString(UniCBExcludeZero.checked() ? "T" : "F");
    UniSPPerformance.execProc();
    SizeColumns(UniHGProductivity, UniSPPerformance, 0, 120, 120);
  }
  // SizeColumns marks index 3 and any "bol" column as links, but productivity cells have no click
  // handler, so every link is cleared.
  for (auto& c : UniHGProductivity.columns()) c.link = false;
}

// The grid of the page shown: the productivity grid on "Productivity", the report otherwise.
void TUniFDashboard::ExportActiveGrid() {
  // Both export buttons call this method. If the productivity grid has no dataset, or the chosen
  // dataset is not open, a message is shown instead.
  data::Dataset* ds = UniPageControl1.activePage() == &UniTSProductivity ? UniHGProductivity.dataset() : &UniSPReport;
  if (!ds || !ds->active()) {
    showMessage("There is nothing to export yet: refresh the data first.");
    return;
  }
  session::ExportDataSetToXlsx(session(), *ds, "Performance Data", "PerformanceData.xlsx");
}
