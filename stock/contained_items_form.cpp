/*
 * Lists what is contained in the item whose barcode is the session's current barcode. Ticked rows
 * can be taken into stock under that container, deleted, or sold. Taking into stock and deleting
 * run a procedure per ticked row through ForEachTicked, which reloads the list afterwards. Selling
 * sends only those ticked rows that are already stock items, inside one transaction, under a new
 * sales GUID. The Sell menu entry follows the current row, and LoadContents resets it after every
 * reload.
 */
#include "stock/contained_items_form.h"

#include "session/hub_form.h"
#include "session/main_module.h"
#include "session/whole_number.h"
#include "stock/ticked_rows.h"

TUniFContained& UniFContained() { return web::formOf<TUniFContained>(); }

namespace {
// Fills the procedure's name and its parameter list in the order given; the connection is set
// separately for all four procedures afterwards.
void declare(data::StoredProc& sp, const char* name, const char* proc,
             std::initializer_list<std::tuple<const char*, data::FieldType, int>> params) {
  sp.name = name;
  sp.setStoredProcName(proc);
  for (const auto& [n, t, size] : params) sp.params().add(n, t, size);
}
}  // namespace

TUniFContained::TUniFContained(web::Session& s) : Form(s, "TUniFContained") {
  setCaption("Contained Items");
  setClientSize(900, 520);
  setLayout(web::Layout::Column);
  auto* conn = &UniMainModule().uniconn;
  const auto S = data::FieldType::String, I = data::FieldType::Integer;
  declare(UniSPContained, "UniSPContained", "usp_fetch_contained_item_forstock;1", {{"item_barcode", S, 20}, {"company_id", I, 0}});
  declare(UniSPAddToStock, "UniSPAddToStock", "UNIGUI_add_contained_item_into_stock;1",
          {{"contained_id", I, 0}, {"itembc", S, 20}, {"itemtemplate_id", I, 0}, {"company_id", I, 0}});
  declare(UniSPDeleteContained, "UniSPDeleteContained", "UNIGUI_del_containeditem_for_addstock",
          {{"containeditem_for_addstock_id", I, 0}, {"company_id", I, 0}, {"respperson_id", I, 0}});
  declare(UniSPSendToSales, "UniSPSendToSales", "UNIGUI_add_temp_sales;1",
          {{"item_barcode", S, 20}, {"guid", S, 40}, {"respperson_id", I, 0}});
  for (data::StoredProc* sp : {&UniSPContained, &UniSPAddToStock, &UniSPDeleteContained, &UniSPSendToSales})
    sp->setConnection(conn);

  UniPTop.setLayout(web::Layout::Row);
  UniEBarcode.setEmptyText("Invalid Selection");
  UniEBarcode.setReadOnly(true);
  UniDBGContained.setDataSource(&UniDSContained);
  UniDBGContained.checkBoxSelect = true;
  UniDBGContained.pageSize = 0;
  UniDBGContained.setFlex(1);
  const std::pair<const char*, const char*> columns[] = {
      {"category_name", "Category"}, {"SubCategory_name", "SubCategory"}, {"itemtemplate_name", "Template"},
      {"weight", "Weight"}, {"uom", "UOM"}, {"itemtemplate_barcode", "Barcode"}};
  for (const auto& [field, title] : columns) UniDBGContained.addColumn(field, title);

  onBeforeShow = [this] { UniFormBeforeShow(); };
  UniSPContained.afterScroll = [this](data::Dataset&) { UniSPContainedAfterScroll(); };
  UniDBGContained.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPopupMenu1.popup(x, y);
  };
  UniBGo.onClick = [this] { UniBGoClick(); };
  TakeSelectedintoStock1.onClick = [this] { TakeSelectedintoStock1Click(); };
  DeleteSelected1.onClick = [this] { DeleteSelected1Click(); };
  SellSelected1.onClick = [this] { SellSelected1Click(); };
}

void TUniFContained::UniFormBeforeShow() {
  // Unlike Compounded Items, the barcode is taken from the session record on every show, so any
  // earlier value in the box is replaced.
  UniEBarcode.setText(UniMainModule().UserRecord.CurrentBarcode);
  LoadContents();
}

