// Category Set Wizard driven as a user would (and its procedures called as the form calls them),
// on a fresh deployment database per test.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_wizard.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "templates/template_form.h"
#include "templates/wizard_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::callProcedure;
using testsupport::TestSession;
using data::Value;
namespace demo = db::demo;

// Gives each test a fresh deployment database and a direct connection, and opens the Category Set
// Wizard from the hub form after logging in.
class WizardFormTest : public ::testing::Test {
 protected:
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // Logs in as the given employee, then clicks the hub form's wizard menu entry. The wizard form
  // is fetched separately through wizard().
  std::unique_ptr<TestSession> open(const std::string& email = demo::kAdminEmail) {
    auto ts = testsupport::loggedInSession(email);
    ts->click(ts->form<TBrindlework>().SetupWizard1);
    return ts;
  }
  static TUniFWizard& wizard(TestSession& ts) { return ts.form<TUniFWizard>(); }

  // Returns "<null>" both when no row matches and when the first cell is null.
  std::string text(const std::string& sql, const data::Binds& binds = {}) {
    const auto rs = conn_->select(sql, binds);
    if (rs.rows.empty() || rs.rows[0][0].isNull()) return "<null>";
    return rs.rows[0][0].asString();
  }
  int64_t count(const std::string& sql) { return conn_->select(sql).rows[0][0].asInt64(); }
  // rows.at(0) throws when the company has no template of that name, which fails the test instead
  // of returning a wrong id.
  int64_t templateId(const std::string& name, int company = 1) {
    return conn_->select("SELECT itemtemplate_id FROM itemtemplate WHERE itemtemplate_name = :n AND company_id = :c",
                         {{"n", name}, {"c", company}})
        .rows.at(0)[0]
        .asInt64();
  }
  // "name:type" of each template of the category, in id order.
  std::vector<std::string> templatesOf(const std::string& category) {
    std::vector<std::string> out;
    // Each entry reads "subcategory/name:" followed by the type letter and the wizard flag, e.g.
    // "Android/Dock:SY" for a type 'S' template made by the wizard.
    for (const auto& r : conn_->select("SELECT s.subcategory_name, t.itemtemplate_name, t.category_type, t.wizard "
                                       "FROM itemtemplate t JOIN subcategory s ON s.subcategory_id = t.subcategory_id "
                                       "JOIN category c ON c.category_id = t.category_id WHERE c.category_name = :c "
                                       "ORDER BY t.itemtemplate_id",
                                       {{"c", category}})
                              .rows)
      out.push_back(r[0].asString() + "/" + r[1].asString() + ":" + r[2].asString() + r[3].asString());
    return out;
  }
  // Fills the Templates tab and submits it.
  void submit(TestSession& ts, const std::string& category, const std::vector<std::string>& subcategories,
              const std::vector<std::pair<std::string, std::string>>& templates) {
    auto& f = wizard(ts);
    ts.selectTab(f.UniTSTemplates);
    ts.type(f.UniECategoryName, category);
    for (const auto& s : subcategories) {
      // Each subcategory is typed and then added with its own click, so the list holds one entry
      // per name.
      ts.type(f.UniESubCategoryNames, s);
      ts.click(f.UniBAddSubcat);
    }
    for (const auto& [name, type] : templates) {
      ts.type(f.UniENewTemplateName, name);
      // An empty type clears the combo's selection through code, since choose() needs an entry to
      // pick.
      if (type.empty()) ts.run([&] { f.UniCBType.setItemIndex(-1); });
      else ts.choose(f.UniCBType, type);
      ts.click(f.UniBAddToTemplateList);
    }
    // Submits once, after every subcategory and template has been listed.
    ts.click(f.UniBSubmitScreen);
  }
  // The review grid's template names, in its order.
  static std::vector<std::string> reviewRows(TestSession& ts) {
    auto& f = wizard(ts);
    std::vector<std::string> out;
    // The walk runs inside the session, and it leaves the dataset's cursor at its end.
    ts.run([&] {
      for (f.UniSPProgress.first(); !f.UniSPProgress.eof(); f.UniSPProgress.next())
        out.push_back(f.UniSPProgress.field("itemtemplate_name").asString());
    });
    return out;
  }
  // Returns the 1-based grid row of the name, the numbering tickRow expects. A missing name
  // records a failure and returns 0.
  static int rowOf(TestSession& ts, const std::string& name) {
    const auto rows = reviewRows(ts);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == name) return static_cast<int>(i) + 1;
    ADD_FAILURE() << name << " is not in the review grid";
    return 0;
  }
  // A stock item pointing at the template, which is what makes delete and start-over keep that
  // template.
  void bookItem(int64_t tpl) {
    conn_->execute("INSERT INTO item (company_id, item_barcode, itemtemplate_id, stock_item_flag) "
                   "VALUES (1, 'WZ-ITEM', :t, 'Y')",
                   {{"t", tpl}});
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

TEST_F(WizardFormTest, SubmittingCreatesEveryTemplateInEverySubcategoryOnce) {
  auto ts = open();
  auto& f = wizard(*ts);
  ASSERT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Category Set Wizard");
  // "Dock" has no type; "Compounded" is listed with the letter "R".
  submit(*ts, "Tablets", {"Android", "Slates"}, {{"Laptop Computer", "Simple"}, {"Dock", ""}, {"Tablet Lot", "Compounded"}});
  EXPECT_EQ(ts->lastMessage(), "Templates Added Successfully");
  // List entries read "name | letter", with nothing after the bar for the untyped Dock.
  EXPECT_EQ(f.UniLBTemplates.items(), (std::vector<std::string>{"Laptop Computer | S", "Dock | ", "Tablet Lot | R"}));
  // Names are stored without spaces and the untyped Dock is stored as 'S'. Every template is
  // created in every subcategory, giving 2 × 3 = 6 rows, grouped by subcategory.
  const std::vector<std::string> expected{"Android/LaptopComputer:SY", "Android/Dock:SY", "Android/TabletLot:RY",
                                          "Slates/LaptopComputer:SY",  "Slates/Dock:SY",  "Slates/TabletLot:RY"};
  EXPECT_EQ(templatesOf("Tablets"), expected);
  EXPECT_EQ(text("SELECT wizard FROM category WHERE category_name = 'Tablets'"), "Y");
  // The same screen again makes nothing twice.
  ts->click(f.UniBSubmitScreen);
  EXPECT_EQ(templatesOf("Tablets"), expected);
}

TEST_F(WizardFormTest, TheTemplatesTabRefusesWhatIsMissing) {
  // Each case fills the tab and names the button pressed.
  using Fill = std::function<web::Button&(TestSession&, TUniFWizard&)>;
  struct Case {
    Fill fill;
    const char* message;
  };
  const Case cases[] = {
      {[](TestSession&, TUniFWizard& f) -> web::Button& { return f.UniBAddSubcat; },
       "You cannot add empty Subcategory Names"},
      {[](TestSession& ts, TUniFWizard& f) -> web::Button& {
         // A name of spaces only counts as empty.
         ts.type(f.UniENewTemplateName, "   ");
         return f.UniBAddToTemplateList;
       },
       "You cannot add empty Template Names"},
      {[](TestSession&, TUniFWizard& f) -> web::Button& { return f.UniBSubmitScreen; },
       "Category Name cannot be Empty"},
      {[](TestSession& ts, TUniFWizard& f) -> web::Button& {
         ts.type(f.UniECategoryName, "Audio");
         return f.UniBSubmitScreen;
       },
       "You must have at least 1 Subcategory Name defined"},
      {[](TestSession& ts, TUniFWizard& f) -> web::Button& {
         ts.type(f.UniECategoryName, "Audio");
         // Adds the subcategory straight to the list, bypassing the add button, so only the
         // missing template is left to report.
         ts.run([&] { f.UniLBSubcatNames.addItem("Speakers"); });
         return f.UniBSubmitScreen;
       },
       "You must have at least 1 Template Name defined"},
  };
  for (const auto& c : cases) {
    auto ts = open();
    auto& f = wizard(*ts);
    ts->selectTab(f.UniTSTemplates);
    // A fresh session per case, so no entry typed in one case remains in the next.
    ts->click(c.fill(*ts, f));
    EXPECT_EQ(ts->lastMessage(), c.message);
  }
  // None of the refused submits left an "Audio" category behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE category_name = 'Audio'"), 0);
}

TEST_F(WizardFormTest, ProceduresRefuseBadCallsAndOtherTenants) {
  // Ids resolved by name: a simple template and the compound of company 1, and a template of
  // company 2.
  const int64_t wired = templateId("WiredKeyboard");
  const int64_t lot = templateId(db::kDemoWizardCompound);
  const int64_t otherTemplate = templateId("Latitude 5420 Laptop", 2);
  struct Case {
    const char* what;
    const char* proc;
    testsupport::ProcArgs args;
  };
  // Each call has one fault: a blank name, an unknown type, no company, a foreign template, or a
  // link to a template that is not a compound. Every call must raise a database error.
  const Case cases[] = {
      {"empty template name", "UNIGUI_add_categoryset",
       {{"category_name", Value("Audio")}, {"subcategory_name", Value("Speakers")}, {"itemtemplate_name", Value(" ")},
        {"company_id", Value(1)}}},
      {"unknown type", "UNIGUI_add_categoryset",
       {{"category_name", Value("Audio")}, {"subcategory_name", Value("Speakers")}, {"itemtemplate_name", Value("Amp")},
        {"itemtemplate_type", Value("X")}, {"company_id", Value(1)}}},
      {"no company", "UNIGUI_add_categoryset",
       {{"category_name", Value("Audio")}, {"subcategory_name", Value("Speakers")}, {"itemtemplate_name", Value("Amp")}}},
      {"update of another tenant's template", "UNIGUI_usp_update_wizard_itemtemplate",
       {{"itemtemplate_id", Value(otherTemplate)}, {"WEIGHT", Value(9.0)}, {"Overwrite", Value("Y")},
        {"company_id", Value(1)}}},
      {"link to another tenant's template", "UNIGUI_update_linked_compound",
       {{"itemtemplate_id", Value(otherTemplate)}, {"linkcompound_itemtemplate_id", Value(lot)}}},
      {"link to a simple template", "UNIGUI_update_linked_compound",
       {{"itemtemplate_id", Value(lot)}, {"linkcompound_itemtemplate_id", Value(wired)}}},
      {"delete of another tenant's template", "UNIGUI_del_template",
       {{"itemtemplate_id", Value(otherTemplate)}, {"company_id", Value(1)}}},
  };
  for (const auto& c : cases)
    EXPECT_THROW(callProcedure(*conn_, c.proc, c.args), data::DatabaseError) << c.what;
  // The refused calls left no trace: no Audio category, company 2's weight unchanged, and no link
  // set.
  EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE category_name = 'Audio'"), 0);
  EXPECT_EQ(text("SELECT weight FROM itemtemplate WHERE itemtemplate_id = :t", {{"t", otherTemplate}}), "3.5");
  EXPECT_EQ(count("SELECT COUNT(*) FROM itemtemplate WHERE linkcompound_itemtemplate_id IS NOT NULL"), 0);
}

TEST_F(WizardFormTest, BulkUpdateFillsOnlyEmptyValuesUnlessOverwriting) {
  const int64_t wired = templateId("WiredKeyboard");
  // Gives the template a weight, a unit and a verbiage, while its tare stays empty, so the calls
  // below can tell filling apart from overwriting.
  conn_->execute("UPDATE itemtemplate SET weight = 1.5, uom = 'KG', r2v3verbage = 'Kept' WHERE itemtemplate_id = :t",
                 {{"t", wired}});
  // Sends weight 2, target 0, tare 0.25, unit "LBS", incoming "Y" and type "C", with the name,
  // activity, verbiage and overwrite flag chosen per call.
  auto update = [&](const char* overwrite, const char* name, const char* activity, const char* verbiage) {
    callProcedure(*conn_, "UNIGUI_usp_update_wizard_itemtemplate",
                  {{"itemtemplate_id", Value(wired)}, {"ItemTemplate_name", Value(name)}, {"WEIGHT", Value(2.0)},
                   {"TARGET_VALUE", Value(0.0)}, {"tareweight", Value(0.25)}, {"UOM", Value("LBS")},
                   {"R2V3Verbage", Value(verbiage)}, {"defaultactivity", Value(activity)},
                   {"incoming", Value("Y")}, {"outgoing", Value("N")}, {"Overwrite", Value(overwrite)},
                   {"itemtemplate_type", Value("C")}, {"company_id", Value(1)}});
  };
  // Joins the columns with "|", shows null as "-", and prints weight and tare with %g, so 2.0
  // reads "2" and 1.5 reads "1.5".
  auto row = [&] {
    const auto r = conn_->select("SELECT itemtemplate_name, weight, tareweight, uom, r2v3verbage, defaultactivity, "
                                 "category_type, incoming FROM itemtemplate WHERE itemtemplate_id = :t",
                                 {{"t", wired}})
                       .rows.at(0);
    std::string out;
    for (size_t i = 0; i < r.size(); ++i) {
      std::string v = r[i].isNull() ? "-" : r[i].asString();
      if ((i == 1 || i == 2) && !r[i].isNull()) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", r[i].asFloat());
        v = number;
      }
      out += (i ? "|" : "") + v;
    }
    return out;
  };
  // The starting row is printed if the next check fails.
  const std::string before = row();
  // An empty name, the "N" (Not Set) activity and an empty text change nothing; without
  // overwriting only the empty tare is filled.
  update("N", "", "N", "");
  // Without overwriting, only the empty tare takes 0.25. Weight 1.5, unit KG, activity "E", type
  // "S" and incoming "N" all keep their values.
  EXPECT_EQ(row(), "WiredKeyboard|1.5|0.25|KG|Kept|E|S|N") << before;
  // Overwriting sets what was given; a zero or an empty text still changes nothing.
  update("Y", "Wired USB Keyboard", "S", "");
  // Overwriting sets name, weight 2, unit "LBS", activity "S", type "C" and incoming "Y", while
  // the empty verbiage leaves "Kept" in place.
  EXPECT_EQ(row(), "Wired USB Keyboard|2|0.25|LBS|Kept|S|C|Y");
}

