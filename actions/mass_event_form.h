// Mass Event Setup: one action with an e-mail text applied to many customers at once, broadcast
// now, tested on the sender's own mailbox, or fed out over days (the drip feed).
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

// Form state for the mass event: the lookup queries and stored procedures, the controls built with
// make<>, and the handlers the controls call.
class TUniFMassEvent : public web::Form {
 public:
  explicit TUniFMassEvent(web::Session& s);

  // Lookup sources for the filter and action combos; each is wrapped by the DataSource of the same
  // suffix declared next.
  data::Query UniQLeadFrom, UniQEmployee, UniQFromEmployee, UniQState, UniQCity, UniQActions, UniQActionText;
  data::StoredProc UniSPFetchCustomers, UniSPProcess, UniSPTempDrip, UniSPDrip, UniSPDripAbort;
  // Each DataSource takes the address of a dataset declared above it, and members are built in
  // declaration order, so a dataset must stay declared before the source that points at it.
  // UniDSFetchCustomers wraps a stored procedure rather than a query, so the fetched customers can
  // feed a bound control like any query result.
  data::DataSource UniDSLeadFrom{&UniQLeadFrom}, UniDSEmployee{&UniQEmployee}, UniDSFromEmployee{&UniQFromEmployee},
      UniDSState{&UniQState}, UniDSCity{&UniQCity}, UniDSActions{&UniQActions}, UniDSActionText{&UniQActionText},
      UniDSFetchCustomers{&UniSPFetchCustomers};
  std::string DripGuid;

  // ---- filters
  web::Panel& UniPFilter = make<web::Panel>("UniPFilter");
  // make<> with UniPFilter as first argument places the control inside that panel. The panel
  // reference is initialized first only because it is declared first, so moving these lines above
  // it would hand make<> an uninitialized reference.
  web::DBLookupComboBox& UniDBLCBLeadFrom = make<web::DBLookupComboBox>(UniPFilter, "UniDBLCBLeadFrom");
  web::DBLookupComboBox& UniDBLCBEmployee = make<web::DBLookupComboBox>(UniPFilter, "UniDBLCBEmployee");
  web::DBLookupComboBox& UniDBLCBState = make<web::DBLookupComboBox>(UniPFilter, "UniDBLCBState");
  web::DBLookupComboBox& UniDBLCBCity = make<web::DBLookupComboBox>(UniPFilter, "UniDBLCBCity");
  web::CheckBox& UniCBResidential = make<web::CheckBox>(UniPFilter, "UniCBResidential", "Residential?");
  web::CheckBox& UniCBSupplier = make<web::CheckBox>(UniPFilter, "UniCBSupplier", "Supplier?");
  web::Button& UniBSelect = make<web::Button>(UniPFilter, "UniBSelect", "Select");

  web::DBGrid& UniDBGMassMail = make<web::DBGrid>("UniDBGMassMail");
  web::PopupMenu& UniPMGrid = make<web::PopupMenu>("UniPMGrid");
  web::MenuItem& PagedDisplay1 = make<web::MenuItem>(UniPMGrid, "PagedDisplay1", "Paged Display ON");
  // Starts false, matching the menu caption that offers to turn paged display on.
  bool PagedDisplay = false;

  // ---- the action and what to do with it
  web::Panel& UniPBottom = make<web::Panel>("UniPBottom");
  web::DBLookupComboBox& UniDBLCBAction = make<web::DBLookupComboBox>(UniPBottom, "UniDBLCBAction");
  web::DBLookupComboBox& UniDBLCBActionText = make<web::DBLookupComboBox>(UniPBottom, "UniDBLCBActionText");
  web::DBLookupComboBox& UniDBLookupComboBox2 = make<web::DBLookupComboBox>(UniPBottom, "UniDBLookupComboBox2");
  web::CheckBox& UniCBTestMode = make<web::CheckBox>(UniPBottom, "UniCBTestMode", "Test Mode", true);
  web::Button& UniBBroadcast = make<web::Button>(UniPBottom, "UniBBroadcast", "Broadcast");
  web::Button& UniBTest = make<web::Button>(UniPBottom, "UniBTest", "Test");
  web::Button& UniBDrip = make<web::Button>(UniPBottom, "UniBDrip", "Dripfeed");

  web::Panel& UniPProgress = make<web::Panel>("UniPProgress", "Broadcast Progress");
  web::ProgressBar& UniProgressBar1 = make<web::ProgressBar>(UniPProgress, "UniProgressBar1");

  // The drip feed has its own floating panel. It holds a start date, a count per day that starts
  // at 1, whether weekends are skipped, and buttons to set up or abort the feed.
  web::FloatingPanel& UniPDrip = make<web::FloatingPanel>("UniPDrip", "Dripfeed Actions");
  web::DatePicker& UniDTPStart = make<web::DatePicker>(UniPDrip, "UniDTPStart");
  web::NumberEdit& UniNENumbPerDay = make<web::NumberEdit>(UniPDrip, "UniNENumbPerDay", 1);
  web::CheckBox& UniCBSkip = make<web::CheckBox>(UniPDrip, "UniCBSkip", "Skip Weekends", true);
  web::Button& UniBSetup = make<web::Button>(UniPDrip, "UniBSetup", "Setup");
  web::Button& UniBAbort = make<web::Button>(UniPDrip, "UniBAbort", "Abort");

  void UniFormBeforeShow();
  void UniDBLCBStateCloseUp();
  void UniDBLCBActionChange();
  void UniBSelectClick();
  void UniBBroadcastClick();
  void UniBTestClick();
  void UniBDripClick();
  void UniBSetupClick();
  void UniBAbortClick();
  void PagedDisplay1Click();

 private:
  // One customer to act on: its key as the dataset returns it, and a name for display.
  struct Target {
    data::Value id;
    std::string name;
  };
  // The ticked rows with a customer, in the grid's order.
  std::vector<Target> tickedCustomers();
  // Takes the number of customers handled so far.
  void showProgress(int done);
  bool actionChosen() const;
  // "From Employee" when chosen, else the session's employee.
  int sender() const;
  // Processes the chosen action for one customer; "" when done, else why not.
  std::string processFor(const data::Value& customer, const char* testMode);
  void reopen(data::Query& q);
};

TUniFMassEvent& UniFMassEvent();
