// Maintain Stock: the actions on ticked rows (sell, scrap, assign, compound, process, store,
// add to an existing compound), the row menu, the job clock and the register export.
//
// Each bulk action stages its rows in one transaction: either every ticked row is staged or, when
// one is refused, none is, and the message says which row stopped it.
#include "session/export_xlsx.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/audit_item_form.h"
#include "stock/compound_items_form.h"
#include "stock/compounded_items_form.h"
#include "stock/contained_items_form.h"
#include "stock/item_properties_form.h"
#include "stock/job_clock.h"
#include "stock/job_instructions_form.h"
#include "stock/move_stock_form.h"
#include "stock/process_stock_form.h"
#include "stock/sell_stock_form.h"
#include "stock/ticked_rows.h"
#include "stock/waste_items_form.h"
#include "templates/template_form.h"
#include "templates/vault_form.h"
#include "tools/carbon_form.h"

namespace {

using data::FieldType;

constexpr const char* kClockIn = "Clock in to Selected Job";
constexpr const char* kClockOut = "Clock out from Selected Job";

// Each tuple gives a parameter's name, type and size; integer and date parameters pass 0 as the
// size.
void addParams(data::StoredProc& sp, const char* name, const char* proc,
               std::initializer_list<std::tuple<const char*, FieldType, int>> params) {
  sp.name = name;
  sp.setStoredProcName(proc);
  for (const auto& [n, t, size] : params) sp.params().add(n, t, size);
}

// Compounded Items lists the members of the compound the session record's barcode names.
void ShowCompoundedItems(const std::string& barcode) {
  UniMainModule().UpdateCurrentBarcode(barcode);
  UniFCompoundedItems().showModal();
}

}  // namespace

