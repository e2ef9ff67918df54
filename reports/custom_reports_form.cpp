/*
 * Shows the company's custom report definitions as a tree of reports, each with its fields as
 * child nodes. Staff add, remove and reorder those fields through the form's queries and stored
 * procedures, then pick filters and open the report page built by RunReportUrl. Before the form
 * shows, the tree is built and the location, employee and group lookups are opened. Selecting a
 * node stores its id in NodeTag, which every later field action reads. Each change calls BuildTree
 * to reload everything. Each query and procedure is bound to the signed-in user's company id taken
 * from rec().
 */
#include "reports/custom_reports_form.h"

#include <chrono>
#include <cstdio>

#include "platform/data/value.h"
#include "platform/web/links.h"
#include "session/char_count.h"
#include "session/main_module.h"

TUniFCustom& UniFCustom() { return web::formOf<TUniFCustom>(); }

namespace {
// Read on every call, so each query binds the current user's company and location at the moment it
// runs.
const TFUserRecord& rec() { return UniMainModule().UserRecord; }

// "YYYY-MM-DD" n months before a valid "YYYY-MM-DD" (the day kept where the month has it, else
// the month's last day).
std::string monthsBefore(const std::string& iso, int n) {
  using namespace std::chrono;
  // The parts are taken at fixed offsets (0-3, 5-6, 8-9), so the input must be exactly
  // "YYYY-MM-DD". std::stoi and std::stoul throw on text without digits.
  const year_month_day d{year(std::stoi(iso.substr(0, 4))), month(std::stoul(iso.substr(5, 2))),
                         day(std::stoul(iso.substr(8, 2)))};
  year_month_day r = d - months(n);
  // Subtracting months keeps the day, which may not exist: "2024-03-31" minus 1 gives 2024-02-31,
  // which is not ok, so it becomes 2024-02-29.
  if (!r.ok()) r = r.year() / r.month() / last;
  char buf[16];
  // Ten characters plus the terminator fit in the 16-byte buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(r.year()), static_cast<unsigned>(r.month()),
                static_cast<unsigned>(r.day()));
  return buf;
}
}  // namespace

