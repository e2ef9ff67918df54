// Route maintenance as a logged-in user drives it, and its procedures: occurrences as numbers,
// the pickup rule per type, new routes and their refusals, members added, removed and moved,
// sorting, and the tenant line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customers/routes_form.h"
#include "database/demo/demo.h"
#include "platform/data/dataset.h"
#include "session/hub_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;
using Texts = std::vector<std::string>;

// Each test gets a fresh deployment database in db_ and registers it through databases_. Members
// are initialised in declaration order, so db_ exists before databases_ reads its uri.
class RoutesForm : public ::testing::Test {
 protected:
  // Logs in as the given user, the demo admin by default, and fires the hub's Routes1 item inside
  // run so its handler runs as a request. It then checks that the routes form is showing and
  // prints the session's last message if it is not.
  std::unique_ptr<TestSession> opened(const std::string& email = demo::kAdminEmail) {
    auto ts = testsupport::loggedInSession(email);
    auto& item = ts->form<TBrindlework>().Routes1;
    ts->run([&] { item.onClick(); });
    EXPECT_TRUE(ts->form<TUniFRoutes>().showing()) << ts->lastMessage();
    return ts;
  }
  static TUniFRoutes& routes(TestSession& ts) { return ts.form<TUniFRoutes>(); }
  // Reads one field of every record as text, in row order; records are numbered from 1. An
  // inactive dataset gives an empty list rather than failing, so callers can compare it with an
  // empty Texts.
  static Texts column(data::Dataset& ds, const char* field) {
    Texts out;
    if (!ds.active()) return out;
    const int col = ds.field(field).index();
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, col).asString());
    return out;
  }
  // Returns the 1-based record number of the first row whose field equals value, or 0 when none
  // does. With routes North Loop, Downtown Weekly and Quarterly Sweep, "Downtown Weekly" gives 2.
  // Callers pass the result to cellClick, or subtract one to get a menu index.
  static int recOf(data::Dataset& ds, const char* field, const std::string& value) {
    Texts all = column(ds, field);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == value) return static_cast<int>(i) + 1;
    return 0;
  }
  std::string value(const std::string& sql) {
    data::Connection c(db_.uri());
    auto rs = c.select(sql);
    return rs.rows.empty() ? std::string("<none>") : rs.rows[0][0].asString();
  }
  // The route's row in the list made current and its timing page shown.
  static void timingOf(TestSession& ts, const std::string& route) {
    auto& f = routes(ts);
    ts.selectTab(f.UniTSRoutes);
    // The row is found by name rather than by position because the list order depends on the
    // current sort field and direction.
    ts.cellClick(f.UniDBGridRoutes, recOf(f.UniSPRoutes, "route_name", route), 1);
    // The timing page is selected after the row click, so it shows the rule of the route just made
    // current.
    ts.selectTab(f.UniTSTiming);
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

// The expected values say that empty and blank text give 0 and that surrounding blanks are
// ignored. Suffixes count only in lower case, so "1ST" and "first" give 0. A bare number passes
// through, and "stst7" still yields 7.
TEST(OrdinalToNumber, Texts) {
  const std::pair<const char*, int> cases[] = {{"", 0},      {"   ", 0},   {"1st", 1},  {"2nd", 2}, {"3rd", 3},
                                               {"4th", 4},   {"5th", 5},   {"21st", 21}, {" 3rd ", 3}, {"x", 0},
                                               {"1ST", 0},   {"stst7", 7}, {"first", 0}, {"12", 12}};
  // The structured binding copies each pair. The quoted text is printed on failure so blank inputs
  // stay visible.
  for (auto [text, n] : cases) EXPECT_EQ(OrdinalToNumber(text), n) << '"' << text << '"';
}

TEST_F(RoutesForm, OpensFromTheHubWithTheCompanysRoutesAndTheFirstRoutesMembers) {
  auto ts = opened();
  auto& f = routes(*ts);
  EXPECT_EQ(f.caption(), "Routes Maintenance");
  // The list page is the one shown first.
  EXPECT_EQ(f.UniPageControl1.activePage(), &f.UniTSRoutes);
  EXPECT_TRUE(f.UniCBAllFacilities.checked());
  // These are the admin's company's three routes in the order shown when the direction is "D". The
  // fourth route in the database belongs to the other tenant.
  EXPECT_EQ(column(f.UniSPRoutes, "route_name"), (Texts{"North Loop", "Downtown Weekly", "Quarterly Sweep"}));
  EXPECT_EQ(f.AscDesc, "D");
  // The "Change Route To" menu lists every route.
  Texts captions;
  // The move menu has one item per route, in the same order as the list.
  // MembersAddedRemovedAndMoved relies on this when it indexes an item by record number.
  for (auto* item : f.ChangeRouteTo1.items()) captions.push_back(item->caption());
  EXPECT_EQ(captions, (Texts{"North Loop", "Downtown Weekly", "Quarterly Sweep"}));
  // The members grid follows the current route, which is the first row, North Loop.
  EXPECT_EQ(column(f.UniSPRouteMembers, "customer_id"), (Texts{"5", "7", "8"}));
  // No route's timing is loaded yet, so every pickup-type panel starts disabled.
  for (auto* p : f.typePanels()) EXPECT_FALSE(p->enabled());

  // "Just Mine": the routes of the session's location only.
  ts->check(f.UniCBJustMine);
  EXPECT_FALSE(f.UniCBAllFacilities.checked());
  EXPECT_EQ(column(f.UniSPRoutes, "route_name"), (Texts{"Downtown Weekly", "Quarterly Sweep"}));

  // The other tenant sees its own route only.
  auto other = opened(demo::kOtherAdminEmail);
  EXPECT_EQ(column(routes(*other).UniSPRoutes, "route_name"), (Texts{"Tulsa Run"}));
}

TEST_F(RoutesForm, TitleClicksToggleTheDirectionExceptOnTheFirstColumn) {
  auto ts = opened();
  auto& f = routes(*ts);
  // The first click on column 1 flips "D" to "" and sorts by route_name ascending.
  ts->titleClick(f.UniDBGridRoutes, 1);
  EXPECT_EQ(f.AscDesc, "");
  EXPECT_EQ(f.Fieldname, "route_name");
  EXPECT_EQ(column(f.UniSPRoutes, "route_name"), (Texts{"Downtown Weekly", "North Loop", "Quarterly Sweep"}));
  // A second click on the same column flips the direction back to "D" and reverses the order.
  ts->titleClick(f.UniDBGridRoutes, 1);
  EXPECT_EQ(f.AscDesc, "D");
  EXPECT_EQ(column(f.UniSPRoutes, "route_name"), (Texts{"Quarterly Sweep", "North Loop", "Downtown Weekly"}));
  // Column 0 changes neither the sort field nor the direction.
  ts->titleClick(f.UniDBGridRoutes, 0);
  EXPECT_EQ(f.Fieldname, "route_name");
  EXPECT_EQ(f.AscDesc, "D");
}

TEST_F(RoutesForm, TimingPageShowsTheStoredRulePerType) {
  auto ts = opened();
  auto& f = routes(*ts);
  // Quarterly Sweep's stored rule is quarterly, so only its panel is enabled, and the Q3 combos
  // show the stored 2nd Wednesday.
  timingOf(*ts, "Quarterly Sweep");
  EXPECT_TRUE(f.UniCBQuarterly.checked());
  EXPECT_TRUE(f.UniPQuarterly.enabled());
  EXPECT_FALSE(f.UniPWeekly.enabled());
  EXPECT_EQ(f.UniComboQ3.text(), "2nd");
  EXPECT_EQ(f.UniComboQ3Day.text(), "Wednesday");
  EXPECT_TRUE(f.UniBSaveChanges.enabled());
  EXPECT_EQ(f.UniDBERouteName.text(), "Quarterly Sweep");
  // The name field is read-only on this page; only the rule is edited here.
  EXPECT_TRUE(f.UniDBERouteName.readOnly());

  // A lower-case type with blanks around it reads as weekly.
  data::Connection(db_.uri()).execute("UPDATE routedates SET pickup_type = 'w' WHERE route_name = 'North Loop'");
  timingOf(*ts, "North Loop");
  EXPECT_TRUE(f.UniCBWeekly.checked());
  // The stored weekday still shows, and only the weekly box is ticked.
  EXPECT_EQ(f.UniComboWeekly.text(), "Thursday");
  EXPECT_FALSE(f.UniCBMonthly.checked());
}

TEST_F(RoutesForm, SavingARuleOfEachTypeStoresItsColumns) {
  struct Case {
    const char* name;
    std::function<void(TestSession&, TUniFRoutes&)> choose;
    const char* stored;   // pickup_type|dayname|dayno|qno|mth|dy|startmonth|dayno2|dayname2|qno4
  };
  // Each case ticks one type and fills its combos. The expected string holds the ten columns
  // listed above, joined by '|', with nulls read as '' or 0. Columns a type does not use come back
  // empty or 0; weekly, for example, keeps only W and Friday.
  const Case cases[] = {
      {"weekly", [](TestSession& ts, TUniFRoutes& f) { ts.check(f.UniCBWeekly); ts.choose(f.UniComboWeekly, "Friday"); },
       "W|Friday|0|0|||0|0||0"},
      {"monthly", [](TestSession& ts, TUniFRoutes& f) {
         // "3rd" is stored as dayno 3.
         ts.check(f.UniCBMonthly); ts.choose(f.UniComboMonthly, "Monday"); ts.choose(f.UniComboOccur, "3rd"); },
       "M|Monday|3|0|||0|0||0"},
      {"quarterly", [](TestSession& ts, TUniFRoutes& f) {
         // Only the first quarter's day name and number, and the fourth quarter's number, show in
         // the columns read back: dayname Tuesday, qno 1, qno4 5.
         ts.check(f.UniCBQuarterly); ts.choose(f.UniComboQ1Day, "Tuesday"); ts.choose(f.UniComboQ1, "1st");
         ts.choose(f.UniComboQ4Day, "Friday"); ts.choose(f.UniComboQ4, "5th"); },
       "Q|Tuesday|0|1|||0|0||5"},
      {"yearly", [](TestSession& ts, TUniFRoutes& f) {
         // A yearly rule stores the month name in mth and the day as text in dy, with no day name.
         ts.check(f.UniCBYearly); ts.choose(f.UniComboYear, "March"); ts.choose(f.UniComboYearDay, "31"); },
       "Y||0|0|March|31|0|0||0"},
      {"twice monthly", [](TestSession& ts, TUniFRoutes& f) {
         // The first occurrence goes to dayno and dayname (1, Monday), the second to dayno2 and
         // dayname2 (3, Thursday).
         ts.check(f.UniCBTwice); ts.choose(f.UniComboTwiceFirst, "1st"); ts.choose(f.UniComboBox4, "Monday");
         ts.choose(f.UniComboBox1, "3rd"); ts.choose(f.UniComboBox3, "Thursday"); },
       "T|Monday|1|0|||0|3|Thursday|0"},
      {"every other month without a start month", [](TestSession& ts, TUniFRoutes& f) {
         // With no start month chosen, startmonth stays 0; the next case picks February and stores
         // 2.
         ts.check(f.UniCBOther); ts.choose(f.UniComboWeekOther, "2nd"); ts.choose(f.UniComboOtherDay, "Friday"); },
       "E|Friday|2|0|||0|0||0"},
      {"every other month", [](TestSession& ts, TUniFRoutes& f) {
         ts.check(f.UniCBOther); ts.choose(f.UniComboBox2, "February"); ts.choose(f.UniComboWeekOther, "2nd");
         ts.choose(f.UniComboOtherDay, "Wednesday"); },
       "E|Wednesday|2|0|||2|0||0"},
  };
  // Every case saves into Downtown Weekly, over the rule the previous case left. The row count of
  // 1 shows that a save updates the existing row instead of adding one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ts = opened();
    auto& f = routes(*ts);
    timingOf(*ts, "Downtown Weekly");
    c.choose(*ts, f);
    ts->clear();
    ts->click(f.UniBSaveChanges);
    EXPECT_EQ(ts->lastMessage(), "Route details updated successfully.");
    EXPECT_EQ(value("SELECT pickup_type || '|' || COALESCE(dayname, '') || '|' || COALESCE(dayno, 0) || '|' || "
                    "COALESCE(qno, 0) || '|' || COALESCE(mth, '') || '|' || COALESCE(dy, '') || '|' || "
                    "COALESCE(startmonth, 0) || '|' || COALESCE(dayno2, 0) || '|' || COALESCE(dayname2, '') || '|' || "
                    "COALESCE(qno4, 0) FROM routedates WHERE route_name = 'Downtown Weekly'"),
              c.stored);
    // Exactly one rule row per route, whatever the type saved.
    EXPECT_EQ(value("SELECT COUNT(*) FROM routedates WHERE route_name = 'Downtown Weekly'"), "1");
    // Shown again as saved.
    EXPECT_TRUE(f.typeBoxes()[std::string("WMQYTE").find(c.stored[0])]->checked());
  }
}