TEST_F(WizardFormTest, ReviewTicksFillInAndUpdateEveryTickedTemplate) {
  auto ts = open();
  auto& f = wizard(*ts);
  ts->selectTab(f.UniTSProgress);
  // The grid opens sorted by name, descending.
  EXPECT_EQ(reviewRows(*ts), (std::vector<std::string>{"WirelessKeyboard", "WiredKeyboard", "Keyboard Lot"}));
  ts->tickAll(f.UniDBGProgress);
  ts->selectTab(f.UniTSFillIn);
  // With more than one row ticked, the name box is disabled.
  EXPECT_FALSE(f.UniETemplateName.enabled());
  // A name left from an earlier single-row visit goes to the first ticked row only.
  ts->run([&] { f.UniETemplateName.setText("Not for three"); });
  ts->type(f.UniEWeight, "2.5");
  // One bad number stops the whole update: no ticked template takes the weight either.
  ts->type(f.UniECarbon, "abc");
  ts->click(f.UniBUpdateMissing);
  EXPECT_EQ(ts->lastMessage(), "'abc' is not a valid number (Carbon Cost).");
  EXPECT_EQ(count("SELECT COUNT(*) FROM itemtemplate WHERE weight = 2.5"), 0);
  ts->type(f.UniECarbon, "12");
  ts->click(f.UniBUpdateMissing);
  EXPECT_EQ(ts->lastMessage(), "3 Template Details Updated");
  EXPECT_EQ(count("SELECT COUNT(*) FROM itemtemplate WHERE wizard = 'Y' AND weight = 2.5 AND carbon_footprint = 12"), 3);
  // Of the three ticked templates, only one took the leftover name.
  EXPECT_EQ(count("SELECT COUNT(*) FROM itemtemplate WHERE itemtemplate_name = 'Not for three'"), 1);

  // One ticked row: its values fill the tab and its name may be changed.
  ts->selectTab(f.UniTSProgress);
  ts->tickRow(f.UniDBGProgress, rowOf(*ts, "WiredKeyboard"));
  ts->selectTab(f.UniTSFillIn);
  // With a single row ticked, the tab loads that row's values and enables the name box.
  EXPECT_TRUE(f.UniETemplateName.enabled());
  EXPECT_EQ(f.UniETemplateName.text(), "WiredKeyboard");
  // "12" is the carbon value stored by the three-row update above.
  EXPECT_EQ(f.UniECarbon.text(), "12");
  EXPECT_EQ(f.UniCBTempType.text(), "Simple");
  ts->type(f.UniETemplateName, "Wired Keyboard");
  ts->click(f.UniBUpdateMissing);
  EXPECT_EQ(ts->lastMessage(), "1 Template Details Updated");
  EXPECT_EQ(count("SELECT COUNT(*) FROM itemtemplate WHERE itemtemplate_name = 'Wired Keyboard'"), 1);

  // Nothing ticked: nothing sent.
  ts->selectTab(f.UniTSProgress);
  ts->selectTab(f.UniTSFillIn);
  ts->click(f.UniBUpdateMissing);
  EXPECT_EQ(ts->lastMessage(), "0 Template Details Updated");
}

