/*
 * A form that adds a new customer or edits an existing one, always scoped to the signed-in user's
 * company. The constructor binds the lookup queries to the main module's connection and sets
 * labels, sizes and list sources. Each company-filtered query fills its company parameter on every
 * open. LoadCustomer fills the edits from a customer row, and UniFormBeforeShow then opens the
 * lists and, in edit mode, loads coordinates and notes for the number in UniECustID. UniBSaveClick
 * validates through problem() and sends the fields to an add or a modify procedure, chosen by the
 * main module's CustEdit flag.
 */
#include "customers/add_customer_form.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "database/procedures/tenant_checks.h"
#include "session/main_module.h"

namespace {

// Returns an owned copy of the trimmed text.
std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// A coordinate typed with "." whatever the server's locale; empty is no coordinate.
struct Coordinate {
  bool ok = true;
  std::optional<double> value;
};

Coordinate parseCoordinate(const std::string& text, double limit) {
  const std::string t = trimmed(text);
  if (t.empty()) return {};
  const char* b = t.data();
  // from_chars takes a leading minus but not a plus, so a plus is skipped by hand.
  if (*b == '+') ++b;
  double v = 0;
  // The fixed format refuses exponents. For "1e2", parsing stops at 'e', the end check fails, and
  // the text is rejected.
  auto [end, ec] = std::from_chars(b, t.data() + t.size(), v, std::chars_format::fixed);
  // The limit is inclusive, so 90 passes for latitude and 90.5 fails.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v) || v < -limit || v > limit)
    return {false, std::nullopt};
  return {true, v};
}

// Skips blank parts and joins the rest with single spaces. For example, {"Mr", " ", "Smith"} gives
// "Mr Smith".
std::string joinNonEmpty(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    const std::string t = trimmed(p);
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

}  // namespace

TUniFAddCust& UniFAddCust() { return web::formOf<TUniFAddCust>(); }

// Every query and the stored procedure share the main module's connection. The procedure's name is
// set again on each save.
TUniFAddCust::TUniFAddCust(web::Session& s)
    : Form(s, "TUniFAddCust"),
      UniQCountry(&UniMainModule().uniconn),
      UniQState(&UniMainModule().uniconn),
      UniQLeadFrom(&UniMainModule().uniconn),
      UniQSort(&UniMainModule().uniconn),
      UniQLocation(&UniMainModule().uniconn),
      UniQNotes(&UniMainModule().uniconn),
      UniQLatLong(&UniMainModule().uniconn),
      UniSPCustomer(&UniMainModule().uniconn, "UNIGUI_Add_Customer") {
  setCaption("Add / Edit Customer");
  setStayOnTop(true);
  setWidth(760);
  setLayout(web::Layout::Column);
  UniPFields.setLayout(web::Layout::Flow);
  UniPFlags.setLayout(web::Layout::Flow);

  // Sets the named parameter to the user's company id on every open of that query. q is a member
  // of the form, so the captured reference lasts as long as the form.
  auto company = [](data::Query& q, const char* param) {
    q.beforeOpen = [&q, param](data::Dataset&) {
      q.paramByName(param).setAsInteger(UniMainModule().UserRecord.Companyid);
    };
  };
  UniQCountry.setSql("Select * from Country order by country_name");
  UniQState.setSql("Select * from states order by state_code");
  // The state list is tied to the current country by country_id.
  UniQState.setMaster(&UniQCountry, "country_id", "country_id");
  UniQLeadFrom.setSql(
      "Select distinct Lead_From from Customer where company_id = :Compid and Lead_From is not null order by Lead_From");
  company(UniQLeadFrom, "Compid");
  UniQSort.setSql("Select * from Sort_level where company_id = :compid and sort_description is not null "
                  "order by sort_level");
  company(UniQSort, "compid");
  UniQLocation.setSql("Select ScLocation_name, Sclocation_id, company_id from SClocation where company_id = :compid");
  company(UniQLocation, "compid");
  // Both carry the company so that a customer number alone never reads another tenant's customer.
  UniQNotes.setSql("Select * from notes where customer_id = :custID and company_id = :compid order by notes_id");
  company(UniQNotes, "compid");
  UniQLatLong.setSql(
      "select latitude AS lat, longitude AS long, customer_id from customer where customer_id = :custid "
      "and company_id = :compid");
  company(UniQLatLong, "compid");

  UniLHead.setCaption("Edit Customer Screen");
  UniECustID.setFieldLabel("Customer #");
  UniECustID.setEmptyText("Generated");
  UniECustID.setInputType(web::InputType::Number);
  // The number picks the customer a save changes: it is never typed.
  UniECustID.setReadOnly(true);
  UniCBSal.setFieldLabel("Salutation");
  UniCBSal.setItems({"Mr", "Mrs", "Ms", "Miss", "Dr"});
  UniEEmail.setInputType(web::InputType::Email);
  UniEPhone.setInputType(web::InputType::Tel);
  UniECell.setInputType(web::InputType::Tel);
  // Labels and the sizes the procedures store.
  const struct {
    web::Edit* edit;
    const char* label;
    int size;
  } edits[] = {{&UniEFirst, "First Name", 40},      {&UniELast, "Family Name", 40},
               {&UniEEmail, "Email Address", 50},   {&UniECompany, "Company Name", 50},
               {&UniETitle, "Job Title", 50},       {&UniEWebsite, "Website", 100},
               {&UniEAdd1, "Address 1", 100},       {&UniEAdd2, "Address 2", 100},
               {&UniECity, "City", 40},             {&UniEZip, "Zip / Postcode", 10},
               {&UniEPhone, "Main Phone #", 25},    {&UniECell, "Cell #", 22},
               {&UniECounty, "County / Region", 25}, {&UniELat, "Latitude", 20},
               {&UniELong, "Longitude", 20}};
  for (const auto& e : edits) {
    e.edit->setFieldLabel(e.label);
    e.edit->setMaxLength(e.size);
  }
  UniDBLCBCountry.setListSource(&UniDSCountry, "country_id", "country_name");
  UniDBLCBCountry.setEmptyText("Select Country");
  UniDBLCBCountry.setFieldLabel("Country");
  UniDBLCBState.setListSource(&UniDSState, "state_code", "state_code");
  UniDBLCBState.setFieldLabel("State / Region");
  UniDBLCBLead.setListSource(&UniDSLeadFrom, "Lead_From", "Lead_From");
  UniDBLCBLead.setFieldLabel("Lead From");
  UniDBLCBLocation.setListSource(&UniDSLocation, "Sclocation_id", "SCLocation_name");
  UniDBLCBLocation.setFieldLabel("Recycling Facility");
  // The key is sort_description, and that is what LoadCustomer selects and a save sends as
  // sorttype.
  UniDBLCBSort.setListSource(&UniDSSort, "sort_description", "display_value");
  UniDBLCBSort.setFieldLabel("Sort Requirement / Level");
  UniCBPriority.setFieldLabel("Priority");
  UniCBPriority.setItems({"Low", "Medium", "High", "No Pickups"});
  UniCBPriority.setText("High");
  UniCBTerms.setFieldLabel("Payment Terms");
  UniCBTerms.setItems({"Not Set", "Upon Receipt", "30 Days", "90 Days", "Upon Invoice"});
  // Hidden holders for the raw facility id and country name from LoadCustomer, which
  // UniFormBeforeShow turns into list selections.
  UniELocation.setVisible(false);
  UniECountry.setVisible(false);

  UniBSave.onClick = [this] { UniBSaveClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

// The notes and coordinate queries are left out, since they first need a customer number.
void TUniFAddCust::openLists() {
  for (data::Query* q : {&UniQCountry, &UniQState, &UniQLeadFrom, &UniQSort, &UniQLocation}) q->open();
}

// Lat, long and notes are not read here; UniFormBeforeShow loads them from the number this sets.
void TUniFAddCust::LoadCustomer(data::Dataset& c) {
  auto text = [&c](const char* field) { return c.field(field).asString(); };
  UniCBSal.setText(text("N_SAL"));
  UniEFirst.setText(text("N_FIRST"));
  UniELast.setText(text("N_LAST"));
  UniEEmail.setText(text("N_EMAIL"));
  UniECompany.setText(text("N_COMPANY"));
  UniETitle.setText(text("N_TITLE"));
  UniEWebsite.setText(text("webaddress"));
  UniEAdd1.setText(text("N_ADD1"));
  UniEAdd2.setText(text("N_ADD2"));
  UniECity.setText(text("N_CITY"));
  UniEZip.setText(text("N_ZIP"));
  UniEPhone.setText(text("N_PHONE"));
  UniECell.setText(text("MOBILE"));
  UniDBLCBLead.setKeyValue(text("N_LEADFROM"));
  UniCBTerms.setText(text("payment_Terms"));
  UniECounty.setText(text("county"));
  UniECountry.setText(text("USER3"));
  UniCBPriority.setText(text("pickuppriority"));
  UniELocation.setText(text("sclocation_id"));
  UniECustID.setText(text("CUSTOMER_ID"));
  UniDBLCBSort.setKeyValue(text("sorttype"));
  UniDBLCBState.setKeyValue(text("N_STATE"));
  // Any value other than Y in any letter case leaves the box unchecked.
  auto yes = [&](const char* field) { return data::iequals(text(field), "Y"); };
  UniCBSupplier.setChecked(yes("supplier"));
  UniCBCarrier.setChecked(yes("carrier"));
  UniCBManu.setChecked(yes("manufacturer"));
  UniCBResidential.setChecked(yes("Residential"));
  UniCBPickups.setChecked(yes("requirespickup"));
  UniLHead.setCaption("Edit Customer Screen");
}

void TUniFAddCust::UniFormBeforeShow() {
  TUniMainModule& mm = UniMainModule();
  openLists();
  // In add mode only the lists are opened.
  if (!mm.UserRecord.CustEdit) return;
  const std::string number = UniECustID.text();
  UniQLatLong.close();
  UniQLatLong.paramByName("custid").setAsString(number);
  UniQLatLong.open();
  // Coordinates are copied only when exactly one row matches.
  if (UniQLatLong.recordCount() == 1) {
    UniELat.setText(UniQLatLong.field("lat").asString());
    UniELong.setText(UniQLatLong.field("long").asString());
  }
  UniQNotes.close();
  UniQNotes.paramByName("custID").setAsString(number);
  UniQNotes.open();
  // Only the first note, in notes_id order, is shown.
  if (!UniQNotes.isEmpty()) UniMNotes.setText(UniQNotes.field("NOTE").asString());
  // The facility and the country by what the customer holds; the state follows the country.
  if (!UniELocation.text().empty() && UniQLocation.locate("Sclocation_id", data::Value(UniELocation.text())))
    UniDBLCBLocation.setKeyValue(UniQLocation.field("Sclocation_id").asString());
  // Picking the country can change the state list, so the state key is read first and put back
  // afterwards.
  const std::string state = UniDBLCBState.keyValue();
  if (!UniECountry.text().empty() &&
      UniQCountry.locate("Country_name", data::Value(UniECountry.text()), {.caseInsensitive = true}))
    UniDBLCBCountry.setKeyValue(UniQCountry.field("country_id").asString());
  UniDBLCBState.setKeyValue(state);
}

// Returns the first failing check's message, or an empty string when the form may be saved.
std::string TUniFAddCust::problem() const {
  if (trimmed(UniELast.text()).empty() && trimmed(UniECompany.text()).empty())
    return "Please enter a Family Name or a Company Name.";
  const std::string email = trimmed(UniEEmail.text());
  if (!email.empty() && !db::proc::oneEmailAddress(email))
    return "The Email Address must be one address such as name@example.com.";
  // An empty coordinate passes, since parseCoordinate marks empty text as ok.
  if (!parseCoordinate(UniELat.text(), 90).ok) return "Latitude must be a number between -90 and 90, such as 30.2672.";
  if (!parseCoordinate(UniELong.text(), 180).ok)
    return "Longitude must be a number between -180 and 180, such as -97.7431.";
  return {};
}

void TUniFAddCust::UniBSaveClick() {
  TUniMainModule& mm = UniMainModule();
  const TFUserRecord& rec = mm.UserRecord;
  if (const std::string p = problem(); !p.empty()) {
    showMessage(p);
    return;
  }
  const bool edit = rec.CustEdit;
  long long number = 0;
  // In edit mode the number must be a whole positive integer. For example, "" and "12a" are
  // refused before anything is sent.
  if (edit) {
    const std::string t = UniECustID.text();
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
    if (ec != std::errc() || end != t.data() + t.size() || number < 1) {
      showMessage("There is no customer to save: the Customer # \"" + t + "\" is no customer number.");
      return;
    }
  }

  data::StoredProc& sp = UniSPCustomer;
  sp.close();
  // The procedure is chosen on each call and prepared after its name is set, so its parameter list
  // matches that procedure.
  sp.setStoredProcName(edit ? "UNIGUI_Mod_Customer" : "UNIGUI_Add_Customer");
  sp.prepare();
  // Every parameter is set for this call: nothing of an earlier save is sent again.
  for (size_t i = 0; i < sp.params().size(); ++i) sp.params()[i].clear();
  auto set = [&sp](const char* name, data::Value v) { sp.paramByName(name).setValue(std::move(v)); };
  auto yn = [](const web::CheckBox& b) { return b.checked() ? "Y" : "N"; };
  // Empty text sends null. Invalid text was already refused by problem().
  auto coordinate = [](const web::Edit& e, double limit) {
    const auto c = parseCoordinate(e.text(), limit);
    return c.value ? data::Value(*c.value) : data::Value();
  };
  // No facility picked sends 0.
  int location = 0;
  if (const std::string k = UniDBLCBLocation.keyValue(); !k.empty()) location = std::stoi(k);
  set("jobtitle", UniETitle.text());
  set("CustomerName", joinNonEmpty({UniCBSal.text(), UniEFirst.text(), UniELast.text()}));
  set("Sal", UniCBSal.text());
  set("Fname", UniEFirst.text());
  set("Lname", UniELast.text());
  set("Title", UniECompany.text());
  set("CustomerAddr1", UniEAdd1.text());
  set("CustomerAddr2", UniEAdd2.text());
  set("City", UniECity.text());
  set("State", UniDBLCBState.keyValue());
  set("Zip", UniEZip.text());
  set("Phone", UniEPhone.text());
  set("Email", trimmed(UniEEmail.text()));
  set("Mobile", UniECell.text());
  set("country", UniDBLCBCountry.text());
  set("residentialcustomer", yn(UniCBResidential));
  set("requirespickup", yn(UniCBPickups));
  set("addaslocation", yn(UniCBLocation));
  set("custnotes", UniMNotes.text());
  set("employee", rec.RespID);
  set("pickuppriority", UniCBPriority.text());
  set("location", location);
  set("lead_from", UniDBLCBLead.keyValue());
  set("lat", coordinate(UniELat, 90));
  set("lng", coordinate(UniELong, 180));
  set("supplier", yn(UniCBSupplier));
  set("sorttype", UniDBLCBSort.keyValue());
  set("website", UniEWebsite.text());
  set("county", UniECounty.text());
  set("manufacturer", yn(UniCBManu));
  set("paymentterms", UniCBTerms.text());
  set("carrier", yn(UniCBCarrier));
  set("company_id", rec.Companyid);
  // The stored customer number is sent as a double.
  if (edit) {
    // Fax, site code, pickup instruction, tax rate and e-BOL stay null: the customer keeps them.
    set("CustomerNo", static_cast<double>(number));
  } else {
    set("ebol", "N");
    set("qbid", 0);
    set("taxrate", 7.1);
  }
  sp.execProc();

  if (edit) {
    showMessage("Edits Applied, closing window.");
  } else {
    // The procedure returns the new customer's number in its tmpvar parameter.
    number = sp.paramByName("tmpvar").value().asInt64();
    UniECustID.setText(std::to_string(number));
    showMessage("Customer added to ZORV, New Customer # is " + std::to_string(number));
    // From now on this form shows that customer: saving again changes it.
    mm.UpdateCustEdit(true);
    mm.UpdateCustAdd(false);
    UniLHead.setCaption("Edit Customer Screen");
  }
  // When the customer table is open it is reloaded and moved to the saved customer, for both add
  // and edit.
  data::Table& customers = mm.UniTableCustomer;
  if (customers.active()) {
    customers.refresh();
    customers.locate("Customer_id", data::Value(number));
  }
  // An edit closes the form. After an add it stays open in edit mode.
  if (edit) close();
}
