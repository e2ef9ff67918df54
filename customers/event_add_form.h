// Add Event: edits the event that is current in Customer Maintenance's events list, through the
// session module's job table. Customer Maintenance puts that table in edit state before showing
// this form modally; "Save Changes" and "Done and Refresh" write the row, and closing the window
// without them discards what was typed.
#pragma once

#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniEventAdd : public web::Form {
 public:
  explicit TUniEventAdd(web::Session& s);

  web::Panel& UniPFields = make<web::Panel>("UniPFields");
  web::DBEdit& UniDBEJobNo = make<web::DBEdit>(UniPFields, "UniDBEJobNo");
  web::DBLookupComboBox& UniDBLCBVehicle = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBVehicle");
  web::DBComboBox& UniDBCBOrder = make<web::DBComboBox>(UniPFields, "UniDBCBOrder");
  web::DBDatePicker& UniDBDateTimePicker1 = make<web::DBDatePicker>(UniPFields, "UniDBDateTimePicker1");
  web::DBLookupComboBox& UniDBLCBLocation = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBLocation");
  web::DBLookupComboBox& UniDBLCBSortType = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBSortType");
  web::DBLookupComboBox& UniDBLCBEventType = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBEventType");
  web::DBEdit& UniDBETime = make<web::DBEdit>(UniPFields, "UniDBETime");
  web::DBEdit& UniDBEResources = make<web::DBEdit>(UniPFields, "UniDBEResources");
  web::DBLookupComboBox& UniDBLCBCarrier = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBCarrier");
  web::DBLookupComboBox& UniDBLCBScheduledBy = make<web::DBLookupComboBox>(UniPFields, "UniDBLCBScheduledBy");
  web::DBEdit& UniDBEditCustOrder = make<web::DBEdit>(UniPFields, "UniDBEditCustOrder");
  web::DBMemo& UniDBMemoPublic = make<web::DBMemo>("UniDBMemoPublic");
  web::DBMemo& UniDBMemoPrivate = make<web::DBMemo>("UniDBMemoPrivate");
  web::Label& UniLSpecial = make<web::Label>("UniLSpecial", "Available and Selected Special Instructions");
  web::DBGrid& UniDBGridSpecial = make<web::DBGrid>("UniDBGridSpecial");
  web::Panel& UniPButtons = make<web::Panel>("UniPButtons");
  web::Button& UniButtonSave = make<web::Button>(UniPButtons, "UniButtonSave", "Save Changes");
  web::Button& UniButtonDone = make<web::Button>(UniPButtons, "UniButtonDone", "Done and Refresh");

  void UniFormBeforeShow();
  void UniButtonSaveClick();
  void UniButtonDoneClick();

 private:
  // Writes the job row when it is being edited; false (with a message) when the typing cannot be stored.
  bool postJob();
};

TUniEventAdd& UniEventAdd();
