// Scheduling: the days each pickup rule gives (including days a month lacks), the schedule of the
// session's location as Maintain Stock opens it, its sorting, the report page, the route choice
// and the preset route maintenance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customers/routes_form.h"
#include "customers/schedule_form.h"
#include "database/demo/demo.h"
#include "database/procedures/route_rules.h"
#include "platform/web/controls.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
using Texts = std::vector<std::string>;
using data::Value;
using db::proc::RouteRule;

// Builds a rule of the given type and sets the named fields. The conditional chain ends at qno4,
// so any name not listed before it sets qno4.
RouteRule rule(const char* type, std::vector<std::pair<const char*, Value>> set) {
  RouteRule r;
  r.type = type;
  for (auto& [name, v] : set) {
    // The name is copied into a std::string so that == compares text rather than pointers.
    const std::string n = name;
    Value* field = n == "dayname" ? &r.dayname : n == "dayno" ? &r.dayno : n == "qno" ? &r.qno : n == "mth" ? &r.mth
                 : n == "dy" ? &r.dy : n == "startmonth" ? &r.startmonth : n == "dayno2" ? &r.dayno2
                 : n == "dayname2" ? &r.dayname2 : n == "qno2" ? &r.qno2 : n == "dayname3" ? &r.dayname3
                 : n == "qno3" ? &r.qno3 : n == "dayname4" ? &r.dayname4 : &r.qno4;
    *field = v;
  }
  return r;
}

TEST(PickupDates, EachRuleTypeOverARange) {
  struct Case {
    const char* name;
    RouteRule r;
    const char *from, *to;
    Texts days;
  };
  // Both ends of a range count, and a type or day with blanks or in lower case still matches. A
  // 5th occurrence appears only in months that have one, and dayno 6 gives nothing. startmonth 11
  // yields months 11, 1 and 3 across the year end; startmonth 0 yields nothing. Quarterly
  // occurrences count from each quarter's first day. 29 February falls only in leap years, and 30
  // February or 31 April never occurs. A reversed range, no type, or an invalid date gives
  // nothing.
  const Case cases[] = {
      {"weekly, both ends included", rule("W", {{"dayname", "Tuesday"}}), "2026-03-03", "2026-03-31",
       {"2026-03-03", "2026-03-10", "2026-03-17", "2026-03-24", "2026-03-31"}},
      {"weekly, lower case type and day with blanks", rule(" w ", {{"dayname", " tuesday "}}), "2026-03-04", "2026-03-16",
       {"2026-03-10"}},
      {"weekly without a day", rule("W", {}), "2026-03-01", "2026-03-31", {}},
      {"monthly 5th Friday only where the month has one", rule("M", {{"dayname", "Friday"}, {"dayno", 5}}),
       "2026-01-01", "2026-05-31", {"2026-01-30", "2026-05-29"}},
      {"monthly 5th Thursday at the year's end", rule("M", {{"dayname", "Thursday"}, {"dayno", 5}}), "2026-11-01",
       "2027-01-31", {"2026-12-31"}},
      {"monthly occurrence out of range", rule("M", {{"dayname", "Friday"}, {"dayno", 6}}), "2026-01-01", "2026-12-31", {}},
      {"twice monthly", rule("T", {{"dayname", "Monday"}, {"dayno", 1}, {"dayname2", "Thursday"}, {"dayno2", 3}}),
       "2026-02-01", "2026-02-28", {"2026-02-02", "2026-02-19"}},
      {"every other month from February", rule("E", {{"dayname", "Monday"}, {"dayno", 1}, {"startmonth", 2}}),
       "2026-01-01", "2026-06-30", {"2026-02-02", "2026-04-06", "2026-06-01"}},
      {"every other month from November crosses the year", rule("E", {{"dayname", "Monday"}, {"dayno", 1}, {"startmonth", 11}}),
       "2026-11-01", "2027-03-31", {"2026-11-02", "2027-01-04", "2027-03-01"}},
      {"every other month without a start month", rule("E", {{"dayname", "Monday"}, {"dayno", 1}, {"startmonth", 0}}),
       "2026-01-01", "2026-12-31", {}},
      {"quarterly, counted from each quarter's first day",
       rule("Q", {{"dayname", "Monday"}, {"qno", 1}, {"dayname2", "Wednesday"}, {"qno2", 2}, {"dayname3", "Friday"},
                  {"qno3", 5}, {"dayname4", "Sunday"}, {"qno4", 5}}),
       "2026-01-01", "2026-12-31", {"2026-01-05", "2026-04-08", "2026-07-31", "2026-11-01"}},
      {"quarterly with a quarter left empty", rule("Q", {{"dayname", "Monday"}, {"qno", 1}, {"dayname3", ""}}),
       "2026-01-01", "2026-12-31", {"2026-01-05"}},
      {"yearly", rule("Y", {{"mth", "March"}, {"dy", "31"}}), "2026-01-01", "2027-12-31", {"2026-03-31", "2027-03-31"}},
      {"yearly on 29 February: leap years only", rule("Y", {{"mth", "February"}, {"dy", "29"}}), "2026-01-01",
       "2028-12-31", {"2028-02-29"}},
      {"yearly on 30 February never", rule("Y", {{"mth", "February"}, {"dy", "30"}}), "2026-01-01", "2030-12-31", {}},
      {"yearly on 31 April never", rule("Y", {{"mth", "April"}, {"dy", "31"}}), "2026-01-01", "2030-12-31", {}},
      {"from after to", rule("W", {{"dayname", "Tuesday"}}), "2026-03-31", "2026-03-01", {}},
      {"no type", rule("", {{"dayname", "Tuesday"}}), "2026-03-01", "2026-03-31", {}},
      {"no such date", rule("W", {{"dayname", "Tuesday"}}), "2026-02-30", "2026-03-31", {}},
  };
  // Results are compared as ascending lists of ISO date strings; the case name is printed on a
  // mismatch.
  for (const Case& c : cases) EXPECT_EQ(db::proc::pickupDates(c.r, c.from, c.to), c.days) << c.name;
}