TEST_F(WizardFormTest, DeleteAsksAndStopsAtATemplateWithItems) {
  auto ts = open();
  auto& f = wizard(*ts);
  // Creates three templates in one subcategory, each on its own row in the review grid.
  submit(*ts, "Audio", {"Speakers"}, {{"Amp", "Simple"}, {"Mixer", "Simple"}, {"Tuner", "Simple"}});
  // Only Mixer gets an item, so the delete run stops at it.
  bookItem(templateId("Mixer"));
  ts->selectTab(f.UniTSProgress);
  const auto names = reviewRows(*ts);
  for (const char* n : {"Amp", "Mixer", "Tuner"}) ts->tickRow(f.UniDBGProgress, rowOf(*ts, n));
  ts->click(f.DeleteTemplate1);
  // Delete asks for confirmation once for all ticked rows, and a "no" deletes nothing.
  ASSERT_EQ(ts->confirmations().size(), 1u);
  ts->answer(false);
  EXPECT_EQ(templatesOf("Audio").size(), 3u);

  ts->click(f.DeleteTemplate1);
  ts->answer(true);
  EXPECT_EQ(ts->lastMessage(), "Template Name Mixer Has Existing Item Records. Cannot Delete");
  // The grid lists names descending: Tuner went, Mixer stopped the run, Amp was not tried.
  EXPECT_EQ(templatesOf("Audio"), (std::vector<std::string>{"Speakers/Amp:SY", "Speakers/Mixer:SY"}));
  // The grid loses exactly the one deleted row.
  EXPECT_EQ(reviewRows(*ts).size(), names.size() - 1);
}

