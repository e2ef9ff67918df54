// Compound Items: groups the batch Maintain Stock staged for compounding under one compound item,
// either a new compound (with a compound template of the given name in the chosen subcategory)
// or an existing compound in stock. The dialog stays on top and keeps its choices for the next
// use: closing it only hides it.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/session.h"

class TUniFCompoundItems : public web::Form {
 public:
  explicit TUniFCompoundItems(web::Session& s);

  data::Query UniQCategory, UniQSubCat, UniQR2Verbage, UniQR2Condition, UniQR2Function, UniQTemplate;
  data::DataSource UniDSCategory{&UniQCategory}, UniDSSubCat{&UniQSubCat}, UniDSR2Verbage{&UniQR2Verbage},
      UniDSR2Condition{&UniQR2Condition}, UniDSR2Function{&UniQR2Function}, UniDSTemplate{&UniQTemplate};
  data::StoredProc UniSPCreateCompound;

  web::DBLookupComboBox& UniDBComboCat = make<web::DBLookupComboBox>("UniDBComboCat");
  web::DBLookupComboBox& UniDBComboSubcat = make<web::DBLookupComboBox>("UniDBComboSubcat");
  web::CheckBox& UniCBAddToExisting = make<web::CheckBox>("UniCBAddToExisting", "Add to Existing");
  web::Label& UniLTemplate = make<web::Label>("UniLTemplate", "Select Compound Item");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>("UniDBLCBTemplate");
  web::Label& UniLNewName = make<web::Label>("UniLNewName", "New Compound Template Name");
  web::Edit& UniETemplateName = make<web::Edit>("UniETemplateName");
  web::DBLookupComboBox& UniDBLCBVerbage = make<web::DBLookupComboBox>("UniDBLCBVerbage");
  web::DBLookupComboBox& UniDBLCBCondition = make<web::DBLookupComboBox>("UniDBLCBCondition");
  web::DBLookupComboBox& UniDBLCBFunction = make<web::DBLookupComboBox>("UniDBLCBFunction");
  web::ComboBox& UniCBData =
      make<web::ComboBox>("UniCBData", std::vector<std::string>{"Non Data", "Pre-sanitized - Non Data"});
  web::CheckBox& UniCBAddPallet = make<web::CheckBox>("UniCBAddPallet", "Add a Pallet");
  web::CheckBox& UniCBAddGaylord = make<web::CheckBox>("UniCBAddGaylord", "Add a Gaylord Box");
  web::Button& UniBCreate = make<web::Button>("UniBCreate", "Add Selected Items");
  web::Edit& UniECompoundGuid = make<web::Edit>("UniECompoundGuid");

  void UniFormBeforeShow();
  void UniCBAddToExistingChange();
  void UniBCreateClick();
};

TUniFCompoundItems& UniFCompoundItems();