// Wires every stored procedure and query of the actions to the session's single connection, builds
// the mismatched-serials grid and sets up the buttons, floating panels and row-menu handlers;
// nothing here runs a procedure or opens a query.
void TUniFormProcessStock::BuildActions() {
  auto* conn = &UniMainModule().uniconn;
  const auto S = FieldType::String, I = FieldType::Integer;
  addParams(UniSPSendToSales, "UniSPSendToSales", "UNIGUI_add_temp_sales;1",
            {{"item_barcode", S, 20}, {"guid", S, 40}, {"respperson_id", I, 0}, {"addsimpleitems", S, 1}});
  addParams(UniSPScrapItem, "UniSPScrapItem", "UNIGUI_scrap_item",
            {{"item_barcode", S, 20}, {"scrappedon", S, 10}, {"respperson_id", I, 0}, {"company_id", I, 0}});
  addParams(UniSPAssign, "UniSPAssign", "UNIGUI_add_itemids", {{"item_id", I, 0}, {"guid", S, 40}, {"company_id", I, 0}});
  addParams(UniSPAddCompound, "UniSPAddCompound", "UNIGUI_add_temp_compounditem",
            {{"item_barcode", S, 20}, {"guid", S, 40}, {"company_id", I, 0}});
  addParams(UniSPProcesses, "UniSPProcesses", "UNIGUI_process_name", {{"item_barcode", S, 20}, {"company_id", I, 0}});
  addParams(UniSPSendToProcess, "UniSPSendToProcess", "UNIGUI_add_sendtoprocess_item;1",
            {{"item_barcode", S, 20}, {"process_id", I, 0}, {"company_id", I, 0}});
  addParams(UniSPSendToWix, "UniSPSendToWix", "UNiGUI_add_itemidsforbsales",
            {{"guid", S, 40}, {"item_barcode", S, 20}, {"company_id", I, 0}});
  addParams(UniSPAddToCompound, "UniSPAddToCompound", "UNIGUI_add_to_compound_existing",
            {{"item_barcode", S, 20}, {"guid", S, 40}, {"company_id", I, 0}});
  // itemcnt is added after the helper because it is input-output: it is reset to 0 before the call
  // and read back for the message once the procedure has run.
  UniSPAddToCompound.params().add("itemcnt", I, 0, data::ParamDirection::InputOutput);
  addParams(UniSPDismantle, "UniSPDismantle", "UNIGUI_usp_itemdismantle", {{"item_barcode", S, 20}, {"company_id", I, 0}});
  addParams(UniSPDeleteItem, "UniSPDeleteItem", "UNIGUI_delete_item",
            {{"item_barcode", S, 20}, {"respperson_id", I, 0}, {"company_id", I, 0}});
  addParams(UniSPClockinout, "UniSPClockinout", "UNIGUI_Job_Checkin;1",
            {{"respperson_id", I, 0}, {"work_date", FieldType::DateTime, 0}, {"jobno", I, 0}, {"roles_id", I, 0},
             {"closeall", S, 1}});
  // errormess is input-output: the clock procedure writes its answer into it, and the click
  // handler shows that text.
  UniSPClockinout.params().add("errormess", S, 100, data::ParamDirection::InputOutput);
  // Every dataset in this list must share the main connection, so that bulk staging runs inside
  // the transaction that ForEachTickedRow opens on that same connection.
  for (data::Dataset* ds : std::initializer_list<data::Dataset*>{
           &UniSPSendToSales, &UniSPScrapItem, &UniSPAssign, &UniSPAddCompound, &UniSPProcesses, &UniSPSendToProcess,
           &UniSPSendToWix, &UniSPAddToCompound, &UniSPDismantle, &UniSPDeleteItem, &UniSPClockinout, &UniQCheckClock})
    ds->setConnection(conn);
  addParams(UniSPSpecial, "UniSPSpecial", "UNIGUI_usp_fetch_spinstruction", {{"jobno", I, 0}, {"company_id", I, 0}});
  // db carries the tenant's companion host, which the label page lives on.
  addParams(UniSPBarcode, "UniSPBarcode", "UNIGUI_usp_fetch_item_details_for_bcprinting;1",
            {{"db", S, 100}, {"item_barcode", S, 20}, {"company_id", I, 0}});
  // url_out comes back from the label procedure and is opened as given, so it is sized for a full
  // web address of up to 500 characters.
  UniSPBarcode.params().add("url_out", S, 500, data::ParamDirection::InputOutput);
  addParams(UniSPMismatch, "UniSPMismatch", "UNIGUI_usp_fetch_mismatchsno;1", {{"company_id", I, 0}, {"respperson_id", I, 0}});
  addParams(UniSPUpdateMismatch, "UniSPUpdateMismatch", "UNIGUI_update_mismatch_sno;1",
            {{"item_barcode", S, 20}, {"company_id", I, 0}});
  UniSPMismatch.setConnection(conn);
  UniSPUpdateMismatch.setConnection(conn);
  UniPSerial.setModal(false);
  UniDBGSerials.setDataSource(&UniDSMismatch);
  UniDBGSerials.checkBoxSelect = true;
  UniDBGSerials.addColumn("item_barcode", "Item Barcode");
  UniDBGSerials.addColumn("snoinzorv", "Serial in ZORV");
  UniDBGSerials.addColumn("snoinvoidmark", "Serial in Voidmark");
  // Rows whose compounded field is "Y" are drawn in blue and all other rows in black, so serials
  // that belong to a compound stand out.
  UniDBGSerials.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
    a.fontColor = row.text("compounded") == "Y" ? web::rgb(0, 0, 255) : web::rgb(0, 0, 0);
  };
  UniDBGSerials.onDblClick = [this] { UniDBGSerialsDblClick(); };
  UniBUpdateSerials.onClick = [this] { UniBUpdateSerialsClick(); };
  UniBCloseSerials.onClick = [this] { UniPSerial.setVisible(false); };
  UniQFavourites.name = "UniQFavourites";
  UniQFavourites.setSql("select template_vault_id,v.itemtemplate_id,itemtemplate_name,v.respperson_id from template_vault v,itemtemplate t\n"
                        "where v.itemtemplate_id = t.itemtemplate_id and v.respperson_id = :resperson");
  for (data::Dataset* ds : std::initializer_list<data::Dataset*>{&UniSPSpecial, &UniSPBarcode, &UniQFavourites})
    ds->setConnection(conn);
  UniQCheckClock.name = "UniQCheckClock";
  PrepareClockCheck(UniQCheckClock);

  // ---- buttons and their panels
  UniPButtons.setLayout(web::Layout::Flow);
  UniBSellStock.onClick = [this] { UniBSellStockClick(); };
  // Scrapping happens in two steps: this handler only presets today's date and shows the date
  // panel, and UniBSetDateClick does the scrapping once a date is confirmed.
  UniBScrapItems.onClick = [this] {
    UniDatePicker.setNow();
    UniPDatePicker.setLeft(471);
    UniPDatePicker.setVisible(true);
    UniPDatePicker.bringToFront();
  };
  UniBSetDate.onClick = [this] { UniBSetDateClick(); };
  UniBCancelDate.onClick = [this] { UniPDatePicker.setVisible(false); };
  UniBAssign.onClick = [this] { UniBAssignClick(); };
  UniBCompound.onClick = [this] { UniBCompoundClick(); };
  UniBSendToProcess.onClick = [this] { UniBSendToProcessClick(); };
  UniBSelect.onClick = [this] { UniBSelectClick(); };
  // The store panel only asks the question; the listing itself runs in UniBListClick from the
  // panel's button.
  UniBSendToStore.onClick = [this] {
    UniPStores.setVisible(true);
    UniPStores.bringToFront();
  };
  UniBList.onClick = [this] { UniBListClick(); };
  UniBCancelStores.onClick = [this] { UniPStores.setVisible(false); };
  UniDatePicker.setFieldLabel("Select Transaction Date");
  UniDatePicker.dateFormat = "MM/dd/yyyy";
  UniDBLCBProcess.setListSource(&UniDSProcesses, "process_header_id", "process_name");
  // The date, process and position panels mask the form until they are answered; the store
  // choice and the clock reminder leave it usable, and the reminder can be dragged aside.
  for (web::FloatingPanel* p : {&UniPStores, &UniPJobTime}) p->setModal(false);
  for (web::FloatingPanel* p : {&UniPDatePicker, &UniPSelectProcess, &UniPPositional, &UniPStores}) p->setDraggable(false);
  UniPDatePicker.setTop(160);
  UniPJobTime.setLeft(20);
  UniPJobTime.setTop(120);

  // ---- row menu
  UniDBGStock.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    // Only a right click opens the menu; left clicks reach the grid's other handlers.
    if (b != web::MouseButton::Right) return;
    // A right click acts on its own row, as a left click does.
    SetCurrentRow();
    // RMA Return is offered only while the Sold filter is ticked, because it is meant for sold
    // rows.
    RMAReturn1.setVisible(UniCBSold.checked());
    UniPopupMenu.popup(x, y);
  };
  // The audit form's after-show steps read the barcode and job written just after showing it.
  UseAuditItem1.onClick = [this] {
    auto& audit = UniFAuditItem();
    audit.show();
    audit.UniEAuditBarcode.setText(CurrBarcode);
    audit.UniEJobno.setText(UniSPGrid.field("jobnumber").asString());
  };
  UseTemplateVault1.onClick = [this] { ShowVault(true); };
  ShowVault1.onClick = [this] { ShowVault(false); };
  // Ctrl+F7 opens the template vault from anywhere on the form.
  onKeyDown = [](int key, web::ShiftState shift) {
    if (key == 118 && shift.ctrl) UniFVault().showModal();
  };
  UniDBGStock.onDblClick = [this] { UniDBGStockBodyDblClick(); };
  UniBPrintLabel.onClick = [this] { UniBPrintLabelClick(); };
  // Over the top right of the filter panel, where it hides least; the user may drag it aside.
  UniPSpecial.setModal(false);
  UniPSpecial.setLeft(900);
  UniPSpecial.setTop(60);
  UniPSpecial.setWidth(380);
  UniPSpecial.setColor(web::rgb(220, 20, 60));
  UniLSpecial.setFontColor(web::rgb(255, 255, 255));
  // Hides the floating summary and opens the job's full special instructions for the current job
  // number.
  UniBShowSpecial.onClick = [this] {
    UniPSpecial.setVisible(false);
    ShowJobSpecialInstructions(CurrJobno);
  };
  UniCBSpecial.onChange = [this] {
    // Ticking the box shows the panel only when the last row click loaded some instruction text;
    // unticking hides it.
    UniPSpecial.setVisible(UniCBSpecial.checked() && !UniLSpecial.caption().empty());
  };
  AuditWaste1.onClick = [this] {
    const int company = UniMainModule().UserRecord.Companyid;
    // Only company ids 1 and 39 get the waste pool here; for any other company this menu item does
    // nothing.
    if (company == 1 || company == 39) ShowWasteItems();
  };
  DismantleCompounded1.onClick = [this] { DismantleCompounded1Click(); };
  DeleteItem1.onClick = [this] { DeleteItem1Click(); };
  // The four certificate items differ only in the certtype and printtype letters they send; each
  // one sends the current row's barcode.
  AllforJob1.onClick = [this] {
    OpenTenantPage("itempdfgenerator.asp", {{"itembc", CurrBarcode}, {"certtype", "R"}, {"printtype", "J"}});
  };
  JustthisItem1.onClick = [this] {
    OpenTenantPage("itempdfgenerator.asp", {{"itembc", CurrBarcode}, {"certtype", "R"}, {"printtype", "B"}});
  };
  AllforJob2.onClick = [this] {
    OpenTenantPage("itempdfgenerator.asp", {{"itembc", CurrBarcode}, {"certtype", "D"}, {"printtype", "J"}});
  };
  JustthisItem2.onClick = [this] {
    OpenTenantPage("itempdfgenerator.asp", {{"itembc", CurrBarcode}, {"certtype", "D"}, {"printtype", "B"}});
  };
  ShowHistory1.onClick = [this] { OpenTenantPage("showassetdetails.asp", {{"val1", CurrBarcode}}); };
  // Unlike the other pages, the valuation page is keyed by Currec rather than by the barcode.
  ValuationEstimate1.onClick = [this] { OpenTenantPage("Brindleworkfullevaluation.asp", {{"itemid", Currec}}); };
  AllforJob3.onClick = [this] { OpenTenantPage("pdfgenerator.asp", {{"jobno", std::to_string(CurrJobno)}}); };
  JustThisDrive1.onClick = [this] { OpenTenantPage("pdfgenerator.asp", {{"barcode", CurrBarcode}}); };
  UpdatePosition1.onClick = [this] {
    UniPopupMenu.closeUp();
    UniPPositional.setVisible(true);
    UniPPositional.bringToFront();
  };
  UniEPositional.setEmptyText("Scan Position");
  UniBUpdatePosition.onClick = [this] {
    // Only a scan longer than 10 characters is sent. A shorter entry does nothing and leaves the
    // panel open for another scan.
    if (UniEPositional.text().size() > 10) UpdatePosition(CurrBarcode, UniEPositional.text());
  };
  UniBCancelPosition.onClick = [this] { UniPPositional.setVisible(false); };
  LookInside1.onClick = [this] {
    // The company's audit-scrap pool is a compound that opens as the pool.
    if (!AuditSpare.empty() && UniSPGrid.field("item_barcode").asString() == AuditSpare) {
      ShowWasteItems();
      return;
    }
    // The item type picks the viewer: Composite opens Contained Items, Compound opens Compounded
    // Items, and any other type gets the "not available" notice.
    if (Item_type == "Composite") UniFContained().showModal();   // reads CurrentBarcode
    else if (Item_type == "Compound" && CurrBarcode != AuditSpare) ShowCompoundedItems(CurrBarcode);
    else ShowFormNotAvailable();
  };
  TestsDeductions1.onClick = [this] { UniFormItemProperties().ShowForBarcode(CurrBarcode); };
  ShowTemplate1.onClick = [this] {
    const int id = UniMainModule().UserRecord.TemplateID;
    UniFTemplate().UniETemplate_ID.setText(std::to_string(id));
    UniFTemplate().showModal();
  };
  ShowToolkit1.onClick = [this] {
    // The toolkit needs a current row for its template name; with no rows the item does nothing.
    if (!UniSPGrid.active() || UniSPGrid.isEmpty()) return;
    UniCarbonForm().openFor(UniMainModule().UserRecord.TemplateID, UniSPGrid.field("itemtemplate_name").asString(), true);
  };
  AddtoExistingCompounded1.onClick = [this] { AddtoExistingCompounded1Click(); };
  AddtoThisExistingCompounded1.onClick = [this] { AddtoThisExistingCompounded1Click(); };
  ClearSelected1.onClick = [this] { ShowAddToExisting(false); };
  // Starts hidden: it appears only after AddtoExistingCompounded1Click has staged items and is
  // waiting for a target.
  AddtoThisExistingCompounded1.setVisible(false);
  ClockinoutofSelectedJob1.onClick = [this] { ClockinoutofSelectedJob1Click(); };
  ExporttoExcel1.onClick = [this] { ExporttoExcel1Click(); };
  RMAReturn1.setVisible(false);

  // ---- clock reminder
  UniLJobTimeText.setFontColor(web::rgb(255, 0, 0));
  // Each tick flips the reminder's visibility, so the panel blinks while a time card is open;
  // ShowClockState turns the timer on and off.
  UniTimerJob.onTimer = [this] { UniPJobTime.setVisible(!UniPJobTime.visible()); };
}

