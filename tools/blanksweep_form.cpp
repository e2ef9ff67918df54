/*
 * Presents, read-only, what the wiping stations report, across three tabs that are fed by four
 * stored procedures. All four stored procedures run on the main module's connection. The
 * constructor names the procedures and their parameters, builds the grids and wires the handlers.
 * Each showing then opens the container and wiped-drive lists for the session's company and
 * customer. The job and customer edits change procedure parameters and reopen the lists. FoundJob
 * is the state the filter and the link handlers share: the report buttons are enabled only while
 * it holds a job the lookup confirmed, and the context menu builds its links from the current
 * wiped-drive row.
 */
#include "tools/blanksweep_form.h"

#include <optional>

#include "platform/web/links.h"
#include "session/char_count.h"
#include "session/main_module.h"

namespace {

// Filters look texts up only from this many characters on.
constexpr size_t kLookupChars = 4;

// The job or customer number of a filter text; 0 when empty or no number.
int filterNumber(const std::string& text) {
  // Only values from 1 through 2147483647 (the int maximum) pass, so the cast cannot overflow. For
  // example, "1234" gives 1234, while "-5", "0" and "3000000000" all give 0, which callers treat
  // as no filter.
  const std::optional<long long> n = wholeNumber(text);
  return n && *n > 0 && *n <= 2147483647 ? static_cast<int>(*n) : 0;
}

// The container list and the job lookup call the same procedure and the laptop list a different
// one, but all three get this same parameter set. Here sortby takes up to 50 characters and
// ascdesc one, which is "D" or empty.
void addStatusParams(data::StoredProc& sp, const char* procName) {
  sp.setStoredProcName(procName);
  sp.params().add("company_id", data::FieldType::Integer);
  sp.params().add("respperson_id", data::FieldType::Integer);
  sp.params().add("customer_id", data::FieldType::Integer);
  sp.params().add("jobno", data::FieldType::Integer);
  sp.params().add("sortby", data::FieldType::String, 50);
  sp.params().add("ascdesc", data::FieldType::String, 1);
}

// These colours are shared by the legend labels and the host grid's column titles, so a title's
// colour matches the legend entry of its source.
const web::Color kLegendBlue = web::colors::Blue;
const web::Color kLegendGreen = web::colors::Green;
const web::Color kLegendRed = web::colors::Red;
const web::Color kLegendPurple = web::rgb(128, 0, 128);

}  // namespace

TUniFormBlanksweep& UniFormBlanksweep() { return web::formOf<TUniFormBlanksweep>(); }

