// My Favourites: an employee's template vault, the favourite templates the Template Vault turns
// into booking rows. Add a template, remove one, name the vault and share it with the company;
// employees with rights 17 or more may keep another employee's vault.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFavourites : public web::Form {
 public:
  explicit TUniFavourites(web::Session& s);

  // The employee whose vault is kept: the logged-in one until another is chosen.
  int VaultRespID = 0;

  data::Query UniQCategory, UniQSubCat, UniQTemplate, UniQEmployees;
  data::StoredProc UniSPFavourites, UniSPAdd, UniSPDelete, UniSPShareVault;
  data::DataSource UniDSCategory{&UniQCategory}, UniDSSubCat{&UniQSubCat}, UniDSTemplate{&UniQTemplate},
      UniDSEmployees{&UniQEmployees}, UniDSFavourites{&UniSPFavourites};

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::DBLookupComboBox& UniDBLCBCategory = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBCategory");
  web::DBLookupComboBox& UniDBLCBSubCat = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBSubCat");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBTemplate");
  web::Button& UniBAdd = make<web::Button>(UniPTop, "UniBAdd", "Add to Vault");
  web::Panel& UniPShare = make<web::Panel>("UniPShare");
  web::DBLookupComboBox& UniDBLCBEmployees = make<web::DBLookupComboBox>(UniPShare, "UniDBLCBEmployees");
  web::CheckBox& UniCBShare = make<web::CheckBox>(UniPShare, "UniCBShare", "Share my Vault");
  web::Edit& UniEVaultName = make<web::Edit>(UniPShare, "UniEVaultName");
  web::Button& UniBShareVault = make<web::Button>(UniPShare, "UniBShareVault", "Share Vault");
  web::DBGrid& UniDBGFavourites = make<web::DBGrid>("UniDBGFavourites");
  web::PopupMenu& UniPopupMenu = make<web::PopupMenu>("UniPopupMenu");
  web::MenuItem& RemoveFromVault1 = make<web::MenuItem>(UniPopupMenu, "RemoveFromVault1", "Remove From Vault");

  void UniFormBeforeShow();
  void UniSPFavouritesAfterOpen();
  void UniBAddClick();
  void RemoveFromVault1Click();
  void UniBShareVaultClick();
  void UniDBLCBEmployeesCloseUp();

 private:
  void runVaultList();
};

TUniFavourites& UniFavourites();