// Opens the waste form on the company's audit-scrap pool barcode. The form is non-modal, so the
// stock form stays usable.
void TUniFormProcessStock::ShowWasteItems() {
  auto& waste = UniFWasteItems();
  waste.UniEWasteBC.setText(AuditSpare);
  waste.show();
}

// Each batch gets a fresh identifier from the database procedure's Guidout output; the staging
// procedures and the follow-up forms find the batch by it.
std::string TUniFormProcessStock::NewGuid() {
  auto& sp = UniMainModule().UniSPGetGUID;
  sp.execProc();
  return sp.paramByName("Guidout").asString();
}

// The callbacks read UniSPGrid's current record, so they rely on ForEachTickedRow moving that
// dataset to each ticked row before calling them.
void TUniFormProcessStock::ForEachTicked(const std::function<void()>& perRow) {
  ForEachTickedRow(UniDBGStock, UniSPGrid, UniMainModule().uniconn, perRow);
}

// ---------------------------------------------------------------- bulk actions

void TUniFormProcessStock::UniBSellStockClick() {
  // Every ticked row is checked before anything is staged, so one Sold row cancels the whole sale
  // before a GUID is drawn. gotoBookmark moves the grid's cursor as a side effect.
  for (data::Bookmark b : UniDBGStock.selectedBookmarks()) {
    UniSPGrid.gotoBookmark(b);
    if (UniSPGrid.field("Stock_item_Flag").asString() == "Sold") {
      showMessage("You cannot sell a Previously Sold Item");
      return;
    }
  }
  // The GUID is kept both on the form and in ProcVars, and the sell form is also given it through
  // UniEGuid.
  SellGuid = NewGuid();
  ProcVars.SellGuid = SellGuid;
  const int resp = UniMainModule().UserRecord.RespID;
  ForEachTicked([&] {
    UniSPSendToSales.paramByName("item_barcode").setAsString(UniSPGrid.field("item_barcode").asString());
    UniSPSendToSales.paramByName("guid").setAsString(SellGuid);
    UniSPSendToSales.paramByName("respperson_id").setAsInteger(resp);
    // Sends "Y" only for Compound rows; every other item type sends "N".
    UniSPSendToSales.paramByName("addsimpleitems")
        .setAsString(UniSPGrid.field("Item_Type").asString() == "Compound" ? "Y" : "N");
    UniSPSendToSales.execProc();
  });
  auto& sell = UniFormSellStock();
  sell.UniEGuid.setText(SellGuid);
  // The listing shows the items' new status once the sale is done.
  sell.showModal([this](web::ModalResult) { LoadGrid(); });
}

