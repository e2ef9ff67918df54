// The dashboard's procedures on a small fixture of a third company: sums per category,
// sub-category and template, each filter of the tree, the whole last day, units kept apart,
// the minimum, carbon mode, bills of lading; productivity and hours of a role.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "platform/data/dataset.h"
#include "tests/support/deployment_db.h"

namespace {

using data::Value;

// Company 3 is the fixture's company; company 4 is a neighbouring tenant whose rows must never
// show up in company 3's results.
constexpr int kCompany = 3, kOther = 4;

// Each test gets its own deployment database, seeded by SetUp, and calls the dashboard,
// productivity and hours procedures directly.
class DashboardProcedures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The connection is kept in conn_ so that run() and the test lambdas can reuse it after SetUp
    // returns.
    conn_ = std::make_unique<data::Connection>(db_.uri());
    auto& c = *conn_;
    db::insertAll(c, "company", {"company_id", "company_name"}, {{kCompany, "Fixture Co"}, {kOther, "Neighbour Co"}});
    db::insertAll(c, "sclocation", {"sclocation_id", "company_id", "sclocation_name"}, {{31, kCompany, "West"}, {32, kCompany, "East"}});
    db::insertAll(c, "customer", {"customer_id", "company_id", "customer_name"},
                  {{31, kCompany, "Ann Corp"}, {32, kCompany, "Bob Ltd"}, {33, kCompany, "Cy Inc"}});
    // Categories 31 and 32 split into sub-categories 41 to 43 and templates 51 to 54, giving the
    // three levels the drill-down reports on.
    db::insertAll(c, "category", {"category_id", "company_id", "category_name"}, {{31, kCompany, "Computers"}, {32, kCompany, "Phones"}});
    db::insertAll(c, "subcategory", {"subcategory_id", "company_id", "category_id", "subcategory_name"},
                  {{41, kCompany, 31, "Laptops"}, {42, kCompany, 31, "Desktops"}, {43, kCompany, 32, "Mobiles"}});
    db::insertAll(c, "itemtemplate", {"itemtemplate_id", "company_id", "category_id", "subcategory_id", "itemtemplate_name"},
                  {{51, kCompany, 31, 41, "T-Laptop A"}, {52, kCompany, 31, 41, "T-Laptop B"}, {53, kCompany, 31, 42, "T-Desk"},
                   {54, kCompany, 32, 43, "T-Phone"}});
    // Same-named groups of two tenants; the neighbour's links customer 33 to its "Hub".
    db::insertAll(c, "custgroup", {"custgroup_id", "company_id", "sclocation_id", "custgroup_name"}, {{31, kCompany, 31, "Hub"}, {32, kOther, 99, "Hub"}});
    // Company 3's Hub links customers 31 and 32; customer 33 is linked only through the
    // neighbour's Hub.
    db::insertAll(c, "customer_group_link", {"company_id", "custgroup_id", "custgroup_name", "customer_id"},
                  {{kCompany, 31, "Hub", 31}, {kCompany, 31, "Hub", 32}, {kOther, 32, "Hub", 33}});
    // This column order fixes the position of every value in the item rows below.
    std::vector<std::string> cols = {"item_id", "company_id", "item_barcode", "category_id", "subcategory_id", "itemtemplate_id", "weight", "uom",
                                     "carbon_footprint", "sclocation_id", "customer_id", "jobnumber", "bol", "stockadded_on", "deleted", "respperson_id", "stock_item_flag"};
    // Only items 9001 to 9004 are company 3's, dated within January and not deleted. 9005 is
    // stocked in February, 9006 in December, 9007 is deleted and 9008 belongs to company 4.
    db::insertAll(c, "item", cols,
                  {{9001, kCompany, "F1", 31, 41, 51, 10.4, "LBS", 100.0, 31, 31, 901, "B1", "2026-01-05", "N", 31, "Y"},
                   {9002, kCompany, "F2", 31, 41, 52, 19.6, "LBS", 200.0, 31, 32, 902, "B2", "2026-01-31", "N", 31, "Y"},
                   {9003, kCompany, "F3", 31, 42, 53, 30.0, "KG", 300.0, 32, 33, 903, "B1", "2026-01-15", "N", 31, "D"},
                   {9004, kCompany, "F4", 32, 43, 54, 5.0, "LBS", 50.0, 32, 33, 903, "B2", "2026-01-20", "N", 32, "D"},
                   {9005, kCompany, "F5", 32, 43, 54, 7.0, "LBS", 70.0, 31, 31, 901, Value(), "2026-02-01", "N", 31, "Y"},
                   {9006, kCompany, "F6", 31, 41, 51, 100.0, "LBS", 1.0, 31, 31, 901, Value(), "2025-12-31", "N", 31, "Y"},
                   {9007, kCompany, "F7", 31, 41, 51, 1000.0, "LBS", 1.0, 31, 31, 901, Value(), "2026-01-10", "Y", 31, "Y"},
                   {9008, kOther, "N1", 31, 41, 51, 999.0, "LBS", 1.0, 31, 31, 901, Value(), "2026-01-10", "N", 31, "Y"}});
    // A role of the fixture company with two employees; tests, deductions and time cards.
    db::insertAll(c, "respperson", {"respperson_id", "company_id", "respperson_name"}, {{31, kCompany, "Tess Tech"}, {32, kCompany, "Ugo User"}});
    // Role 31, Tech, covers both employees, and the productivity and hours tests ask for this
    // role.
    db::insertAll(c, "roles", {"roles_id", "company_id", "role_name"}, {{31, kCompany, "Tech"}});
    db::insertAll(c, "employees_role", {"company_id", "roles_id", "respperson_id", "role_desc"}, {{kCompany, 31, 31, "Tech"}, {kCompany, 31, 32, "Tech"}});
    // Tess Tech records three test results on Computers items and Ugo User one deduction on a
    // Phones item. The time cards give Tess 4 and 2.5 hours on 15 January and Ugo 3 hours on the
    // 16th.
    db::insertAll(c, "manual_testresults", {"company_id", "item_id", "testconditions_id", "respperson_id", "created_on"},
                  {{kCompany, 9001, 1, 31, "2026-01-06 10:00:00"}, {kCompany, 9001, 2, 31, "2026-01-06 10:05:00"},
                   {kCompany, 9003, 1, 31, "2026-01-16 09:00:00"}});
    db::insertAll(c, "item_deductions", {"company_id", "item_id", "deduction_description_id", "respperson_id", "created_on"},
                  {{kCompany, 9004, 1, 32, "2026-01-21 11:00:00"}});
    db::insertAll(c, "job_timecard", {"company_id", "respperson_id", "roles_id", "work_date", "total_hrs"},
                  {{kCompany, 31, 31, "2026-01-15", 4.0}, {kCompany, 31, 31, "2026-01-15", 2.5}, {kCompany, 32, 31, "2026-01-16", 3.0}});
  }

  // The defaults describe a summary of company 3 for January 2026, with no tree filter, no
  // drill-down and a minimum of 1. Each case overrides single fields.
  struct Report {
    std::string jobno, location, group, customer, from = "2026-01-01", to = "2026-01-31", company = std::to_string(kCompany), type = "S";
    int cat = 0, sub = 0, minval = 1;
    bool carbon = false;
  };

  // Rows as "name amount unit [bol]" texts.
  std::vector<std::string> run(const Report& r) {
    // Carbon mode runs the _CF procedure with the same parameters.
    data::StoredProc sp(conn_.get(), r.carbon ? "Usp_Fetch_dashboard_all_multiple_CF;1" : "Usp_Fetch_dashboard_all_multiple;1");
    // Parameters are set after prepare, and all eleven are set on every run; an empty string in
    // the default case means no filter.
    sp.prepare();
    sp.paramByName("jobno").setAsString(r.jobno);
    sp.paramByName("category_id").setAsInteger(r.cat);
    sp.paramByName("subcategory_id").setAsInteger(r.sub);
    sp.paramByName("sclocation_id").setAsString(r.location);
    sp.paramByName("custgroup").setAsString(r.group);
    sp.paramByName("customer_id").setAsString(r.customer);
    sp.paramByName("fromdate").setAsString(r.from);
    sp.paramByName("todate").setAsString(r.to);
    sp.paramByName("company_id").setAsString(r.company);
    sp.paramByName("minval").setAsInteger(r.minval);
    sp.paramByName("displaytype").setAsString(r.type);
    sp.execProc();
    std::vector<std::string> out;
    for (int i = 1; i <= sp.recordCount(); ++i) {
      // The columns are used as in the form: 3 is the name, 0 the amount and 1 the unit.
      // formatFloat shows 30.0 as 30 and keeps 10.4.
      std::string row = sp.rowValue(i, 3).asString() + " " + data::formatFloat(sp.rowValue(i, 0).asFloat()) + " " + sp.rowValue(i, 1).asString();
      // Only Detail output carries a bol field, so summary rows have three words.
      if (auto* bol = sp.findField("bol")) row += " " + sp.rowValue(i, bol->index()).asString();
      out.push_back(row);
    }
    return out;
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  std::unique_ptr<data::Connection> conn_;
};

