// Compounded Items: the members of one compound item. The user selects the first N members,
// takes members out of the compound, sells ticked members through Sell Stock, or opens a
// member's tests and deductions.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFCompoundedItems : public web::Form {
 public:
  explicit TUniFCompoundedItems(web::Session& s);

  std::string SellGuid;
  std::string SelectedBarcode;   // the barcode of the last clicked row

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Label& UniLBarcode = make<web::Label>(UniPTop, "UniLBarcode", "Compounded Items for Item Barcode ");
  web::Edit& UniEBarcode = make<web::Edit>(UniPTop, "UniEBarcode");
  web::Label& UniLCount = make<web::Label>(UniPTop, "UniLCount", "# of Items in Compound =");
  web::Label& UniLSelectFirst = make<web::Label>(UniPTop, "UniLSelectFirst", "Select First");
  web::Edit& UniRowCount = make<web::Edit>(UniPTop, "UniRowCount", "0");
  web::Label& UniLRows = make<web::Label>(UniPTop, "UniLRows", "Rows");
  web::Button& UniBGo = make<web::Button>(UniPTop, "UniBGo", "Go");
  web::Button& UniBSell = make<web::Button>(UniPTop, "UniBSell", "Sell Selected");
  web::Edit& UniESelCount = make<web::Edit>(UniPTop, "UniESelCount", "0");
  web::Edit& UniESearch = make<web::Edit>(UniPTop, "UniESearch");
  web::DBGrid& UniDBGCompounded = make<web::DBGrid>("UniDBGCompounded");
  web::PopupMenu& UniPopupMenu1 = make<web::PopupMenu>("UniPopupMenu1");
  web::MenuItem& RemoveSelected1 = make<web::MenuItem>(UniPopupMenu1, "RemoveSelected1", "Remove Selected");
  web::MenuItem& SellSelected1 = make<web::MenuItem>(UniPopupMenu1, "SellSelected1", "Sell Selected");
  web::MenuItem& Tests1 = make<web::MenuItem>(UniPopupMenu1, "Tests1", "Tests and Deductions");

  data::StoredProc UniSPCompounded, UniSPRemoveSelected, UniSPSendToSales;
  data::DataSource UniDSCompounded{&UniSPCompounded};

  void UniFormBeforeShow();
  void UniFormAfterShow();
  void UniSPCompoundedAfterExecute();
  void UniDBGCompoundedBodyClick();
  void UniDBGCompoundedDrawColumnCell(const web::GridRow& row, int col, web::CellAttribs& attribs);
  void UniDBGCompoundedAjaxEvent();   // the ticks changed
  void UniRowCountEnter();
  void UniBGoClick();
  void UniBSellClick();
  void RemoveSelected1Click();
  void Tests1Click();
  void UniSPRemoveSelectedBeforeExecute();

 private:
  void RunList();
  // The member list's row count (0 when it is not open).
  int RowCount();
};

TUniFCompoundedItems& UniFCompoundedItems();
