// The recycling dashboard as a logged-in user drives it: the organisation tree and the values
// it sends, refresh with its total, grid and pie, drill-down, display modes, the minimum weight,
// productivity and hours, the picture and the spreadsheet downloads, the bill-of-lading link.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "database/demo/demo_dashboard.h"
#include "reports/dashboard_form.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tests/support/tree_chart_actions.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

class DashboardForm : public ::testing::Test {
 protected:
  // Logged in as `email`, the dashboard opened from Maintain Stock's menu.
  std::unique_ptr<TestSession> opened(const std::string& email = demo::kAdminEmail) {
    // Clicks the CO2Dashboard1 item on the session's Maintain Stock form. The EXPECTs are
    // non-fatal, so a dashboard that did not open still returns the session, and the caller's
    // later checks then report the failure.
    auto ts = testsupport::loggedInSession(email);
    ts->click(ts->form<TUniFormProcessStock>().CO2Dashboard1);
    EXPECT_TRUE(ts->form<TUniFDashboard>().showing());
    EXPECT_TRUE(ts->form<TUniFDashboard>().modal());
    return ts;
  }
  // Shorthand for the dashboard form held by the session.
  static TUniFDashboard& dash(TestSession& ts) { return ts.form<TUniFDashboard>(); }

  // Returns the first direct child whose visible text matches exactly, or nullptr. DemoNodes
  // dereferences the result without a check, so it depends on the demo names being present.
  static web::TreeNode* child(web::TreeNode& parent, const std::string& text) {
    for (auto* c : parent.children())
      if (c->text() == text) return c;
    return nullptr;
  }
  // Nodes of company 1's demo tree the tests tick and select.
  struct DemoNodes {
    // These point into the form's tree and stay valid only as long as that tree does.
    web::TreeNode *root, *main, *north, *central, *acme, *job;
    // Nodes are looked up in dependency order: the shared group is found under Main Warehouse, the
    // customer is the group's first child and the job is that customer's second child. at() throws
    // std::out_of_range if the demo tree is smaller than that.
    explicit DemoNodes(web::TreeView& tree)
        : root(tree.roots().at(0)),
          main(child(*root, "Main Warehouse")),
          north(child(*root, "North Depot")),
          central(child(*main, demo::kSharedGroupName)),
          acme(central->children().at(0)),
          job(acme->children().at(1)) {}
  };
  // Keeps the visible labels in tree order, so comparisons check the ordering as well as the
  // names.
  static std::vector<std::string> texts(const std::vector<web::TreeNode*>& nodes) {
    std::vector<std::string> out;
    for (auto* n : nodes) out.push_back(n->text());
    return out;
  }
  // Dataset rows are numbered from 1 while columns start at 0. Every value is compared as its
  // string form.
  static std::vector<std::string> column(data::Dataset& ds, int col) {
    std::vector<std::string> out;
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, col).asString());
    return out;
  }

  // Members initialise in declaration order, so db_ exists before databases_ reads its URI.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

