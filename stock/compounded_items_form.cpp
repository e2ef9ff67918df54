/*
 * Lists the members of one compound item through a fetch procedure keyed by the compound's barcode
 * and the company. Every reload goes through RunList, and its after-execute hook refreshes the
 * member count, the ticked count and the Sell button together. Ticked rows are acted on row by row
 * through ForEachTickedRow: they are taken out of the compound with one procedure, or staged for
 * sale under a fresh GUID that is then handed to Sell Stock. The last clicked or right-clicked
 * row's barcode is kept for the tests menu.
 */
#include "stock/compounded_items_form.h"

#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/item_properties_form.h"
#include "stock/sell_stock_form.h"
#include "stock/ticked_rows.h"

TUniFCompoundedItems& UniFCompoundedItems() { return web::formOf<TUniFCompoundedItems>(); }

namespace {
int companyId() { return UniMainModule().UserRecord.Companyid; }
}  // namespace

TUniFCompoundedItems::TUniFCompoundedItems(web::Session& s)
    : Form(s, "TUniFCompoundedItems"),
      UniSPCompounded(&UniMainModule().uniconn, "UNIGUI_usp_fetch_compound_items_detail"),
      UniSPRemoveSelected(&UniMainModule().uniconn, "UNIGUI_update_item_stock_item_flag"),
      UniSPSendToSales(&UniMainModule().uniconn, "UNIGUI_add_temp_sales;1") {
  setCaption("Compounded Items");
  setClientSize(960, 560);
  setLayout(web::Layout::Column);
  UniSPCompounded.name = "UniSPCompounded";
  // The member list is only displayed and never edited, and its grid columns are read-only too.
  UniSPCompounded.readOnly = true;
  UniSPCompounded.prepare();
  UniSPRemoveSelected.prepare();
  // A single item is staged: the three parameters without addsimpleitems.
  UniSPSendToSales.params().add("item_barcode", data::FieldType::String, 20);
  UniSPSendToSales.params().add("guid", data::FieldType::String, 50);
  UniSPSendToSales.params().add("respperson_id", data::FieldType::Integer, 0);
  UniSPCompounded.afterExecute = [this](data::Dataset&) { UniSPCompoundedAfterExecute(); };
  // The company parameter is filled just before every execution, so the removal loop only has to
  // set item_id for each row.
  UniSPRemoveSelected.beforeExecute = [this](data::Dataset&) { UniSPRemoveSelectedBeforeExecute(); };

  UniPTop.setLayout(web::Layout::Flow);
  UniEBarcode.setEmptyText("Invalid Selection");
  UniEBarcode.setReadOnly(true);
  UniRowCount.setEmptyText("Row Count");
  UniRowCount.setWidth(70);
  UniESelCount.setWidth(70);
  UniBSell.setEnabled(false);
  UniESelCount.setFieldLabel("Selected Count");
  UniESelCount.setReadOnly(true);
  UniESearch.setVisible(false);

  UniDBGCompounded.setDataSource(&UniDSCompounded);
  UniDBGCompounded.rowNumbers = true;
  UniDBGCompounded.checkBoxSelect = true;
  UniDBGCompounded.pageSize = 0;
  UniDBGCompounded.setFlex(1);
  const std::pair<const char*, const char*> columns[] = {{"item_barcode", "Barcode"},       {"item_name", "Name"},
                                                         {"itemtemplate_name", "Template"}, {"stockaddeddate", "Added On"},
                                                         {"weight", "Weight"},              {"respperson_name", "Added By"}};
  for (const auto& [field, title] : columns) UniDBGCompounded.addColumn(field, title).readOnly = true;
  UniDBGCompounded.onCellClick = [this](int) { UniDBGCompoundedBodyClick(); };
  UniDBGCompounded.onDrawColumnCell = [this](const web::GridRow& r, int c, web::CellAttribs& a) {
    UniDBGCompoundedDrawColumnCell(r, c, a);
  };
  UniDBGCompounded.onSelectionChange = [this] { UniDBGCompoundedAjaxEvent(); };
  UniDBGCompounded.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b != web::MouseButton::Right) return;
    UniDBGCompoundedBodyClick();   // the menu acts on the row it was opened on
    UniPopupMenu1.popup(x, y);
  };
  UniRowCount.onEnter = [this] { UniRowCountEnter(); };
  UniESelCount.onEnter = [this] { UniRowCountEnter(); };
  UniBGo.onClick = [this] { UniBGoClick(); };
  UniBSell.onClick = [this] { UniBSellClick(); };
  SellSelected1.onClick = [this] { UniBSellClick(); };
  RemoveSelected1.onClick = [this] { RemoveSelected1Click(); };
  Tests1.onClick = [this] { Tests1Click(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
  onAfterShow = [this] { UniFormAfterShow(); };
}

int TUniFCompoundedItems::RowCount() {
  // Returns 0 for a closed list, so the row-count check in Go works before any list has been
  // loaded.
  return UniSPCompounded.active() ? UniSPCompounded.recordCount() : 0;
}

void TUniFCompoundedItems::RunList() {
  // The list is closed before the parameters change so that execProc runs the fetch again with the
  // new barcode.
  UniSPCompounded.close();
  UniSPCompounded.paramByName("item_barcode").setAsString(UniEBarcode.text());
  UniSPCompounded.paramByName("company_id").setAsInteger(companyId());
  UniSPCompounded.execProc();
}

// The item finder hands over the compound it found in UniEBarcode; every other opener names the
// compound through the session record's current barcode.
void TUniFCompoundedItems::UniFormBeforeShow() {
  if (UniEBarcode.text().empty()) UniEBarcode.setText(UniMainModule().UserRecord.CurrentBarcode);
  RunList();
}

void TUniFCompoundedItems::UniSPCompoundedAfterExecute() {
  // Runs after every fetch, so a removal or a reload refreshes the member count and also resets
  // the ticked count and the Sell button.
  UniLCount.setCaption("# of Items in Compound = " + std::to_string(RowCount()));
  UniDBGCompoundedAjaxEvent();
}

void TUniFCompoundedItems::UniFormAfterShow() {
  // A barcode in the hidden search box moves the cursor to that member, matched without regard to
  // case; the draw handler paints the same row red.
  const std::string search = UniESearch.text();
  if (search.empty() || !UniSPCompounded.active()) return;
  UniSPCompounded.locate("item_barcode", data::Value(search), {.caseInsensitive = true});
}

void TUniFCompoundedItems::UniDBGCompoundedBodyClick() {
  if (UniSPCompounded.active() && !UniSPCompounded.isEmpty())
    SelectedBarcode = UniSPCompounded.field("item_barcode").asString();
}

void TUniFCompoundedItems::UniDBGCompoundedDrawColumnCell(const web::GridRow& row, int, web::CellAttribs& attribs) {
  const std::string search = UniESearch.text();
  if (!search.empty() && data::iequals(row.text("item_barcode"), search)) attribs.fontColor = web::rgb(255, 0, 0);
}

void TUniFCompoundedItems::UniDBGCompoundedAjaxEvent() {
  // Sell stays disabled until at least one row is ticked.
  const int n = UniDBGCompounded.selectedCount();
  UniESelCount.setText(std::to_string(n));
  UniBSell.setEnabled(n > 0);
}

// Entering either the row-count box or the selected-count box empties the row-count box, ready for
// a new number.
void TUniFCompoundedItems::UniRowCountEnter() { UniRowCount.clear(); }

// The first N rows are ticked here rather than by a browser script, so the server's ticks are
// exactly the rows the user sees ticked.
void TUniFCompoundedItems::UniBGoClick() {
  const auto n = data::wholeNumber(UniRowCount.text());
  // A non-numeric, zero or negative entry is ignored without a message.
  if (!n || *n <= 0) return;
  const int rows = RowCount();
  // With 5 members, typing 8 shows "(5)" in the message and ticks nothing.
  if (*n > rows) {
    showMessage("You cannot select more rows than are available (" + std::to_string(rows) + ").");
    return;
  }
  UniDBGCompounded.selectFirst(static_cast<int>(*n));
  // Called after the ticks are set in code, so the selected count and the Sell button match the
  // new ticks.
  UniDBGCompoundedAjaxEvent();
}

void TUniFCompoundedItems::UniBSellClick() {
  auto& mm = UniMainModule();
  mm.UniSPGetGUID.execProc();
  SellGuid = mm.UniSPGetGUID.paramByName("Guidout").asString();
  // The count is read before the loop and is what the message reports.
  const int ticked = UniDBGCompounded.selectedCount();
  // Each ticked row is sent with the same GUID, so Sell Stock sees them as one batch.
  ForEachTickedRow(UniDBGCompounded, UniSPCompounded, mm.uniconn, [&] {
    UniSPSendToSales.paramByName("item_barcode").setAsString(UniSPCompounded.field("item_barcode").asString());
    UniSPSendToSales.paramByName("guid").setAsString(SellGuid);
    UniSPSendToSales.paramByName("respperson_id").setAsInteger(mm.UserRecord.RespID);
    UniSPSendToSales.execProc();
  });
  showMessage(std::to_string(ticked) + " Items sent to Sales Module");
  auto& sell = UniFormSellStock();
  sell.UniEGuid.setText(SellGuid);
  sell.showModal();
  // This form closes only after the modal Sell Stock call has been made.
  close();
}

void TUniFCompoundedItems::UniSPRemoveSelectedBeforeExecute() {
  UniSPRemoveSelected.paramByName("company_id").setAsInteger(companyId());
}

void TUniFCompoundedItems::RemoveSelected1Click() {
  ForEachTickedRow(UniDBGCompounded, UniSPCompounded, UniMainModule().uniconn, [&] {
    UniSPRemoveSelected.paramByName("item_id").setAsInteger(UniSPCompounded.field("item_id").asInteger());
    UniSPRemoveSelected.execProc();
  });
  // The ticks are cleared before the reload, so no tick points at a row of the old list.
  UniDBGCompounded.clearSelection();
  RunList();
}

// Uses the barcode of the last clicked row; if no row has been clicked yet, the barcode passed is
// empty.
void TUniFCompoundedItems::Tests1Click() { UniFormItemProperties().ShowForBarcode(SelectedBarcode); }
