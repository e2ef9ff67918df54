/*
 * Lists what entered and what left the company's pool between two "added" dates, using two stored
 * procedures with the same five input parameters. Each procedure also has an in/out parameter that
 * returns its total weight as text. UniFormBeforeShow loads the session company, a fixed sort and
 * the date range into both, then RefreshLists opens both and keeps the totals. ShowTotal displays
 * the total for whichever tab is active. Changing either date reruns UniFormBeforeShow; both audit
 * buttons hand the barcode and the shown total to the audit form.
 */
#include "stock/waste_items_form.h"

#include <chrono>
#include <cstdio>

#include "session/main_module.h"
#include "stock/audit_item_form.h"

TUniFWasteItems& UniFWasteItems() { return web::formOf<TUniFWasteItems>(); }

namespace {

// The same day a calendar month earlier; the month's last day when that month is shorter.
std::string monthBefore(const std::string& iso) {
  // Expects "YYYY-MM-DD"; any text sscanf cannot split into three numbers is returned unchanged.
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d) != 3) return iso;
  using namespace std::chrono;
  // Subtracting a month rolls the year back from January to December.
  year_month ym = year(y) / month(m) - months(1);
  const unsigned last = static_cast<unsigned>((ym / std::chrono::last).day());
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ym.year()), static_cast<unsigned>(ym.month()),
                d > last ? last : d);
  return buf;
}

// The in and out grids get the same eight columns, in the same order.
void addColumns(web::DBGrid& g) {
  g.addColumn("item_name", "Item Name");
  g.addColumn("item_barcode", "Barcode");
  g.addColumn("itemtemplate_name", "Template");
  g.addColumn("stockaddedon", "Added On");
  g.addColumn("jobnumber", "Job #");
  g.addColumn("weight", "Weight");
  g.addColumn("processed", "Processed");
  g.addColumn("resppersonname", "Created By");
}

}  // namespace

TUniFWasteItems::TUniFWasteItems(web::Session& s)
    : Form(s, "TUniFWasteItems"),
      UniSPWasteItemsIn(&UniMainModule().uniconn, "UNIGUI_usp_audit_processed_items_inbound;1"),
      UniSPWasteItemsOut(&UniMainModule().uniconn, "UNIGUI_usp_audit_processed_items_outbound;1") {
  setCaption("Special Items");
  setWidth(1000);
  setLayout(web::Layout::Column);
  UniPTop.setLayout(web::Layout::Flow);
  UniSPWasteItemsIn.name = "UniSPWasteItemsIn";
  UniSPWasteItemsOut.name = "UniSPWasteItemsOut";
  // Parameters are declared by hand with sizes: ascdesc holds one character, and the dates ten,
  // the length of "YYYY-MM-DD".
  for (data::StoredProc* sp : {&UniSPWasteItemsIn, &UniSPWasteItemsOut}) {
    sp->params().add("company_id", data::FieldType::Integer);
    sp->params().add("sortby", data::FieldType::String, 50);
    sp->params().add("ascdesc", data::FieldType::String, 1);
    sp->params().add("fromdate", data::FieldType::String, 10);
    sp->params().add("todate", data::FieldType::String, 10);
  }
  // The total weight comes back as text through an in/out parameter and is read after open.
  UniSPWasteItemsIn.params().add("weightin", data::FieldType::String, 10, data::ParamDirection::InputOutput);
  UniSPWasteItemsOut.params().add("weightout", data::FieldType::String, 10, data::ParamDirection::InputOutput);

  UniEWasteBC.setFieldLabel("Barcode");
  UniEWasteBC.setReadOnly(true);
  UniDTPAddedFrom.setFieldLabel("Added From");
  UniDTPAddedFrom.setHint("Stock added AFTER this date");
  UniDTPAddedTo.setFieldLabel("Added To");
  UniDTPAddedTo.setHint("Stock added BEFORE this date");
  // The format applies only to what the pickers display.
  for (web::DatePicker* p : {&UniDTPAddedFrom, &UniDTPAddedTo}) p->dateFormat = "MM/dd/yyyy";
  UniEWeight.setReadOnly(true);
  UniDBGWasteItems.setDataSource(&UniDSWasteItemsIn);
  UniDBGWeightOut.setDataSource(&UniDSWasteItemsOut);
  addColumns(UniDBGWasteItems);
  addColumns(UniDBGWeightOut);
  UniPCWasteItems.setActivePage(UniTSWeightIn);
  UniPCWasteItems.onChange = [this] { UniPCWasteItemsChange(); };
  // "Send to Report" opens the pool audit exactly as "Audit Item" does.
  UniBAudit.onClick = [this] { UniBAuditClick(); };
  UniButton1.onClick = [this] { UniBAuditClick(); };

  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFWasteItems::UniFormCreate() {
  // The default range is the last month, ending now.
  UniDTPAddedTo.setNow();
  UniDTPAddedFrom.setValue(monthBefore(UniDTPAddedTo.date()));
  // Attached once the dates are set, so that setting them fetches nothing.
  UniDTPAddedFrom.onChange = [this] { UniDTPAddedFromChange(); };
  UniDTPAddedTo.onChange = [this] { UniDTPAddedToChange(); };
}

void TUniFWasteItems::UniFormBeforeShow() {
  UniPCWasteItems.setActivePage(UniTSWeightIn);
  // Each show puts both lists back on Item_Name descending, whatever was set before.
  for (data::StoredProc* sp : {&UniSPWasteItemsIn, &UniSPWasteItemsOut}) {
    sp->close();
    sp->paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
    sp->paramByName("sortby").setAsString("Item_Name");
    sp->paramByName("ascdesc").setAsString("D");
    sp->paramByName("fromdate").setAsString(UniDTPAddedFrom.date());
    sp->paramByName("todate").setAsString(UniDTPAddedTo.date());
  }
  RefreshLists();
}

void TUniFWasteItems::RefreshLists() {
  UniSPWasteItemsIn.close();
  UniSPWasteItemsIn.open();
  WeightIn = UniSPWasteItemsIn.paramByName("weightin").asString();
  UniSPWasteItemsOut.close();
  UniSPWasteItemsOut.open();
  WeightOut = UniSPWasteItemsOut.paramByName("weightout").asString();
  ShowTotal();
}

void TUniFWasteItems::ShowTotal() {
  // The label and total follow the active tab, so WeightIn and WeightOut must both be current
  // before this runs.
  const bool in = UniPCWasteItems.activePage() == &UniTSWeightIn;
  UniLWeight.setCaption(in ? "Total Weight In" : "Total Weight Out");
  UniEWeight.setText(in ? WeightIn : WeightOut);
}

// A date change reruns the whole before-show step, which also moves the view back to the Weight In
// tab.
void TUniFWasteItems::UniDTPAddedFromChange() { UniFormBeforeShow(); }
void TUniFWasteItems::UniDTPAddedToChange() { UniFormBeforeShow(); }
void TUniFWasteItems::UniPCWasteItemsChange() { ShowTotal(); }

void TUniFWasteItems::UniBAuditClick() {
  auto& audit = UniFAuditItem();
  audit.UniEAuditBarcode.setText(UniEWasteBC.text());
  // Starting and remaining weight both take the total shown right now, which is the in or the out
  // total depending on the active tab.
  audit.UniStartWt.setCaption("Starting Weight = " + UniEWeight.text());
  audit.UniLRemaining.setCaption("Remaining = " + UniEWeight.text());
  audit.show();
}