using Rows = std::vector<std::string>;

TEST_F(DashboardProcedures, SumsPerLevelFilterUnitAndDay) {
  struct Case {
    const char* name;
    Report r;
    Rows rows;
  };
  // Builds a Report from the defaults with one tweak applied.
  auto with = [](auto fn) {
    Report r;
    fn(r);
    return r;
  };
  // Over all of January, Computers in LBS is 9001's 10.4 plus 19.6 from 9002 on the last day, 30.
  // 9003 stays apart as 30 KG, and Phones is 9004's 5. A sub-category overrides a category. The
  // group filter matches lower-case hub and ignores the neighbour's link to customer 33. A minimum
  // of 25 keeps both sums of 30, though 10.4 and 19.6 are each below it, so the minimum applies to
  // the sum. Carbon mode merges units: 100 + 200 + 300 = 600.
  const Case cases[] = {
      {"per category, units apart, whole last day", {}, {"Computers 30 KG", "Computers 30 LBS", "Phones 5 LBS"}},
      {"per sub-category of a category", with([](Report& r) { r.cat = 31; }), {"Desktops 30 KG", "Laptops 30 LBS"}},
      {"per template of a sub-category", with([](Report& r) { r.sub = 41; }), {"T-Laptop A 10.4 LBS", "T-Laptop B 19.6 LBS"}},
      {"sub-category wins over category", with([](Report& r) { r.cat = 32; r.sub = 41; }), {"T-Laptop A 10.4 LBS", "T-Laptop B 19.6 LBS"}},
      {"origin location", with([](Report& r) { r.location = "31"; }), {"Computers 30 LBS"}},
      {"customer", with([](Report& r) { r.customer = "33"; }), {"Computers 30 KG", "Phones 5 LBS"}},
      {"job", with([](Report& r) { r.jobno = "901"; }), {"Computers 10.4 LBS"}},
      {"group of this company only", with([](Report& r) { r.group = "hub"; }), {"Computers 30 LBS"}},
      {"day before the last", with([](Report& r) { r.to = "2026-01-30"; }), {"Computers 30 KG", "Computers 10.4 LBS", "Phones 5 LBS"}},
      {"minimum", with([](Report& r) { r.minval = 25; }), {"Computers 30 KG", "Computers 30 LBS"}},
      {"carbon", with([](Report& r) { r.carbon = true; }), {"Computers 600 CO2e", "Phones 50 CO2e"}},
      {"detail by bill of lading", with([](Report& r) { r.type = "D"; }),
       {"Computers 30 KG B1", "Computers 10.4 LBS B1", "Computers 19.6 LBS B2", "Phones 5 LBS B2"}},
      {"from after to", with([](Report& r) { r.from = "2026-02-01"; r.to = "2026-01-01"; }), {}},
      {"location that is no number", with([](Report& r) { r.location = "31 or 1=1"; }), {}},
      {"company that is no number", with([](Report& r) { r.company = "3;"; }), {}},
      {"date that is no date", with([](Report& r) { r.to = "2026-02-30"; }), {}},
      {"another tenant: its item under this tenant's category counts nowhere", with([](Report& r) { r.company = std::to_string(kOther); }), {}},
  };
  // Non-numeric ids, an impossible date and a backwards range each give an empty result. Company
  // 4's item 9008 matches nothing because category 31 belongs to company 3.
  for (const auto& c : cases) EXPECT_EQ(run(c.r), c.rows) << c.name;
}