void TUniFormProcessStock::UniBSetDateClick() {
  // An unambiguous date: a locale's short date reads differently on another server.
  ScrapDate = UniDatePicker.date();
  if (ScrapDate.empty()) {
    showMessage("Select Transaction Date first.");
    return;
  }
  // The scrap date, the acting person and the company are the same for every row; only the barcode
  // changes per row.
  const auto& rec = UniMainModule().UserRecord;
  ForEachTicked([&] {
    UniSPScrapItem.paramByName("item_barcode").setAsString(UniSPGrid.field("item_barcode").asString());
    UniSPScrapItem.paramByName("scrappedon").setAsString(ScrapDate);
    UniSPScrapItem.paramByName("respperson_id").setAsInteger(rec.RespID);
    UniSPScrapItem.paramByName("company_id").setAsInteger(rec.Companyid);
    UniSPScrapItem.execProc();
  });
  UniPDatePicker.setVisible(false);
  showMessage("Scrap/Destroy date posted is " + ScrapDate);
  // Reloads the listing so that scrapped rows show their new state.
  UniBRefreshClick();
}

void TUniFormProcessStock::UniBAssignClick() {
  // The Move Stock dialog passes this same GUID to its own procedure, so only the rows staged here
  // are moved.
  ProcVars.AssignGuid = NewGuid();
  const int company = UniMainModule().UserRecord.Companyid;
  ForEachTicked([&] {
    // This procedure is keyed by item_id, not by barcode like the other staging calls.
    UniSPAssign.paramByName("item_id").setAsInteger(UniSPGrid.field("item_id").asInteger());
    UniSPAssign.paramByName("guid").setAsString(ProcVars.AssignGuid);
    UniSPAssign.paramByName("company_id").setAsInteger(company);
    UniSPAssign.execProc();
  });
  UniFAssign().showModal();   // reads ProcVars.AssignGuid
}

