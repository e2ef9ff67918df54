// The customer's events in Customer Maintenance and the Add Event editor, driven as a user would:
// sorting, copying or starting an event, editing it, saving, and closing without saving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/customer_form.h"
#include "customers/event_add_form.h"
#include "database/demo/demo.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/customers/open_customers.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

constexpr int kAcme = 1;   // jobs 1001-1003; job 1001 has special instructions 1 and 3

// Each test gets its own deployment database through db_. databases_ is declared after db_ so
// db_.uri() exists when databases_ is built.
class CustomerEventsTest : public ::testing::Test {
 protected:
  // Opens Acme's customer and switches to the events tab, where the event grid and its popup menu
  // live.
  std::unique_ptr<TestSession> openEvents() {
    auto ts = testsupport::openCustomerMaintenance("Acme");
    ts->selectTab(form(*ts).UniTSEvents);
    return ts;
  }
  static TUniFormCustomer& form(TestSession& ts) { return ts.form<TUniFormCustomer>(); }
  static TUniMainModule& mm(TestSession& ts) { return ts.mainModule<TUniMainModule>(); }
  // Reads vehicleschedule_id from each row of the main module's event list, numbered from 1, in
  // list order. Comparing the result with a vector therefore checks the sort order.
  static std::vector<int> jobs(TestSession& ts) {
    auto& ev = mm(ts).UniSPEventList;
    std::vector<int> out;
    for (int r = 1; r <= ev.recordCount(); ++r) out.push_back(ev.rowValue(r, ev.field("vehicleschedule_id").index()).asInteger());
    return out;
  }
  // Returns the 1-based row of the job in the current list order, or 0 if it is absent. Grid
  // clicks use it so they land on the job wherever sorting put it.
  static int rowOfJob(TestSession& ts, int job) {
    const auto all = jobs(ts);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == job) return static_cast<int>(i) + 1;
    return 0;
  }

  // Tests index the result by position: 0 resources, 1 trip number, 2 pickup_time, 3
  // customer_order_no, 4 customer_id, 6 pickup/delivery type, 7 created by.
  data::RowSet event(long long id) {
    data::Connection c(db_.uri());
    return c.select(
        "SELECT vehicleschedule_resources, vehicleschedule_tripnumber, pickup_time, customer_order_no, customer_id, "
        "company_id, vehicleschedule_pickupdelivery, vehicleschedule_createdby, vehicleschedule_date "
        "FROM vehicleschedule WHERE vehicleschedule_id = :id",
        {{"id", id}});
  }
  long long count(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    return c.select(sql, binds).rows.at(0).at(0).asInt64();
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

// The list opens as 1003, 1002, 1001. The first click on a title sorts descending, which leaves
// that order unchanged; the second click on the same title flips it to ascending.
TEST_F(CustomerEventsTest, TitlesSortDescendingFirstThenAscending) {
  auto ts = openEvents();
  auto& f = form(*ts);
  EXPECT_EQ(jobs(*ts), (std::vector<int>{1003, 1002, 1001}));
  ts->titleClick(f.UniDBGridEvents, 0);
  EXPECT_EQ(f.AscDesc, "D");
  EXPECT_EQ(jobs(*ts), (std::vector<int>{1003, 1002, 1001}));
  ts->titleClick(f.UniDBGridEvents, 0);
  EXPECT_EQ(jobs(*ts), (std::vector<int>{1001, 1002, 1003}));
  ts->titleClick(f.UniDBGridEvents, 2);   // by date: job 1001 is the newest
  EXPECT_EQ(f.Sortedby, "vehicleschedule_Date");
  EXPECT_EQ(jobs(*ts), (std::vector<int>{1001, 1002, 1003}));
  // Column 15 holds buttons, so clicking its title leaves Sortedby as it was.
  ts->titleClick(f.UniDBGridEvents, 15);   // the pickup-form buttons do not sort
  EXPECT_EQ(f.Sortedby, "vehicleschedule_Date");
}

TEST_F(CustomerEventsTest, CopyWithoutAnEventStartsOneForTheCustomerAndClosingWithoutSavingKeepsItUnchanged) {
  auto ts = openEvents();
  auto& f = form(*ts);
  const long long before = count("SELECT COUNT(*) FROM vehicleschedule");
  // The right-click lands on the panel rather than a grid row, so no event is chosen when the
  // menu's copy runs.
  ts->rightClick(f.UniPTop);   // nothing of the events grid under the mouse yet
  ts->run([&] { f.UniPopupMenuEvents.popup(1, 1); });
  ts->click(f.CopyAddEvent1);
  // The copy writes a new event row before the editor opens. ASSERT stops the test if it did not.
  ASSERT_EQ(count("SELECT COUNT(*) FROM vehicleschedule"), before + 1);
  const long long id = count("SELECT MAX(vehicleschedule_id) FROM vehicleschedule");
  // The message, id and JobNumber are printed only if the editor is not the last form shown.
  ASSERT_EQ(ts->shownForms().back(), "TUniEventAdd") << ts->lastMessage() << " " << id << " " << form(*ts).JobNumber;
  auto& e = ts->form<TUniEventAdd>();
  EXPECT_EQ(e.UniDBEJobNo.text(), std::to_string(id));
  EXPECT_EQ(event(id).rows.at(0)[4].asInteger(), kAcme);
  EXPECT_EQ(event(id).rows.at(0)[7].asInteger(), demo::kAdminId);
  EXPECT_EQ(f.JobNumber, id);

  ts->type(e.UniDBEResources, "Typed but not saved");
  ts->closeForm(e);
  EXPECT_EQ(ts->closedForms().back(), "TUniEventAdd");
  // Closing without Done leaves resources null, and the main module's new-job table is back in
  // Browse rather than still editing.
  EXPECT_TRUE(event(id).rows.at(0)[0].isNull());
  EXPECT_EQ(mm(*ts).UniTableNewJob.state(), data::DatasetState::Browse);
}

TEST_F(CustomerEventsTest, CopyOfAnEventTakesItsInstructionsAndDoneAndRefreshWritesTheEditor) {
  auto ts = openEvents();
  auto& f = form(*ts);
  // Right-clicking job 1001's row sets JobNumber, and the copy takes that event as its source.
  ts->rightClick(f.UniDBGridEvents, rowOfJob(*ts, 1001), 0, 20, 20);
  EXPECT_EQ(f.JobNumber, 1001);
  ts->click(f.CopyAddEvent1);
  const long long id = count("SELECT MAX(vehicleschedule_id) FROM vehicleschedule");
  ASSERT_GT(id, 1001);
  // Two instruction rows for the new event match job 1001's instructions 1 and 3.
  EXPECT_EQ(count("SELECT COUNT(*) FROM vehicleschedule_specialinstructions WHERE vehicleschedule_id = :id",
                  {{"id", id}}),
            2);
  auto& e = ts->form<TUniEventAdd>();
  ASSERT_TRUE(e.showing());
  EXPECT_EQ(e.UniDBEJobNo.text(), std::to_string(id));
  EXPECT_EQ(e.UniDBLCBEventType.text(), "Pickup at customer site");
  // The instruction list shows what the new event has.
  auto& special = mm(*ts).UniSPSpecial;
  // Each row whose Selected is "Y" adds 1, since the comparison is a bool.
  int ticked = 0;
  for (int r = 1; r <= special.recordCount(); ++r)
    ticked += special.rowValue(r, special.field("Selected").index()).asString() == "Y";
  EXPECT_EQ(ticked, 2);
  EXPECT_NE(TestSession::html(e.UniDBGridSpecial).find("Bring a pallet jack"), std::string::npos);

  ts->type(e.UniDBEResources, "Two trucks");
  ts->choose(e.UniDBCBOrder, "3");
  ts->type(e.UniDBETime, "10:15");
  ts->type(e.UniDBEditCustOrder, "REF-<1>");
  ts->choose(e.UniDBLCBEventType, "O");
  ts->click(e.UniButtonDone);
  EXPECT_EQ(ts->closedForms().back(), "TUniEventAdd");
  const auto row = event(id).rows.at(0);
  EXPECT_EQ(row[0].asString(), "Two trucks");
  EXPECT_EQ(row[1].asString(), "3");
  EXPECT_EQ(row[2].asString(), "10:15");
  // "REF-<1>" is stored exactly as typed, angle brackets included.
  EXPECT_EQ(row[3].asString(), "REF-<1>");
  EXPECT_EQ(row[6].asString(), "O");
  auto& list = mm(*ts).UniSPEventList;
  // The event list was refreshed: it holds the new id and shows the resources just saved.
  ASSERT_TRUE(list.locate("vehicleschedule_id", data::Value(id)));
  EXPECT_EQ(list.field("vehicleschedule_resources").asString(), "Two trucks");
}

TEST_F(CustomerEventsTest, EditEventSavesStaysOpenAndRefusesATimeThatIsNotHHMM) {
  auto ts = openEvents();
  auto& f = form(*ts);
  ts->click(f.EditEvent1);   // no event chosen yet
  EXPECT_EQ(ts->lastMessage(), "Please choose the event to edit.");
  ts->rightClick(f.UniDBGridEvents, rowOfJob(*ts, 1002), 0, 20, 20);
  ts->click(f.EditEvent1);
  auto& e = ts->form<TUniEventAdd>();
  ASSERT_TRUE(e.showing());
  EXPECT_EQ(e.UniDBEJobNo.text(), "1002");
  EXPECT_EQ(e.UniDBETime.text(), "09:00");

  // Choosing "" for the order stores an empty trip number, as the check at 454 shows. Save writes
  // the change but keeps the editor open.
  ts->type(e.UniDBEditCustOrder, "PO 77");
  ts->choose(e.UniDBCBOrder, "");
  ts->click(e.UniButtonSave);
  EXPECT_TRUE(e.showing());
  EXPECT_EQ(event(1002).rows.at(0)[3].asString(), "PO 77");
  EXPECT_EQ(event(1002).rows.at(0)[1].asString(), "");

  // Refused times: hour 25, a one-digit hour, letters, and minute 60. Each shows the message,
  // keeps the typed text and leaves the stored 09:00.
  for (const char* bad : {"25:00", "9:30", "ab:cd", "12:60"}) {
    SCOPED_TRACE(bad);
    ts->type(e.UniDBETime, bad);
    ts->click(e.UniButtonSave);
    EXPECT_EQ(ts->lastMessage(), std::string("Time Scheduled must be a time of day such as 09:30, not \"") + bad + "\".");
    EXPECT_EQ(e.UniDBETime.text(), bad);
    EXPECT_EQ(event(1002).rows.at(0)[2].asString(), "09:00");
  }
  ts->closeForm(e);
  // Closing after refused input still leaves 09:00, so closing does not save.
  EXPECT_EQ(event(1002).rows.at(0)[2].asString(), "09:00");

  // Done on an unchanged event writes nothing new and closes.
  ts->click(f.EditEvent1);
  ts->click(ts->form<TUniEventAdd>().UniButtonDone);
  EXPECT_EQ(ts->closedForms().back(), "TUniEventAdd");
  EXPECT_EQ(event(1002).rows.at(0)[3].asString(), "PO 77");
}

TEST_F(CustomerEventsTest, TypingLeftInTheEditorWhenTheSessionEndsIsDiscarded) {
  {
    auto ts = openEvents();
    auto& f = form(*ts);
    ts->rightClick(f.UniDBGridEvents, rowOfJob(*ts, 1003), 0, 20, 20);
    ts->click(f.EditEvent1);
    ts->type(ts->form<TUniEventAdd>().UniDBEResources, "Never saved");
  }
  EXPECT_NE(event(1003).rows.at(0)[0].asString(), "Never saved");
}

TEST_F(CustomerEventsTest, ClickingAnEventSelectsItsJobAndThePickupFormOpens) {
  auto ts = openEvents();
  auto& f = form(*ts);
  // A plain cell click on job 1002 sets SelectedJob and puts the job number in UniEJobNo.
  ts->cellClick(f.UniDBGridEvents, rowOfJob(*ts, 1002), 3);
  EXPECT_EQ(f.SelectedJob, 1002);
  EXPECT_EQ(f.UniEJobNo.text(), "1002");
  // The button in column 15 of job 1003's row opens exactly one address, which carries vsid=1003
  // and r=p.
  ts->clickButton(f.UniDBGridEvents, rowOfJob(*ts, 1003), 15);
  ASSERT_EQ(ts->openedUrls().size(), 1u);
  EXPECT_EQ(ts->openedUrls()[0], "https://portal.zorv.example/pickupform.asp?vsid=1003&r=p");
  // The status column holds no address here: nothing opens.
  ts->cellClick(f.UniDBGridEvents, 1, 14);
  EXPECT_EQ(ts->openedUrls().size(), 1u);
}

}  // namespace