void TUniFContained::LoadContents() {
  UniSPContained.close();
  // The ticks are cleared before the fetch, because they refer to rows of the list being replaced.
  UniDBGContained.clearSelection();
  UniSPContained.paramByName("item_barcode").setAsString(UniEBarcode.text());
  UniSPContained.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPContained.execProc();
  // Called by hand after the fetch so that the Sell entry matches the first row of the new list.
  UniSPContainedAfterScroll();
}

// "Sell Selected" is offered while the current row has become a stock item.
void TUniFContained::UniSPContainedAfterScroll() {
  const bool inStock = UniSPContained.active() && !UniSPContained.isEmpty() &&
                       !UniSPContained.field("item_barcode").asString().empty();
  SellSelected1.setEnabled(inStock);
}

void TUniFContained::UniBGoClick() {
  long long n = 0;
  if (!wholeNumber(UniRowCount.text(), n)) {
    showMessage("Enter the number of rows to select.");
    return;
  }
  const int rows = UniSPContained.active() ? UniSPContained.recordCount() : 0;
  // With 3 contained rows, typing 4 shows the message and ticks nothing; a closed list counts as 0
  // rows.
  if (n > rows) {
    showMessage("You cannot select more rows than are available");
    return;
  }
  UniDBGContained.selectFirst(static_cast<int>(n));
}

void TUniFContained::ForEachTicked(const std::function<void()>& perRow) {
  ForEachTickedRow(UniDBGContained, UniSPContained, UniMainModule().uniconn, perRow);
  // The list is reloaded after each batch of procedure calls, so the grid and its cleared ticks
  // reflect what the procedure changed.
  LoadContents();
}

void TUniFContained::TakeSelectedintoStock1Click() {
  const int company = UniMainModule().UserRecord.Companyid;
  ForEachTicked([&] {
    UniSPAddToStock.paramByName("contained_id").setAsInteger(UniSPContained.field("containeditem_for_addstock_id").asInteger());
    // Each content is booked under the container barcode shown in the form, together with that
    // row's own template.
    UniSPAddToStock.paramByName("itembc").setAsString(UniEBarcode.text());
    UniSPAddToStock.paramByName("itemtemplate_id").setAsInteger(UniSPContained.field("itemtemplate_id").asInteger());
    UniSPAddToStock.paramByName("company_id").setAsInteger(company);
    UniSPAddToStock.execProc();
  });
}

void TUniFContained::DeleteSelected1Click() {
  const auto& rec = UniMainModule().UserRecord;
  ForEachTicked([&] {
    UniSPDeleteContained.paramByName("containeditem_for_addstock_id")
        .setAsInteger(UniSPContained.field("containeditem_for_addstock_id").asInteger());
    UniSPDeleteContained.paramByName("company_id").setAsInteger(rec.Companyid);
    UniSPDeleteContained.paramByName("respperson_id").setAsInteger(rec.RespID);
    UniSPDeleteContained.execProc();
  });
}

// Only contents that became stock items and are still in stock can be sold; the others are
// left out of the batch.
void TUniFContained::SellSelected1Click() {
  std::vector<std::string> barcodes;
  // Visiting each bookmark moves the list's cursor, so the barcode is read from the selected row
  // itself.
  for (data::Bookmark b : UniDBGContained.selectedBookmarks()) {
    UniSPContained.gotoBookmark(b);
    if (UniSPContained.field("stock_item_flag").asString() == "Y")
      barcodes.push_back(UniSPContained.field("item_barcode").asString());
  }
  // When no ticked row qualifies, the user is told and no sales GUID is fetched.
  if (barcodes.empty()) {
    showMessage("None of the selected rows is in stock: take them into stock first.");
    return;
  }
  auto& mm = UniMainModule();
  mm.UniSPGetGUID.execProc();
  SellGuid = mm.UniSPGetGUID.paramByName("guidout").asString();
  {
    // All the rows are sent inside one transaction, and commit runs only after every row has been
    // sent.
    data::Transaction tx(mm.uniconn);
    for (const auto& barcode : barcodes) {
      UniSPSendToSales.paramByName("item_barcode").setAsString(barcode);
      UniSPSendToSales.paramByName("guid").setAsString(SellGuid);
      UniSPSendToSales.paramByName("respperson_id").setAsInteger(mm.UserRecord.RespID);
      UniSPSendToSales.execProc();
    }
    tx.commit();
  }
  ShowFormNotAvailable();   // Sell Stock reads the batch under SellGuid
}