// The counts come back per employee and category in eight columns; only the first seven are
// compared, and the eighth must be Guid.
TEST_F(DashboardProcedures, ProductivityCountsPerEmployeeAndCategoryOfTheCompany) {
  auto productivity = [&](int company, const std::string& from, const std::string& to, const std::string& suppress) {
    data::StoredProc sp(conn_.get(), "usp_fetch_employee_productivity;1");
    sp.prepare();
    sp.paramByName("company_id").setAsInteger(company);
    sp.paramByName("fromdate").setAsString(from);
    sp.paramByName("todate").setAsString(to);
    sp.paramByName("roles_id").setAsInteger(31);
    // Going by the results below, T drops rows whose counts are all zero, while F keeps every
    // employee and category pair of the role.
    sp.paramByName("supresszero").setAsString(suppress);
    sp.execProc();
    EXPECT_EQ(sp.fieldCount(), 8);
    // The field name is read only when the eighth column exists, so a short result is reported by
    // the count check alone.
    if (sp.fieldCount() == 8) {
      EXPECT_EQ(sp.fieldAt(7).name(), "Guid");
    }
    Rows out;
    for (int i = 1; i <= sp.recordCount(); ++i) {
      std::string row;
      // Joins the seven columns with |: category, employee, then the five counts.
      for (int c = 0; c < 7; ++c) row += (c ? "|" : "") + sp.rowValue(i, c).asString();
      out.push_back(row);
    }
    return out;
  };
  // With F, the role's two employees each get one row per category of the company, four in all.
  // The nonzero rows are Tess's three test results on Computers and Ugo's deduction on Phones.
  EXPECT_EQ(productivity(kCompany, "2026-01-01", "2026-01-31", "F"),
            (Rows{"Computers|Tess Tech|3|2|1|0|0", "Phones|Tess Tech|0|0|0|0|0", "Computers|Ugo User|0|0|0|0|0",
                  "Phones|Ugo User|1|0|0|1|1"}));
  // With T, the two all-zero rows drop out.
  EXPECT_EQ(productivity(kCompany, "2026-01-01", "2026-01-31", "T"), (Rows{"Computers|Tess Tech|3|2|1|0|0", "Phones|Ugo User|1|0|0|1|1"}));
  // One day ("Today Only" sends the same day twice): that day's work only.
  EXPECT_EQ(productivity(kCompany, "2026-01-15", "2026-01-15", "T"), (Rows{"Computers|Tess Tech|1|0|0|0|0"}));
  // The role belongs to company 3: asked for another company, nothing.
  EXPECT_TRUE(productivity(kOther, "2026-01-01", "2026-01-31", "F").empty());
}

