#include "tools/settings_form.h"

#include "session/main_module.h"

TUniFormSettings& UniFormSettings() { return web::formOf<TUniFormSettings>(); }

TUniFormSettings::TUniFormSettings(web::Session& s) : Form(s, "TUniFormSettings") {
  setCaption("ZORV System Settings");
  setClientSize(520, 700);
  UniTableSettings.name = "UniTableSettings";
  UniTableSettings.setConnection(&UniMainModule().uniconn);
  UniTableSettings.setTableName("Settings");
  UniTableSettings.keyFields = "settings_id";
  // The tenant's row only: the company query of the session holds the logged-in company.
  UniTableSettings.setMaster(&UniMainModule().UniQueryCompanyid, "company_id", "company_id");

  UniPSettings.setLayout(web::Layout::Column);
  const std::pair<web::Control*, const char*> bound[] = {
      {&UniDBCBSalesValues, "templatesalevalue"},
      {&UniDBEQuickSale, "quicksalecustomerid"},
      {&UniDBCBR2Values, "r2values"},
      {&UniDBCbJobCustomer, "jobnomandatory"},
      {&UniDBCBShowUnrecieved, "showunreceivedjobs"},
      {&UniDBCBMultiAssetFields, "multiple_asset_tags"},
      {&UniDBCBJobFirst, "selectjobno"},
      {&UniDBCBLeaveHD, "leave_harddrive"},
      {&UniDBCBGroupIdentical, "group_sales_item"},
      {&UniDBCBHostBarcode, "hostbcmandatory"},
      {&UniDBCBZORVAccounting, "use_accounts"},
      {&UniDBCBShowEventData, "event_report_show_all_location"},
      {&UniDBCBTemplateFly, "autocreatetemplate"},
      {&UniDBCBOriginDeductions, "originlocationindeduction"},
      {&UniDBCBBarcodeReprint, "barcode_reprint"},
      {&UniDBCBQuickReports, "quick_report"},
      {&UniDBCBCarrierOption, "carrier"},
      {&UniDBCBAddAssetTag, "assettag"},
      {&UniDBCBFastPages, "fastpages"},
      {&UniDBECustReturnsEmail, "cremailid"},
      {&UniDBEWebEmail, "webenqmail"},
  };
  for (const auto& [control, column] : bound) {
    if (auto* cb = dynamic_cast<web::DBCheckBox*>(control))
      cb->setDataSource(&UniDSSettings, column);
    else
      static_cast<web::DBEdit*>(control)->setDataSource(&UniDSSettings, column);
  }
  UniDBEQuickSale.setFieldLabel("Quick Sale Customer #");
  UniDBECustReturnsEmail.setFieldLabel("Customer Returns Email");
  UniDBEWebEmail.setFieldLabel("Web Inquiries Email");

  UniTableSettings.beforePost = [this](data::Dataset&) { UniTableSettingsBeforePost(); };
  onShow = [this] { UniFormShow(); };
  onClose = [this](web::CloseAction& a) { UniFormClose(a); };
}

void TUniFormSettings::UniFormShow() {
  UniDBEQuickSale.setWidth(120);
  UniDBECustReturnsEmail.setWidth(250);
  UniDBEWebEmail.setWidth(250);
  UniTableSettings.open();
  // A session without a tenant has no row and gets none; a tenant without one gets its own.
  if (UniMainModule().UserRecord.Companyid <= 0) return;
  if (UniTableSettings.isEmpty()) {
    UniTableSettings.insert();
    UniTableSettings.field("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  } else if (UniTableSettings.state() == data::DatasetState::Browse) {
    UniTableSettings.edit();
  }
}

// The form's own close posts what the controls left in the buffer; a failed post keeps the form
// open with the typed values.
void TUniFormSettings::UniFormClose(web::CloseAction&) {
  if (UniTableSettings.state() == data::DatasetState::Edit || UniTableSettings.state() == data::DatasetState::Insert)
    UniTableSettings.post();
  UniTableSettings.close();
}

// A customer number the field could not take is still in its box: the row is not saved without
// it, rather than dropping what the user typed.
void TUniFormSettings::UniTableSettingsBeforePost() {
  const std::string typed(data::trimmed(UniDBEQuickSale.text()));
  if (typed != UniDBEQuickSale.link.text()) throw data::DatabaseError("Quick Sale Customer # must be a whole number.");
}
