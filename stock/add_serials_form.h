// Add Serials: a narrow scanning dialog. The user scans serial numbers (or barcodes) one after
// the other into a list and sends the whole list to the form that opened the dialog; the hub's
// SerialsType, written by the opener, says what sending means:
//   "AddStock"     a serial batch for Add Stock's next intake, and its item count;
//   "ProcessStock" the barcodes Maintain Stock's grid is filtered to;
//   "Drives"       one data-bearing device of the customer per entry.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"

class TUniFormAddSerials : public web::Form {
 public:
  explicit TUniFormAddSerials(web::Session& s);

  data::StoredProc UniSPAddItemSerials;

  web::Edit& UniESerial = make<web::Edit>("UniESerial", "Scan Serial then press Enter");
  web::ListBox& UniLBSerials = make<web::ListBox>("UniLBSerials");
  web::PopupMenu& UniPopupMenu = make<web::PopupMenu>("UniPopupMenu");
  web::MenuItem& RemoveSerial1 = make<web::MenuItem>(UniPopupMenu, "RemoveSerial1", "Remove Serial");
  web::Button& UniBAddtoDBDevices = make<web::Button>("UniBAddtoDBDevices", "Add Serial Numbers");

  void UniFormBeforeShow();
  void UniESerialKeyPress(int key);
  void UniLBSerialsKeyDown(int key);
  void RemoveSerial1Click();
  void UniBAddtoDBDevicesClick();

 private:
  void removeSelected();
  std::vector<std::string> upperEntries() const;
  bool sendDrives();
  void sendAddStock();
  void sendProcessStock();
};

TUniFormAddSerials& UniFormAddSerials();
