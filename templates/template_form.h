// Template Viewer: one item template shown and edited (name, type, values, units, label, R2
// terms, default activity, accounting), the type of the items already booked from it changed,
// its default contained items listed, another template found, and the template handed to the
// carbon footprint calculator.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// Form with one template's edit controls, the lookup combos and grids that read from the queries
// and procedures below, and the handlers for its buttons, search box, grid and tab change.
class TUniFTemplate : public web::Form {
 public:
  explicit TUniFTemplate(web::Session& s);

  // The procedures and queries are declared before the data sources because members are built in
  // declaration order, so each data source's pointer refers to a member that already exists.
  data::StoredProc UniSPTemplate, UniSPFindTemplate, UniSPContained, UniSPSave, UniSPUpdateItemTemplates;
  data::Query UniQCategory, UniQSubCat, UniQTemplate, UniQueryUOM, UniQLabel, UniQR2Verbage, UniQR2Condition,
      UniQR2Data, UniQR2Values;
  // Each data source is bound to its data set when the form is built. UniDSFindTemplate and
  // UniDSContained wrap stored procedures, and the rest wrap queries.
  data::DataSource UniDSCategory{&UniQCategory}, UniDSSubCat{&UniQSubCat}, UniDSTemplate{&UniQTemplate},
      UniDSUOM{&UniQueryUOM}, UniDSLabel{&UniQLabel}, UniDSR2Verbage{&UniQR2Verbage},
      UniDSR2Condition{&UniQR2Condition}, UniDSR2Data{&UniQR2Data}, UniDSR2Values{&UniQR2Values},
      UniDSFindTemplate{&UniSPFindTemplate}, UniDSContained{&UniSPContained};

  // ---- browsing and search
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  // Each control reference is filled by make, here with UniPTop as parent. A parent must be
  // declared above its children, or make would receive a reference to a member not yet built.
  web::DBLookupComboBox& UniDBComboCat = make<web::DBLookupComboBox>(UniPTop, "UniDBComboCat");
  web::DBLookupComboBox& UniDBComboSubcat = make<web::DBLookupComboBox>(UniPTop, "UniDBComboSubcat");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBTemplate");
  web::Edit& UniESearch = make<web::Edit>(UniPTop, "UniESearch");
  web::Edit& UniETemplate_ID = make<web::Edit>(UniPTop, "UniETemplate_ID");
  web::Panel& UniPLookup = make<web::Panel>("UniPLookup");
  // The grid sits on its own panel, UniPLookup, rather than on UniPTop.
  web::DBGrid& UniDBGTemplates = make<web::DBGrid>(UniPLookup, "UniDBGTemplates");

  // Three tab sheets share this page control, and their captions are given when they are made.
  // UniPCTemplatesChange is the handler named for switching between them.
  web::PageControl& UniPCTemplates = make<web::PageControl>("UniPCTemplates");
  web::TabSheet& UniTSDetails = make<web::TabSheet>(UniPCTemplates, "UniTSDetails", "Template Details");
  web::TabSheet& UniTSContained = make<web::TabSheet>(UniPCTemplates, "UniTSContained", "Default Contained Items");
  web::TabSheet& UniTSCarbon = make<web::TabSheet>(UniPCTemplates, "UniTSCarbon", "Carbon Calculation Utility");