TEST_F(WizardFormTest, StartOverAsksAndKeepsTemplatesWithItems) {
  auto ts = open();
  auto& f = wizard(*ts);
  bookItem(templateId("WiredKeyboard"));
  // Count of templates not made by the wizard, which start-over must leave alone.
  const int64_t others = count("SELECT COUNT(*) FROM itemtemplate WHERE wizard = 'N'");
  ts->selectTab(f.UniTSProgress);
  ts->click(f.UniBStartOver);
  ts->answer(false);
  // Declining start-over leaves the wizard category's three templates.
  EXPECT_EQ(templatesOf(db::kDemoWizardCategory).size(), 3u);
  ts->click(f.UniBStartOver);
  ts->answer(true);
  EXPECT_EQ(ts->lastMessage(), "All Wizard Items Deleted");
  // Only the template with a booked item survives, and the review grid is reloaded to match.
  EXPECT_EQ(templatesOf(db::kDemoWizardCategory), (std::vector<std::string>{"Keyboards/WiredKeyboard:SY"}));
  EXPECT_EQ(reviewRows(*ts), (std::vector<std::string>{"WiredKeyboard"}));
  // Nothing but the wizard's rows went, and the other tenant's catalogue is as it was.
  EXPECT_EQ(count("SELECT COUNT(*) FROM itemtemplate WHERE wizard = 'N'"), others);
}

