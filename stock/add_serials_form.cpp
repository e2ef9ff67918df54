#include "stock/add_serials_form.h"

#include <algorithm>
#include <cctype>

#include "customers/customer_form.h"
#include "session/char_count.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/add_stock_form.h"
#include "stock/process_stock_form.h"

TUniFormAddSerials& UniFormAddSerials() { return web::formOf<TUniFormAddSerials>(); }

namespace {

constexpr int kEnter = 13, kDelete = 46;
// The longest serial the batch procedures store.
constexpr size_t kMaxSerial = 50;

}  // namespace

TUniFormAddSerials::TUniFormAddSerials(web::Session& s)
    : Form(s, "TUniFormAddSerials"), UniSPAddItemSerials(&UniMainModule().uniconn, "UNIGUI_add_serialno;1") {
  setCaption("Add Serials");
  setClientSize(300, 420);
  setLayout(web::Layout::Column);
  UniESerial.setFieldLabel("Scan Serial #");
  UniESerial.setEmptyText("Scan Serial #");
  UniESerial.setMaxLength(static_cast<int>(kMaxSerial));
  UniLBSerials.visibleRows = 14;
  UniLBSerials.setFlex(1);
  UniLBSerials.setWidth(280);
  UniSPAddItemSerials.params().add("serialno", data::FieldType::String, 50);
  UniSPAddItemSerials.params().add("guid", data::FieldType::String, 50);
  // Serial batches are kept per company.
  UniSPAddItemSerials.params().add("company_id", data::FieldType::Integer);

  onBeforeShow = [this] { UniFormBeforeShow(); };
  UniESerial.onEnter = [this] { UniESerial.clear(); };
  UniESerial.setKeys({kEnter});
  UniESerial.onKey = [this](int key, web::ShiftState) { UniESerialKeyPress(key); };
  UniLBSerials.setKeys({kDelete});
  UniLBSerials.onKey = [this](int key, web::ShiftState) { UniLBSerialsKeyDown(key); };
  UniLBSerials.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPopupMenu.popup(x, y);
  };
  RemoveSerial1.onClick = [this] { RemoveSerial1Click(); };
  UniBAddtoDBDevices.onClick = [this] { UniBAddtoDBDevicesClick(); };
}

void TUniFormAddSerials::UniFormBeforeShow() {
  if (Brindlework().SerialsType != "ProcessStock") return;
  UniESerial.setFieldLabel("Scan Barcode");
  UniESerial.setText("Scan Barcode then press Enter");
  UniBAddtoDBDevices.setCaption("Send Barcodes");
}

void TUniFormAddSerials::UniESerialKeyPress(int key) {
  if (key != kEnter) return;
  const std::string entry(data::trimmed(UniESerial.text()));
  // A scan longer than what is stored is refused whole rather than cut.
  if (charCount(entry) > kMaxSerial) {
    showMessage("A serial number has at most " + std::to_string(kMaxSerial) + " characters.");
    return;
  }
  if (charCount(entry) > 1) UniLBSerials.addItem(entry);
  UniESerial.clear();
  runScript("(function(e){ var i = e && e.querySelector('input'); if (i) i.focus(); })(" + UniESerial.jsName() + ");");
}

void TUniFormAddSerials::removeSelected() {
  const int i = UniLBSerials.itemIndex();
  auto items = UniLBSerials.items();
  if (i < 0 || i >= static_cast<int>(items.size())) return;
  items.erase(items.begin() + i);
  UniLBSerials.setItems(std::move(items));
}

void TUniFormAddSerials::UniLBSerialsKeyDown(int key) {
  if (key == kDelete) removeSelected();
}

void TUniFormAddSerials::RemoveSerial1Click() { removeSelected(); }

std::vector<std::string> TUniFormAddSerials::upperEntries() const {
  std::vector<std::string> out = UniLBSerials.items();
  for (auto& e : out)
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

void TUniFormAddSerials::UniBAddtoDBDevicesClick() {
  const std::string& type = Brindlework().SerialsType;
  if (type == "Drives") {
    if (!sendDrives()) return;
  } else if (type == "AddStock") {
    sendAddStock();
  } else if (type == "ProcessStock") {
    sendProcessStock();
  }
  // Sent: the dialog closes. A refused or failed send keeps it open with the list.
  setModalResult(web::ModalResult::Ok);
}

// One device per entry, all in one transaction: a refused entry records none of them.
bool TUniFormAddSerials::sendDrives() {
  auto& mm = UniMainModule();
  auto& customer = UniFormCustomer();
  {
    data::Transaction tx(mm.uniconn);
    for (const auto& e : upperEntries())
      if (!customer.SendDevice(e)) return false;
    tx.commit();
  }
  UniLBSerials.setItems({});
  mm.UniSPDB_Devices.close();
  mm.UniSPDB_Devices.open();
  return true;
}

// The whole list is one batch: a failure stages nothing and the list stays for another try.
void TUniFormAddSerials::sendAddStock() {
  auto& mm = UniMainModule();
  mm.UniSPGetGUID.execProc();
  const std::string guid = mm.UniSPGetGUID.paramByName("Guidout").asString();
  const auto entries = upperEntries();
  {
    data::Transaction tx(mm.uniconn);
    for (const auto& e : entries) {
      UniSPAddItemSerials.paramByName("serialno").setAsString(e);
      UniSPAddItemSerials.paramByName("guid").setAsString(guid);
      UniSPAddItemSerials.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
      UniSPAddItemSerials.execProc();
    }
    tx.commit();
  }
  auto& addStock = UniFormAddStock();
  addStock.SerialsGuid = guid;
  addStock.UniEItemCount.setText(std::to_string(entries.size()));
  UniLBSerials.setItems({});
}

// Maintain Stock quotes each barcode between "#" marks: a barcode holding "#" itself cannot be
// quoted that way and is left out, by name.
void TUniFormAddSerials::sendProcessStock() {
  std::vector<std::string> kept, refused;
  for (auto& e : upperEntries()) (e.find('#') == std::string::npos ? kept : refused).push_back(e);
  if (!refused.empty()) {
    std::string names;
    for (const auto& r : refused) names += (names.empty() ? "" : ", ") + r;
    showMessage("Left out, a barcode cannot hold \"#\": " + names);
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < kept.size(); ++i) lines.push_back("#" + kept[i] + "#" + (i + 1 < kept.size() ? "," : ""));
  auto& stock = UniFormProcessStock();
  if (!stock.SerialsList) stock.SerialsList = std::make_unique<std::vector<std::string>>();
  *stock.SerialsList = std::move(lines);
  // Nothing to look for is no list search: the grid keeps its filters.
  stock.MultipleSerials = !stock.SerialsList->empty();
  stock.PrepWhereCond();
  stock.LoadGrid();
}