TEST_F(DashboardForm, OpensFromBothMenusWithTheTreeOfTheSessionsCompany) {
  auto ts = opened();
  auto& f = dash(*ts);
  // Each default is checked before any user action: the data tab is active, the minimum weight is
  // 1, the level is Everything, the mode is weights and To is set to today.
  EXPECT_EQ(f.UniPageControl1.activePage(), &f.UniTSData);
  EXPECT_EQ(f.MinVal, 1);
  EXPECT_EQ(f.UniLevelCombo.text(), "Everything");
  EXPECT_EQ(f.UniCBWeightOrCarbon.text(), "Weights");
  EXPECT_EQ(f.UniDTPTo.date(), web::todayIso());
  EXPECT_TRUE(f.UniChart1.slices().empty());   // nothing made up before the first refresh
  // The report procedure stays closed until a refresh, or a selection of a ticked node, runs it.
  EXPECT_FALSE(f.UniSPReport.active());

  // The tree holds exactly one root, the session's company, with the company id in its tag.
  ASSERT_EQ(f.UniTreeView.roots().size(), 1u);
  web::TreeNode& root = *f.UniTreeView.roots()[0];
  EXPECT_EQ(root.text(), std::string("USA Parent ") + demo::kCompanyName);
  EXPECT_EQ(root.tag, demo::kCompanyId);
  EXPECT_EQ(texts(root.children()), (std::vector<std::string>{"Main Warehouse", "North Depot", "GreenCycle Processing"}));
  web::TreeNode* main = child(root, "Main Warehouse");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->tag, demo::kMainLocationId);
  EXPECT_EQ(texts(main->children()), (std::vector<std::string>{"Central Hub", "Coastal Hub"}));
  web::TreeNode* hub = child(*main, demo::kSharedGroupName);
  // The other tenant's same-named group brings none of its customers.
  EXPECT_EQ(texts(hub->children()), (std::vector<std::string>{"Acme Health Systems", "Brightline Bank", "City of Riverton"}));
  web::TreeNode* acme = hub->children()[0];
  // The customer's tag is its id; this 1 is what GetValues later sends as the Customers value.
  EXPECT_EQ(acme->tag, 1);
  ASSERT_EQ(acme->children().size(), 3u);
  // Job nodes sit at level 4 and show their own tag as text, so the job number is both the label
  // and the value sent.
  EXPECT_EQ(acme->children()[0]->level(), 4);
  EXPECT_EQ(acme->children()[0]->text(), std::to_string(acme->children()[0]->tag));

  // The hub's menu item opens the same form.
  ts->closeForm(f);
  // The first dashboard is closed before this, so showing() reflects the copy opened by the hub
  // form's own item, fired directly inside run.
  auto& hubItem = ts->form<TBrindlework>().CO2Dashboard1;
  ts->run([&] { hubItem.onClick(); });
  EXPECT_TRUE(dash(*ts).showing());
}

// Twenty-seven depots are added to the three demo locations, and the tree keeps 26 children. With
// the demo locations first, that is 3 plus Depot 100 to Depot 122, so Depot 123 to Depot 126 are
// left out.
TEST_F(DashboardForm, AnEntityShowsItsFirst26Locations) {
  {
    // The connection is closed at the end of this block, before the login builds the tree.
    data::Connection c(db_.uri());
    std::vector<std::vector<data::Value>> rows;
    for (int i = 0; i < 27; ++i) rows.push_back({1, "Depot " + std::to_string(100 + i)});
    db::insertAll(c, "sclocation", {"company_id", "sclocation_name"}, rows);
  }
  auto ts = opened();
  auto& root = *dash(*ts).UniTreeView.roots()[0];
  ASSERT_EQ(root.children().size(), 26u);   // 30 locations
  EXPECT_EQ(root.children().back()->text(), "Depot 122");
}

TEST_F(DashboardForm, TheOtherTenantSeesOnlyItsOwnTree) {
  // Logged in as the second tenant, the root carries that tenant's company id. Its single location
  // holds only the shared-name group, with only that tenant's customer under it.
  auto ts = opened(demo::kOtherAdminEmail);
  auto& root = *dash(*ts).UniTreeView.roots()[0];
  EXPECT_EQ(root.tag, demo::kOtherCompanyId);
  ASSERT_EQ(root.children().size(), 1u);
  auto& group = *root.children()[0]->children().at(0);
  EXPECT_EQ(group.text(), demo::kSharedGroupName);
  EXPECT_EQ(texts(group.children()), (std::vector<std::string>{"Other Tenant Customer"}));
}

// Each case clears every tick, ticks its own nodes, then reads them with GetValues. Ticking the
// root alone yields no filter, and of two ticked locations only North Depot's id is kept, as the
// later one.
TEST_F(DashboardForm, TickedNodesGiveTheFilterValuesLastOneOfALevelWinning) {
  auto ts = opened();
  auto& f = dash(*ts);
  auto& tree = f.UniTreeView;
  DemoNodes d(tree);
  web::TreeNode &root = *d.root, &main = *d.main, &north = *d.north, &central = *d.central, &acme = *d.acme, &job = *d.job;
  // The expected strings are what GetValues writes to Locations, Groups, Customers and Jobs.
  // Groups travel by name, the other levels by tag.
  struct Case {
    const char* name;
    std::vector<web::TreeNode*> ticked;
    std::string locations, groups, customers, jobs;
  } cases[] = {
      {"nothing ticked", {}, "", "", "", ""},
      {"the entity alone sends nothing", {&root}, "", "", "", ""},
      {"two locations: the lower one", {&main, &north}, std::to_string(north.tag), "", "", ""},
      {"one of each level", {&main, &central, &acme, &job}, std::to_string(main.tag), demo::kSharedGroupName, "1", std::to_string(job.tag)},
  };
  for (auto& c : cases) {
    // Unticks whatever the previous case left, so cases do not leak into each other.
    for (auto* n : tree.checkedNodes()) testsupport::tickNode(*ts, tree, *n, false);
    for (auto* n : c.ticked) testsupport::tickNode(*ts, tree, *n, true);
    // GetValues is invoked directly inside the session's run to read the ticks into the four
    // fields.
    ts->run([&] { f.GetValues(); });
    EXPECT_EQ(f.Locations, c.locations) << c.name;
    EXPECT_EQ(f.Groups, c.groups) << c.name;
    EXPECT_EQ(f.Customers, c.customers) << c.name;
    EXPECT_EQ(f.Jobs, c.jobs) << c.name;
  }
}