TUniFCustom::TUniFCustom(web::Session& s)
    : Form(s, "TUniFCustom"),
      UniQReportList(&UniMainModule().uniconn),
      UniQFields(&UniMainModule().uniconn),
      UniQDeleteField(&UniMainModule().uniconn),
      UniQSortOrder(&UniMainModule().uniconn),
      UniQLocation(&UniMainModule().uniconn),
      UniQCurrentLoc(&UniMainModule().uniconn),
      UniQRespperson(&UniMainModule().uniconn),
      UniQueryGroups(&UniMainModule().uniconn),
      UniSPAddFields(&UniMainModule().uniconn, "UNIGUI_usp_fetch_custom_report_unused_columns"),
      UniSPAddField(&UniMainModule().uniconn, "UNIGUI_add_report_detail"),
      UniSPSortOrder(&UniMainModule().uniconn, "UNIGUI_usp_update_customreport_sort_order;1"),
      UniSPLookupCustomer(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_for_company;1") {
  setCaption("Custom Reports");
  setClientSize(1100, 640);
  setLayout(web::Layout::Row);
  // Each of the four procedures is prepared once here. Later calls only set parameters and
  // execute.
  for (auto* sp : {&UniSPAddFields, &UniSPAddField, &UniSPSortOrder, &UniSPLookupCustomer}) sp->prepare();
  UniSPAddFields.readOnly = UniSPLookupCustomer.readOnly = true;

  UniQReportList.setSql("Select * from customreport_header where company_id = :compid order by customreport_header_id");
  // The fields of the current report; the company keeps another tenant's rows out whatever the
  // master holds.
  UniQFields.setSql(
      "Select * from customreport_detail where customreport_header_id = :customreport_header_id "
      "and company_id = :company_id order by sort_order, customreport_detail_id");
  // Master-detail link: the detail query's customreport_header_id parameter follows the report
  // list's current row. BuildTree's nested loop depends on this to get only that report's fields.
  UniQFields.setMaster(&UniQReportList, "customreport_header_id", "customreport_header_id");
  UniQDeleteField.setSql(
      "Delete from customreport_detail where customreport_detail_id = :FieldRef and company_id = :company_id");
  UniQSortOrder.setSql(
      "Select Sort_order from customreport_detail where\n"
      "customreport_detail_ID = :reportid and company_id = :company_id");
  // Both lookups list the same locations. One feeds the origin filter and the other the
  // current-location filter.
  for (auto* q : {&UniQLocation, &UniQCurrentLoc})
    q->setSql("Select SCLocation_id, SClocation_name, company_id from SClocation where\nCompany_id = :compid order by SClocation_name");
  UniQRespperson.setSql(
      "Select Respperson_name, respperson_id, Company_id from respperson\n"
      "Where Company_id = :compid AND EMP_ID = 'Active' order by Respperson_name");
  UniQueryGroups.setSql(
      "Select custgroup_name, Custgroup_id, SCLocation_id from Custgroup\n"
      "Where sclocation_id = :sclocation and company_id = :company_id order by custgroup_name");
  for (auto* q : {&UniQReportList, &UniQFields, &UniQSortOrder, &UniQLocation, &UniQCurrentLoc, &UniQRespperson,
                  &UniQueryGroups})
    q->readOnly = true;

  // ---- the tree of reports
  UniPLeft.setLayout(web::Layout::Column);
  UniPLeft.setWidth(360);
  UniEName.setReadOnly(true);
  UniETag.setReadOnly(true);
  UniTVReports.setTitle("Available Custom Reports");
  UniTVReports.checkBoxes = false;
  UniTVReports.setHeight(480);
  UniTVReports.onChange = [this](web::TreeNode& n) { NodeSelected(n); };
  UniTVReports.onExpand = [this](web::TreeNode&) { UniTVReports.setTitle("Selected Fields"); };
  UniTVReports.onCollapse = [this](web::TreeNode&) { UniTVReports.setTitle("Available Reports"); };
  // A right click opens the report menu at the pointer. Which items are enabled depends on the
  // last node passed to NodeSelected.
  UniTVReports.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPMReports.popup(x, y);
  };
  // Both stay disabled until a report node is selected.
  AddField1.setEnabled(false);
  AddReport1.setEnabled(false);
  AddField1.onClick = [this] { AddFieldClick(); };
  RemoveField1.onClick = [this] { RemoveFieldClick(); };
  MovetoPosition1.onClick = [this] { MoveToPositionClick(); };

  UniPAddFields.setModal(false);
  UniPAddFields.setWidth(300);
  UniDBGAddFields.setDataSource(&UniDSAddFields);
  UniDBGAddFields.addColumn("name", "Available Fields").readOnly = true;
  UniDBGAddFields.setHeight(360);
  // Double-clicking a row adds that field to the selected report.
  UniDBGAddFields.onDblClick = [this] { AddFieldChosen(); };

  // ---- the filters
  UniTabRun.setLayout(web::Layout::Column);
  UniDBLCBReport.setFieldLabel("Report to Run");
  UniDBLCBReport.setListSource(&UniDSReportList, "customreport_header_id", "custom_report_name");
  UniECustomer.setFieldLabel("Customer");
  UniECustomer.setEmptyText("Start Typing to Search");
  UniECustomer.onChange = [this] { SearchCustomers(); };
  UniPCustomers.setModal(false);
  UniDBGCustomers.setDataSource(&UniDSLookupCustomer);
  UniDBGCustomers.addColumn("CustomerName", "Customer Name").readOnly = true;
  UniDBGCustomers.addColumn("sclocation_name", "Origin Location").readOnly = true;
  UniDBGCustomers.onDblClick = [this] { CustomerChosen(); };
  UniDBLCBOrigin.setFieldLabel("Origin Location");
  UniDBLCBOrigin.setListSource(&UniDSLocation, "SCLocation_id", "SClocation_name");
  // Picking an origin clears any chosen customer, since CustID is set together with the customer's
  // own origin in CustomerChosen. A key that is not a whole number leaves FromLoc at 0, meaning no
  // origin filter.
  UniDBLCBOrigin.onCloseUp = [this] {
    UniEOrigin.setText(UniDBLCBOrigin.text());
    FromLoc = data::wholeNumber(UniDBLCBOrigin.keyValue()).value_or(0);
    UniECustomer.setText("");
    CustID = 0;
  };
  // Hidden until a customer is chosen. It then shows that customer's origin location.
  UniEOrigin.setVisible(false);
  UniEOrigin.setReadOnly(true);
  UniEOrigin.onChange = [this] { SearchCustomers(); };
  UniDBLCBCurrent.setFieldLabel("Current Location");
  UniDBLCBCurrent.setListSource(&UniDSCurrentLoc, "SCLocation_id", "SClocation_name");
  UniDBLCBCurrent.onCloseUp = [this] {
    CurrentLoc = static_cast<int>(data::wholeNumber(UniDBLCBCurrent.keyValue()).value_or(0));
  };
  UniDBLCBEmployee.setFieldLabel("Employee");
  UniDBLCBEmployee.setListSource(&UniDSRespperson, "respperson_id", "Respperson_name");
  UniDBLCBGroup.setFieldLabel("Customer Group");
  UniDBLCBGroup.setListSource(&UniDSGroups, "Custgroup_id", "custgroup_name");
  UniEJobno.setFieldLabel("Job #");
  UniEJobno.setText("");
  UniEJobno.onChange = [this] { SearchCustomers(); };
  UniDTPFrom.setFieldLabel("Show From");
  UniDTPTo.setFieldLabel("Show To");
  for (auto* p : {&UniDTPFrom, &UniDTPTo}) p->dateFormat = "MM/dd/yyyy";
  UniCBRange.setFieldLabel("Date Range For");
  UniCBRange.setItems({"Stock Added On", "Job Date"});
  // Index 0 is sent to the report as range "S" and index 1 as "E".
  UniCBRange.setItemIndex(0);
  UniBRun.onClick = [this] { session().openWindow(RunReportUrl()); };

  // Groups are limited to the user's own location as well as the company.
  onBeforeShow = [this] {
    BuildTree();
    const auto& r = rec();
    for (auto* q : {&UniQLocation, &UniQCurrentLoc, &UniQRespperson}) {
      q->close();
      q->paramByName("compid").setAsInteger(r.Companyid);
      q->open();
    }
    UniQueryGroups.close();
    UniQueryGroups.paramByName("sclocation").setAsInteger(r.SClocation);
    UniQueryGroups.paramByName("company_id").setAsInteger(r.Companyid);
    UniQueryGroups.open();
  };
}