void TUniFormProcessStock::UniBCompoundClick() {
  CompoundGuid = NewGuid();
  ProcVars.CompoundGuid = CompoundGuid;
  const int company = UniMainModule().UserRecord.Companyid;
  ForEachTicked([&] {
    UniSPAddCompound.paramByName("item_barcode").setAsString(UniSPGrid.field("item_barcode").asString());
    UniSPAddCompound.paramByName("guid").setAsString(CompoundGuid);
    UniSPAddCompound.paramByName("company_id").setAsInteger(company);
    UniSPAddCompound.execProc();
  });
  UniFCompoundItems().UniECompoundGuid.setText(CompoundGuid);
  UniFCompoundItems().showModal();
}

// The process list is read for the current row's barcode only; the chosen process is then applied
// to every ticked row in UniBSelectClick.
void TUniFormProcessStock::UniBSendToProcessClick() {
  UniSPProcesses.close();
  UniSPProcesses.paramByName("item_barcode").setAsString(CurrBarcode);
  UniSPProcesses.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPProcesses.execProc();
  if (!UniSPProcesses.active() || UniSPProcesses.isEmpty()) {
    showMessage("No Processes have been established for this Item");
    return;
  }
  // Preselects the first process that was returned, so the panel never opens with nothing chosen.
  UniDBLCBProcess.setKeyValue(UniSPProcesses.field("process_header_id").asString());
  UniPSelectProcess.setVisible(true);
  UniPSelectProcess.bringToFront();
}