// Hours come back per employee for one date, with the name in column 0 and the summed hours in
// column 2.
TEST_F(DashboardProcedures, HoursOfTheRoleOnOneDay) {
  auto hours = [&](int company, const std::string& day) {
    data::StoredProc sp(conn_.get(), "usp_fetch_hrs;1");
    sp.prepare();
    sp.paramByName("roles_id").setAsInteger(31);
    sp.paramByName("processdate").setAsString(day);
    sp.paramByName("company_id").setAsInteger(company);
    sp.execProc();
    Rows out;
    for (int i = 1; i <= sp.recordCount(); ++i)
      out.push_back(sp.rowValue(i, 0).asString() + " " + data::formatFloat(sp.rowValue(i, 2).asFloat()));
    return out;
  };
  // Tess's two time cards on 15 January add up: 4 + 2.5 = 6.5.
  EXPECT_EQ(hours(kCompany, "2026-01-15"), (Rows{"Tess Tech 6.5"}));
  EXPECT_EQ(hours(kCompany, "2026-01-16"), (Rows{"Ugo User 3"}));
  // A day with no time cards, and a request for another company, both return no rows.
  EXPECT_TRUE(hours(kCompany, "2026-01-17").empty());
  EXPECT_TRUE(hours(kOther, "2026-01-15").empty());
}

}  // namespace
