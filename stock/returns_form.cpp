/*
 * Lets a user search sold items, raise an RMA for one of them, edit the notes on an existing RMA
 * and record a returned item as good. The constructor declares every dataset parameter, binds
 * controls to data sources and wires each event to a member handler. UniFormBeforeShow seeds the
 * company and location parameters, the default sort and the date range. The search handlers then
 * run GetSoldItems, and a grid click stores ReturnBarcode and loads the RMA detail through
 * FetchDetail for the approve, notes and receive actions. Sortby, AscDesc and ReturnBarcode are
 * the state the handlers share between events.
 */
#include "stock/returns_form.h"

#include "session/char_count.h"
#include "session/dates.h"
#include "session/main_module.h"

// Returns the session's instance of this form through web::formOf, so handlers reach the same
// object the session shows.
TUniFReturns& UniFReturns() { return web::formOf<TUniFReturns>(); }

// Each dataset runs on the main module's connection. Parameters are declared here by name and
// filled later through paramByName, so any name used there must match a name added below.
TUniFReturns::TUniFReturns(web::Session& s)
    : Form(s, "TUniFReturns"),
      UniSPSold(&UniMainModule().uniconn, "UNIGUI_usp_fetch_sales_data;1"),
      UniQReasons(&UniMainModule().uniconn,
                  "Select Distinct Reason_Return from PURCHASERETURNS where sclocation_id = :sclocation "
                  "and company_id = :companyid order by Reason_Return"),
      UniSPApproveRMA(&UniMainModule().uniconn, "UNIGUI_add_rma;1"),
      UniSPRMADetail(&UniMainModule().uniconn, "UNIGUI_usp_fetch_data_from_rma;1"),
      UniQUpdateNotes(&UniMainModule().uniconn,
                      "Update PURCHASERETURNSTR Set Notes = :notes where PURCHASERETURNSTR_ID = :ReturnID "
                      "and company_id = :companyid"),
      UniSPResult(&UniMainModule().uniconn, "UNIGUI_add_receivereturn") {
  setCaption("Returns / RMA");
  setLayout(web::Layout::Column);
  setClientSize(1150, 640);

  UniSPSold.name = "UniSPSold";
  UniSPSold.params().add("Company_id", data::FieldType::Integer);
  UniSPSold.params().add("item_barcode", data::FieldType::String, 20);
  UniSPSold.params().add("CustomerLastName", data::FieldType::String, 50);
  UniSPSold.params().add("CompanyName", data::FieldType::String, 50);
  UniSPSold.params().add("itemname", data::FieldType::String, 50);
  UniSPSold.params().add("FromDate", data::FieldType::Date);
  UniSPSold.params().add("Todate", data::FieldType::Date);
  UniSPSold.params().add("sortby", data::FieldType::String, 50);
  UniSPSold.params().add("ascdesc", data::FieldType::String, 1);
  UniQReasons.name = "UniQReasons";
  UniSPApproveRMA.name = "UniSPApproveRMA";
  UniSPApproveRMA.params().add("reason", data::FieldType::String, 60);
  UniSPApproveRMA.params().add("item_barcode", data::FieldType::String, 20);
  UniSPApproveRMA.params().add("respperson_id", data::FieldType::Integer);
  // InputOutput, so after execProc UniBApproveClick can read the RMA number the procedure writes
  // back.
  UniSPApproveRMA.params().add("rmano_out", data::FieldType::String, 12, data::ParamDirection::InputOutput);
  UniSPRMADetail.name = "UniSPRMADetail";
  UniSPRMADetail.params().add("rmano", data::FieldType::String, 10);
  UniSPRMADetail.params().add("company_id", data::FieldType::Integer);
  UniQUpdateNotes.name = "UniQUpdateNotes";
  UniSPResult.name = "UniSPResult";
  UniSPResult.params().add("item_barcode", data::FieldType::String, 20);
  UniSPResult.params().add("result", data::FieldType::String, 1);
  UniSPResult.params().add("receiveddate", data::FieldType::String, 10);
  UniSPResult.params().add("company_id", data::FieldType::Integer);

  UniPCReturns.setFlex(1);
  UniTSFind.setLayout(web::Layout::Column);
  UniTSRMA.setLayout(web::Layout::Column);
  UniTSEvaluate.setLayout(web::Layout::Column);
  UniPSearch.setLayout(web::Layout::Flow);
  UniEBarcode.setFieldLabel("Search Barcode");
  UniESearchLast.setFieldLabel("Search Customer Last Name");
  UniESearchCompany.setFieldLabel("Search Company Name");
  UniEItemName.setFieldLabel("Item Name Like");
  UniEItemName.setEmptyText("Wildcard Item Name");
  UniDTPFrom.setFieldLabel("Sold Between Start");
  UniDTPTo.setFieldLabel("Sold Between End");
  UniDTPFrom.dateFormat = "MM/dd/yyyy";
  UniDTPTo.dateFormat = "MM/dd/yyyy";
  // Stays off until a grid row is clicked, because that click is what sets ReturnBarcode.
  UniBReturn.setEnabled(false);
  UniLRMAExists.setFontColor(web::colors::Red);

  UniDBGSold.setDataSource(&UniDSSold);
  UniDBGSold.setFlex(1);
  UniDBGSold.rowNumbers = true;
  UniDBGSold.setHint("Click column title to change sort order");
  // Pairs of result field and column title; their order is the column order, which puts
  // item_barcode at column 0, the column whose title click UniDBGSoldTitleClick ignores.
  const std::pair<const char*, const char*> cols[] = {
      {"item_barcode", "Barcode"},       {"Item_Name", " Item Name"},      {"soldon", "Sold On"},
      {"n_last", "Last Name"},           {"n_company", "Company"},         {"salestr_value", "Sold $"},
      {"respperson_name", "Sold By"},    {"sclocation_name", "Origin"},   {"subcategory_name", "Subcategory"},
      {"itemtemplate_name", "Template"}, {"category_name", "Category"},    {"jobnumber", "Job #"}};
  for (const auto& [field, title] : cols) UniDBGSold.addColumn(field, title);
  // A row whose RMA field reads "Y" is drawn in red.
  UniDBGSold.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
    if (row.text("RMA") == "Y") a.fontColor = web::colors::Red;
  };

  UniPReasons.setVisible(false);
  // The list stays usable while a reason is typed: a row clicked now is the row returned.
  UniPReasons.setModal(false);
  UniPReasons.setCaption("Reason for Return");
  UniPReasons.setLayout(web::Layout::Column);
  UniPReasons.setWidth(420);
  UniDBLCBReason.setListSource(&UniDSReasons, "Reason_Return", "Reason_Return");
  UniDBLCBReason.setFieldLabel("Select Reason OR Add New");

  // Every detail box reads UniDSRMADetail and is read-only. Two boxes share item_barcode and two
  // share rmanumber, so the RMA and evaluate pages show the same record.
  const std::pair<web::DBEdit*, std::pair<const char*, const char*>> boxes[] = {
      {&UniDBERMANo, {"rmanumber", "RMA #"}},         {&UniDBERMADate, {"rmadate", "RMA Date"}},
      {&UniDBELocation, {"sclocation_name", "Location"}}, {&UniDBEReason, {"reason_return", "Reason"}},
      {&UniDBECustomer, {"n_company", "Customer"}},   {&UniDBEAuthBy, {"respperson_name", "Auth By"}},
      {&UniDBEItemName, {"item_name", "Item Name"}},  {&UniDBEBarcode, {"item_barcode", "Barcode"}},
      {&UniDBECategory, {"category_name", "Category"}}, {&UniDBESubcategory, {"subcategory_name", "Subcategory"}},
      {&UniDBETemplate, {"itemtemplate_name", "Template"}}, {&UniDBEEvalBarcode, {"item_barcode", "Barcode"}},
      {&UniDBEEvalRMA, {"rmanumber", "RMA #"}}};
  for (const auto& [box, def] : boxes) {
    box->setDataSource(&UniDSRMADetail, def.first);
    box->setFieldLabel(def.second);
    box->setReadOnly(true);
  }
  UniPDetail.setLayout(web::Layout::Flow);
  UniPDetailButtons.setLayout(web::Layout::Row);
  UniDBNotes.setFieldLabel("Notes");
  UniDBNotes.setWidth(700);
  UniDBNotes.setHeight(140);
  // The RMA page stays disabled until a clicked row carries an RMA number.
  UniTSRMA.setEnabled(false);

  UniEBarcode.onChange = [this] { UniEBarcodeChange(); };
  UniEBarcode.onEnter = [this] { UniEBarcodeEnter(); };
  UniENewReason.setEmptyText("Type a reason");
  UniENewReason.onChange = [this] { UniEBarcodeChange(); };
  UniENewReason.onEnter = [this] { UniEBarcodeEnter(); };
  UniESearchLast.onChange = [this] { UniESearchLastChange(); };
  UniESearchLast.onEnter = [this] { UniESearchLastEnter(); };
  UniESearchCompany.onChange = [this] { UniESearchCompanyChange(); };
  UniESearchCompany.onEnter = [this] { UniESearchCompanyEnter(); };
  UniEItemName.onChange = [this] { UniEItemNameChange(); };
  UniEItemName.onEnter = [this] { UniEItemNameEnter(); };
  UniDTPFrom.onChange = [this] { UniDTPFromChange(); };
  UniDTPTo.onChange = [this] { UniDTPFromChange(); };
  UniDBGSold.onTitleClick = [this](int, const std::string& f) { UniDBGSoldTitleClick(f); };
  UniDBGSold.onCellClick = [this](int) { UniDBGSoldCellClick(); };
  UniBReturn.onClick = [this] { UniBReturnClick(); };
  UniBAbort.onClick = [this] { UniBAbortClick(); };
  UniDBLCBReason.onCloseUp = [this] { UniDBLCBReasonCloseUp(); };
  UniBApprove.onClick = [this] { UniBApproveClick(); };
  UniBSubmit.onClick = [this] { UniBSubmitClick(); };
  UniBGood.onClick = [this] { UniBGoodClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

// Each showing returns to the Find page with sort Item_Name descending and a range from one month
// before today to today. The reasons query is closed before its location and company are set, then
// reopened with those values.
void TUniFReturns::UniFormBeforeShow() {
  const TFUserRecord& user = UniMainModule().UserRecord;
  UniPCReturns.setActivePage(UniTSFind);
  Sortby = "Item_Name";
  AscDesc = "D";
  UniDTPTo.setValue(isoToday());
  UniDTPFrom.setValue(monthBefore(UniDTPTo.date()));
  UniSPSold.paramByName("Company_id").setAsInteger(user.Companyid);
  UniSPRMADetail.paramByName("company_id").setAsInteger(user.Companyid);
  UniQReasons.close();
  UniQReasons.paramByName("sclocation").setAsInteger(user.SClocation);
  UniQReasons.paramByName("companyid").setAsInteger(user.Companyid);
  UniQReasons.open();
  // Setting the pickers is no search: the list waits for the user's first search.
  UniSPSold.close();
}

// Closes and reopens the sales procedure with every current filter. An empty edit goes through as
// an empty string, and the dates go through as the strings date() returns.
void TUniFReturns::GetSoldItems() {
  UniSPSold.close();
  UniSPSold.paramByName("Company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPSold.paramByName("item_barcode").setAsString(UniEBarcode.text());
  UniSPSold.paramByName("CustomerLastName").setAsString(UniESearchLast.text());
  UniSPSold.paramByName("CompanyName").setAsString(UniESearchCompany.text());
  UniSPSold.paramByName("itemname").setAsString(UniEItemName.text());
  UniSPSold.paramByName("FromDate").setAsString(UniDTPFrom.date());
  UniSPSold.paramByName("Todate").setAsString(UniDTPTo.date());
  UniSPSold.paramByName("sortby").setAsString(Sortby);
  UniSPSold.paramByName("ascdesc").setAsString(AscDesc);
  UniSPSold.open();
}

// Searches only once the barcode has more than 6 characters: "1234567" searches, "123456" does
// not.
void TUniFReturns::UniEBarcodeChange() {
  if (charCount(UniEBarcode.text()) > 6) GetSoldItems();
}
// Enter clears the other three text filters but runs no search; the next change or date pick
// searches by this field alone.
void TUniFReturns::UniEBarcodeEnter() {
  UniESearchLast.setText("");
  UniESearchCompany.setText("");
  UniEItemName.setText("");
}
// More than 4 characters is required, so the fifth letter of a last name starts the search.
void TUniFReturns::UniESearchLastChange() {
  if (charCount(UniESearchLast.text()) > 4) GetSoldItems();
}
void TUniFReturns::UniESearchLastEnter() {
  UniEBarcode.setText("");
  UniESearchCompany.setText("");
  UniEItemName.setText("");
}
// Searches from the fourth character of a company name.
void TUniFReturns::UniESearchCompanyChange() {
  if (charCount(UniESearchCompany.text()) > 3) GetSoldItems();
}
void TUniFReturns::UniESearchCompanyEnter() {
  UniEBarcode.setText("");
  UniESearchLast.setText("");
  UniEItemName.setText("");
}
// Searches from the fourth character of an item name.
void TUniFReturns::UniEItemNameChange() {
  if (charCount(UniEItemName.text()) > 3) GetSoldItems();
}
void TUniFReturns::UniEItemNameEnter() {
  UniEBarcode.setText("");
  UniESearchLast.setText("");
  UniESearchCompany.setText("");
}
// Both pickers use this handler, so any date change searches at once with no length threshold.
void TUniFReturns::UniDTPFromChange() { GetSoldItems(); }

// AscDesc flips between "D" and "", so the first title click after showing sorts ascending.
// Choosing a different column also flips the direction instead of resetting it. The sorting itself
// is left to the procedure through sortby and ascdesc.
void TUniFReturns::UniDBGSoldTitleClick(const std::string& fieldName) {
  if (UniDBGSold.columns().empty() || data::iequals(fieldName, UniDBGSold.column(0).fieldName)) return;
  AscDesc = AscDesc == "D" ? "" : "D";
  Sortby = fieldName;
  GetSoldItems();
}

// Requeries the RMA detail and then refreshes the notes memo, so the memo always matches the
// stored record; cell clicks and note saves both use it.
void TUniFReturns::FetchDetail(const std::string& rmaNo) {
  UniSPRMADetail.close();
  UniSPRMADetail.paramByName("rmano").setAsString(rmaNo);
  UniSPRMADetail.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPRMADetail.open();
  ShowNotes();
}

// Leaves the memo empty when the detail dataset is closed or has no row.
void TUniFReturns::ShowNotes() {
  UniDBNotes.setText(UniSPRMADetail.active() && !UniSPRMADetail.isEmpty()
                         ? UniSPRMADetail.field("notes").asString()
                         : std::string());
}

// Reads the current row of the sales results. A non-empty RMANo loads that RMA and enables its
// page; otherwise the detail is closed and the memo cleared so no stale record remains.
void TUniFReturns::UniDBGSoldCellClick() {
  if (!UniSPSold.active() || UniSPSold.isEmpty()) return;
  UniBReturn.setEnabled(true);
  ReturnBarcode = UniSPSold.field("item_barcode").asString();
  const std::string rmaNo = UniSPSold.field("RMANo").asString();
  if (!rmaNo.empty()) {
    FetchDetail(rmaNo);
    UniTSRMA.setEnabled(true);
    UniBGood.setEnabled(true);
  } else {
    UniTSRMA.setEnabled(false);
    UniSPRMADetail.close();
    ShowNotes();
  }
}

// Shows the reason panel in front; Approve or Abort hide it again.
void TUniFReturns::UniBReturnClick() {
  UniPReasons.setVisible(true);
  UniPReasons.bringToFront();
}

void TUniFReturns::UniBAbortClick() { UniPReasons.setVisible(false); }

// Copies the picked reason into UniENewReason, the text Approve sends; without a pick, whatever
// was typed there goes as a new reason.
void TUniFReturns::UniDBLCBReasonCloseUp() {
  if (!UniQReasons.active() || UniQReasons.isEmpty()) return;
  UniENewReason.setText(UniQReasons.field("Reason_Return").asString());
  UniLReason.setCaption("Reason Selected");
}

// Sends the reason text, the barcode stored by the last grid click and the current user's RespID.
// The message shows the number returned in rmano_out, and the search then reruns so the grid
// reflects the new RMA.
void TUniFReturns::UniBApproveClick() {
  UniSPApproveRMA.paramByName("reason").setAsString(UniENewReason.text());
  UniSPApproveRMA.paramByName("item_barcode").setAsString(ReturnBarcode);
  UniSPApproveRMA.paramByName("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
  UniSPApproveRMA.execProc();
  showMessage("RMA reference " + UniSPApproveRMA.paramByName("rmano_out").asString() +
              " Successfully created for Barcode " + ReturnBarcode);
  UniPReasons.setVisible(false);
  // The list stays usable while a reason is typed: a row clicked now is the row returned.
  UniPReasons.setModal(false);
  GetSoldItems();
}

// The RMA number is read before the update because FetchDetail closes the detail dataset. The
// notes are written to the record whose PURCHASERETURNSTR_id the current detail row holds, then
// the detail is reloaded to show what was saved.
void TUniFReturns::UniBSubmitClick() {
  if (!UniSPRMADetail.active() || UniSPRMADetail.isEmpty()) return;
  const std::string rmaNo = UniSPRMADetail.field("rmanumber").asString();
  UniQUpdateNotes.paramByName("notes").setAsString(UniDBNotes.text());
  UniQUpdateNotes.paramByName("ReturnID").setValue(UniSPRMADetail.field("PURCHASERETURNSTR_id").value());
  UniQUpdateNotes.paramByName("companyid").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniQUpdateNotes.execute();
  FetchDetail(rmaNo);
  showMessage("Notes Successfully Updated");
}

// Marks the item with result "G" and today's date, using the barcode from the loaded RMA detail
// rather than ReturnBarcode.
void TUniFReturns::UniBGoodClick() {
  if (!UniSPRMADetail.active() || UniSPRMADetail.isEmpty()) return;
  UniSPResult.paramByName("item_barcode").setAsString(UniSPRMADetail.field("item_barcode").asString());
  UniSPResult.paramByName("result").setAsString("G");
  UniSPResult.paramByName("receiveddate").setAsString(isoToday());
  UniSPResult.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPResult.execProc();
  // Received once: the button stays off until another RMA is shown.
  UniBGood.setEnabled(false);
  showMessage("Item Taken Back Into Stock");
}
