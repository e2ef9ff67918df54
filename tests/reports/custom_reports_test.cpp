// Custom Reports: the company's report definitions as a tree, adding, removing and moving their
// columns (only columns the item report knows, only the company's reports), and the address of
// the companion application's report with the chosen filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/procedures/custom_reports.h"
#include "reports/custom_reports_form.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tests/support/tree_chart_actions.h"

namespace {

using testsupport::TestSession;
using Texts = std::vector<std::string>;
namespace demo = db::demo;

// Fixture for each test: a fresh deployment database and the server databases built from its uri.
// db_ is declared before databases_ so that it is constructed first, because members are built in
// declaration order.
class CustomReports : public ::testing::Test {
 protected:
  // Logs in as the given user (the demo admin by default), clicks the hub's Custom Reports menu
  // item and expects the form to show, printing the session's last message if it does not. EXPECT
  // rather than ASSERT means the caller still gets the session back when the form stays hidden.
  std::unique_ptr<TestSession> opened(const std::string& email = demo::kAdminEmail) {
    auto ts = testsupport::loggedInSession(email);
    auto& hub = ts->form<TBrindlework>();
    ts->click(hub.CustomReports1);
    EXPECT_TRUE(ts->form<TUniFCustom>().showing()) << ts->lastMessage();
    return ts;
  }
  // "Report: field, field" per report node.
  static Texts tree(TUniFCustom& f) {
    Texts out;
    for (auto* r : f.UniTVReports.roots()) {
      // Each root becomes one line with its children joined by spaces, so a report without fields
      // gives just "Name:", as with "Draft Report:" below.
      std::string line = r->text() + ":";
      for (auto* c : r->children()) line += " " + c->text();
      out.push_back(line);
    }
    return out;
  }
  // Returns the root whose text equals report, or, when field is non-empty, the child with that
  // text. A root of the same name that lacks the field is skipped, so the search goes on to later
  // roots. If nothing matches it throws, so a misspelt name fails the test instead of yielding a
  // bad reference.
  static web::TreeNode& node(TUniFCustom& f, const std::string& report, const std::string& field = "") {
    for (auto* r : f.UniTVReports.roots()) {
      if (r->text() != report) continue;
      if (field.empty()) return *r;
      for (auto* c : r->children())
        if (c->text() == field) return *c;
    }
    throw std::runtime_error("no node " + report + "/" + field);
  }
  void select(TestSession& ts, TUniFCustom& f, const std::string& report, const std::string& field = "") {
    // Goes through selectNode on the tree so that the form reacts to the selection, filling its
    // name and tag edits and enabling the matching actions, which the tests below check.
    testsupport::selectNode(ts, f.UniTVReports, node(f, report, field));
  }
  // Runs a procedure of the form's connection with the given company.
  static std::string call(TestSession& ts, const char* proc, std::vector<std::pair<const char*, data::Value>> params) {
    // Runs the procedure on the main module's connection inside ts.run and sets each named
    // parameter. It returns the exception text, or "" when the call succeeds. Only std::exception
    // is caught.
    std::string error;
    auto& conn = ts.mainModule<TUniMainModule>().uniconn;
    ts.run([&] {
      data::StoredProc p(&conn, proc);
      p.prepare();
      for (auto& [name, v] : params) p.paramByName(name).setValue(v);
      try {
        p.execProc();
      } catch (const std::exception& e) {
        error = e.what();
      }
    });
    return error;
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

TEST_F(CustomReports, OpensFromTheHubWithTheCompanysReportsAndTheLastMonth) {
  auto ts = opened();
  auto& f = ts->form<TUniFCustom>();
  EXPECT_EQ(f.caption(), "Custom Reports");
  EXPECT_EQ(tree(f), (Texts{"Sold Laptops: Item_Barcode Item_Name SoldDate SoldAmount",
                            "Weights by Job: JobNumber Item_Barcode Weight Customer_Name", "Draft Report:"}));
  EXPECT_EQ(f.UniTVReports.title(), "Available Custom Reports");
  // The To date is today, taken as the first ten characters of the ISO timestamp.
  EXPECT_EQ(f.UniDTPTo.date(), web::todayIso().substr(0, 10));
  // substr(5, 2) is the month of a YYYY-MM-DD date. From must fall one month earlier, with January
  // wrapping: a To month of 1 expects a From month of 12.
  const int toMonth = std::stoi(f.UniDTPTo.date().substr(5, 2));
  EXPECT_EQ(std::stoi(f.UniDTPFrom.date().substr(5, 2)), toMonth == 1 ? 12 : toMonth - 1);
  EXPECT_EQ(f.UniCBRange.text(), "Stock Added On");
  // Add Field and Add Report stay disabled until a report node is selected.
  EXPECT_FALSE(f.AddField1.enabled());
  EXPECT_FALSE(f.AddReport1.enabled());

  // The admin of another company sees only that company's report, none of the first company's.
  auto other = opened(demo::kOtherAdminEmail);
  EXPECT_EQ(tree(other->form<TUniFCustom>()), (Texts{"Tulsa Stock: Item_Barcode Current_Location"}));
}

TEST_F(CustomReports, SelectingANodeOffersItsActions) {
  auto ts = opened();
  auto& f = ts->form<TUniFCustom>();
  select(*ts, f, "Weights by Job", "Weight");
  EXPECT_EQ(f.UniEName.text(), "Weight");
  EXPECT_EQ(f.UniETag.text(), std::to_string(f.NodeTag));
  // Weight is the third child of Weights by Job (JobNumber, Item_Barcode, Weight), so the sort
  // order counts from 1.
  EXPECT_EQ(f.CurrentSortOrder, 3);
  EXPECT_TRUE(f.MovetoPosition1.enabled());
  EXPECT_TRUE(f.RemoveField1.enabled());
  EXPECT_FALSE(f.AddField1.enabled());
  // Selecting a report node instead flips the actions: adding is enabled, moving and removing are
  // not.
  select(*ts, f, "Draft Report");
  EXPECT_EQ(f.UniEName.text(), "Draft Report");
  EXPECT_TRUE(f.AddField1.enabled());
  EXPECT_TRUE(f.AddReport1.enabled());
  EXPECT_FALSE(f.MovetoPosition1.enabled());
  EXPECT_FALSE(f.RemoveField1.enabled());
}

TEST_F(CustomReports, FieldsAreAddedRemovedAndMovedAndTheDatesReset) {
  auto ts = opened();
  auto& f = ts->form<TUniFCustom>();
  select(*ts, f, "Sold Laptops");
  ts->click(f.AddField1);
  ASSERT_TRUE(f.UniPAddFields.visible());
  // Every item-report column the report does not show yet.
  EXPECT_EQ(f.UniSPAddFields.recordCount(), static_cast<int>(db::customReportColumns().size()) - 4);
  ASSERT_TRUE(f.UniSPAddFields.locate("name", data::Value("Weight")));
  // The From date is changed before the field is added, so the check below can show that adding
  // rebuilt the tree and reset the dates.
  ts->type(f.UniDTPFrom, "2020-01-01");
  ts->dblClick(f.UniDBGAddFields, f.UniSPAddFields.recNo());
  EXPECT_FALSE(f.UniPAddFields.visible());
  EXPECT_EQ(tree(f)[0], "Sold Laptops: Item_Barcode Item_Name SoldDate SoldAmount Weight");
  EXPECT_NE(f.UniDTPFrom.date(), "2020-01-01");   // the tree was rebuilt

  struct Case {
    const char* field;
    const char* answer;
    const char* message;
    const char* expected;
  };
  // The cases run in order, and each starts from the order the previous one left. " 3 " is
  // accepted with its spaces and echoed verbatim in the message. "x" and "-2" are rejected and
  // change nothing. "0" moves the field to the front. "99", beyond the five fields, puts Item_Name
  // last.
  const Case cases[] = {
      {"Weight", " 3 ", "New Sort Order Position is  3 ", "Sold Laptops: Item_Barcode Item_Name Weight SoldDate SoldAmount"},
      {"Weight", "x", "Please enter a valid number.", "Sold Laptops: Item_Barcode Item_Name Weight SoldDate SoldAmount"},
      {"Weight", "-2", "Please enter a valid number.", "Sold Laptops: Item_Barcode Item_Name Weight SoldDate SoldAmount"},
      {"Weight", "0", "New Sort Order Position is 0", "Sold Laptops: Weight Item_Barcode Item_Name SoldDate SoldAmount"},
      {"Item_Name", "99", "New Sort Order Position is 99", "Sold Laptops: Weight Item_Barcode SoldDate SoldAmount Item_Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    select(*ts, f, "Sold Laptops", c.field);
    ts->clear();
    ts->click(f.MovetoPosition1);
    ts->answerPrompt(c.answer);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(tree(f)[0], c.expected);
  }
  select(*ts, f, "Sold Laptops", "Weight");
  ts->click(f.MovetoPosition1);
  // Cancelling the prompt gives "Cancelled.", and the removal check below shows that the order is
  // unchanged.
  ts->cancelPrompt();
  EXPECT_EQ(ts->lastMessage(), "Cancelled.");

  select(*ts, f, "Sold Laptops", "SoldDate");
  ts->click(f.RemoveField1);
  // Removing SoldDate drops only that node. The other four keep their places.
  EXPECT_EQ(tree(f)[0], "Sold Laptops: Weight Item_Barcode SoldAmount Item_Name");
  // The remaining fields keep their relative order when the next move renumbers them.
  select(*ts, f, "Sold Laptops", "Item_Name");
  ts->click(f.MovetoPosition1);
  ts->answerPrompt("2");
  // Item_Name, fourth of the four, moved to 2 gives Weight, Item_Name, Item_Barcode, SoldAmount.
  EXPECT_EQ(tree(f)[0], "Sold Laptops: Weight Item_Name Item_Barcode SoldAmount");
}

// Calls the stored procedures directly, without the form, so the checks tested here are those of
// the procedures themselves.
TEST_F(CustomReports, ProceduresKeepToTheCompanyAndTheItemReportsColumns) {
  auto ts = opened();
  auto& f = ts->form<TUniFCustom>();
  // Tag of a field in the other company's report, read through a second session that ends when the
  // lambda returns.
  const int64_t tulsaField = [&] {
    auto other = opened(demo::kOtherAdminEmail);
    return node(other->form<TUniFCustom>(), "Tulsa Stock", "Item_Barcode").tag;
  }();
  struct Case {
    const char* name;
    const char* proc;
    std::vector<std::pair<const char*, data::Value>> params;
    const char* error;   // "" : accepted
  };
  // Company 1 is the first admin's company. "item_barcode" is accepted in lower case, and the same
  // column given as "Item_Barcode" adds nothing. That is why Draft Report later shows one
  // Item_Barcode. Report 4 is treated as another tenant's report. Each expected error is matched
  // as a substring.
  const std::vector<Case> cases = {
      {"a column of the item report", "UNIGUI_add_report_detail",
       {{"customreport_header_id", node(f, "Draft Report").tag}, {"fieldname", "item_barcode"}, {"company_id", 1}}, ""},
      {"the same column again adds nothing", "UNIGUI_add_report_detail",
       {{"customreport_header_id", node(f, "Draft Report").tag}, {"fieldname", "Item_Barcode"}, {"company_id", 1}}, ""},
      {"a name that is no column", "UNIGUI_add_report_detail",
       {{"customreport_header_id", node(f, "Draft Report").tag}, {"fieldname", "passwor"}, {"company_id", 1}},
       "\"passwor\" is not a column of the item report."},
      {"markup as a name", "UNIGUI_add_report_detail",
       {{"customreport_header_id", node(f, "Draft Report").tag}, {"fieldname", "<b>x</b>'"}, {"company_id", 1}},
       "is not a column"},
      {"another tenant's report", "UNIGUI_add_report_detail",
       {{"customreport_header_id", 4}, {"fieldname", "Weight"}, {"company_id", 1}}, "does not belong to this company"},
      {"another tenant's field", "UNIGUI_usp_update_customreport_sort_order",
       {{"customreport_detail_id", tulsaField}, {"newsortorder", 2}, {"company_id", 1}}, "does not belong to this company"},
      {"another tenant's unused columns", "UNIGUI_usp_fetch_custom_report_unused_columns",
       {{"customreport_id", 4}, {"company_id", 1}}, "does not belong to this company"},
      {"no company", "UNIGUI_add_report_detail",
       {{"customreport_header_id", node(f, "Draft Report").tag}, {"fieldname", "Weight"}, {"company_id", 0}},
       "No company given."},
  };
  for (const Case& c : cases) {
    const std::string error = call(*ts, c.proc, c.params);
    // The first character decides the branch: an empty error text means the call must succeed.
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    } else {
      EXPECT_EQ(error, "") << c.name;
    }
  }
  // Rebuilds the tree so that the details added by the procedures show; the third root is Draft
  // Report.
  ts->run([&] { f.BuildTree(); });
  EXPECT_EQ(tree(f)[2], "Draft Report: Item_Barcode");

  // The form's delete names the company too: another tenant's field stays.
  ts->run([&] {
    // The form's own delete query is given the other tenant's field with company 1.
    f.UniQDeleteField.paramByName("FieldRef").setAsInteger(tulsaField);
    f.UniQDeleteField.paramByName("company_id").setAsInteger(1);
    f.UniQDeleteField.execute();
  });
  // A fresh session for the other company shows its report still has both fields.
  auto other = opened(demo::kOtherAdminEmail);
  EXPECT_EQ(tree(other->form<TUniFCustom>()), (Texts{"Tulsa Stock: Item_Barcode Current_Location"}));
}

TEST_F(CustomReports, RunReportOpensTheCompanionReportWithTheFiltersInOrder) {
  auto ts = opened();
  auto& f = ts->form<TUniFCustom>();
  ts->type(f.UniDTPFrom, "2026-11-01");
  ts->type(f.UniDTPTo, "2026-11-30");
  ts->choose(f.UniDBLCBReport, std::to_string(node(f, "Weights by Job").tag));
  // A customer found by typing, then an origin location chosen: the customer is dropped.
  ts->type(f.UniECustomer, "acm");
  EXPECT_FALSE(f.UniPCustomers.visible());   // three characters do not search
  ts->type(f.UniECustomer, "acme");
  ASSERT_TRUE(f.UniPCustomers.visible());
  // Double-clicking the current lookup row fills the customer name and CustID, and sets FromLoc to
  // the main location.
  ts->dblClick(f.UniDBGCustomers, f.UniSPLookupCustomer.recNo());
  EXPECT_EQ(f.UniECustomer.text(), "Acme Health Systems");
  EXPECT_GT(f.CustID, 0);
  EXPECT_EQ(f.FromLoc, demo::kMainLocationId);
  std::string withCustomer;
  ts->run([&] { withCustomer = f.RunReportUrl(); });
  // Before an origin is chosen, the address carries this customer's id.
  EXPECT_NE(withCustomer.find("&custid=" + std::to_string(f.CustID) + "&"), std::string::npos) << withCustomer;
  // Choosing an origin location clears both the customer id and the customer text.
  ts->choose(f.UniDBLCBOrigin, std::to_string(demo::kNorthLocationId));
  EXPECT_EQ(f.CustID, 0);
  EXPECT_EQ(f.UniECustomer.text(), "");
  ts->choose(f.UniDBLCBCurrent, std::to_string(demo::kMainLocationId));
  ts->choose(f.UniDBLCBEmployee, std::to_string(demo::kAdminId));
  ts->type(f.UniEJobno, "1012");
  ts->choose(f.UniCBRange, "Job Date");
  ts->check(f.UniCBClosed);
  ts->clear();
  // Running the report opens exactly one address. Its keys come in a fixed order: custid is empty
  // because the customer was dropped, fid is the chosen report's tag, range=E follows from "Job
  // Date", and closed=T comes from the checked box.
  ts->click(f.UniBRun);
  const std::string fid = std::to_string(node(f, "Weights by Job").tag);
  EXPECT_EQ(ts->openedUrls(),
            (Texts{"https://portal.zorv.example/customitemreportrpt_qr.asp?fromdate=2026-11-01&todate=2026-11-30"
                   "&respperson=1&orgloc=2&stloc=1&custid=&fid=" + fid +
                   "&jobno=1012&custorderno=&itembarcode=&range=E&closed=T&state=&included=F&covered=F&cgname="
                   "&cid=1&invaccess=N&userloc=1&respid=1"}));

  // Texts that reach the address are encoded, so none can add a key of its own.
  ts->run([&] {
    // Gives company 1's group a name holding &, =, quotes and angle brackets, characters that
    // would break a query string if left raw.
    ts->mainModule<TUniMainModule>().uniconn.execute(
        "UPDATE custgroup SET custgroup_name = 'A&B=\"x\" <y>' WHERE company_id = 1 AND sclocation_id = 1");
  });
  // Closing frees the form: the hub's menu makes a new one.
  ts->closeForm(f);
  auto& hub = ts->form<TBrindlework>();
  ts->click(hub.CustomReports1);
  auto& g = ts->form<TUniFCustom>();
  ASSERT_FALSE(g.UniQueryGroups.isEmpty());
  // Chooses the first group the query returns, by its id.
  ts->choose(g.UniDBLCBGroup, g.UniQueryGroups.field("Custgroup_id").asString());
  std::string url;
  ts->run([&] { url = g.RunReportUrl(); });
  // The name arrives percent-encoded, so its & and = cannot start keys of their own.
  EXPECT_NE(url.find("&cgname=A%26B%3D%22x%22%20%3Cy%3E&"), std::string::npos) << url;
}

}  // namespace
