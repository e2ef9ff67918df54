// The Template Viewer driven as a user would: showing, saving, retyping items, search and the
// default contained items, on a fresh deployment database per test.
#include <string>
#include <vector>

#include "session/hub_form.h"
#include "stock/add_stock_form.h"
#include "templates/template_form.h"
#include "tools/carbon_form.h"
#include "tests/templates/templates_fixture.h"

namespace templatestest {
namespace {

// Adds two helpers to the shared fixture: one opens the viewer on a given template, the other
// reads that template's database row for before-and-after comparisons.
class TemplateViewerTest : public TemplatesTest {
 protected:
  // The template id is put on the main module before the form is shown, so the viewer opens on
  // that template. The form is shown modally inside the session's run, and the shown instance is
  // then fetched from the session and returned even when it is not showing.
  TUniFTemplate& open(TestSession& ts, int templateId) {
    module(ts).UpdateTemplateID(templateId);
    ts.run([] { UniFTemplate().showModal(); });
    auto& f = ts.form<TUniFTemplate>();
    EXPECT_TRUE(f.showing());
    return f;
  }
  // Returns an empty vector for an id with no row, so comparing a missing row with a present one
  // fails.
  std::vector<std::string> templateRow(int id) {
    return row("SELECT * FROM itemtemplate WHERE itemtemplate_id = :id", {{"id", id}});
  }
};

// Type and default activity letters select their entries, and saving without a change changes
// nothing, whatever the template holds.
TEST_F(TemplateViewerTest, LettersSelectTheirEntriesAndAnUnchangedSaveChangesNothing) {
  // Holds a template id and the texts its type combo and default activity combo should show.
  struct Case {
    int id;
    const char* type;
    const char* activity;
  };
  // Gives template 1 the letter 'E' and a verbiage matching no list entry, so case 1 checks that
  // 'E' selects "Evaluate" and that such a verbiage neither blocks the save nor gets rewritten by
  // it.
  conn_->execute("UPDATE itemtemplate SET defaultactivity = 'E', r2v3verbage = 'Not in any list' WHERE itemtemplate_id = 1");
  // Five templates cover five type entries, and both Scrap and Evaluate as activities.
  for (const Case& c : {Case{11, "Placeholder", "Scrap"}, Case{1, "Simple", "Evaluate"}, Case{4, "Composite", "Evaluate"},
                        Case{13, "Assay", "Scrap"}, Case{14, "Service", "Evaluate"}}) {
    SCOPED_TRACE(c.id);
    // A new logged-in session for each case, so no form state carries over from the case before.
    auto ts = loggedIn();
    auto& f = open(*ts, c.id);
    EXPECT_EQ(f.caption(), "Template Viewer");
    EXPECT_EQ(f.UniETemplate_ID.text(), std::to_string(c.id));
    EXPECT_EQ(f.UniCBType.text(), c.type);
    EXPECT_EQ(f.UniCBDefault.text(), c.activity);
    EXPECT_EQ(f.UniEItemName.text(), value("SELECT itemtemplate_name FROM itemtemplate WHERE itemtemplate_id = :id", {{"id", c.id}}));
    // Snapshot taken after the form has loaded, so the unchanged save below is compared with what
    // the form was given.
    const auto before = templateRow(c.id);
    // Clears earlier messages so only the save's messages are compared.
    ts->clear();
    ts->click(f.UniBEditTemplate);
    EXPECT_EQ(ts->messages(), std::vector<std::string>{"Edits Successfully Applied"});
    // Equal rows mean the save wrote back each value exactly as it had read it.
    EXPECT_EQ(templateRow(c.id), before);
  }
}

// What the user changes is stored as typed, each combo for its own choice, and shows again as
// saved; the boxes the save does not store cannot be edited.
TEST_F(TemplateViewerTest, SavedEditsRoundTrip) {
  auto ts = loggedIn();
  auto& f = open(*ts, 2);
  EXPECT_TRUE(f.UniCBAccounting.checked());
  EXPECT_EQ(f.UniDBLCBUOM.text(), "LBS");
  EXPECT_EQ(f.DbLCBSalesUOM.text(), "LBS");
  // These three boxes are not stored by the save, so they must be read-only. The box's name is
  // printed on failure.
  for (auto* e : {&f.UniEDimensions, &f.UniEDataStatus, &f.UniEPurchasePrice}) EXPECT_TRUE(e->readOnly()) << e->name();
  // Quotes, markup and a non-ASCII letter, which must reach the database and come back byte for
  // byte.
  const std::string name = "Lap'top \"X\" <script>alert(1)</script> Ärger";
  ts->type(f.UniEItemName, name);
  // An emptied tech cut is stored as "0", and the box shows "0" after the save.
  ts->type(f.UniETechCut, "");
  ts->type(f.UniEItemWeight, "4.25");
  // Unticked boxes use different letters per column: accounting is stored as "F", outgoing as "N",
  // and incoming, left alone, stays "Y".
  ts->check(f.UniCBAccounting, false);
  ts->check(f.UniCBOutGoing, false);
  ts->choose(f.UniCBDefault, "Scrap");
  // Unit ids are looked up by name for company 1, so the test does not depend on generated ids.
  const std::string kg = value("SELECT uom_id FROM salesuom WHERE company_id = 1 AND uom_name = 'KG'");
  const std::string ea = value("SELECT uom_id FROM salesuom WHERE company_id = 1 AND uom_name = 'EA'");
  // Sales unit and tare unit get different choices while the main unit stays "LBS", which shows
  // each combo stores only its own value.
  ts->choose(f.DbLCBSalesUOM, kg);
  ts->choose(f.UniDBLCBTareWeitUOM, ea);
  ts->type(f.UniMemo1, "Two lines\nof 'notes'");
  ts->clear();
  ts->click(f.UniBEditTemplate);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Edits Successfully Applied"});
  EXPECT_EQ(f.UniETechCut.text(), "0");
  // "Scrap" is stored as "S", and category_type stays "S" because the type combo was not touched.
  EXPECT_EQ(row("SELECT itemtemplate_name, weight, tech_cut, includeinaccounting, outgoing, incoming, defaultactivity, "
                "uom, tareuom, salesuom, categorydet_desc, category_type FROM itemtemplate WHERE itemtemplate_id = 2"),
            (std::vector<std::string>{name, "4.25", "0", "F", "N", "Y", "S", "LBS", "EA", kg, "Two lines\nof 'notes'", "S"}));

  // Closing and reopening reads everything back from the database rather than from the open form.
  ts->closeForm(f);
  auto& again = open(*ts, 2);
  EXPECT_EQ(again.UniEItemName.text(), name);
  EXPECT_FALSE(again.UniCBAccounting.checked());
  EXPECT_EQ(again.UniCBDefault.text(), "Scrap");
  EXPECT_EQ(again.DbLCBSalesUOM.text(), "KG");
  EXPECT_EQ(again.UniDBLCBTareWeitUOM.text(), "EA");
  EXPECT_EQ(again.UniDBLCBUOM.text(), "LBS");
  // Ticking accounting again stores "T", the other letter of that column.
  ts->check(again.UniCBAccounting, true);
  ts->click(again.UniBEditTemplate);
  EXPECT_EQ(value("SELECT includeinaccounting FROM itemtemplate WHERE itemtemplate_id = 2"), "T");
}

// A box that holds no number or a text longer than the template takes: a message naming it,
// nothing saved.
TEST_F(TemplateViewerTest, BadBoxesSaveNothing) {
  // Names the box by its control name, which is looked up at run time, and pairs it with the text
  // to type and the single message expected.
  struct Case {
    const char* box;
    std::string text;
    std::string message;
  };
  // A trailing unit, a comma decimal and "inf" must all be rejected as numbers. The name is one
  // character over its 75-character limit.
  const std::vector<Case> cases = {
      {"UniEItemWeight", "12kg", "\"Weight\" is not a number: nothing was saved."},
      {"UniETargetVal", "1,5", "\"Target Value\" is not a number: nothing was saved."},
      {"UniECarbon", "inf", "\"Carbon Footprint\" is not a number: nothing was saved."},
      {"UniEItemName", std::string(76, 'n'), "\"Template Name\" takes at most 75 characters: nothing was saved."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    auto ts = loggedIn();
    auto& f = open(*ts, 5);
    const auto before = templateRow(5);
    // A valid change to another box, so an unchanged row proves the whole save was refused and not
    // just the bad box.
    ts->type(f.UniEInternalVal, "99");
    // Every box named in the cases is a web::Edit, so the cast holds for each case.
    ts->type(*static_cast<web::Edit*>(f.findControl(c.box)), c.text);
    ts->clear();
    ts->click(f.UniBEditTemplate);
    EXPECT_EQ(ts->messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(templateRow(5), before);
  }
}

TEST_F(TemplateViewerTest, UpdateItemsRetypesTheTemplatesItemsOnly) {
  auto ts = loggedIn();
  auto& f = open(*ts, 1);
  // The button stays disabled until the type combo is changed.
  EXPECT_FALSE(f.UniBUpdateItems.enabled());
  const int64_t items = count("SELECT COUNT(*) FROM item WHERE itemtemplate_id = 1");
  const int64_t others = count("SELECT COUNT(*) FROM item WHERE itemtemplate_id <> 1 AND item_type = 'P'");
  // At least one item is required, or the later count equality would hold trivially.
  ASSERT_GT(items, 0);
  // Choosing "Placeholder" enables the button, and its items are stored as 'P'.
  ts->choose(f.UniCBType, "Placeholder");
  ASSERT_TRUE(f.UniBUpdateItems.enabled());
  ts->clear();
  ts->click(f.UniBUpdateItems);
  // The message carries the count, e.g. "7 Item Records Updated" when the template has 7 items.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{std::to_string(items) + " Item Records Updated"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM item WHERE itemtemplate_id = 1 AND item_type = 'P'"), items);
  // Items of other templates already typed 'P' are neither added nor removed.
  EXPECT_EQ(count("SELECT COUNT(*) FROM item WHERE itemtemplate_id <> 1 AND item_type = 'P'"), others);
  // The template keeps its own type until it is saved.
  EXPECT_EQ(value("SELECT category_type FROM itemtemplate WHERE itemtemplate_id = 1"), "S");

  // Without a type nothing changes; another tenant's template is refused.
  struct Case {
    // Holds the template id, the type letter passed, and whether the procedure must raise a
    // database error.
    int tpl;
    const char* type;
    bool refused;
  };
  // An empty type on the tenant's own template runs without error and retypes nothing. Template
  // 16, which belongs to another company, and the unknown type "X" are both refused.
  for (const Case& c : {Case{1, "", false}, Case{16, "S", true}, Case{1, "X", true}}) {
    // The trace joins id and type, e.g. "16S", or just "1" for the empty type.
    SCOPED_TRACE(std::to_string(c.tpl) + c.type);
    if (c.refused) {
      EXPECT_THROW(testsupport::callProcedure(*conn_, "UNIGUI_usp_update_itemtemplate_type",
                                              {{"itemtemplate_id", c.tpl}, {"item_type", c.type}, {"company_id", 1}}),
                   data::DatabaseError);
    } else {
      auto p = testsupport::callProcedure(*conn_, "UNIGUI_usp_update_itemtemplate_type",
                                          {{"itemtemplate_id", c.tpl}, {"item_type", c.type}, {"company_id", 1}});
      // "itemcnt" is the procedure's output count of retyped items.
      EXPECT_EQ(p->paramByName("itemcnt").asInteger(), 0);
    }
  }
  // Every item of template 16 is still of type 'S' after the refused call.
  EXPECT_EQ(count("SELECT COUNT(*) FROM item WHERE itemtemplate_id = 16 AND item_type = 'S'"),
            count("SELECT COUNT(*) FROM item WHERE itemtemplate_id = 16"));
}

TEST_F(TemplateViewerTest, SearchPicksAnotherTemplateAndContainedItemsFollowIt) {
  auto ts = loggedIn();
  auto& f = open(*ts, 1);
  // Two characters are too few, so the lookup panel stays hidden.
  ts->type(f.UniESearch, "La");
  EXPECT_FALSE(f.UniPLookup.visible());
  // Walks the search procedure's result set from first to end, collecting its "Templates" column.
  auto found = [&] {
    std::vector<std::string> out;
    for (f.UniSPFindTemplate.first(); !f.UniSPFindTemplate.eof(); f.UniSPFindTemplate.next())
      out.push_back(f.UniSPFindTemplate.field("Templates").asString());
    return out;
  };
  // Three characters search; only the tenant's templates are found.
  ts->type(f.UniESearch, "Lat");
  ASSERT_TRUE(f.UniPLookup.visible());
  // Exactly one row comes back, although company 2 also holds a template of this name, so the
  // search is scoped to the tenant.
  EXPECT_EQ(found(), (std::vector<std::string>{"Latitude 5420 Laptop"}));
  ts->type(f.UniESearch, "PowerEdge");
  ASSERT_EQ(found(), (std::vector<std::string>{"PowerEdge R740 Server"}));
  // Double-clicking result row 1 closes the lookup, clears the search box and loads template 4
  // into the viewer.
  ts->dblClick(f.UniDBGTemplates, 1);
  EXPECT_FALSE(f.UniPLookup.visible());
  EXPECT_EQ(f.UniESearch.text(), "");
  EXPECT_EQ(f.UniETemplate_ID.text(), "4");
  EXPECT_EQ(f.UniEItemName.text(), "PowerEdge R740 Server");

  ts->selectTab(f.UniTSContained);
  // The default-items box follows the newly loaded template, not template 1, which the viewer was
  // opened on.
  EXPECT_EQ(f.UniEDefaultItems.text(), "PowerEdge R740 Server");
  // The contained list keeps duplicates: one row per default contained item, so the hard drive
  // appears twice.
  std::vector<std::string> inside;
  for (f.UniSPContained.first(); !f.UniSPContained.eof(); f.UniSPContained.next())
    inside.push_back(f.UniSPContained.field("itemtemplate_name").asString() + "/" +
                     f.UniSPContained.field("subcategory_name").asString());
  EXPECT_EQ(inside, (std::vector<std::string>{"2.5in SATA Hard Drive/Hard Drives", "2.5in SATA Hard Drive/Hard Drives",
                                              "Catalyst 2960 Switch/Switches"}));

  // Recalculate hands the template on display to the carbon calculator.
  ts->selectTab(f.UniTSDetails);
  // The carbon form gets the id and name of the template now on display, 4, not the one the viewer
  // was opened with.
  ts->click(f.UniBRecalculate);
  auto& carbon = ts->form<TUniCarbonForm>();
  EXPECT_TRUE(carbon.showing());
  EXPECT_EQ(carbon.UniEditItemTemplateID.text(), "4");
  EXPECT_EQ(carbon.UniEditDesc.text(), "PowerEdge R740 Server");
}

// Add Stock's "Template" label shows the template chosen there, above Add Stock.
TEST_F(TemplateViewerTest, AddStocksTemplateLabelOpensItsTemplate) {
  auto ts = loggedIn();
  // Add Stock is opened from the hub form's menu entry, as a user would.
  ts->click(ts->form<TBrindlework>().AddStock1);
  auto& add = ts->form<TUniFormAddStock>();
  ASSERT_TRUE(add.showing());
  // Sets the form's chosen template directly, standing in for a choice made on that form.
  add.Template = 6;
  ts->click(add.UniLTemplate);
  auto& f = ts->form<TUniFTemplate>();
  EXPECT_TRUE(f.showing() && f.modal() && f.stayOnTop());
  // The viewer must be placed above Add Stock so it is not hidden behind it.
  EXPECT_GT(f.zOrder(), add.zOrder());
  EXPECT_EQ(f.UniEItemName.text(), "ISR 4331 Router");
}

// Another tenant's template is neither shown nor saved.
TEST_F(TemplateViewerTest, AnotherTenantsTemplateStaysOut) {
  auto ts = loggedIn();
  // Template 16 belongs to the other company, so nothing of it is loaded.
  auto& f = open(*ts, 16);
  EXPECT_EQ(f.UniETemplate_ID.text(), "");
  EXPECT_EQ(f.UniEItemName.text(), "");
  ts->clear();
  ts->click(f.UniBEditTemplate);
  // With nothing loaded, the save stops with a message instead of calling the database.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"No template is shown."});
  const auto before = templateRow(16);
  // Called directly with company 1, the procedure itself must refuse a template of another
  // company.
  EXPECT_THROW(testsupport::callProcedure(*conn_, "UNIGUI_Mod_itemtemplate",
                                          {{"itemtemplateno", 16.0}, {"SubCategoryDesc", "Taken"}, {"company_id", 1},
                                           {"CategoryNo", 7.0}, {"subcategoryno", 14.0}, {"acct", "N"}}),
               data::DatabaseError);
  EXPECT_EQ(templateRow(16), before);
  // Nor does one of its own templates take another tenant's unit or label layout.
  const auto own = templateRow(1);
  // Ids of company 2's first unit and first label layout, converted to doubles as the procedure
  // call below passes them. Each query must find a row, or std::stod throws.
  const double otherUnit = std::stod(value("SELECT uom_id FROM salesuom WHERE company_id = 2"));
  const double otherLayout = std::stod(value("SELECT bclayout_id FROM bclayout WHERE company_id = 2"));
  // Each pair adds one foreign reference to an otherwise valid call on template 1, and each call
  // must be refused.
  for (const auto& [param, id] : std::vector<std::pair<std::string, double>>{{"salesuom", otherUnit}, {"bclayout_id1", otherLayout}}) {
    SCOPED_TRACE(param);
    EXPECT_THROW(testsupport::callProcedure(*conn_, "UNIGUI_Mod_itemtemplate",
                                            {{"itemtemplateno", 1.0}, {"SubCategoryDesc", "Mine"}, {"company_id", 1},
                                             {"CategoryNo", 1.0}, {"subcategoryno", 1.0}, {"acct", "N"}, {param, id}}),
                 data::DatabaseError);
  }
  // Neither refused call may leave a partial change on template 1.
  EXPECT_EQ(templateRow(1), own);
}

}  // namespace
}  // namespace templatestest