void TUniFormProcessStock::UniBSelectClick() {
  const std::string process = UniDBLCBProcess.keyValue();
  if (process.empty()) {
    showMessage("Choose a process first.");
    return;
  }
  const int company = UniMainModule().UserRecord.Companyid;
  ForEachTicked([&] {
    UniSPSendToProcess.paramByName("item_barcode").setAsString(UniSPGrid.field("item_barcode").asString());
    // The key is known to be non-empty here, because the check above returned otherwise; it is
    // converted once per row.
    UniSPSendToProcess.paramByName("process_id").setAsInteger(std::stoll(process));
    UniSPSendToProcess.paramByName("company_id").setAsInteger(company);
    UniSPSendToProcess.execProc();
  });
  UniPSelectProcess.setVisible(false);
  // Only redraws the grid; no data is re-read, unlike the scrap and sale paths.
  UniDBGStock.invalidate();
}

void TUniFormProcessStock::UniBListClick() {
  // A local GUID is used because the listing page receives it straight away and nothing else needs
  // it afterwards.
  const std::string guid = NewGuid();
  const int company = UniMainModule().UserRecord.Companyid;
  ForEachTicked([&] {
    UniSPSendToWix.paramByName("guid").setAsString(guid);
    UniSPSendToWix.paramByName("item_barcode").setAsString(UniSPGrid.field("item_barcode").asString());
    UniSPSendToWix.paramByName("company_id").setAsInteger(company);
    UniSPSendToWix.execProc();
  });
  OpenTenantPage("UNIGUI_Ovik_endpoint.asp", {{"guid", guid}});
  // The count is the grid's ticked-row count, not a number returned by the procedure.
  showMessage(std::to_string(UniDBGStock.selectedCount()) + " items listed on store");
}

// true shows "Add to This" and hides "Add to Existing", so only one step of the two-step add is
// offered at a time.
void TUniFormProcessStock::ShowAddToExisting(bool choosingTarget) {
  AddtoThisExistingCompounded1.setVisible(choosingTarget);
  AddtoExistingCompounded1.setVisible(!choosingTarget);
}

// This is step one of a two-step add: the ticked items are staged under CompoundGuid, then the
// filters switch to compounded items only so the user can pick a target row and run
// AddtoThisExistingCompounded1Click.
void TUniFormProcessStock::AddtoExistingCompounded1Click() {
  CompoundGuid = NewGuid();
  const int resp = UniMainModule().UserRecord.RespID;
  ForEachTicked([&] {
    UniSPSendToSales.paramByName("item_barcode").setAsString(UniSPGrid.field("item_barcode").asString());
    UniSPSendToSales.paramByName("guid").setAsString(CompoundGuid);
    UniSPSendToSales.paramByName("respperson_id").setAsInteger(resp);
    // The items themselves, never a compound's members.
    UniSPSendToSales.paramByName("addsimpleitems").setAsString("N");
    UniSPSendToSales.execProc();
  });
  showMessage("Now Select the Existing Compounded Item you wish to add to");
  UniCBSold.setChecked(false);
  UniCBSimple.setChecked(false);
  UniCBComposite.setChecked(false);
  UniCBCompounded.setChecked(true);
  UniBRefreshClick();
  ShowAddToExisting(true);
}

void TUniFormProcessStock::AddtoThisExistingCompounded1Click() {
  // With no current row the target is an empty barcode, and the procedure is still called with it.
  const std::string target = UniSPGrid.active() && !UniSPGrid.isEmpty() ? UniSPGrid.field("item_barcode").asString() : "";
  UniSPAddToCompound.paramByName("item_barcode").setAsString(target);
  UniSPAddToCompound.paramByName("guid").setAsString(CompoundGuid);
  UniSPAddToCompound.paramByName("itemcnt").setAsInteger(0);
  UniSPAddToCompound.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPAddToCompound.execProc();
  showMessage(UniSPAddToCompound.paramByName("itemcnt").asString() + " Items addd to Compound Item " + target);
  // The GUID is cleared and the menu is reset, so a second "Add to This" needs a new staging step
  // first.
  CompoundGuid.clear();
  ShowAddToExisting(false);
}

// ---------------------------------------------------------------- row menu

void TUniFormProcessStock::DismantleCompounded1Click() {
  // Acts on the current row only, not the ticked rows, and reloads the grid afterwards so the
  // separated members appear.
  UniSPDismantle.paramByName("item_barcode").setAsString(CurrBarcode);
  UniSPDismantle.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPDismantle.execProc();
  LoadGrid();
}