TEST_F(RoutesForm, SaveRefusesWithoutAType) {
  auto ts = opened();
  auto& f = routes(*ts);
  timingOf(*ts, "Downtown Weekly");
  // Clicking the ticked box again unticks it but leaves its panel enabled.
  ts->check(f.UniCBWeekly, false);
  EXPECT_FALSE(f.UniCBWeekly.checked());
  EXPECT_TRUE(f.UniPWeekly.enabled());
  // No type box is ticked, so the save is refused even though the weekly panel is still enabled.
  ts->click(f.UniBSaveChanges);
  EXPECT_EQ(ts->lastMessage(), "Please select at least one pickup type (Weekly, Monthly, etc.)");
  // The stored rule, weekly on Tuesday, is unchanged.
  EXPECT_EQ(value("SELECT pickup_type || dayname FROM routedates WHERE route_name = 'Downtown Weekly'"), "WTuesday");
}

TEST_F(RoutesForm, NewRouteChecksThenWritesTheRouteAndAnEmptyRule) {
  auto ts = opened();
  auto& f = routes(*ts);
  struct Case {
    const char* name;
    const char* vehicle;
    const char* message;
  };
  const Case refusals[] = {
      {"   ", "1", "Route Name cannot be empty"},
      {"Fresh Route", "", "Please select a vehicle"},
      {"Downtown Weekly", "1", "A route named \"Downtown Weekly\" already exists.\nPlease choose a different name."},
      // Names are unique across companies.
      {"Tulsa Run", "1", "A route named \"Tulsa Run\" already exists.\nPlease choose a different name."},
  };
  // Each refusal reopens the new-route panel. A vehicle is chosen only when the case names one.
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    ts->click(f.UniBAddRoute);
    EXPECT_TRUE(f.UniPNewRoute.visible());
    ts->type(f.UniENewRouteName, c.name);
    if (*c.vehicle) ts->choose(f.UniDBLCBVehicle, c.vehicle);
    ts->click(f.UniBSubmit);
    EXPECT_EQ(ts->lastMessage(), c.message);
  }
  // There are still four routes, so no refusal wrote a row.
  EXPECT_EQ(value("SELECT COUNT(*) FROM routes"), "4");

  ts->click(f.UniBAddRoute);
  // The surrounding blanks are trimmed, and the quote and markup are kept as text. The SQL
  // literals double the quote to match the stored name.
  ts->type(f.UniENewRouteName, "  O'Brien <b>Loop</b> ");
  ts->choose(f.UniDBLCBVehicle, "2");
  ts->click(f.UniBSubmit);
  EXPECT_FALSE(f.UniPNewRoute.visible());
  // The route takes company 1 and location 1 from the session, the chosen vehicle 2, and frequency
  // 0.
  EXPECT_EQ(value("SELECT company_id || '|' || sclocation_id || '|' || vehicle_id || '|' || frequency FROM routes "
                  "WHERE route_name = 'O''Brien <b>Loop</b>'"),
            "1|1|2|0");
  // An empty rule row is written with the route: no pickup type and updated 'N'. The first save
  // later turns updated to 'Y'.
  EXPECT_EQ(value("SELECT COALESCE(pickup_type, '') || '|' || updated FROM routedates WHERE route_name = 'O''Brien <b>Loop</b>'"),
            "|N");
  EXPECT_EQ(f.UniPageControl1.activePage(), &f.UniTSTiming);
  EXPECT_EQ(f.UniLHeading.caption(), "New Route - Select Pickup Frequency");
  // Save starts disabled on the new route's timing page; ticking a type below lets it save.
  EXPECT_FALSE(f.UniBSaveChanges.enabled());
  EXPECT_EQ(f.currentRouteName(), "O'Brien <b>Loop</b>");
  // The heading's HTML contains no <b>, so the name is shown escaped rather than as markup.
  EXPECT_EQ(TestSession::html(f.UniLHeading).find("<b>"), std::string::npos);

  // Its first rule is saved into the empty row.
  ts->check(f.UniCBWeekly);
  ts->choose(f.UniComboWeekly, "Monday");
  ts->click(f.UniBSaveChanges);
  EXPECT_EQ(ts->lastMessage(), "Route details updated successfully.");
  EXPECT_EQ(value("SELECT pickup_type || dayname || updated FROM routedates WHERE route_name = 'O''Brien <b>Loop</b>'"),
            "WMondayY");
  // There is still one row, so the first save filled the empty row.
  EXPECT_EQ(value("SELECT COUNT(*) FROM routedates WHERE route_name = 'O''Brien <b>Loop</b>'"), "1");

  // No members yet: a right click on the empty grid still offers the menu.
  ts->selectTab(f.UniTSMembers);
  EXPECT_TRUE(f.UniSPRouteMembers.isEmpty());
  // The grid has no rows to right-click, so a raw context-menu event is posted at pixel 30,30.
  ts->post({{"_c", f.UniDBGridMembers.id()}, {"_e", "ctx"}, {"_x", "30"}, {"_y", "30"}});   // beside the rows
  EXPECT_TRUE(f.UniPMMembers.open());
  ts->click(f.RemoveFromRoute1);
  // Remove with no current member gives a message instead of an error.
  EXPECT_EQ(ts->lastMessage(), "No customer selected.");
}