  // ---- template details
  web::Panel& UniPName = make<web::Panel>(UniTSDetails, "UniPName");
  web::Edit& UniEItemName = make<web::Edit>(UniPName, "UniEItemName");
  // The type choices are fixed at construction to these six texts and do not come from a query.
  web::ComboBox& UniCBType = make<web::ComboBox>(
      UniPName, "UniCBType",
      std::vector<std::string>{"Simple", "Composite", "Compounded", "Placeholder", "Assay", "Service"});
  // Three fixed default-activity choices.
  web::ComboBox& UniCBDefault =
      make<web::ComboBox>(UniPName, "UniCBDefault", std::vector<std::string>{"Scrap", "Resale", "Evaluate"});
  web::Panel& UniPWeights = make<web::Panel>(UniTSDetails, "UniPWeights");
  web::Edit& UniEItemWeight = make<web::Edit>(UniPWeights, "UniEItemWeight");
  web::DBLookupComboBox& UniDBLCBUOM = make<web::DBLookupComboBox>(UniPWeights, "UniDBLCBUOM");
  // The tare edit starts at "0" rather than empty, so an untouched field still holds a number.
  web::Edit& UniETare = make<web::Edit>(UniPWeights, "UniETare", "0");
  web::DBLookupComboBox& UniDBLCBTareWeitUOM = make<web::DBLookupComboBox>(UniPWeights, "UniDBLCBTareWeitUOM");
  // The sales unit uses its own combo, alongside the weight and tare unit combos.
  web::DBLookupComboBox& DbLCBSalesUOM = make<web::DBLookupComboBox>(UniPWeights, "DbLCBSalesUOM");
  web::Edit& UniEDimensions = make<web::Edit>(UniPWeights, "UniEDimensions");
  web::Panel& UniPValues = make<web::Panel>(UniTSDetails, "UniPValues");
  // Each value edit on this panel starts at "0", like the tare.
  web::Edit& UniETargetVal = make<web::Edit>(UniPValues, "UniETargetVal", "0");
  web::Edit& UniEInternalVal = make<web::Edit>(UniPValues, "UniEInternalVal", "0");
  web::Edit& UniEOnlineVal = make<web::Edit>(UniPValues, "UniEOnlineVal", "0");
  web::Edit& UniEPurchasePrice = make<web::Edit>(UniPValues, "UniEPurchasePrice", "0");
  web::Edit& UniECarbon = make<web::Edit>(UniPValues, "UniECarbon", "0");
  web::Edit& UniEProcCost = make<web::Edit>(UniPValues, "UniEProcCost", "0");
  web::Edit& UniETechCut = make<web::Edit>(UniPValues, "UniETechCut", "0");
  web::Panel& UniPR2 = make<web::Panel>(UniTSDetails, "UniPR2");
  web::DBLookupComboBox& UniDBLCBLabel = make<web::DBLookupComboBox>(UniPR2, "UniDBLCBLabel");
  web::DBLookupComboBox& UniDBLCBR2Verbage = make<web::DBLookupComboBox>(UniPR2, "UniDBLCBR2Verbage");
  web::DBLookupComboBox& UniDBLCBR2Functionality = make<web::DBLookupComboBox>(UniPR2, "UniDBLCBR2Functionality");
  web::DBLookupComboBox& UniDBLCBR2Cosmetic = make<web::DBLookupComboBox>(UniPR2, "UniDBLCBR2Cosmetic");
  web::DBLookupComboBox& UniDBLCBR2Data = make<web::DBLookupComboBox>(UniPR2, "UniDBLCBR2Data");
  web::Edit& UniEDataStatus = make<web::Edit>(UniPR2, "UniEDataStatus");
  web::Panel& UniPFlags = make<web::Panel>(UniTSDetails, "UniPFlags");
  web::CheckBox& UniCBIncoming = make<web::CheckBox>(UniPFlags, "UniCBIncoming", "Incoming");
  web::CheckBox& UniCBOutGoing = make<web::CheckBox>(UniPFlags, "UniCBOutGoing", "Outgoing");
  web::CheckBox& UniCBAccounting = make<web::CheckBox>(UniPFlags, "UniCBAccounting", "Include in Accounting");
  // A free-text memo on the details tab.
  web::Memo& UniMemo1 = make<web::Memo>(UniTSDetails, "UniMemo1");
  web::Panel& UniPButtons = make<web::Panel>(UniTSDetails, "UniPButtons");
  web::Button& UniBEditTemplate = make<web::Button>(UniPButtons, "UniBEditTemplate", "Save Changes");
  web::Button& UniBRecalculate = make<web::Button>(UniPButtons, "UniBRecalculate", "Recalculate CO2");
  // Three buttons share UniPButtons, and each has its own click handler below.
  web::Button& UniBUpdateItems = make<web::Button>(UniPButtons, "UniBUpdateItems", "Update Items");

  // ---- default contained items
  web::Edit& UniEDefaultItems = make<web::Edit>(UniTSContained, "UniEDefaultItems");
  // The contained items grid shares the tab with UniEDefaultItems.
  web::DBGrid& UniDBGContained = make<web::DBGrid>(UniTSContained, "UniDBGContained");

  // ---- operations
  void FillDropDowns(int TemplateID);
  // Shows the template with this id (of the session's company).
  void ShowTemplate(int templateId);

  // ---- handlers
  void UniFormBeforeShow();
  void UniSPTemplateAfterOpen();
  void UniBEditTemplateClick();
  void UniBUpdateItemsClick();
  void UniESearchChange();
  void UniDBGTemplatesDblClick();
  void UniPCTemplatesChange();
  void UniBRecalculateClick();

 private:
  // The template's values as shown when it was filled in (or last saved): what a combo the user
  // did not touch sends, so an unchanged save changes nothing.
  struct Stored {
    // There is one stored text for each lookup combo whose choice can be sent back unchanged. The
    // three unit combos map to uom, tareUom and salesUom, and the label and four R2 combos map to
    // the remaining five fields.
    std::string uom, tareUom, salesUom, layout, verbiage, product, cosmetic, data;
  } stored_;
  // Each flag pairs with the Stored field of the same stem. While a flag is false, the matching
  // combo counts as untouched, and its stored value is the one sent.
  bool uomTouched_ = false, tareUomTouched_ = false, salesUomTouched_ = false, labelTouched_ = false,
       verbiageTouched_ = false, productTouched_ = false, cosmeticTouched_ = false, dataTouched_ = false;
  // This holds 0 until a template has been shown.
  int displayedId_ = 0;
};

TUniFTemplate& UniFTemplate();