// Selecting a node sets the tree's title from the node's depth. Only selecting a node that is
// already ticked runs the report, filtered by that node.
TEST_F(DashboardForm, SelectingANodeSetsTheLevelTitleAndRefreshesOnlyWhenTicked) {
  auto ts = opened();
  auto& f = dash(*ts);
  auto& tree = f.UniTreeView;
  DemoNodes d(tree);
  web::TreeNode &root = *d.root, &main = *d.main, &central = *d.central, &acme = *d.acme;
  const std::pair<web::TreeNode*, const char*> levels[] = {{&main, "Regional Level"}, {&central, "Distribution Hub Level"},
                                                           {&acme, "Facility Level"}, {acme.children()[0], "Job Number Level"},
                                                           {&root, "Continental Level"}};
  // The root comes last, so the loop also checks that the selection returns to the top-level
  // title.
  for (auto [node, title] : levels) {
    testsupport::selectNode(*ts, tree, *node);
    EXPECT_EQ(tree.title(), title);
  }
  EXPECT_FALSE(f.UniSPReport.active());   // ticking or selecting unticked nodes runs nothing
  // Ticking Main Warehouse alone still runs nothing; the following selection of the now-ticked
  // node does run it, and sends the node's tag as sclocation_id.
  testsupport::tickNode(*ts, tree, main);
  EXPECT_FALSE(f.UniSPReport.active());
  testsupport::selectNode(*ts, tree, main);
  ASSERT_TRUE(f.UniSPReport.active());
  EXPECT_EQ(f.UniSPReport.paramByName("sclocation_id").asString(), std::to_string(main.tag));
}

TEST_F(DashboardForm, RefreshFillsGridTotalAndPieInBothModes) {
  auto ts = opened();
  auto& f = dash(*ts);
  ts->click(f.BRefreshData);
  auto& sp = f.UniSPReport;
  // The default parameters are company 1 from the session, category 0 meaning no drill-down, and S
  // for summary display.
  ASSERT_TRUE(sp.active());
  ASSERT_GT(sp.recordCount(), 2);
  EXPECT_EQ(sp.paramByName("company_id").asString(), "1");
  EXPECT_EQ(sp.paramByName("category_id").asInteger(), 0);
  EXPECT_EQ(sp.paramByName("displaytype").asString(), "S");
  EXPECT_EQ(sp.paramByName("fromdate").asString(), f.UniDTPFrom.date());
  // After the refresh the cursor is back on the first record.
  EXPECT_EQ(sp.recNo(), 1);
  long long total = 0;
  auto& slices = f.UniChart1.slices();
  ASSERT_EQ(static_cast<int>(slices.size()), sp.recordCount());
  // Row r maps to slice r-1. Column 3 is the name, column 0 the amount and column 1 the unit;
  // column 2 holds the id used for drilling down.
  for (int r = 1; r <= sp.recordCount(); ++r) {
    EXPECT_EQ(slices[r - 1].label, sp.rowValue(r, 3).asString());
    // Slices hold the rounded amount, and the total adds those rounded values. Amounts of 10.4 and
    // 19.6 would show as 10 and 20 and give a total of 30.
    EXPECT_EQ(slices[r - 1].value, std::llround(sp.rowValue(r, 0).asFloat()));
    total += std::llround(sp.rowValue(r, 0).asFloat());
  }
  EXPECT_EQ(f.UniLabelTotal.caption(), "Total Weight for Selection = " + std::to_string(total) + " Lbs");
  EXPECT_EQ(f.UniChart1.titleLines(), (std::vector<std::string>{"Graph Showing Weights For Date Range"}));
  // The grid's widths are checked after the refresh: 60 for the amount column and 120 for the name
  // column.
  EXPECT_EQ(f.UniHGridReport.columns().at(0).width, 60);
  EXPECT_EQ(f.UniHGridReport.columns().at(3).width, 120);

  // Ticking Show Units relabels the slices as name, rounded amount and unit, without another click
  // on refresh.
  ts->check(f.UniCBShowUnits);
  EXPECT_EQ(f.UniChart1.slices()[0].label,
            sp.rowValue(1, 3).asString() + " " + std::to_string(std::llround(sp.rowValue(1, 0).asFloat())) + " " + sp.rowValue(1, 1).asString());

  // Choosing Carbon Footprint switches to the _CF procedure without a refresh click, and the total
  // label and chart title change with it.
  ts->choose(f.UniCBWeightOrCarbon, "Carbon Footprint");
  EXPECT_EQ(sp.storedProcName(), "Usp_Fetch_dashboard_all_multiple_CF;1");
  EXPECT_EQ(f.UniLabelTotal.caption().rfind("Total Carbon Footprint for Selection = ", 0), 0u);
  EXPECT_EQ(f.UniChart1.titleLines()[0], "Graph Showing Carbon Footprint For Date Range");
  // From after To: empty results, an empty pie.
  ts->type(f.UniDTPFrom, "2030-01-01");
  // A From of 2030 lies after To, which is today, so no rows come back and the total reads 0 with
  // the CO2e unit.
  ts->click(f.BRefreshData);
  EXPECT_EQ(sp.recordCount(), 0);
  EXPECT_TRUE(f.UniChart1.slices().empty());
  EXPECT_EQ(f.UniLabelTotal.caption(), "Total Carbon Footprint for Selection = 0 CO2e");
}

