/*
 * Edits one job row held in the session module's job table, with each field bound to a column of
 * that table and the lookups offering the session's own lists. Before showing, the form opens the
 * tables it reads and puts a non-empty job row into edit state if it is not already there. Both
 * buttons go through postJob, which rejects a malformed scheduled time before anything is written.
 * Only "Done and Refresh" goes on to refresh the session's event list and close, and only after a
 * successful write.
 */
#include "customers/event_add_form.h"

#include <cctype>

#include "session/main_module.h"

namespace {

// "HH:MM" on a 24-hour clock.
bool isTimeOfDay(const std::string& t) {
  // Accepts exactly two digits, a colon and two digits. "09:30" passes, "9:30" fails on length,
  // and "24:00" fails on the hour test. The digit checks run first, so the stoi calls only ever
  // see digits.
  if (t.size() != 5 || t[2] != ':') return false;
  for (size_t i : {0u, 1u, 3u, 4u})
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  return std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(3, 2)) < 60;
}

// Edit and Insert both mean there is typing that post() can write.
bool editing(const data::Dataset& ds) {
  return ds.state() == data::DatasetState::Edit || ds.state() == data::DatasetState::Insert;
}

}  // namespace

TUniEventAdd& UniEventAdd() { return web::formOf<TUniEventAdd>(); }

TUniEventAdd::TUniEventAdd(web::Session& s) : Form(s, "TUniEventAdd") {
  setCaption("Add Event");
  setStayOnTop(true);
  setWidth(900);
  setLayout(web::Layout::Column);
  UniPFields.setLayout(web::Layout::Flow);
  UniPButtons.setLayout(web::Layout::Row);
  cancelEditsOnClose = true;

  TUniMainModule& mm = UniMainModule();
  data::DataSource* job = &mm.UniDSNewJob;
  UniDBEJobNo.setFieldLabel("Job Number");
  UniDBEJobNo.setDataSource(job, "VEHICLESCHEDULE_ID");
  UniDBEJobNo.setReadOnly(true);
  UniDBCBOrder.setFieldLabel("Order");
  // The empty first item lets the trip number be left blank.
  UniDBCBOrder.setItems({"", "1", "2", "3", "4", "5", "6", "7", "8"});
  UniDBCBOrder.setDataSource(job, "VEHICLESCHEDULE_TRIPNUMBER");
  UniDBDateTimePicker1.setFieldLabel("Event Date");
  UniDBDateTimePicker1.dateFormat = "MM/dd/yyyy";
  UniDBDateTimePicker1.setDataSource(job, "VEHICLESCHEDULE_DATE");
  UniDBETime.setFieldLabel("Time Scheduled");
  UniDBETime.setEmptyText("HH:MM");
  UniDBETime.setDataSource(job, "PICKUP_TIME");
  UniDBEResources.setFieldLabel("Resources");
  UniDBEResources.setDataSource(job, "VEHICLESCHEDULE_RESOURCES");
  // The lookups: the job field each one sets and the session list it offers.
  const struct {
    web::DBLookupComboBox* box;
    const char *label, *field;
    data::DataSource* list;
    const char *key, *shown;
  } lookups[] = {
      {&UniDBLCBVehicle, "Vehicle", "VEHICLE_ID", &mm.UniDSVehicle, "vehicle_id", "vehicle_name"},
      {&UniDBLCBLocation, "Location", "SCLOCATION_ID", &mm.UniDSLocation, "sclocation_id", "sclocation_name"},
      {&UniDBLCBSortType, "Sort Level", "sorttype", &mm.UniDSSortLevel, "display_value", "display_value"},
      {&UniDBLCBEventType, "Event Type", "VEHICLESCHEDULE_PICKUPDELIVERY", &mm.UniDSPickupType, "events_pickup_type",
       "events_pickup_type_full_desc"},
      {&UniDBLCBCarrier, "Carrier", "carrier_id", &mm.UniDSCarrier, "Customer_id", "customer_name"},
      {&UniDBLCBScheduledBy, "Created By", "VEHICLESCHEDULE_CREATEDBY", &mm.UniDSRespPerson, "respperson_id",
       "respperson_name"}};
  // Each lookup shows the list's "shown" column, and the chosen row's "key" column is written to
  // the job's field.
  for (const auto& l : lookups) {
    l.box->setFieldLabel(l.label);
    l.box->setListSource(l.list, l.key, l.shown);
    l.box->setDataSource(job, l.field);
  }
  UniDBEditCustOrder.setFieldLabel("Customer Ref");
  UniDBEditCustOrder.setDataSource(job, "customer_order_no");
  UniDBMemoPublic.setFieldLabel("Public Notes");
  UniDBMemoPublic.setDataSource(job, "VEHICLESCHEDULE_NOTES");
  UniDBMemoPrivate.setFieldLabel("Private Notes");
  UniDBMemoPrivate.setDataSource(job, "privatenotes");

  // What the special-instruction list says for the event; the ticks are not read back.
  UniDBGridSpecial.setDataSource(&mm.UniDSSpecial);
  UniDBGridSpecial.checkBoxSelect = true;
  web::GridColumn& selected = UniDBGridSpecial.addColumn("Selected", "Selected");
  selected.checkBox = true;
  selected.readOnly = true;
  // Only the checkbox-select column takes ticks. Both data columns are read-only.
  UniDBGridSpecial.addColumn("event_specialinstruction", "Special Instruction").readOnly = true;

  UniButtonSave.onClick = [this] { UniButtonSaveClick(); };
  UniButtonDone.onClick = [this] { UniButtonDoneClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniEventAdd::UniFormBeforeShow() {
  for (web::InputControl* c : std::initializer_list<web::InputControl*>{
           &UniDBEJobNo, &UniDBLCBVehicle, &UniDBCBOrder, &UniDBDateTimePicker1, &UniDBLCBLocation,
           &UniDBLCBSortType, &UniDBLCBEventType, &UniDBETime, &UniDBLCBCarrier, &UniDBEResources,
           &UniDBLCBScheduledBy, &UniDBEditCustOrder})
    c->setWidth(250);
  TUniMainModule& mm = UniMainModule();
  mm.UniTablePickupType.open();
  if (!mm.UniQueryLocation.active()) mm.UniQueryLocation.open();
  mm.UniQueryCarrier.open();
  mm.UniTableNewJob.open();
  // The caller may already have put the row in edit state. An empty table is left alone, because
  // there is no row to edit.
  if (!mm.UniTableNewJob.isEmpty() && !editing(mm.UniTableNewJob)) mm.UniTableNewJob.edit();
}

bool TUniEventAdd::postJob() {
  data::Table& job = UniMainModule().UniTableNewJob;
  // When nothing is being edited there is nothing to write, so this still reports success and Done
  // refreshes and closes.
  if (!editing(job)) return true;
  const std::string time = job.field("PICKUP_TIME").asString();
  // A blank time is allowed. Anything else must pass isTimeOfDay, so "9:30" is refused with the
  // message and the row stays in edit.
  if (!time.empty() && !isTimeOfDay(time)) {
    showMessage("Time Scheduled must be a time of day such as 09:30, not \"" + time + "\".");
    return false;
  }
  job.post();
  return true;
}

void TUniEventAdd::UniButtonSaveClick() {
  postJob();
}

void TUniEventAdd::UniButtonDoneClick() {
  // A refused time stops here, leaving the typing in the open form instead of refreshing and
  // closing.
  if (!postJob()) return;
  TUniMainModule& mm = UniMainModule();
  mm.UniSPEventList.refresh();
  close();
}