TEST_F(RoutesForm, MembersAddedRemovedAndMoved) {
  auto ts = opened();
  auto& f = routes(*ts);
  // Making Downtown Weekly current loads its four members in pickup order.
  ts->cellClick(f.UniDBGridRoutes, recOf(f.UniSPRoutes, "route_name", "Downtown Weekly"), 1);
  EXPECT_EQ(column(f.UniSPRouteMembers, "customer_id"), (Texts{"1", "2", "3", "4"}));

  // Add: the search runs from the fourth character and matches the text literally.
  ts->rightClick(f.UniDBGridMembers, 1, 0, 40, 40);
  ts->click(f.AddCustomerToRoute1);
  EXPECT_TRUE(f.UniPCustomerSelect.visible());
  // Three characters run no search, so the lookup dataset stays inactive.
  ts->type(f.UniESearch, "Bri");
  EXPECT_FALSE(f.UniSPLookupCustomer.active());
  // "100%" matches nothing, so the percent sign is not treated as a wildcard.
  ts->type(f.UniESearch, "100%");
  EXPECT_TRUE(f.UniSPLookupCustomer.isEmpty());
  // The other tenant's customer is not offered.
  ts->type(f.UniESearch, "Other Tenant");
  EXPECT_TRUE(f.UniSPLookupCustomer.isEmpty());
  ts->type(f.UniESearch, "Brightline");
  ASSERT_EQ(column(f.UniSPLookupCustomer, "CUSTOMER_ID"), (Texts{"2"}));
  ts->type(f.UniESearch, "Evergreen");
  // Double-clicking the first match adds Evergreen Labs, which is customer 5.
  ts->dblClick(f.UniDBGridSearch, 1, 0);
  EXPECT_EQ(ts->lastMessage(), "Customer Added to Route Downtown Weekly");
  EXPECT_FALSE(f.UniPCustomerSelect.visible());
  EXPECT_EQ(f.UniLSelected.caption(), "You have Selected Evergreen Labs");
  EXPECT_EQ(column(f.UniSPRouteMembers, "customer_id"), (Texts{"1", "2", "3", "4", "5"}));
  // Customer 5 is also on North Loop, so it now has two memberships. Here it gets pickup order 5,
  // one past the four existing members.
  EXPECT_EQ(value("SELECT COUNT(*) || '|' || MAX(pickup_order) FROM route_customer WHERE customer_id = 5"), "2|5");

  // A customer already on the route is not added twice.
  ts->click(f.AddCustomerToRoute1);
  ts->type(f.UniESearch, "Acme Health");
  // Acme Health is already a member, and the list stays the same five customers.
  ts->dblClick(f.UniDBGridSearch, 1, 0);
  EXPECT_EQ(column(f.UniSPRouteMembers, "customer_id"), (Texts{"1", "2", "3", "4", "5"}));

  // Remove the second member.
  ts->rightClick(f.UniDBGridMembers, 2, 0, 40, 40);
  ts->click(f.RemoveFromRoute1);
  EXPECT_EQ(ts->lastMessage(), "Customer Removed from Route Downtown Weekly");
  EXPECT_EQ(column(f.UniSPRouteMembers, "customer_id"), (Texts{"1", "3", "4", "5"}));

  // Move the first member to North Loop after a Yes; a No changes nothing.
  ts->rightClick(f.UniDBGridMembers, 1, 0, 40, 40);
  // The menu item is taken at North Loop's list position counted from 0. This works because the
  // menu follows the list order.
  auto* north = f.ChangeRouteTo1.items().at(static_cast<size_t>(recOf(f.UniSPRoutes, "route_name", "North Loop") - 1));
  ts->click(*north);
  EXPECT_EQ(ts->confirmations().back(), "Move selected customer to route: 'North Loop'?");
  ts->answer(false);
  EXPECT_EQ(column(f.UniSPRouteMembers, "customer_id"), (Texts{"1", "3", "4", "5"}));
  ts->click(*north);
  ts->answer(true);
  EXPECT_EQ(ts->lastMessage(), "Customer moved to route: North Loop");
  // Customer 1 leaves this list and joins North Loop at pickup order 4, after its three members 5,
  // 7 and 8.
  EXPECT_EQ(column(f.UniSPRouteMembers, "customer_id"), (Texts{"3", "4", "5"}));
  EXPECT_EQ(value("SELECT rc.pickup_order FROM route_customer rc JOIN routes r ON r.route_id = rc.route_id "
                  "WHERE r.route_name = 'North Loop' AND rc.customer_id = 1"),
            "4");
}