// Clicking a name cell asks before drilling. Each yes goes one level deeper: first category, then
// sub-category with the category cleared, then templates with no change to the filter.
TEST_F(DashboardForm, DrillDownAsksAndGoesCategorySubCategoryThenStops) {
  auto ts = opened();
  auto& f = dash(*ts);
  auto& sp = f.UniSPReport;
  ts->click(f.BRefreshData);
  const std::string name = sp.rowValue(1, 3).asString();
  // Column 2 of the clicked row holds the id the drill-down will filter by.
  const int catId = static_cast<int>(sp.rowValue(1, 2).asInt64());
  // Row 1, column 3 is the first name cell, and the confirmation quotes that name.
  ts->cellClick(f.UniHGridReport, 1, 3);
  ASSERT_EQ(ts->confirmations().back(), "Would you like to Drill Into " + name);
  // Declining leaves both the level and the category at 0.
  ts->answer(false);
  EXPECT_EQ(f.DisplayLevel, 0);
  EXPECT_EQ(f.catID, 0);

  ts->cellClick(f.UniHGridReport, 1, 3);
  ts->answer(true);
  EXPECT_EQ(f.DisplayLevel, 1);
  EXPECT_EQ(f.catID, catId);
  EXPECT_EQ(f.UniLevelCombo.text(), "Category");
  EXPECT_EQ(sp.paramByName("category_id").asInteger(), catId);
  ASSERT_GT(sp.recordCount(), 0);
  // At category level, column 2 now holds sub-category ids.
  const int subId = static_cast<int>(sp.rowValue(1, 2).asInt64());

  ts->cellClick(f.UniHGridReport, 1, 3);
  ts->answer(true);
  EXPECT_EQ(f.DisplayLevel, 2);
  // catID is reset once a sub-category is chosen, so the procedure filters by sub-category alone.
  EXPECT_EQ(f.catID, 0);
  EXPECT_EQ(f.SubID, subId);
  EXPECT_EQ(f.UniLevelCombo.text(), "Sub Category");
  EXPECT_EQ(sp.paramByName("subcategory_id").asInteger(), subId);
  EXPECT_EQ(sp.paramByName("category_id").asInteger(), 0);

  ts->cellClick(f.UniHGridReport, 1, 3);   // templates: deeper changes no filter
  ts->answer(true);
  EXPECT_EQ(f.DisplayLevel, 3);
  EXPECT_EQ(f.SubID, subId);
  EXPECT_EQ(f.catID, 0);

  // Ids below 1 go to the procedure as 0.
  ts->run([&] {
    // The negative ids are set directly and the refresh handler is called, without going through
    // the grid.
    f.catID = -4;
    f.SubID = -1;
    f.BRefreshDataClick();
  });
  EXPECT_EQ(sp.paramByName("category_id").asInteger(), 0);
  EXPECT_EQ(sp.paramByName("subcategory_id").asInteger(), 0);
  // SubID is restored so that the Everything choice below has a nonzero value to clear.
  f.SubID = subId;

  ts->choose(f.UniLevelCombo, "Template");   // other entries do nothing by themselves
  EXPECT_EQ(f.DisplayLevel, 3);
  // Everything sets both the level and SubID back to 0, and the procedure's sub-category parameter
  // reads 0.
  ts->choose(f.UniLevelCombo, "Everything");
  EXPECT_EQ(f.DisplayLevel, 0);
  EXPECT_EQ(f.SubID, 0);
  EXPECT_EQ(sp.paramByName("subcategory_id").asInteger(), 0);
}