// Clears the selection edits but not NodeTag. The tree is rebuilt with no node selected.
void TUniFCustom::BuildTree() {
  UniEName.setText("");
  UniETag.setText("");
  UniTVReports.clear();
  UniQReportList.close();
  UniQReportList.paramByName("compid").setAsInteger(rec().Companyid);
  UniQReportList.open();
  UniQFields.close();
  // Only the company is set by hand here; the header id comes from the master row as the outer
  // loop moves.
  UniQFields.paramByName("company_id").setAsInteger(rec().Companyid);
  UniQFields.open();
  // Report nodes are tagged with customreport_header_id and field nodes with
  // customreport_detail_id. NodeSelected copies that tag into NodeTag.
  for (UniQReportList.first(); !UniQReportList.eof(); UniQReportList.next()) {
    auto& report = UniTVReports.add(nullptr, UniQReportList.field("custom_report_name").asString(),
                                    UniQReportList.field("customreport_header_id").asLargeInt());
    for (UniQFields.first(); !UniQFields.eof(); UniQFields.next())
      UniTVReports.add(&report, UniQFields.field("fieldname").asString(),
                       UniQFields.field("customreport_detail_id").asLargeInt());
  }
  // Leaves the report list on its first row, which the "Report to Run" box reads through
  // UniDSReportList.
  UniQReportList.first();
  // Every rebuild resets the range to one month ending today, e.g. 2024-05-15 gives From
  // 2024-04-15.
  UniDTPTo.setNow();
  UniDTPFrom.setValue(monthsBefore(UniDTPTo.date(), 1));
}

