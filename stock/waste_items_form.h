// Special Items: what went into the company's audit-scrap pool and what came out of it within a
// date range, with the total weight of each, and the way into auditing single pieces out of the
// pool.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFWasteItems : public web::Form {
 public:
  explicit TUniFWasteItems(web::Session& s);

  data::StoredProc UniSPWasteItemsIn, UniSPWasteItemsOut;
  data::DataSource UniDSWasteItemsIn{&UniSPWasteItemsIn}, UniDSWasteItemsOut{&UniSPWasteItemsOut};

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Edit& UniEWasteBC = make<web::Edit>(UniPTop, "UniEWasteBC");
  web::DatePicker& UniDTPAddedFrom = make<web::DatePicker>(UniPTop, "UniDTPAddedFrom");
  web::DatePicker& UniDTPAddedTo = make<web::DatePicker>(UniPTop, "UniDTPAddedTo");
  web::Label& UniLWeight = make<web::Label>(UniPTop, "UniLWeight", "Total Weight In");
  web::Edit& UniEWeight = make<web::Edit>(UniPTop, "UniEWeight");
  web::Button& UniBAudit = make<web::Button>(UniPTop, "UniBAudit", "Audit Item");
  web::Button& UniButton1 = make<web::Button>(UniPTop, "UniButton1", "Send to Report");
  web::PageControl& UniPCWasteItems = make<web::PageControl>("UniPCWasteItems");
  web::TabSheet& UniTSWeightIn = make<web::TabSheet>(UniPCWasteItems, "UniTSWeightIn", "Weight In");
  web::DBGrid& UniDBGWasteItems = make<web::DBGrid>(UniTSWeightIn, "UniDBGWasteItems");
  web::TabSheet& UniTSWeightOut = make<web::TabSheet>(UniPCWasteItems, "UniTSWeightOut", "Weight Out");
  web::DBGrid& UniDBGWeightOut = make<web::DBGrid>(UniTSWeightOut, "UniDBGWeightOut");

  // Runs both lists again with the parameters last set (after a piece was taken out of the pool).
  void RefreshLists();

  void UniFormCreate();
  void UniFormBeforeShow();
  void UniDTPAddedFromChange();
  void UniDTPAddedToChange();
  void UniPCWasteItemsChange();
  void UniBAuditClick();

 private:
  std::string WeightIn, WeightOut;   // totals of the last fetch
  void ShowTotal();
};

TUniFWasteItems& UniFWasteItems();