TUniFormBlanksweep::TUniFormBlanksweep(web::Session& s)
    : Form(s, "TUniFormBlanksweep"),
      UniSPContainer(&UniMainModule().uniconn),
      UniSPLaptop(&UniMainModule().uniconn),
      UniSPWiped(&UniMainModule().uniconn),
      UniSPJobLookup(&UniMainModule().uniconn) {
  setCaption("Blanksweep Management Console");
  setStayOnTop(true);
  // One console per session: the filters stay in their edits while the session lasts.
  closeAction = web::CloseAction::Hide;
  setLayout(web::Layout::Column);
  setClientSize(1200, 700);

  UniSPContainer.name = "UniSPContainer";
  addStatusParams(UniSPContainer, "UNIGUI_usp_fetch_blanksweep_status");
  UniSPJobLookup.name = "UniSPJobLookup";
  addStatusParams(UniSPJobLookup, "UNIGUI_usp_fetch_blanksweep_status");
  UniSPLaptop.name = "UniSPLaptop";
  addStatusParams(UniSPLaptop, "UNIGUI_usp_fetch_blanksweep_laptop_status;1");
  // This runs before every execution, so the laptop list always carries the session's company,
  // whichever path opened it.
  UniSPLaptop.beforeExecute = [this](data::Dataset&) { UniSPLaptopBeforeExecute(); };
  UniSPWiped.name = "UniSPWiped";
  // The wiped-drive procedure has its own parameters: jobno, a host barcode of up to 20
  // characters, and customer and company.
  UniSPWiped.setStoredProcName("UNIGUI_usp_fetch_hdd_details;1");
  UniSPWiped.params().add("jobno", data::FieldType::Integer);
  UniSPWiped.params().add("host_barcode", data::FieldType::String, 20);
  UniSPWiped.params().add("customer_id", data::FieldType::Integer);
  UniSPWiped.params().add("company_id", data::FieldType::Integer);

  UniPageControlBlanksweep.setFlex(1);
  UniTSContainer.setLayout(web::Layout::Column);
  UniTSHosts.setLayout(web::Layout::Column);
  UniTSWiped.setLayout(web::Layout::Column);
  UniPContainerTop.setLayout(web::Layout::Flow);
  UniEContJobNo.setFieldLabel("Restrict to Job#");
  UniEContJobNo.setEmptyText("Enter Job #");
  UniECurrentCust.setFieldLabel("Current Customer");
  UniECurrentCust.setEmptyText("No Customer Selected");
  // The report buttons start disabled and are enabled only by a successful job lookup in
  // UniEContJobNoChange.
  setJobButtons(false);
  UniPLegend.setLayout(web::Layout::Row);
  UniLProcess.setFontColor(kLegendBlue);
  UniLSettings.setFontColor(kLegendGreen);
  UniLOperator.setFontColor(kLegendRed);
  UniLMethod.setFontColor(kLegendPurple);
  buildGrids();

  UniPageControlBlanksweep.onChange = [this] { UniPageControlBlanksweepChange(); };
  UniEContJobNo.onChange = [this] { UniEContJobNoChange(); };
  UniECurrentCust.onChange = [this] { UniECurrentCustChange(); };
  UniDBGContainer.onTitleClick = [this](int col, const std::string& f) { UniDBGContainerTitleClick(col, f); };
  // Only the right button reaches the handler, which may pop up the certificate menu; other
  // buttons are ignored here.
  UniDBGWiped.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniDBGWipedMouseDown(x, y);
  };
  AllforJob1.onClick = [this] { AllforJob1Click(); };
  hisDrive1.onClick = [this] { hisDrive1Click(); };
  UniBDownload.onClick = [this] { UniBDownloadClick(); };
  UniBJSON.onClick = [this] { UniBJSONClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFormBlanksweep::buildGrids() {
  UniDBGContainer.setDataSource(&UniDSContainer);
  UniDBGContainer.setFlex(1);
  UniDBGContainer.setHint("Click column title to change sort order");
  const std::pair<const char*, const char*> container[] = {
      {"percent_complete", "Wipe Progress"}, {"jobnumber", "Job #"},          {"disk_serial", "Serial #"},
      {"manufacturer", "Manufacturer"},     {"health", "Health"},            {"size", "Size"},
      {"sector_errors", "Bad Sectors"},     {"model", "Model"},              {"wipe_method", "Wipe Method"},
      {"host_serial", "Host Barcode"},      {"created_on", "Added On"},      {"status", "Status"},
      {"logical_sector_size", "logical_sector_size"}};
  // The container grid gets 13 columns, of which column 0 shows the progress as a bar; the
  // title-click handler relies on that column staying first.
  for (const auto& [field, title] : container) UniDBGContainer.addColumn(field, title);
  UniDBGContainer.column(0).progressBar = true;

  // Hosts: titles coloured by where the value comes from (see the legend above the grid).
  struct HostColumn {
    const char* field;
    const char* title;
    const web::Color* colour;
  };
  const HostColumn hosts[] = {
      {"progress", "Wipe Progress", &kLegendBlue},        {"stageData", "Current Stage", &kLegendBlue},
      {"jobnumber", "Job #", &kLegendBlue},               {"host_serial", "Host Serial", &kLegendBlue},
      {"host_type", "Host Type", &kLegendBlue},           {"host_model", "Model", &kLegendBlue},
      {"start_time", "Start", &kLegendBlue},              {"end_time", "Finish", &kLegendBlue},
      {"duration", "Duration", &kLegendBlue},             {"year_of_manufacture", "DOB", &kLegendBlue},
      {"num_of_drives", "# Drives", &kLegendBlue},        {"status", "Status", &kLegendBlue},
      {"fullmemorytest", "Full Mem Test", &kLegendGreen}, {"fullcputest", "Full CPU Test", &kLegendGreen},
      {"datawipe", "Wipe HD", &kLegendGreen},             {"keyboardtest", "Keyboard", &kLegendGreen},
      {"displaytest", "Display", &kLegendGreen},          {"job_unplug", "Job Unplug", &kLegendBlue},
      {"skipwipe", "Do Not  Wipe", &kLegendGreen},        {"leavehost", "Leave in Host", &kLegendGreen},
      {"container", "Container", &kLegendGreen},          {"shred", "Use Shred", &kLegendPurple},
      {"srm_method", "Use SRM", &kLegendPurple},          {"blanksweep_method", "Use Blanksweep", &kLegendPurple},
      {"motherboard", "Motherboard", &kLegendRed},        {"ram_memory", "Memory", &kLegendRed},
      {"processor", "Processor", &kLegendRed},            {"graphic_cards", "GPU Card", &kLegendRed},
      {"sound_card", "Sound Card", &kLegendRed},          {"battery_present", "Battery", &kLegendRed},
      {"wifi_card", "Wifi Card", &kLegendRed},            {"rgb_display_test", "RGB Display", &kLegendRed},
      {"keyboard_test", "Keyboard", &kLegendRed},         {"speaker_test", "Speakers", &kLegendRed}};
  UniDBGridHosts.setDataSource(&UniDSLaptop);
  UniDBGridHosts.setFlex(1);
  for (const HostColumn& h : hosts) {
    web::GridColumn& c = UniDBGridHosts.addColumn(h.field, h.title);
    // The pointer stored in HostColumn is dereferenced here, so the grid keeps its own copy of the
    // colour.
    c.titleColor = *h.colour;
    // Every column from "Full Mem Test" on is a 1 / 0 setting or result.
    c.yesNo = &h >= &hosts[12];
  }
  UniDBGridHosts.column(0).progressBar = true;

  UniDBGWiped.setDataSource(&UniDSWiped);
  UniDBGWiped.setFlex(1);
  // The wiped-drive grid shows row numbers and a check box on each row.
  UniDBGWiped.rowNumbers = true;
  UniDBGWiped.checkBoxSelect = true;
  const std::pair<const char*, const char*> wiped[] = {
      {"serialno", "Serial #"},       {"manufacturer", "Manufacturer"}, {"badsectors", "Bad Sectors"},
      {"wipe_method", "Wipe Method"}, {"host_barcode", "Host Barcode"}, {"addedon", "Wiped On"}};
  for (const auto& [field, title] : wiped) UniDBGWiped.addColumn(field, title);
}

void TUniFormBlanksweep::setJobButtons(bool on) {
  UniBDownload.setEnabled(on);
  UniBJSON.setEnabled(on);
}

void TUniFormBlanksweep::showForCustomer(int customerId, const std::string& companyName) {
  UniECurrentCust.setText(std::to_string(customerId));
  UniLCustName.setCaption("Selected Customer is " + companyName);
  show();
}

// ---------------------------------------------------------------- showing

void TUniFormBlanksweep::UniFormBeforeShow() {
  const TFUserRecord& user = UniMainModule().UserRecord;
  // Database is copied again at every showing, and the link handlers build their tenant URLs from
  // it.
  Database = user.Database;
  UniSPWiped.paramByName("company_id").setAsInteger(user.Companyid);
  UniSPWiped.paramByName("customer_id").setAsInteger(user.CurrentCust);
  UniPageControlBlanksweep.setActivePage(UniTSContainer);
  // Each showing resets the sort to Customer_id descending. The container's jobno parameter, by
  // contrast, is not touched, so a job filter found earlier stays in force.
  SortFieldname = "Customer_id";
  AscDesc = "D";
  UniSPContainer.close();
  UniSPContainer.paramByName("company_id").setAsInteger(user.Companyid);
  UniSPContainer.paramByName("sortby").setAsString(SortFieldname);
  UniSPContainer.paramByName("ascdesc").setAsString("D");
  // The container procedure is closed before its parameters change and opened again afterwards, so
  // the new values take effect. The same close/set/open order is used everywhere a list is
  // refreshed.
  UniSPContainer.open();
  UniSPWiped.close();
  UniSPWiped.open();
}

void TUniFormBlanksweep::UniPageControlBlanksweepChange() {
  // Only a switch to the "Laptop Mode" tab refreshes anything; the other tabs keep whatever their
  // datasets last loaded.
  if (UniPageControlBlanksweep.activePage() != &UniTSSingle) return;
  const TFUserRecord& user = UniMainModule().UserRecord;
  UniSPWiped.close();
  UniSPWiped.paramByName("customer_id").setAsInteger(user.CurrentCust);
  UniSPWiped.open();

  UniSPLaptop.close();
  // The customer comes from the edit text rather than the session, so a text that is not a number
  // (or is fewer than four characters typed into an empty edit) sends 0. The jobno parameter is
  // FoundJob, which is also 0 when no job was found.
  UniSPLaptop.paramByName("customer_id").setAsInteger(filterNumber(UniECurrentCust.text()));
  UniSPLaptop.paramByName("company_id").setAsInteger(user.Companyid);
  UniSPLaptop.paramByName("respperson_id").setAsInteger(0);
  UniSPLaptop.paramByName("jobno").setAsInteger(FoundJob);
  UniSPLaptop.paramByName("ascdesc").setAsString("D");
  UniSPLaptop.paramByName("sortby").setAsString("Customer_id");
  UniSPLaptop.open();
}

void TUniFormBlanksweep::UniSPLaptopBeforeExecute() {
  UniSPLaptop.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
}

// ---------------------------------------------------------------- filters

void TUniFormBlanksweep::UniEContJobNoChange() {
  const std::string& text = UniEContJobNo.text();
  const size_t n = charCount(text);
  // Whatever the text is now, the buttons are on only for a job that was found.
  FoundJob = 0;
  setJobButtons(false);
  // Emptying the edit clears the job filter on both lists. Only the container list reopens now;
  // the wiped list gets the new jobno at its next opening.
  if (n == 0) {
    UniSPWiped.paramByName("jobno").setAsInteger(0);
    UniSPContainer.close();
    UniSPContainer.paramByName("jobno").setAsInteger(0);
    UniSPContainer.open();
    return;
  }
  // For example, while "1234" is typed, "1", "12" and "123" return here and leave the grid on its
  // previous filter; only at the fourth character is job 1234 looked up.
  if (n < kLookupChars) return;
  // Looked up in the company's whole list, not in the list shown (which may be another job's).
  const int job = filterNumber(text);
  if (job == 0) return;
  UniSPJobLookup.close();
  UniSPJobLookup.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPJobLookup.paramByName("jobno").setAsInteger(job);
  UniSPJobLookup.open();
  // The lookup only answers whether any row exists, and it is closed again straight away so no
  // records are held.
  const bool found = UniSPJobLookup.recordCount() > 0;
  UniSPJobLookup.close();
  if (!found) return;
  FoundJob = job;
  setJobButtons(true);
  // The wiped list is not reopened here; its new jobno applies when the laptop tab next opens it.
  UniSPWiped.paramByName("jobno").setAsInteger(job);
  UniSPContainer.close();
  UniSPContainer.paramByName("jobno").setAsInteger(job);
  UniSPContainer.open();
}

void TUniFormBlanksweep::UniECurrentCustChange() {
  const std::string& text = UniECurrentCust.text();
  const size_t n = charCount(text);
  if (n == 0) {
    UniLCustName.setCaption("No Customer Selected");
    return;
  }
  // Texts of one to three characters change nothing, so the caption keeps its previous text.
  if (n < kLookupChars) return;
  data::Table& customers = UniMainModule().UniTableCustomer;
  const int id = filterNumber(text);
  // Moving the customer table makes the customer the session's current one.
  if (id > 0 && customers.active() && customers.locate("Customer_id", data::Value(id))) {
    // Setting this parameter does not reopen the laptop list, and the page-change handler later
    // sets customer_id again from the edit text.
    UniSPLaptop.paramByName("customer_id").setAsInteger(id);
    UniLCustName.setCaption("Selected Customer is " + customers.field("N_COMPANY").asString());
  } else {
    UniSPLaptop.paramByName("customer_id").setAsInteger(0);
    UniLCustName.setCaption("No Customer Selected");
  }
  // Any text of four or more characters makes the caption visible, whether or not the customer was
  // located.
  UniLCustName.setVisible(true);
}

void TUniFormBlanksweep::UniDBGContainerTitleClick(int col, const std::string& fieldName) {
  if (col == 0) return;   // the progress bars are not sorted
  // The direction flips on every click, even when a different column is clicked. For example,
  // after the default "D", clicking "Serial #" sorts it ascending, and clicking "Model" next sorts
  // that descending.
  AscDesc = AscDesc == "D" ? "" : "D";
  SortFieldname = fieldName;
  UniSPContainer.close();
  UniSPContainer.paramByName("sortby").setAsString(SortFieldname);
  UniSPContainer.paramByName("ascdesc").setAsString(AscDesc);
  UniSPContainer.open();
}

// ---------------------------------------------------------------- links

void TUniFormBlanksweep::UniDBGWipedMouseDown(int x, int y) {
  // The menu is offered only while the wiped list is open and has rows, because both of its items
  // read fields of the current row.
  if (UniSPWiped.active() && UniSPWiped.recordCount() > 0) UniPMWiped.popup(x, y);
}

void TUniFormBlanksweep::AllforJob1Click() {
  // Opens the certificate page for every drive of the job of the selected wiped-drive row.
  session().openWindow(web::tenantUrl(Database, "pdfgenerator.asp", {{"jobno", UniSPWiped.field("jobno").asString()}}));
}

void TUniFormBlanksweep::hisDrive1Click() {
  // Opens the certificate for the selected drive alone, identified by its data-wipe id and serial
  // number.
  session().openWindow(web::tenantUrl(Database, "pdfgenerator.asp",
                                      {{"datawipeid", UniSPWiped.field("datawipe_id").asString()},
                                       {"sno", UniSPWiped.field("serialno").asString()}}));
}

void TUniFormBlanksweep::UniBDownloadClick() {
  // This guard repeats the disabled state of the button: with no confirmed job, no report window
  // opens.
  if (FoundJob == 0) return;
  session().openWindow(web::tenantUrl(Database, "unigui_vantrelreport.asp",
                                      {{"jobno", std::to_string(FoundJob)},
                                       {"respid", std::to_string(UniMainModule().UserRecord.RespID)}}));
}

void TUniFormBlanksweep::UniBJSONClick() {
  if (FoundJob == 0) return;
  session().openWindow(web::tenantUrl(Database, "sqljsondata.asp", {{"jobno", std::to_string(FoundJob)}}));
}