// Level 0 nodes are reports and deeper ones are fields. Field nodes enable only Move and Remove;
// report nodes enable only Add Field and Add Report.
void TUniFCustom::NodeSelected(web::TreeNode& node) {
  const bool field = node.level() > 0;
  AddReport1.setEnabled(!field);
  AddField1.setEnabled(!field);
  MovetoPosition1.setEnabled(field);
  RemoveField1.setEnabled(field);
  UniEName.setText(node.text());
  UniETag.setText(std::to_string(node.tag));
  NodeTag = node.tag;
  if (field) {
    UniQSortOrder.close();
    UniQSortOrder.paramByName("reportid").setAsInteger(node.tag);
    UniQSortOrder.paramByName("company_id").setAsInteger(rec().Companyid);
    UniQSortOrder.open();
    // A field with no matching row, e.g. one just removed, gets sort order 0.
    CurrentSortOrder = UniQSortOrder.isEmpty() ? 0 : UniQSortOrder.field("Sort_order").asInteger();
  }
}

// Lists the columns the selected report does not yet use. NodeTag is a header id here because Add
// Field is enabled only for report nodes.
void TUniFCustom::AddFieldClick() {
  UniSPAddFields.close();
  UniSPAddFields.paramByName("customreport_id").setAsInteger(NodeTag);
  UniSPAddFields.paramByName("company_id").setAsInteger(rec().Companyid);
  UniSPAddFields.execProc();
  UniPAddFields.popup();
}

void TUniFCustom::AddFieldChosen() {
  // Guards a double-click on an empty or unopened list. The field added is the grid's current row.
  if (!UniSPAddFields.active() || UniSPAddFields.isEmpty()) return;
  UniSPAddField.paramByName("customreport_header_id").setAsInteger(NodeTag);
  UniSPAddField.paramByName("fieldname").setAsString(UniSPAddFields.field("name").asString());
  UniSPAddField.paramByName("company_id").setAsInteger(rec().Companyid);
  UniSPAddField.execProc();
  UniPAddFields.hide();
  BuildTree();
}

void TUniFCustom::RemoveFieldClick() {
  // NodeTag is a detail id here because Remove Field is enabled only for field nodes.
  UniQDeleteField.paramByName("FieldRef").setAsInteger(NodeTag);
  UniQDeleteField.paramByName("company_id").setAsInteger(rec().Companyid);
  UniQDeleteField.execute();
  BuildTree();
}

void TUniFCustom::MoveToPositionClick() {
  // Captured now so the answer applies to the field selected when the prompt opened, even if the
  // selection changes before the reply.
  const int64_t field = NodeTag;
  prompt("Custom Reports", "Change Current Sort Position:", std::to_string(CurrentSortOrder),
         [this, field](bool ok, const std::string& answer) {
           if (!ok) {
             showMessage("Cancelled.");
             return;
           }
           const auto n = data::wholeNumber(answer);
           // Text that is not a whole number, and values above 1,000,000, are rejected without
           // calling the procedure.
           if (!n || *n > 1000000) {
             showMessage("Please enter a valid number.");
             return;
           }
           UniSPSortOrder.paramByName("customreport_detail_id").setAsInteger(field);
           UniSPSortOrder.paramByName("newsortorder").setAsInteger(static_cast<int>(*n));
           UniSPSortOrder.paramByName("company_id").setAsInteger(rec().Companyid);
           UniSPSortOrder.execProc();
           // The message repeats the answer as typed, not the parsed number.
           showMessage("New Sort Order Position is " + answer);
           CurrentSortOrder = static_cast<int>(*n);
           BuildTree();
         });
}