void TUniFormProcessStock::DeleteItem1Click() {
  // The barcode is copied because the confirmation answers later, by which time a click on another
  // row may have changed CurrBarcode.
  const std::string barcode = CurrBarcode;
  messageDlg("Confirm you wish to delete Item Barcode " + barcode, [this, barcode](bool yes) {
    if (!yes) return;
    const auto& rec = UniMainModule().UserRecord;
    UniSPDeleteItem.paramByName("item_barcode").setAsString(barcode);
    UniSPDeleteItem.paramByName("respperson_id").setAsInteger(rec.RespID);
    UniSPDeleteItem.paramByName("company_id").setAsInteger(rec.Companyid);
    UniSPDeleteItem.execProc();
    // The grid is not reloaded here; the message asks the user to refresh.
    showMessage("Item barcode " + barcode + " has been soft deleted. Please refresh the grid.");
  });
}

// Every tenant page is opened in a new browser window, at an address built from the tenant's
// Database value, the page name and the query keys.
void TUniFormProcessStock::OpenTenantPage(const std::string& page, const web::QueryKeys& keys) {
  session().openWindow(web::tenantUrl(Database, page, keys));
}

// ---------------------------------------------------------------- job clock

int TUniFormProcessStock::OpenClockJob() { return OpenTimeCardJob(UniQCheckClock); }

// The caption and the reminder show the employee's open time card, as the database holds it.
void TUniFormProcessStock::ShowClockState() {
  // A result of 0 means the employee has no open time card; any other value is the job it is open
  // on.
  const int job = OpenClockJob();
  ClockinoutofSelectedJob1.setCaption(job ? kClockOut : kClockIn);
  // With no open card the caption reads "Job # = " with nothing after it.
  UniLJobNoTime.setCaption("Job # = " + (job ? std::to_string(job) : std::string()));
  UniTimerJob.setEnabled(job != 0);
  UniPJobTime.setVisible(job != 0);
}

void TUniFormProcessStock::ClockinoutofSelectedJob1Click() {
  // CurrJobno is 0 until a row with a job has been clicked.
  if (CurrJobno == 0) {
    showMessage("No valid job selected");
    return;
  }
  const auto& rec = UniMainModule().UserRecord;
  auto& sp = UniSPClockinout;
  sp.paramByName("respperson_id").setAsInteger(rec.RespID);
  sp.paramByName("work_date").setAsString(web::nowIso());
  sp.paramByName("jobno").setAsInteger(CurrJobno);
  sp.paramByName("roles_id").setAsInteger(rec.loginRole);
  sp.paramByName("closeall").setAsString("N");
  // Cleared before the call, so the message shown afterwards is always this call's own answer.
  sp.paramByName("errormess").setAsString("");
  sp.execProc();
  showMessage(sp.paramByName("errormess").asString());
  // The state is read back from the database rather than flipped locally, so the caption matches
  // what the procedure actually recorded.
  ShowClockState();
}

// ---------------------------------------------------------------- export

void TUniFormProcessStock::ExporttoExcel1Click() {
  std::vector<session::XlsxColumn> columns;
  // Exports only the visible grid columns, in grid order; a column without a title is headed by
  // its field name.
  for (const auto& c : UniDBGStock.columns())
    if (c.visible) columns.push_back({c.fieldName, c.title.empty() ? c.fieldName : c.title});
  if (!UniSPGrid.active() || UniSPGrid.fieldCount() == 0 || columns.empty()) {
    showMessage("No data or columns available to export.");
    return;
  }
  // The file name carries the export time in the yyyyMMdd-HHnnss form, so repeated exports do not
  // share a name.
  session::ExportDataSetToXlsx(session(), UniSPGrid, "Stock Data",
                               "Stock_Export_" + web::formatDateTime(web::nowIso(), "yyyyMMdd-HHnnss") + ".xlsx", columns);
}

// ---------------------------------------------------------------- special instructions, label, vault

// After a row click: the job's special instructions float over the grid while the box is ticked.
void TUniFormProcessStock::ShowSpecialInstructions() {
  // Unticking the box hides the panel without querying.
  if (!UniCBSpecial.checked()) {
    UniPSpecial.setVisible(false);
    return;
  }
  UniSPSpecial.close();
  UniSPSpecial.paramByName("jobno").setAsInteger(CurrJobno);
  UniSPSpecial.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPSpecial.execProc();
  // Non-empty instruction lines are joined with newlines; when every line is empty the panel stays
  // hidden.
  std::string text;
  if (UniSPSpecial.active())
    for (UniSPSpecial.first(); !UniSPSpecial.eof(); UniSPSpecial.next()) {
      const std::string line = UniSPSpecial.field("event_specialinstruction").asString();
      if (line.empty()) continue;
      if (!text.empty()) text += "\n";
      text += line;
    }
  UniSPSpecial.close();
  UniLSpecial.setCaption(text);
  UniPSpecial.setVisible(!text.empty());
}

