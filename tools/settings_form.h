// ZORV System Settings: the tenant's row of the settings table, edited in place. Other forms read
// these flags for their own behaviour.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/session.h"

// Edits one row of the Settings table: the row whose company_id matches the session's company
// query. The row is created when the form is shown if the tenant has none, kept in edit state
// while shown, and posted on close.
class TUniFormSettings : public web::Form {
 public:
  explicit TUniFormSettings(web::Session& s);

  // Keyed by settings_id and filtered as a detail of UniMainModule().UniQueryCompanyid on
  // company_id, so it holds only that company's rows.
  data::Table UniTableSettings;
  // Every bound control below reads and writes through this source, which wraps the table declared
  // just above.
  data::DataSource UniDSSettings{&UniTableSettings};

  web::Panel& UniPSettings = make<web::Panel>("UniPSettings");
  web::DBCheckBox& UniDBCBSalesValues = make<web::DBCheckBox>(UniPSettings, "UniDBCBSalesValues", "Sales Value from Template");
  // Bound to quicksalecustomerid; before a post, the trimmed box text must equal the field link's
  // text, or a DatabaseError stops the post.
  web::DBEdit& UniDBEQuickSale = make<web::DBEdit>(UniPSettings, "UniDBEQuickSale");
  web::DBCheckBox& UniDBCBR2Values = make<web::DBCheckBox>(UniPSettings, "UniDBCBR2Values", "R2 Values from Template");
  web::DBCheckBox& UniDBCbJobCustomer = make<web::DBCheckBox>(UniPSettings, "UniDBCbJobCustomer", "Job and Customer # Mandatory");
  web::DBCheckBox& UniDBCBShowUnrecieved = make<web::DBCheckBox>(UniPSettings, "UniDBCBShowUnrecieved", "Show Unrecieved Jobs");
  web::DBCheckBox& UniDBCBMultiAssetFields = make<web::DBCheckBox>(UniPSettings, "UniDBCBMultiAssetFields", "Show Multiple Asset Tags");
  web::DBCheckBox& UniDBCBJobFirst = make<web::DBCheckBox>(UniPSettings, "UniDBCBJobFirst", "Job Selection before Customer");
  web::DBCheckBox& UniDBCBLeaveHD = make<web::DBCheckBox>(UniPSettings, "UniDBCBLeaveHD", "Leave Hard Drive in Host");
  web::DBCheckBox& UniDBCBGroupIdentical = make<web::DBCheckBox>(UniPSettings, "UniDBCBGroupIdentical", "Group Identical Items in Sales");
  web::DBCheckBox& UniDBCBHostBarcode = make<web::DBCheckBox>(UniPSettings, "UniDBCBHostBarcode", "Host Barcode Mandatory");
  web::DBCheckBox& UniDBCBZORVAccounting = make<web::DBCheckBox>(UniPSettings, "UniDBCBZORVAccounting", "ZORV Integrated Accounting");
  web::DBCheckBox& UniDBCBShowEventData = make<web::DBCheckBox>(UniPSettings, "UniDBCBShowEventData", "Show All Location Data in Events Report");
  web::DBCheckBox& UniDBCBTemplateFly = make<web::DBCheckBox>(UniPSettings, "UniDBCBTemplateFly", "Enable Template-on-the-Fly");
  web::DBCheckBox& UniDBCBOriginDeductions = make<web::DBCheckBox>(UniPSettings, "UniDBCBOriginDeductions", "Origin Location in Deductions");
  web::DBCheckBox& UniDBCBBarcodeReprint = make<web::DBCheckBox>(UniPSettings, "UniDBCBBarcodeReprint", "Option to Reprint Barcodes");
  web::DBCheckBox& UniDBCBQuickReports = make<web::DBCheckBox>(UniPSettings, "UniDBCBQuickReports", "Enable Quick Reports");
  web::DBCheckBox& UniDBCBCarrierOption = make<web::DBCheckBox>(UniPSettings, "UniDBCBCarrierOption", "Carrier Option in Events");
  web::DBCheckBox& UniDBCBAddAssetTag = make<web::DBCheckBox>(UniPSettings, "UniDBCBAddAssetTag", "Add Asset Tag AND Serial #");
  web::DBCheckBox& UniDBCBFastPages = make<web::DBCheckBox>(UniPSettings, "UniDBCBFastPages", "Fast Pages if Available");
  web::DBEdit& UniDBECustReturnsEmail = make<web::DBEdit>(UniPSettings, "UniDBECustReturnsEmail");
  web::DBEdit& UniDBEWebEmail = make<web::DBEdit>(UniPSettings, "UniDBEWebEmail");

  // Opens the table, then returns with no row when the company id is 0 or less. Otherwise it
  // inserts a row stamped with the company id if none exists, or puts a browsed row into edit.
  void UniFormShow();
  // Posts only from the Edit or Insert state, then closes the table; the action is left unchanged.
  void UniFormClose(web::CloseAction& action);
  void UniTableSettingsBeforePost();
};

TUniFormSettings& UniFormSettings();