// Also triggered by the origin and job number edits, but it always searches with the customer
// edit's text.
void TUniFCustom::SearchCustomers() {
  const std::string text = UniECustomer.text();
  // Needs more than three characters as charCount counts them, so "Smi" does nothing and "Smit"
  // searches.
  if (charCount(text) <= 3) return;
  UniSPLookupCustomer.close();
  UniSPLookupCustomer.paramByName("company_id").setAsInteger(rec().Companyid);
  UniSPLookupCustomer.paramByName("inputvalue").setAsString(text);
  UniSPLookupCustomer.execProc();
  UniPCustomers.popup();
  const std::string wanted = data::lower(text);
  // Leaves the cursor on the first customer whose name starts with the typed text, ignoring case.
  // For "smit" it stops on "Smith Ltd". When no name matches, it returns to the first row.
  for (UniSPLookupCustomer.first(); !UniSPLookupCustomer.eof(); UniSPLookupCustomer.next())
    if (data::lower(UniSPLookupCustomer.field("CustomerName").asString()).rfind(wanted, 0) == 0) return;
  UniSPLookupCustomer.first();
}

void TUniFCustom::CustomerChosen() {
  if (!UniSPLookupCustomer.active() || UniSPLookupCustomer.isEmpty()) return;
  UniECustomer.onChange = nullptr;   // the chosen name is no new search
  UniECustomer.setText(UniSPLookupCustomer.field("CustomerName").asString());
  UniECustomer.onChange = [this] { SearchCustomers(); };
  // CustID and FromLoc come from the grid's current row. A null origin gives 0, meaning no origin
  // filter.
  CustID = UniSPLookupCustomer.field("CUSTOMER_ID").asInteger();
  FromLoc = UniSPLookupCustomer.field("sclocation_id").isNull() ? 0 : UniSPLookupCustomer.field("sclocation_id").asInteger();
  // Handlers are detached while text is set, so filling the edits starts no new search.
  UniEOrigin.onChange = nullptr;
  UniEOrigin.setText(UniSPLookupCustomer.field("sclocation_name").asString());
  UniEOrigin.onChange = [this] { SearchCustomers(); };
  UniEOrigin.setVisible(true);
  UniPCustomers.hide();
}

std::string TUniFCustom::RunReportUrl() const {
  const auto& r = rec();
  // Ids of 0, meaning none chosen, are sent as empty parameters rather than "0".
  auto idOrEmpty = [](int v) { return v == 0 ? std::string() : std::to_string(v); };
  // Filters left blank on the form and the fixed empty and "F" values are still sent, so every
  // parameter appears in the URL. The user's company, restricted-item access, location and
  // responsible person come from the user record, not from the form.
  return web::centralUrl("customitemreportrpt_qr.asp",
                         {{"fromdate", UniDTPFrom.date()},
                          {"todate", UniDTPTo.date()},
                          {"respperson", UniDBLCBEmployee.keyValue()},
                          {"orgloc", idOrEmpty(FromLoc)},
                          {"stloc", idOrEmpty(CurrentLoc)},
                          {"custid", idOrEmpty(CustID)},
                          {"fid", UniDBLCBReport.keyValue()},
                          {"jobno", UniEJobno.text()},
                          {"custorderno", ""},
                          {"itembarcode", ""},
                          {"range", UniCBRange.itemIndex() == 1 ? "E" : "S"},
                          {"closed", UniCBClosed.checked() ? "T" : "F"},
                          {"state", ""},
                          {"included", "F"},
                          {"covered", "F"},
                          {"cgname", UniDBLCBGroup.text()},
                          {"cid", std::to_string(r.Companyid)},
                          {"invaccess", r.RestrictedItem},
                          {"userloc", std::to_string(r.SClocation)},
                          {"respid", std::to_string(r.RespID)}});
}