// Each rejected entry shows the message and puts both MinVal and the edit text back to the last
// accepted value, 40.
TEST_F(DashboardForm, MinimumWeightMustBeAWholeNumber) {
  auto ts = opened();
  auto& f = dash(*ts);
  ts->type(f.UniEMinWeight, "40");
  EXPECT_EQ(f.MinVal, 40);
  // The bad inputs are letters, a negative, a fraction and an eleven-digit number.
  for (const char* bad : {"abc", "-3", "1.5", "99999999999"}) {
    ts->type(f.UniEMinWeight, bad);
    EXPECT_EQ(ts->lastMessage(), "Please enter the minimum weight as a whole number.") << bad;
    EXPECT_EQ(f.MinVal, 40) << bad;
    EXPECT_EQ(f.UniEMinWeight.text(), "40") << bad;
  }
  ts->click(f.BRefreshData);
  EXPECT_EQ(f.UniSPReport.paramByName("minval").asInteger(), 40);
  // The minimum goes to the procedure as minval, and every returned amount is at least 40.
  for (int r = 1; r <= f.UniSPReport.recordCount(); ++r) EXPECT_GE(f.UniSPReport.rowValue(r, 0).asFloat(), 40.0);
}

// Choosing a role on the Productivity tab fills the grid for the session's company. The
// exclude-zero, today-only and hourly boxes are each followed by a fresh role choice before their
// effect is checked.
TEST_F(DashboardForm, ProductivityAndHoursAreTheSessionCompanysRole) {
  auto ts = opened();
  auto& f = dash(*ts);
  ts->selectTab(f.UniTSProductivity);
  ts->choose(f.UniDBLookupComboBox1, "Technician");
  auto* ds = f.UniHGProductivity.dataset();
  // Without Show Hourly, the grid is bound to the performance procedure.
  ASSERT_EQ(ds, &f.UniSPPerformance);
  EXPECT_EQ(f.UniSPPerformance.paramByName("company_id").asInteger(), demo::kCompanyId);
  std::set<std::string> people;
  // The names are gathered in a set because an employee can appear on more than one row.
  for (auto& n : column(*ds, 1)) people.insert(n);
  EXPECT_EQ(people, (std::set<std::string>{"Riley Morgan", "Sam Keller"}));
  EXPECT_EQ(f.UniHGProductivity.columns().at(0).width, 120);
  const int all = ds->recordCount();
  ts->check(f.UniCBExcludeZero);
  ts->choose(f.UniDBLookupComboBox1, "Technician");
  // Excluding zero rows must leave fewer rows, so the demo data needs at least one all-zero row.
  EXPECT_LT(ds->recordCount(), all);
  ts->check(f.UniCBTodayOnly);
  ts->choose(f.UniDBLookupComboBox1, "Technician");
  // Today Only sends today's date as both bounds.
  EXPECT_EQ(f.UniSPPerformance.paramByName("fromdate").asString(), web::todayIso());
  EXPECT_EQ(f.UniSPPerformance.paramByName("todate").asString(), web::todayIso());

  ts->check(f.UniCBShowHourly);
  ts->choose(f.UniDBLookupComboBox1, "Technician");
  // Show Hourly rebinds the grid to the hours procedure and leaves the performance one closed. The
  // name is in column 0 and the hours are in column 2.
  ASSERT_EQ(f.UniHGProductivity.dataset(), &f.UniSPHours);
  EXPECT_EQ(column(f.UniSPHours, 0), (std::vector<std::string>{"Riley Morgan", "Sam Keller"}));
  EXPECT_EQ(column(f.UniSPHours, 2), (std::vector<std::string>{"4", "6.5"}));
  EXPECT_FALSE(f.UniSPPerformance.active());

  // The other tenant's role list holds only its own roles.
  auto other = opened(demo::kOtherAdminEmail);
  auto& of = dash(*other);
  // Column 0 of the role query holds the role names.
  EXPECT_EQ(column(of.UniQueryRoles, 0), (std::vector<std::string>{"Administrator"}));
}