TEST_F(WizardFormTest, LinksTickedTemplatesToACompoundOfTheirSubcategory) {
  auto ts = open();
  auto& f = wizard(*ts);
  ts->selectTab(f.UniTSProgress);
  // Linking is possible only while linked templates are shown, which also shows the linked-name
  // column.
  EXPECT_FALSE(f.LinktoCompound1.enabled());
  ts->check(f.UniCBShowLinked, true);
  EXPECT_TRUE(f.LinktoCompound1.enabled());
  EXPECT_TRUE(f.UniDBGProgress.columnByField("Linkedtemplatename")->visible);
  ts->tickRow(f.UniDBGProgress, rowOf(*ts, "WiredKeyboard"));
  ts->tickRow(f.UniDBGProgress, rowOf(*ts, "WirelessKeyboard"));
  ts->click(f.LinktoCompound1);
  EXPECT_TRUE(f.UniPCompounds.visible());
  // Exactly one compound exists in the ticked templates' subcategory.
  ASSERT_EQ(f.UniQCompounds.recordCount(), 1);
  ts->click(f.ConfirmLink1);
  // Both ticked templates now point at that compound.
  EXPECT_EQ(count("SELECT COUNT(*) FROM itemtemplate WHERE linkcompound_itemtemplate_id = " +
                  std::to_string(templateId(db::kDemoWizardCompound))),
            2);
  std::string linked;
  ts->run([&] {
    f.UniSPProgress.locate("itemtemplate_name", Value("WiredKeyboard"));
    linked = f.UniSPProgress.field("Linkedtemplatename").asString();
  });
  EXPECT_EQ(linked, db::kDemoWizardCompound);
  // "View Template" shows the template of the grid's row.
  ts->click(f.ViewTemplate1);
  EXPECT_TRUE(ts->form<TUniFTemplate>().showing());
  // "View Template" hands the grid row's template id to the main module before showing the viewer.
  EXPECT_EQ(ts->mainModule<TUniMainModule>().UserRecord.TemplateID, templateId("WiredKeyboard"));
}

