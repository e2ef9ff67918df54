// Add / Edit Customer: creates a customer or changes one through UNIGUI_Add_Customer or
// UNIGUI_Mod_Customer. Customer Maintenance opens it modally; whether it adds or changes is the
// session record's CustEdit alone. After an add the form stays open on the new customer, in edit
// mode, so a second save changes that customer instead of adding it twice.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/session.h"

class TUniFAddCust : public web::Form {
 public:
  explicit TUniFAddCust(web::Session& s);

  // ---- lists
  data::Query UniQCountry, UniQState, UniQLeadFrom, UniQSort, UniQLocation, UniQNotes, UniQLatLong;
  data::DataSource UniDSCountry{&UniQCountry}, UniDSState{&UniQState}, UniDSLeadFrom{&UniQLeadFrom},
      UniDSSort{&UniQSort}, UniDSLocation{&UniQLocation};
  data::StoredProc UniSPCustomer;

  // ---- controls
  web::Label& UniLHead = make<web::Label>("UniLHead", "Edit Customer Screen");
  web::Panel& UniPFields = make<web::Panel>("UniPFields");
  web::Edit& UniECustID = make<web::Edit>(UniPFields, "UniECustID");
  web::ComboBox& UniCBSal = make<web::ComboBox>(UniPFields, "UniCBSal");
  web::Edit& UniEFirst = make<web::Edit>(UniPFields, "UniEFirst");
  web::Edit& UniELast = make<web::Edit>(UniPFields, "UniELast");
  web::Edit& UniEEmail = make<web::Edit>(UniPFields, "UniEEmail");
  web::Edit& UniECompany = make<web::Edit>(UniPFields, "UniECompany");
  web::Edit& UniETitle = make<web::Edit>(UniPFields, "UniETitle");
  web::Edit& UniEWebsite = make<web::Edit>(UniPFields, "UniEWebsite");
  web::Edit& UniEAdd1 = make<web::Edit>(UniPFields, "UniEAdd1");
  web::Edit& UniEAdd2 = make<web::Edit>(UniPFields, "UniEAdd2");
  web::Edit& UniECity = make<web::Edit>(UniPFields, "UniECity");
  web::DBLookupComboBox& UniDBLCBCountry = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBCountry");
  web::DBLookupComboBox& UniDBLCBState = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBState");
  web::Edit& UniEZip = make<web::Edit>(UniPFields, "UniEZip");
  web::Edit& UniEPhone = make<web::Edit>(UniPFields, "UniEPhone");
  web::Edit& UniECell = make<web::Edit>(UniPFields, "UniECell");
  web::Edit& UniECounty = make<web::Edit>(UniPFields, "UniECounty");
  web::DBLookupComboBox& UniDBLCBLead = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBLead");
  web::DBLookupComboBox& UniDBLCBLocation = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBLocation");
  web::DBLookupComboBox& UniDBLCBSort = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBSort");
  web::ComboBox& UniCBPriority = make<web::ComboBox>(UniPFields, "UniCBPriority");
  web::ComboBox& UniCBTerms = make<web::ComboBox>(UniPFields, "UniCBTerms");
  web::Edit& UniELat = make<web::Edit>(UniPFields, "UniELat");
  web::Edit& UniELong = make<web::Edit>(UniPFields, "UniELong");
  web::Panel& UniPFlags = make<web::Panel>("UniPFlags");
  web::CheckBox& UniCBSupplier = make<web::CheckBox>(UniPFlags, "UniCBSupplier", "Is Supplier?");
  web::CheckBox& UniCBResidential = make<web::CheckBox>(UniPFlags, "UniCBResidential", "Is Residential?");
  web::CheckBox& UniCBPickups = make<web::CheckBox>(UniPFlags, "UniCBPickups", "Requires Pickups?");
  web::CheckBox& UniCBManu = make<web::CheckBox>(UniPFlags, "UniCBManu", "Is Manufacturer?");
  web::CheckBox& UniCBLocation = make<web::CheckBox>(UniPFlags, "UniCBLocation", "Add as Location?");
  web::CheckBox& UniCBCarrier = make<web::CheckBox>(UniPFlags, "UniCBCarrier", "Is a Carrier?");
  web::Memo& UniMNotes = make<web::Memo>("UniMNotes", "Customer Notes");
  web::Edit& UniELocation = make<web::Edit>("UniELocation");   // hidden: the customer's location id
  web::Edit& UniECountry = make<web::Edit>("UniECountry");     // hidden: the customer's country name
  web::Button& UniBSave = make<web::Button>("UniBSave", "Save Changes");

  // Puts the current customer row of the session module's customer table into the controls.
  void LoadCustomer(data::Dataset& customer);

  void UniFormBeforeShow();
  void UniBSaveClick();

 private:
  void openLists();
  // The typed values checked; "" when they can be sent, else the message for the user.
  std::string problem() const;
};

TUniFAddCust& UniFAddCust();