// Downloads come two ways: the spreadsheet straight from the refreshed report, and the chart
// picture after the browser sends back the rendered image.
TEST_F(DashboardForm, PictureAndSpreadsheetDownloads) {
  auto ts = opened();
  auto& f = dash(*ts);
  ts->click(f.UniBExportExcel);
  // Exporting before any refresh only shows a message; the download count below confirms nothing
  // was sent.
  EXPECT_EQ(ts->lastMessage(), "There is nothing to export yet: refresh the data first.");
  ts->click(f.BRefreshData);
  ts->click(f.UniBExportExcel);
  ASSERT_EQ(ts->downloads().size(), 1u);
  EXPECT_EQ(ts->downloads()[0].fileName, "PerformanceData.xlsx");
  // An .xlsx file is a ZIP archive, so its bytes start with PK.
  EXPECT_EQ(ts->downloads()[0].bytes.substr(0, 2), "PK");

  ts->selectTab(f.UniTSGraph);
  ts->click(f.UniBSaveGraph);
  // Saving the graph only asks the browser, through a script call carrying the chart's id, to
  // produce the image.
  EXPECT_NE(ts->scripts().back().find("zchart.image('" + f.UniChart1.id() + "')"), std::string::npos);
  // The base64 PNG sent back becomes the second download.
  testsupport::sendChartImage(*ts, f.UniChart1, testsupport::tinyPngBase64());
  ASSERT_EQ(ts->downloads().size(), 2u);
  EXPECT_EQ(ts->downloads()[1].fileName, "DashboardChart.png");
  // A PNG signature is one non-ASCII byte followed by PNG, hence the check at offset 1.
  EXPECT_EQ(ts->downloads()[1].bytes.substr(1, 3), "PNG");
  // The picture is handed over as a download without leaving a copy in files/.
  EXPECT_FALSE(std::filesystem::exists("files/DashboardChart.png"));
}

// In Detail mode the report has a bol column. Clicking a non-empty cell there opens the printable
// page in a window named BOLPrint, and asks no drill-down question.
TEST_F(DashboardForm, BillOfLadingCellOpensItsPageInANamedWindow) {
  auto ts = opened();
  auto& f = dash(*ts);
  ts->choose(f.UniCBDataDetail, "Detail");
  // Choosing Detail puts D in the display-type edit.
  EXPECT_EQ(f.UniEditDisplayType.text(), "D");
  EXPECT_FALSE(f.UniSPReport.active());   // choosing the level runs nothing
  ts->click(f.BRefreshData);
  auto* bol = f.UniSPReport.findField("bol");
  ASSERT_NE(bol, nullptr);
  int rec = 0;
  // Finds the first row whose bol is not empty, since a row without a bill of lading has nothing
  // to open.
  for (int r = 1; r <= f.UniSPReport.recordCount() && !rec; ++r)
    if (!f.UniSPReport.rowValue(r, bol->index()).asString().empty()) rec = r;
  ASSERT_GT(rec, 0);
  const std::string no = f.UniSPReport.rowValue(rec, bol->index()).asString();
  // The cell is addressed by the bol field's index rather than by a fixed column.
  ts->cellClick(f.UniHGridReport, rec, bol->index());
  const std::string script = ts->scripts().back();
  EXPECT_NE(script.find("dummybol_print_new.asp?bolno=" + no), std::string::npos);
  EXPECT_NE(script.find("'BOLPrint', 'width=900,height=900,resizable=yes'"), std::string::npos);
  // No confirmation is asked, unlike a click on the name column.
  EXPECT_TRUE(ts->confirmations().empty());
}

}  // namespace