void TUniFormProcessStock::UniBPrintLabelClick() {
  // Works on the item view's record; with no item loaded the button does nothing.
  if (!UniQItem.active() || UniQItem.isEmpty()) return;
  const std::string url = web::tenantUrl(Database, "", {});
  // The host part of the tenant's address ("https://<host>/").
  const std::string host = url.substr(8, url.find('/', 8) - 8);
  UniSPBarcode.paramByName("db").setAsString(host);
  UniSPBarcode.paramByName("item_barcode").setAsString(UniQItem.field("ITEM_BARCODE").asString());
  UniSPBarcode.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPBarcode.paramByName("url_out").setAsString("");
  UniSPBarcode.execProc();
  // The address comes whole from the database: it is opened only as a web address.
  session().openWindow(UniSPBarcode.paramByName("url_out").asString());
}

// The vault opens only if this employee has at least one favourite template. Audit mode fills the
// parent fields from the current row; otherwise they are disabled and the user is reminded to
// check the job number.
void TUniFormProcessStock::ShowVault(bool auditMode) {
  UniQFavourites.close();
  UniQFavourites.paramByName("resperson").setAsInteger(UniMainModule().UserRecord.RespID);
  UniQFavourites.open();
  const bool empty = UniQFavourites.isEmpty();
  UniQFavourites.close();
  if (empty) {
    showMessage("Your Template Vault has not been set up yet");
    return;
  }
  auto& vault = UniFVault();
  if (auditMode) {
    vault.UniLParent.setEnabled(true);
    vault.UniLParent.setFontColor(web::rgb(255, 0, 0));
    vault.UniEParent.setEnabled(true);
    vault.UniEParentWeight.setEnabled(true);
    vault.UniEParent.setText(CurrBarcode);
    // A job number of 0 is shown as an empty box rather than "0".
    vault.UniEJobno.setText(CurrJobno ? std::to_string(CurrJobno) : std::string());
    vault.UniEParentWeight.setText(CurrWeight);
  } else {
    vault.UniLParent.setEnabled(false);
    vault.UniEParent.setEnabled(false);
    showMessage("Please Ensure you Have the Correct Job #");
  }
  vault.showModal();
}

void TUniFormProcessStock::UniDBGStockBodyDblClick() {
  const auto* count = UniDBGStock.columnByField("SimpleItems");
  // Acts only when the SimpleItems column is visible and a row exists; the compounded view then
  // opens only for a Compound row with a positive member count.
  if (!count || !count->visible || !UniSPGrid.active() || UniSPGrid.isEmpty()) return;
  const auto& simple = UniSPGrid.field("SimpleItems");
  if (!simple.isNull() && simple.asInteger() > 0 && UniSPGrid.field("Item_type").asString() == "Compound")
    ShowCompoundedItems(UniSPGrid.field("item_barcode").asString());
}

// ---------------------------------------------------------------- mismatched serials

void TUniFormProcessStock::CheckMismatchedSerials() {
  const auto& rec = UniMainModule().UserRecord;
  // Only company id 38 with rights value 20 is checked; every other login returns before any query
  // runs.
  if (rec.Companyid != 38 || rec.rights != 20) return;
  UniSPMismatch.close();
  UniSPMismatch.paramByName("company_id").setAsInteger(rec.Companyid);
  // respperson_id 0 is passed, so the query is not narrowed to the logged-in person.
  UniSPMismatch.paramByName("respperson_id").setAsInteger(0);
  UniSPMismatch.execProc();
  if (UniSPMismatch.active() && !UniSPMismatch.isEmpty()) {
    UniPSerial.setVisible(true);
    UniPSerial.bringToFront();
  }
}

void TUniFormProcessStock::UniDBGSerialsDblClick() {
  if (!UniSPMismatch.active() || UniSPMismatch.isEmpty()) return;
  UniESearch.setText(UniSPMismatch.field("item_barcode").asString());
  UniBRefreshClick();
  // The view switches to the single item only when the search found exactly one row and the
  // serials panel is still open.
  if (GridRecords == 1 && UniPSerial.visible()) {
    UniPCProcessStock.setActivePage(UniTSItemView);
    UniPCProcessStockChange();
  }
}

void TUniFormProcessStock::UniBUpdateSerialsClick() {
  const auto ticked = UniDBGSerials.selectedBookmarks();
  {
    // The update for every ticked serial is committed together after the loop has finished; the
    // count in the message is the number of ticked rows.
    data::Transaction tx(UniMainModule().uniconn);
    for (data::Bookmark b : ticked) {
      UniSPMismatch.gotoBookmark(b);
      UniSPUpdateMismatch.paramByName("item_barcode").setAsString(UniSPMismatch.field("item_barcode").asString());
      UniSPUpdateMismatch.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
      UniSPUpdateMismatch.execProc();
    }
    tx.commit();
  }
  showMessage(std::to_string(ticked.size()) + " Serials Updated Sucessfully");
  UniPSerial.setVisible(false);
}
