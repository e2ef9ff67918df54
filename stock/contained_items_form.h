// Contained Items: the contents listed for a composite item (a desktop, a server), which are not
// stock items yet. Ticked contents are taken into stock, deleted from the list, or (once in
// stock) sent to Sell Stock. The item is the session's current barcode.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFContained : public web::Form {
 public:
  explicit TUniFContained(web::Session& s);

  std::string SellGuid;

  data::StoredProc UniSPContained, UniSPAddToStock, UniSPDeleteContained, UniSPSendToSales;
  data::DataSource UniDSContained{&UniSPContained};

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Label& UniLBarcode = make<web::Label>(UniPTop, "UniLBarcode", "Contained Items for Item Barcode ");
  web::Edit& UniEBarcode = make<web::Edit>(UniPTop, "UniEBarcode");
  web::Label& UniLSelectFirst = make<web::Label>(UniPTop, "UniLSelectFirst", "Select First");
  web::Edit& UniRowCount = make<web::Edit>(UniPTop, "UniRowCount", "0");
  web::Label& UniLRows = make<web::Label>(UniPTop, "UniLRows", "Rows");
  web::Button& UniBGo = make<web::Button>(UniPTop, "UniBGo", "Go");
  web::DBGrid& UniDBGContained = make<web::DBGrid>("UniDBGContained");
  web::PopupMenu& UniPopupMenu1 = make<web::PopupMenu>("UniPopupMenu1");
  web::MenuItem& TakeSelectedintoStock1 =
      make<web::MenuItem>(UniPopupMenu1, "TakeSelectedintoStock1", "Take Selected into Stock");
  web::MenuItem& DeleteSelected1 = make<web::MenuItem>(UniPopupMenu1, "DeleteSelected1", "Delete Selected");
  web::MenuItem& SellSelected1 = make<web::MenuItem>(UniPopupMenu1, "SellSelected1", "Sell Selected");

  void UniFormBeforeShow();
  void UniSPContainedAfterScroll();
  void UniBGoClick();
  void TakeSelectedintoStock1Click();
  void DeleteSelected1Click();
  void SellSelected1Click();

 private:
  void LoadContents();
  // Runs `perRow` on every ticked row in one transaction: all of them or, when one is refused,
  // none; the message names the row that stopped it. The list is read again afterwards.
  void ForEachTicked(const std::function<void()>& perRow);
};

TUniFContained& UniFContained();