class ScheduleForm : public ::testing::Test {
 protected:
  // Opens scheduling from the Maintain Stock form's Scheduling1 item, as a request would, and
  // checks that the schedule form is showing.
  std::unique_ptr<TestSession> opened(const std::string& email = db::demo::kAdminEmail) {
    auto ts = testsupport::loggedInSession(email);
    auto& item = ts->form<TUniFormProcessStock>().Scheduling1;
    ts->run([&] { item.onClick(); });
    EXPECT_TRUE(ts->form<TUniFSchedule>().showing()) << ts->lastMessage();
    return ts;
  }
  // Formats each schedule row as date, weekday, route, #order, customer and frequency, so whole
  // rows can be compared as text.
  static Texts rows(TUniFSchedule& f) {
    Texts out;
    auto& ds = f.UniSPSchedule;
    if (!ds.active()) return out;
    // The lambda's parameter f shadows the form parameter inside the lambda.
    auto at = [&](int r, const char* f) { return ds.rowValue(r, ds.field(f).index()).asString(); };
    for (int r = 1; r <= ds.recordCount(); ++r)
      out.push_back(at(r, "scheduledate") + " " + at(r, "DayofWeek") + " " + at(r, "route_name") + " #" +
                    at(r, "pickup_order") + " " + at(r, "customer_id") + " " + at(r, "Frequency"));
    return out;
  }
  // Types both date pickers; the tests then click Show Events or choose a route to reload.
  static void range(TestSession& ts, const char* from, const char* to) {
    auto& f = ts.form<TUniFSchedule>();
    ts.type(f.UniDTPFrom, from);
    ts.type(f.UniDTPTo, to);
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

TEST_F(ScheduleForm, OpensOnSevenDaysFromTodayWithTheLocationsRoutes) {
  auto ts = opened();
  auto& f = ts->form<TUniFSchedule>();
  EXPECT_EQ(f.caption(), "Scheduling");
  // The From date is today's date part.
  EXPECT_EQ(f.UniDTPFrom.date(), web::todayIso().substr(0, 10));
  EXPECT_EQ(f.SortFieldname, "scheduledate");
  EXPECT_EQ(f.AscDesc, "D");
  Texts routes;
  auto& ds = f.UniSPRoutes;
  // Columns 0, 1 and 2 give the route name, its frequency and its description.
  for (int r = 1; r <= ds.recordCount(); ++r)
    routes.push_back(ds.rowValue(r, 0).asString() + ": " + ds.rowValue(r, 1).asString() + ", " + ds.rowValue(r, 2).asString());
  // Only the session location's routes are listed; North Loop is absent.
  EXPECT_EQ(routes, (Texts{"Downtown Weekly: Weekly, Every Tuesday",
                           "Quarterly Sweep: Quarterly, Q1 1st Monday, Q2 1st Monday, Q3 2nd Wednesday, Q4 1st Friday"}));
  // A week always holds one Tuesday: the four Downtown members.
  ts->click(f.UniBShowEvents);
  // The form opens on a seven-day window, so this count does not depend on today's date.
  int tuesdays = 0;
  for (const auto& r : rows(f)) tuesdays += r.find(" Tuesday Downtown Weekly ") != std::string::npos;
  EXPECT_EQ(tuesdays, 4);
}

TEST_F(ScheduleForm, ShowEventsListsEachMemberOnEachDayAndOpensTheReport) {
  auto ts = opened();
  auto& f = ts->form<TUniFSchedule>();
  range(*ts, "2026-03-01", "2026-03-10");
  ts->clear();
  ts->click(f.UniBShowEvents);
  // The report request carries both dates as day/month/year with encoded slashes, r=A, and an
  // empty route and vehicle.
  EXPECT_EQ(ts->openedUrls(), (Texts{"https://portal.zorv.example/vehicleschedulerpt.asp?fromdate=01%2F03%2F2026"
                                     "&todate=10%2F03%2F2026&r=A&route=&vehid="}));
  // Rows come newest date first, because the sort is scheduledate with "D"; within a date the
  // members run in pickup order.
  EXPECT_EQ(rows(f), (Texts{"2026-03-10 Tuesday Downtown Weekly #1 1 Weekly", "2026-03-10 Tuesday Downtown Weekly #2 2 Weekly",
                            "2026-03-10 Tuesday Downtown Weekly #3 3 Weekly", "2026-03-10 Tuesday Downtown Weekly #4 4 Weekly",
                            "2026-03-03 Tuesday Downtown Weekly #1 1 Weekly", "2026-03-03 Tuesday Downtown Weekly #2 2 Weekly",
                            "2026-03-03 Tuesday Downtown Weekly #3 3 Weekly", "2026-03-03 Tuesday Downtown Weekly #4 4 Weekly"}));
  // The rule query holds the rule of the route just scheduled.
  EXPECT_EQ(f.UniQRouteDates.field("dayname").asString(), "Tuesday");

  // Title clicks: the first sorts with an empty direction, the second with "D".
  ts->titleClick(f.UniDBGridSchedule, 0);
  EXPECT_EQ(f.AscDesc, "");
  EXPECT_EQ(rows(f).front(), "2026-03-03 Tuesday Downtown Weekly #1 1 Weekly");
  // The next click, on another column, still flips the direction. Pickup order is now descending,
  // so member #4 comes first.
  ts->titleClick(f.UniDBGridSchedule, 3);
  EXPECT_EQ(f.AscDesc, "D");
  EXPECT_EQ(f.SortFieldname, "pickup_order");
  EXPECT_EQ(rows(f).front(), "2026-03-03 Tuesday Downtown Weekly #4 4 Weekly");

  // The quarter's first Monday brings the Quarterly Sweep member.
  range(*ts, "2026-04-06", "2026-04-06");
  ts->click(f.UniBShowEvents);
  EXPECT_EQ(rows(f), (Texts{"2026-04-06 Monday Quarterly Sweep #1 1 Quarterly"}));

  // From after To: nothing.
  range(*ts, "2026-03-31", "2026-03-01");
  ts->click(f.UniBShowEvents);
  EXPECT_TRUE(f.UniSPSchedule.isEmpty());

  // The other tenant's location has its own route only.
  auto other = opened(db::demo::kOtherAdminEmail);
  auto& g = other->form<TUniFSchedule>();
  range(*other, "2026-03-01", "2026-03-07");
  other->click(g.UniBShowEvents);
  EXPECT_EQ(rows(g), (Texts{"2026-03-06 Friday Tulsa Run #1 9 Weekly"}));
}

TEST_F(ScheduleForm, ChoosingARouteNarrowsTheScheduleAndShowRouteDetailPresetsRouteMaintenance) {
  auto ts = opened();
  auto& f = ts->form<TUniFSchedule>();
  range(*ts, "2026-03-30", "2026-04-07");
  ts->clear();
  // Choosing a route reloads at once and opens the report once; only that route's rows remain.
  ts->choose(f.UniDBLCBRoutes, "Quarterly Sweep");
  EXPECT_EQ(ts->openedUrls().size(), 1u);
  EXPECT_EQ(rows(f), (Texts{"2026-04-06 Monday Quarterly Sweep #1 1 Quarterly"}));
  EXPECT_EQ(f.CurrentRoute, "Quarterly Sweep");

  struct Case {
    const char* route;
    web::CheckBox& (*box)(TUniFRoutes&);
    const char* weekday;
  };
  const Case cases[] = {
      {"Quarterly Sweep", [](TUniFRoutes& r) -> web::CheckBox& { return r.UniCBQuarterly; }, ""},
      {"Downtown Weekly", [](TUniFRoutes& r) -> web::CheckBox& { return r.UniCBWeekly; }, "Tuesday"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // Each case narrows to a route, clicks row 1 at column 2 and opens Show Route Detail from the
    // context menu. Route maintenance opens modally with only that route's type ticked. The
    // quarterly rule has no weekly day, so that combo is empty.
    ts->choose(f.UniDBLCBRoutes, c.route);
    ts->cellClick(f.UniDBGridSchedule, 1, 2);
    ts->rightClick(f.UniDBGridSchedule, 1, 2, 50, 50);
    ts->click(f.ShowRouteDetail1);
    auto& r = ts->form<TUniFRoutes>();
    EXPECT_TRUE(r.showing());
    EXPECT_TRUE(r.modal());
    for (auto* b : r.typeBoxes()) EXPECT_EQ(b->checked(), b == &c.box(r)) << b->caption();
    EXPECT_EQ(r.UniComboWeekly.text(), c.weekday);
    EXPECT_EQ(r.UniLHeading.caption(), std::string("Currently looking at Route ") + c.route);
    // The routes form is closed so that the next case opens it again.
    ts->closeForm(r);
  }
}

}  // namespace