TEST_F(WizardFormTest, OnlyEmployeeOneEditsTheInstructionsOfItsCompany) {
  struct Case {
    const char* email;
    bool edits;
    int company;
  };
  // The administrator may edit company 1's text. Another employee of company 1 and the other
  // company's administrator may only read.
  const Case cases[] = {{demo::kAdminEmail, true, demo::kCompanyId},
                        {demo::kTwoRolesEmail, false, demo::kCompanyId},
                        {demo::kOtherAdminEmail, false, demo::kOtherCompanyId}};
  for (const auto& c : cases) {
    auto ts = open(c.email);
    auto& f = wizard(*ts);
    // Each employee sees one instructions row, that of their own company.
    ASSERT_EQ(f.UniTableWizard.recordCount(), 1) << c.email;
    EXPECT_EQ(f.UniTableWizard.field("company_id").asInteger(), c.company);
    EXPECT_EQ(f.UniDBHTMLInstructions1.readOnly(), !c.edits) << c.email;
    bool refused = false;
    // The post is tried through the dataset even when the editor is read-only. A refused post is
    // cancelled, so the dataset leaves edit mode.
    ts->run([&] {
      try {
        f.UniTableWizard.edit();
        f.UniTableWizard.field("instructions1").setAsString("<p>Changed by " + std::string(c.email) + "</p>");
        f.UniTableWizard.post();
      } catch (const data::DatabaseError&) {
        refused = true;
        f.UniTableWizard.cancel();
      }
    });
    EXPECT_EQ(refused, !c.edits) << c.email;
  }
  // Only the administrator's text reached company 1.
  EXPECT_EQ(text("SELECT instructions1 FROM wizard WHERE company_id = 1"), "<p>Changed by demo@zorv.example</p>");
  // rfind with position 0 is a prefix test: company 2's text still starts as before.
  EXPECT_EQ(text("SELECT instructions1 FROM wizard WHERE company_id = 2").rfind("<h3>Welcome", 0), 0u);
}

TEST_F(WizardFormTest, TitleClicksToggleTheSortAndNextMovesTheStartBehindTemplates) {
  auto ts = open();
  auto& f = wizard(*ts);
  // The wizard opens on its start page.
  EXPECT_EQ(f.UniPCTopWizard.activePage(), &f.UniPCStart);
  // Next moves the Templates tab to the front and the start page behind it, ahead of the review
  // tab.
  ts->click(f.UniBNext);
  EXPECT_EQ(f.UniPCTopWizard.activePage(), &f.UniTSTemplates);
  EXPECT_EQ(f.UniPCTopWizard.pages()[0], &f.UniTSTemplates);
  EXPECT_EQ(f.UniPCTopWizard.pages()[1], &f.UniPCStart);
  EXPECT_EQ(f.UniPCTopWizard.pages()[2], &f.UniTSProgress);

  ts->selectTab(f.UniTSProgress);
  const int col = 2;   // Template Name
  // The first title click sorts ascending, shown by an empty AscDesc; the second sorts descending
  // with "D".
  ts->titleClick(f.UniDBGProgress, col);
  EXPECT_EQ(f.AscDesc, "");
  EXPECT_EQ(reviewRows(*ts), (std::vector<std::string>{"Keyboard Lot", "WiredKeyboard", "WirelessKeyboard"}));
  ts->titleClick(f.UniDBGProgress, col);
  EXPECT_EQ(f.AscDesc, "D");
  EXPECT_EQ(reviewRows(*ts), (std::vector<std::string>{"WirelessKeyboard", "WiredKeyboard", "Keyboard Lot"}));
}

}  // namespace