TEST_F(RoutesForm, ProceduresStayInsideTheCallersCompany) {
  data::Connection c(db_.uri());
  // The helper prepares the named procedure on the shared connection, sets each given parameter by
  // name, and executes it.
  auto call = [&](const char* proc, std::vector<std::pair<const char*, data::Value>> params) {
    data::StoredProc sp(&c, proc);
    sp.prepare();
    for (auto& [n, v] : params) sp.paramByName(n).setValue(v);
    sp.execProc();
  };
  using data::Value;
  // Tulsa Run's rule id is read first so that one case can target another company's rule row.
  const std::string otherRule = value("SELECT routedates_id FROM routedates WHERE route_name = 'Tulsa Run'");
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // Each case names company 1, or no company, against something of another company or a route that
  // does not exist, and must raise DatabaseError.
  const Case refusals[] = {
      {"another company's customer", [&] { call("UNIGUI_add_customer_route", {{"route_name", Value("Downtown Weekly")}, {"customer_id", Value(9LL)}, {"company_id", Value(1LL)}}); }},
      {"another company's route", [&] { call("UNIGUI_add_customer_route", {{"route_name", Value("Tulsa Run")}, {"customer_id", Value(1LL)}, {"company_id", Value(1LL)}}); }},
      {"another company's rule row", [&] { call("UniGui_UpdateRouteDates", {{"routedates_id", Value(std::stoll(otherRule))}, {"route_name", Value("Downtown Weekly")}, {"pickup_type", Value("W")}, {"company_id", Value(1LL)}}); }},
      {"a rule for no route", [&] { call("UniGui_UpdateRouteDates", {{"route_name", Value("Renamed")}, {"pickup_type", Value("W")}, {"company_id", Value(1LL)}}); }},
      {"no company", [&] { call("UNIGUI_remove_customer_from_route", {{"route_name", Value("Tulsa Run")}, {"customer_id", Value(9LL)}}); }},
      {"another company's vehicle", [&] { call("UNIGUI_add_routes", {{"sclocation_id", Value(1LL)}, {"route_name", Value("X")}, {"startdate", Value("2026-01-01")}, {"vehicle_id", Value(3LL)}, {"company_id", Value(1LL)}}); }},
      {"move to another company's route", [&] { call("UNIGUI_mod_customer_route", {{"old_route_name", Value("Downtown Weekly")}, {"new_route_name", Value("Tulsa Run")}, {"customer_id", Value(1LL)}, {"company_id", Value(1LL)}}); }},
  };
  for (const Case& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_THROW(r.run(), data::DatabaseError);
  }
  // Nothing changed after the refusals: customer 9 is still on one route, Tulsa Run's rule is
  // still weekly on Friday, and there are still four routes and four rule rows.
  EXPECT_EQ(value("SELECT COUNT(*) FROM route_customer WHERE customer_id = 9"), "1");
  EXPECT_EQ(value("SELECT pickup_type || dayname FROM routedates WHERE route_name = 'Tulsa Run'"), "WFriday");
  EXPECT_EQ(value("SELECT COUNT(*) FROM routes"), "4");
  EXPECT_EQ(value("SELECT COUNT(*) FROM routedates"), "4");
}

}  // namespace
