/*
 * Runs a sale batch against five stored procedures and one update query, all on the main module's
 * connection and all scoped to the logged-in company. Before showing, RunList lists the batch
 * named by UniEGuid and the customer picker opens. A double click on a customer writes that
 * customer onto the batch, fetches pricing for them and relists. Update applies price, unit and
 * tax to one row, to one item name, or to the ticked rows. Finalize needs a chosen customer
 * (Customerid non-zero) and a non-empty list, then opens the returned document URLs. The handlers
 * share state through Customerid, SortFieldName, AscDesc and UniEGuid's text.
 */
#include "stock/sell_stock_form.h"

#include <optional>

#include "platform/web/links.h"
#include "session/main_module.h"
#include "stock/ticked_rows.h"

TUniFormSellStock& UniFormSellStock() { return web::formOf<TUniFormSellStock>(); }

namespace {

// Company of the logged-in user; every procedure and query on this form is filtered by it.
int companyId() { return UniMainModule().UserRecord.Companyid; }

// The tenant's companion host ("<Database>.<domain>"), which the sale's documents live on.
std::string tenantHost() {
  // The tenant URL is built with no page and no parameters, so it holds only scheme, host and
  // path.
  const std::string url = web::tenantUrl(UniMainModule().UserRecord.Database, "", {});
  return url.substr(8, url.find('/', 8) - 8);
}

}  // namespace