namespace {

// Wizard tests that open the Metadata tab, optionally with another location on the session and a
// chosen sub-tab.
class WizardMetadataTest : public WizardFormTest {
 protected:
  // The wizard of that employee with the Metadata tab and its sub-tab at `sub` shown.
  std::unique_ptr<TestSession> metadata(const std::string& email, int sub = 0, int location = 0) {
    auto ts = open(email);
    auto& f = wizard(*ts);
    // The location override is set on the main module before the Metadata tab is selected. 0 keeps
    // the employee's own location.
    if (location) ts->run([&] { UniMainModule().UserRecord.SClocation = location; });
    ts->selectTab(f.UniTSMetaData);
    // `sub` indexes the Metadata page control's pages; 0 leaves the first sub-tab selected.
    if (sub) ts->selectTab(*f.UniPCMetaData.pages().at(static_cast<size_t>(sub)));
    return ts;
  }
  // Reads one field of every record, inside the session, and leaves the cursor at the dataset's
  // end.
  static std::vector<std::string> column(TestSession& ts, data::Dataset& d, const char* field) {
    std::vector<std::string> out;
    ts.run([&] {
      for (d.first(); !d.eof(); d.next()) out.push_back(d.field(field).asString());
    });
    return out;
  }
};

TEST_F(WizardMetadataTest, NewRowsTakeTheEmployeesCompanyAndLocationEditsMoveNoRow) {
  // The administrator working at the north depot.
  auto ts = metadata(demo::kAdminEmail, 0, demo::kNorthLocationId);
  auto& f = wizard(*ts);
  EXPECT_EQ(column(*ts, f.UniTTrucks, "vehicle_name"), (std::vector<std::string>{"Box Truck 1", "Sprinter Van"}));
  ts->click(f.UniDBNavigator1, web::NavButton::Insert);
  ts->type(f.UniDBEVehName, "Cargo Bike");
  ts->type(f.UniDBECapacity, "1");
  ts->click(f.UniDBNavigator1, web::NavButton::Post);
  // The new vehicle takes company 1 and the session's overridden location 2, as "1/2/1" shows.
  EXPECT_EQ(text("SELECT company_id || '/' || sclocation_id || '/' || vehicle_capacity FROM vehicle "
                 "WHERE vehicle_name = 'Cargo Bike'"),
            "1/2/1");
  // An edit of the main warehouse's truck keeps it there.
  ts->run([&] { f.UniTTrucks.locate("vehicle_name", Value("Box Truck 1")); });
  ts->click(f.UniDBNavigator1, web::NavButton::Edit);
  ts->type(f.UniDBEMileage, "50000");
  ts->click(f.UniDBNavigator1, web::NavButton::Post);
  // Editing a main-warehouse truck from the north depot keeps it at location 1.
  EXPECT_EQ(text("SELECT sclocation_id || '/' || milage FROM vehicle WHERE vehicle_id = 1"), "1/50000");
  // "Training Courses" shows the same vehicle rows.
  ts->selectTab(f.UniTSTraining);
  // Training Courses uses the same vehicle dataset, which now holds three rows.
  EXPECT_EQ(f.UniDBGVehicle2.dataset(), &f.UniTTrucks);
  EXPECT_EQ(f.UniTTrucks.recordCount(), 3);
  ts->run([&] { f.UniTTrucks.locate("vehicle_name", Value("Cargo Bike")); });
  ts->click(f.UniDBNavigator1, web::NavButton::Edit);
  ts->type(f.UniDBEVehName2, "Cargo E-Bike");
  ts->click(f.UniDBNavigator1, web::NavButton::Post);
  EXPECT_EQ(count("SELECT COUNT(*) FROM vehicle WHERE vehicle_name = 'Cargo E-Bike'"), 1);
  // A vehicle needs a name.
  ts->click(f.UniDBNavigator1, web::NavButton::Insert);
  // Posting without a name is refused with a message; the cancel then drops the empty row, so
  // three vehicles remain.
  ts->click(f.UniDBNavigator1, web::NavButton::Post);
  EXPECT_EQ(ts->lastMessage(), "Vehicle Name cannot be empty.");
  ts->click(f.UniDBNavigator1, web::NavButton::Cancel);
  EXPECT_EQ(count("SELECT COUNT(*) FROM vehicle WHERE company_id = 1"), 3);

  // Roles: the poster becomes the role's employee; a new role gets no category set.
  ts->selectTab(f.UniTSRoles);
  ts->click(f.UniDBNavigator1, web::NavButton::Insert);
  ts->type(f.UniDBERoleName, "Driver");
  ts->click(f.UniDBNavigator1, web::NavButton::Post);
  // The role takes company 1, location 2, the posting employee 1, and category set 0.
  EXPECT_EQ(text("SELECT company_id || '/' || sclocation_id || '/' || respperson_id || '/' || categoryset_id "
                 "FROM roles WHERE role_name = 'Driver'"),
            "1/2/1/0");
}

TEST_F(WizardMetadataTest, MyLocationFiltersAndAnotherTenantSeesOnlyItsRows) {
  auto ts = metadata(demo::kAdminEmail, 1, demo::kNorthLocationId);
  auto& f = wizard(*ts);
  // All four sort levels show until "my location" filters them down to the north depot's one.
  EXPECT_EQ(f.UniTSortLev.recordCount(), 4);
  ts->check(f.UniCBMyLoc, true);
  EXPECT_EQ(column(*ts, f.UniTSortLev, "display_value"), (std::vector<std::string>{"North: Bulk Sort"}));
  ts->check(f.UniCBMyLoc, false);
  EXPECT_EQ(f.UniTSortLev.recordCount(), 4);
  ts->selectTab(f.UniTSRoles);
  ts->check(f.UniCBMyLocOnly, true);
  // Roles filtered to the session's location.
  EXPECT_EQ(column(*ts, f.UniTRoles, "role_name"), (std::vector<std::string>{"Technician", "Sales"}));

  // The other company's administrator sees only its own vehicle.
  auto other = metadata(demo::kOtherAdminEmail);
  EXPECT_EQ(column(*other, wizard(*other).UniTTrucks, "vehicle_name"), (std::vector<std::string>{"Flatbed"}));
}

TEST_F(WizardMetadataTest, RowsInUseAreNotDeleted) {
  auto ts = metadata(demo::kAdminEmail, 2);
  auto& f = wizard(*ts);
  struct Case {
    const char* role;
    bool deleted;
  };
  // Technician is in use and stays; Sales is not and is deleted.
  for (const Case& c : {Case{"Technician", false}, Case{"Sales", true}}) {
    ts->run([&] { f.UniTRoles.locate("role_name", Value(c.role)); });
    ts->click(f.UniDBNavigator1, web::NavButton::Delete);
    // A confirmation is answered only when one was asked for.
    if (!ts->confirmations().empty()) ts->answer(true);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM roles WHERE role_name = '") + c.role + "'"), c.deleted ? 0 : 1)
        << c.role;
    ts->clear();
  }
  ts->selectTab(f.UniTSTrucks);
  ts->run([&] { f.UniTTrucks.locate("vehicle_id", Value(1)); });
  const int64_t trucksBefore = count("SELECT COUNT(*) FROM vehicle");
  // Whether vehicle 1 is scheduled decides the expected count, so the check holds either way.
  const bool used = count("SELECT COUNT(*) FROM vehicleschedule WHERE vehicle_id = 1") > 0;
  ts->click(f.UniDBNavigator1, web::NavButton::Delete);
  if (!ts->confirmations().empty()) ts->answer(true);
  EXPECT_EQ(count("SELECT COUNT(*) FROM vehicle"), used ? trucksBefore : trucksBefore - 1);
}

}  // namespace