TUniFormSellStock::TUniFormSellStock(web::Session& s)
    : Form(s, "TUniFormSellStock"),
      UniSPGetItemsToSell(&UniMainModule().uniconn, "UNIGUI_usp_fetch_sales_info;1"),
      UniSPLookupCustomer(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_for_company;1"),
      UniSPFetchPricing(&UniMainModule().uniconn, "usp_fetch_pricing_for_sales;1"),
      UniSPUpdate(&UniMainModule().uniconn, "UNIGUI_update_sales_info;1"),
      UniSPFinalize(&UniMainModule().uniconn, "UNIGUI_add_sales;1"),
      UniQUpdateCustNum(&UniMainModule().uniconn) {
  setCaption("Sell Stock");
  setClientSize(1100, 640);
  setLayout(web::Layout::Column);
  // Each procedure is prepared once here, before any handler sets its parameters by name.
  for (auto* sp : {&UniSPGetItemsToSell, &UniSPLookupCustomer, &UniSPFetchPricing, &UniSPUpdate, &UniSPFinalize})
    sp->prepare();
  UniSPGetItemsToSell.name = "UniSPGetItemsToSell";
  UniSPLookupCustomer.name = "UniSPLookupCustomer";
  UniSPGetItemsToSell.readOnly = true;
  UniSPLookupCustomer.readOnly = true;
  // The customer must be one of the company's, and only the company's batch rows change.
  UniQUpdateCustNum.name = "UniQUpdateCustNum";
  // If custid names another company's customer, the exists test is false and no row changes;
  // execute raises no error for that.
  UniQUpdateCustNum.setSql(
      "Update UNIGUI_sales_info set customer_id =  :custid where guid = :guid and company_id = :compid "
      "and exists (select 1 from customer c where c.customer_id = :custid and c.company_id = :compid)");

  UniEGuid.setVisible(false);
  UniPTop.setLayout(web::Layout::Flow);
  UniBChangeCust.setVisible(false);
  // Bound to the listing's item_name, so it shows the row under the grid cursor, or the empty text
  // when there is none.
  UniDBECurrentItem.setDataSource(&UniDSGetItemsToSell, "item_name");
  UniDBECurrentItem.setReadOnly(true);
  UniDBECurrentItem.setEmptyText("None Selected");
  UniDBECurrentItem.setFieldLabel("Current Item");
  UniEPrice.setEmptyText("Price");
  UniETaxPct.setFieldLabel("Tax Percentage");
  UniCBAdjust.setFieldLabel("Adjustment Range");
  UniCBUOM.setFieldLabel("UOM");
  UniECurrentVal.setFieldLabel("Current Sales Total");
  UniECurrentVal.setEmptyText("Total Price");
  UniECurrentVal.setReadOnly(true);
  UniETax.setFieldLabel("Current Tax Total");
  UniETax.setEmptyText("Total Tax");
  UniETax.setReadOnly(true);
  UniBFinalize.setFontColor(web::rgb(255, 0, 0));

  UniDBGridSellItems.setDataSource(&UniDSGetItemsToSell);
  // Enables the tick boxes whose bookmarks SellSelected walks through ForEachTickedRow.
  UniDBGridSellItems.checkBoxSelect = true;
  UniDBGridSellItems.setFlex(1);
  const std::pair<const char*, const char*> columns[] = {
      {"item_barcode", "Bararcode"}, {"item_name", "Item Name"},  {"weight", "Weight"},
      {"price", "Price"},            {"uom", "UOM"},              {"taxpercentage", "Tax %"},
      {"taxamount", "Tax in $"},     {"totalvalue", "Total"},     {"customer_id", "Customer "},
      {"Deductions", "Deductions?"}, {"TestResults", "TestData?"}};
  // Every column is read-only, so grid rows change only through the Update and customer handlers.
  for (const auto& [field, title] : columns) UniDBGridSellItems.addColumn(field, title).readOnly = true;

  UniPCustomerSelect.setModal(false);
  UniPCustomerSelect.setWidth(420);
  UniESearchCust.setEmptyText("Customer Search");
  UniESearchCust.setFieldLabel("Enter any Values Related to the Customer");
  UniDBGridCustomer.setDataSource(&UniDSLookupCustomer);
  UniDBGridCustomer.addColumn("CustomerName", "Search Results").readOnly = true;
  UniDBGridCustomer.pageSize = 10;

  // Sets company_id just before every run, so UniESearchCustChange only has to set the search
  // text.
  UniSPLookupCustomer.beforeExecute = [this](data::Dataset&) { UniSPLookupCustomerBeforeExecute(); };
  UniESearchCust.onChange = [this] { UniESearchCustChange(); };
  UniDBGridCustomer.onDblClick = [this] { UniDBGridCustomerDblClick(); };
  UniBChangeCust.onClick = [this] { UniBChangeCustClick(); };
  // Entering the field empties it. A tax field left empty counts as 0 in UniBUpdateClick, but an
  // empty price is refused there.
  UniEPrice.onEnter = [this] { UniEPrice.clear(); };
  UniETaxPct.onEnter = [this] { UniETaxPct.clear(); };
  UniDBGridSellItems.onTitleClick = [this](int col, const std::string& f) { UniDBGridSellItemsTitleClick(col, f); };
  UniBUpdate.onClick = [this] { UniBUpdateClick(); };
  UniBFinalize.onClick = [this] { UniBFinalizeClick(); };
  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFormSellStock::UniFormCreate() {
  // Starting order is Item_Name descending; AscDesc holds "D" or "" and is flipped on title
  // clicks.
  SortFieldName = "Item_Name";
  AscDesc = "D";
}

// Closes and reruns the listing with the current GUID, sort and company. The tottax and totvalue
// parameters are reset to 0 on each run; UniBUpdateClick reads the totals back from them
// afterwards.
void TUniFormSellStock::RunList() {
  auto& sp = UniSPGetItemsToSell;
  sp.close();
  sp.paramByName("guid").setAsString(UniEGuid.text());
  sp.paramByName("sortby").setAsString(SortFieldName);
  sp.paramByName("ascdesc").setAsString(AscDesc);
  sp.paramByName("tottax").setAsFloat(0);
  sp.paramByName("totvalue").setAsFloat(0);
  sp.paramByName("company_id").setAsInteger(companyId());
  sp.execProc();
}

void TUniFormSellStock::UniFormBeforeShow() {
  RunList();
  // Resets the choices to "Just this Record" and "Each", then brings the customer picker up over
  // the grid.
  UniCBAdjust.setItemIndex(0);
  UniCBUOM.setItemIndex(0);
  UniPCustomerSelect.setVisible(true);
  UniPCustomerSelect.bringToFront();
}

void TUniFormSellStock::UniSPLookupCustomerBeforeExecute() {
  UniSPLookupCustomer.paramByName("company_id").setAsInteger(companyId());
}

void TUniFormSellStock::UniESearchCustChange() {
  const std::string text = UniESearchCust.text();
  // Searches only from the fourth character on. "abc" runs nothing; "abcd" runs the lookup.
  if (text.size() <= 3) return;
  UniSPLookupCustomer.close();
  UniSPLookupCustomer.paramByName("inputvalue").setAsString(text);
  UniSPLookupCustomer.execProc();
  if (UniSPLookupCustomer.active())
    UniSPLookupCustomer.locate("customername", data::Value(text), {.caseInsensitive = true, .partialKey = true});
}

void TUniFormSellStock::UniDBGridCustomerDblClick() {
  // A double click with no result row does nothing and leaves Customerid unchanged.
  if (!UniSPLookupCustomer.active() || UniSPLookupCustomer.isEmpty()) return;
  Customerid = UniSPLookupCustomer.field("CUSTOMER_ID").asInteger();
  UniLCustomer.setCaption("You have Selected " + UniSPLookupCustomer.field("CustomerName").asString());
  UniLCustomer.setFontColor(web::colors::Green);
  // Writes the customer onto the batch rows, then fetches pricing for that customer. RunList
  // follows so the grid shows what those calls changed.
  UniQUpdateCustNum.paramByName("custid").setAsInteger(Customerid);
  UniQUpdateCustNum.paramByName("guid").setAsString(UniEGuid.text());
  UniQUpdateCustNum.paramByName("compid").setAsInteger(companyId());
  UniQUpdateCustNum.execute();
  UniSPFetchPricing.paramByName("guid").setAsString(UniEGuid.text());
  UniSPFetchPricing.paramByName("customer_id").setAsInteger(Customerid);
  UniSPFetchPricing.paramByName("company_id").setAsInteger(companyId());
  UniSPFetchPricing.execProc();
  RunList();
  UniPCustomerSelect.setVisible(false);
  UniBChangeCust.setVisible(true);
}

void TUniFormSellStock::UniBChangeCustClick() {
  UniPCustomerSelect.setVisible(true);
  UniPCustomerSelect.bringToFront();
}

void TUniFormSellStock::UniDBGridSellItemsTitleClick(int col, const std::string& fieldName) {
  // Clicks on column 0 change nothing.
  if (col < 1) return;
  // Each click flips the direction, even when a different column is clicked: "D" becomes "" and ""
  // becomes "D".
  AscDesc = AscDesc == "D" ? "" : "D";
  SortFieldName = fieldName;
  RunList();
}

// Callers pass either a barcode or an item name and leave the other empty. The unit comes from
// UniCBUOM's current text; GUID and company limit the change to this batch.
void TUniFormSellStock::UpdateOne(const std::string& barcode, const std::string& itemName, double price, double tax) {
  auto& sp = UniSPUpdate;
  sp.paramByName("item_barcode").setAsString(barcode);
  sp.paramByName("item_name").setAsString(itemName);
  sp.paramByName("price").setAsFloat(price);
  sp.paramByName("uom").setAsString(UniCBUOM.text());
  sp.paramByName("taxpercentage").setAsFloat(tax);
  sp.paramByName("guid").setAsString(UniEGuid.text());
  sp.paramByName("company_id").setAsInteger(companyId());
  sp.execProc();
}

void TUniFormSellStock::SellSelected(double price, double tax) {
  // Runs UpdateOne on every ticked row in one transaction, keyed by barcode, so one failure leaves
  // every ticked row unchanged.
  ForEachTickedRow(UniDBGridSellItems, UniSPGetItemsToSell, UniMainModule().uniconn, [&] {
    UpdateOne(UniSPGetItemsToSell.field("item_barcode").asString(), "", price, tax);
  });
  RunList();
}

void TUniFormSellStock::UniBUpdateClick() {
  // The price must parse as a number. An empty or blank tax means 0, and any other tax text must
  // parse too.
  const std::optional<double> price = data::decimalNumber(UniEPrice.text());
  if (!price) {
    showMessage("Enter the price as a number.");
    return;
  }
  const std::string taxText = UniETaxPct.text();
  const std::optional<double> tax = data::trimmed(taxText).empty() ? 0.0 : data::decimalNumber(taxText);
  if (!tax) {
    showMessage("Enter the tax percentage as a number.");
    return;
  }
  // Cases 0 and 1 read the current row, so they are skipped on an empty or closed listing. Case 2
  // works from the ticks instead.
  const bool haveRow = UniSPGetItemsToSell.active() && !UniSPGetItemsToSell.isEmpty();
  // The indexes follow UniCBAdjust's items: 0 "Just this Record", 1 "Adjust all Identical", 2
  // "Selected Rows".
  switch (UniCBAdjust.itemIndex()) {
    case 0:
      if (haveRow) UpdateOne(UniSPGetItemsToSell.field("item_barcode").asString(), "", *price, *tax);
      break;
    case 1:
      if (haveRow) UpdateOne("", UniSPGetItemsToSell.field("item_name").asString(), *price, *tax);
      break;
    case 2:
      SellSelected(*price, *tax);
      break;
    default:
      break;
  }
  RunList();
  // The totals are the output parameters of the RunList call just above.
  UniECurrentVal.setText(UniSPGetItemsToSell.paramByName("TotValue").asString());
  UniETax.setText(UniSPGetItemsToSell.paramByName("TotTax").asString());
}

void TUniFormSellStock::GenerateInvoice(const std::string& UrlStr) { session().openWindow(UrlStr); }

void TUniFormSellStock::UniBFinalizeClick() {
  // Customerid becomes non-zero only in UniDBGridCustomerDblClick.
  if (Customerid == 0) {
    showMessage("Select a Customer before finalizing the sale.");
    return;
  }
  if (!UniSPGetItemsToSell.active() || UniSPGetItemsToSell.isEmpty()) {
    showMessage("There are no items in this sale.");
    return;
  }
  auto& sp = UniSPFinalize;
  sp.paramByName("guid").setAsString(UniEGuid.text());
  sp.paramByName("company_id").setAsInteger(companyId());
  // The tenant host goes to the database, which returns the invoice and bill-of-lading URLs in
  // invurl_out and bolurl_out.
  sp.paramByName("db").setAsString(tenantHost());
  sp.execProc();
  showMessage("Items successfully marked as sold");
  // Only the listing closes here. The URLs are read afterwards from UniSPFinalize's own
  // parameters, and each ticked box opens one window.
  UniSPGetItemsToSell.close();
  if (UniCBInvoice.checked()) GenerateInvoice(sp.paramByName("invurl_out").asString());
  if (UniCBBOL.checked()) GenerateInvoice(sp.paramByName("bolurl_out").asString());
  // The form closes after the success message and any windows have opened.
  close();
}
