// Move Stock, Compound Items and Contained Items, opened from Maintain Stock as a user does: what
// each writes (read back from the tables), what it refuses and leaves unchanged, what the dialogs
// keep between uses, and that another tenant's ids change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/demo/demo_contents.h"
#include "session/hub_form.h"
#include "stock/compound_items_form.h"
#include "stock/contained_items_form.h"
#include "stock/move_stock_form.h"
#include "tests/stock/maintain_stock_fixture.h"

namespace {

using namespace stocktest;
using testsupport::TestSession;
namespace demo = db::demo;

// Fixture for the Move Stock, Compound Items and Contained Items tests; each test builds its own
// session through listing() and judges the outcome by comparing snapshot() text, or by reading
// tables directly.
class MoveCompoundTest : public MaintainStockTest {
 protected:
  // Maintain Stock listing every in-stock item of every date.
  std::unique_ptr<TestSession> listing() {
    // The session starts on Maintain Stock. The tests tick rows of the grid this refresh loads, so
    // every helper that ticks by barcode relies on these filters having been applied first.
    auto ts = loggedIn();
    auto& f = form(*ts);
    // Both boxes are ticked so composite and compounded items are listed alongside the others, not
    // just simple stock.
    for (web::CheckBox* b : {&f.UniCBComposite, &f.UniCBCompounded}) ts->check(*b, true);
    // The added-date range spans a century so that no item is left out of the grid by its date.
    ts->type(f.UniDTPAddedFrom, "2000-01-01");
    ts->type(f.UniDTPAddedTo, "2099-12-31");
    ts->click(f.UniBRefresh);
    return ts;
  }
  // Every item's place, person, flag and membership, to show that nothing changed.
  std::string snapshot() {
    // Builds one text from three tables, one row per line. Each table is ordered by its id so two
    // snapshots compare equal exactly when none of the captured columns changed. COALESCE turns a
    // NULL column into an empty field, because in SQL concatenating a NULL makes the whole row
    // NULL and hides it.
    std::string out;
    for (auto& s : column("SELECT item_barcode || ':' || stock_item_flag || ':' || COALESCE(CAST(sclocation_id2 AS VARCHAR(9)), '') "
                          "|| ':' || COALESCE(CAST(respperson_id AS VARCHAR(9)), '') FROM item ORDER BY item_id"))
      out += s + "\n";
    // Compound membership as "compound id>member id", so an added or removed member shows in the
    // text.
    for (auto& s : column("SELECT CAST(item_id AS VARCHAR(9)) || '>' || CAST(item_id2 AS VARCHAR(9)) FROM compounditem ORDER BY compounditem_id"))
      out += s + "\n";
    // Content rows with their deleted flag and the stock item each became, ordered by the first
    // selected column.
    for (auto& s : column("SELECT CAST(containeditem_for_addstock_id AS VARCHAR(9)) || ':' || deleted || ':' || "
                          "COALESCE(CAST(stock_item_id AS VARCHAR(9)), '') FROM containeditem_for_addstock ORDER BY 1"))
      out += s + "\n";
    return out;
  }
  // In-stock simple items of the first tenant, by barcode.
  std::vector<std::string> inStock(int n) {
    // Only simple items (type 'S') of company 1 that are in stock and not deleted, with DM0
    // barcodes, oldest id first.
    auto v = column("SELECT item_barcode FROM item WHERE company_id = 1 AND stock_item_flag = 'Y' AND item_type = 'S' "
                    "AND deleted <> 'Y' AND item_barcode LIKE 'DM0%' ORDER BY item_id");
    // std::vector::resize keeps the first n barcodes. If fewer rows exist, it pads with empty
    // strings, which match no item.
    v.resize(static_cast<size_t>(n));
    return v;
  }
};

// ---------------------------------------------------------------- Move Stock

TEST_F(MoveCompoundTest, MovePersonListFollowsTheChosenLocation) {
  // Choosing a location must refill the responsible-person list with exactly that location's
  // people.
  auto ts = listing();
  tick(*ts, inStock(1));
  // The Move button of Maintain Stock opens the TUniFAssign dialog for the ticked rows.
  ts->click(form(*ts).UniBAssign);
  auto& m = ts->form<TUniFAssign>();
  ASSERT_TRUE(m.showing());
  // A new dialog proposes today's date as the move date.
  EXPECT_EQ(m.UniDTPAssignDate.date(), web::todayIso());
  EXPECT_TRUE(m.UniDbLCBLocation.keyValue().empty());   // nothing chosen for the user
  // Two locations in turn, so the list must change after the first choice rather than just happen
  // to match once.
  for (int location : {demo::kNorthLocationId, demo::kMainLocationId}) {
    SCOPED_TRACE(location);
    ts->choose(m.UniDbLCBLocation, std::to_string(location));
    std::vector<std::string> listed;
    // Rows are 1-based; reads the Respperson_id column of every row the person query holds after
    // the choice.
    for (int r = 1; r <= m.UniQResp.recordCount(); ++r)
      listed.push_back(m.UniQResp.rowValue(r, m.UniQResp.field("Respperson_id").index()).asString());
    const auto want = column("SELECT respperson_id FROM respperson WHERE company_id = 1 AND location = :l ORDER BY respperson_id",
                             {{"l", location}});
    // Guards against both lists being empty, which would compare equal and prove nothing.
    ASSERT_FALSE(want.empty());
    // The order of the grid isn't under test, only which people it holds; sorting puts it in the
    // same order as the expected column.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, want);
  }
}

// Two cases: a plain move keeps the stock flag 'Y' and leaves destroydate NULL. A move with Scrap
// ticked sets the flag to 'D' and the destroy date to the move date.
TEST_F(MoveCompoundTest, MoveWritesPlacePersonSealAndHistoryAndScrapsOnY) {
  struct Case {
    bool scrap;
    std::string flag;
  };
  // Both cases share one database, so each takes its own two items: 0 and 1 for the plain move, 2
  // and 3 for the scrap.
  const auto all = inStock(4);
  for (const Case& c : {Case{false, "Y"}, Case{true, "D"}}) {
    SCOPED_TRACE(c.scrap);
    auto ts = listing();
    const std::vector<std::string> items = {all[c.scrap ? 2 : 0], all[c.scrap ? 3 : 1]};
    tick(*ts, items);
    ts->click(form(*ts).UniBAssign);
    auto& m = ts->form<TUniFAssign>();
    // Any responsible person of the North location; value() returns the first row.
    const std::string person = value("SELECT respperson_id FROM respperson WHERE company_id = 1 AND location = :l",
                                     {{"l", demo::kNorthLocationId}});
    ts->choose(m.UniDbLCBLocation, std::to_string(demo::kNorthLocationId));
    ts->choose(m.UniDBLookupComboBox1, person);
    ts->type(m.UniDTPAssignDate, "2026-05-04");
    // The seal holds a single and a double quote, so the read-back shows it was stored as text
    // exactly as typed.
    ts->type(m.UniESealNum, "SEAL-'7\"");
    ts->check(m.UniCBScrap, c.scrap);
    // Drops earlier messages so only what the move itself reports is compared.
    ts->clear();
    ts->click(m.UniBAssign);
    // The expected text names location 2, the same id each moved row must carry below.
    EXPECT_EQ(ts->messages(), std::vector<std::string>{"Items Successfuly Assigned to " +
                                                       value("SELECT sclocation_name FROM sclocation WHERE sclocation_id = 2")});
    EXPECT_FALSE(m.showing());
    // Per item, reads back location, person, seal, flag and destroy date, with '-' for a NULL
    // date. For example, the plain move expects "2 <person> SEAL-'7\" Y -".
    for (const auto& b : items)
      EXPECT_EQ(value("SELECT CAST(sclocation_id2 AS VARCHAR(9)) || ' ' || CAST(respperson_id AS VARCHAR(9)) || ' ' || "
                      "sealnumber || ' ' || stock_item_flag || ' ' || COALESCE(CAST(destroydate AS VARCHAR(10)), '-') "
                      "FROM item WHERE item_barcode = :b",
                      {{"b", b}}),
                "2 " + person + " SEAL-'7\" " + c.flag + " " + (c.scrap ? "2026-05-04" : "-"));
    // One history row per moved item, dated with the move date, pointing to location 2 and marked
    // scrapped 'Y' or 'N' to match the case.
    EXPECT_EQ(column("SELECT i.item_barcode || ' ' || CAST(h.itemhis_date AS VARCHAR(10)) || ' ' || "
                     "CAST(h.to_sclocation_id AS VARCHAR(9)) || ' ' || h.scrapped FROM itemhistory h "
                     "JOIN item i ON i.item_id = h.item_id WHERE i.item_barcode IN (:a, :b) ORDER BY i.item_barcode",
                     {{"a", items[0]}, {"b", items[1]}}),
              (std::vector<std::string>{items[0] + " 2026-05-04 2 " + (c.scrap ? "Y" : "N"),
                                        items[1] + " 2026-05-04 2 " + (c.scrap ? "Y" : "N")}));
    // The rows staged for the move (kind 'M') are gone once it finishes.
    EXPECT_EQ(value("SELECT COUNT(*) FROM item_batch_temp WHERE kind = 'M'"), "0");
  }
}

// Each refusal must leave the item, membership and content tables as they were and write no
// history.
TEST_F(MoveCompoundTest, MoveRefusalsChangeNothing) {
  struct Case {
    std::string name;
    bool location, person;
    std::vector<std::string> ticked;
    std::string message;
    // The seal defaults to empty; only the last case types one.
    std::string seal = "";
  };
  // The first sold item (flag 'S') with a DM0 barcode, used to tick a row that can't be moved.
  const std::string sold = value("SELECT item_barcode FROM item WHERE company_id = 1 AND stock_item_flag = 'S' "
                                 "AND item_barcode LIKE 'DM0%' ORDER BY item_id");
  // "no person" is checked as a prefix only, since the message goes on after the location it
  // names. "nothing ticked" gets the same text as a batch with nothing in stock.
  for (const Case& c : std::vector<Case>{
           {"no location", false, false, inStock(1), "Choose the location to move the items to."},
           {"no person", true, false, inStock(1), "Choose the responsible person at "},
           {"nothing movable", true, true, {sold}, "No items were moved: none of the selected items is in stock."},
           {"nothing ticked", true, true, {}, "No items were moved: none of the selected items is in stock."},
           {"seal too long", true, true, inStock(1), "The truck seal number takes at most 25 characters.",
            std::string(26, '7')}}) {
    SCOPED_TRACE(c.name);
    auto ts = listing();
    // The sold item isn't in the default listing, so this case adds sold and simple items, clears
    // the date range and refreshes before ticking it.
    if (c.ticked == std::vector<std::string>{sold}) {
      ts->check(form(*ts).UniCBSold, true);
      ts->check(form(*ts).UniCBSimple, true);
      ts->type(form(*ts).UniDTPAddedFrom, "");
      ts->type(form(*ts).UniDTPAddedTo, "");
      ts->click(form(*ts).UniBRefresh);
    }
    tick(*ts, c.ticked);
    // Taken before the dialog opens, so anything the dialog writes would show in the comparison.
    const std::string before = snapshot();
    ts->click(form(*ts).UniBAssign);
    auto& m = ts->form<TUniFAssign>();
    if (c.location) ts->choose(m.UniDbLCBLocation, "1");
    // A person of location 1; the query doesn't filter by company and takes the first row.
    if (c.person) ts->choose(m.UniDBLookupComboBox1, value("SELECT respperson_id FROM respperson WHERE location = 1"));
    ts->type(m.UniESealNum, c.seal);
    ts->clear();
    ts->click(m.UniBAssign);
    ASSERT_EQ(ts->messages().size(), 1u);
    // rfind(text, 0) == 0 holds only when the message begins with the expected text.
    EXPECT_EQ(ts->messages()[0].rfind(c.message, 0), 0u) << ts->messages()[0];
    // The two refusals that come after the entries are accepted, with nothing movable or nothing
    // ticked, close the dialog instead.
    EXPECT_EQ(m.showing(), !c.person || !c.seal.empty());   // a refused entry leaves the dialog open
    EXPECT_EQ(snapshot(), before);
    // An absolute count, not a difference, so no case may leave any history row behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM itemhistory"), "0");
  }
}

// After a move, the same dialog object opens again for the next batch and still holds the date,
// seal, location and person of the previous move.
TEST_F(MoveCompoundTest, MoveKeepsItsEntriesForTheNextMove) {
  auto ts = listing();
  const auto items = inStock(2);
  tick(*ts, {items[0]});
  ts->click(form(*ts).UniBAssign);
  // The address is kept to show later that the form was reused rather than created anew.
  auto* m = &ts->form<TUniFAssign>();
  ts->choose(m->UniDbLCBLocation, "1");
  ts->choose(m->UniDBLookupComboBox1, "1");
  ts->type(m->UniDTPAssignDate, "2026-01-02");
  ts->type(m->UniESealNum, "S-99");
  ts->check(m->UniCBScrap, false);
  ts->click(m->UniBAssign);
  ASSERT_FALSE(m->showing());
  tick(*ts, {items[1]});
  ts->click(form(*ts).UniBAssign);
  // The same address means the dialog was hidden and shown again, not rebuilt.
  EXPECT_EQ(&ts->form<TUniFAssign>(), m);
  EXPECT_TRUE(m->showing());
  EXPECT_EQ(m->UniDTPAssignDate.date(), "2026-01-02");
  EXPECT_EQ(m->UniESealNum.text(), "S-99");
  EXPECT_EQ(m->UniDbLCBLocation.keyValue(), "1");
  EXPECT_EQ(m->UniDBLookupComboBox1.keyValue(), "1");
  // Closing with the window's button hides it as well.
  ts->closeForm(*m);
  // Closing it with the window's button still leaves the one instance in place for the next use.
  EXPECT_EQ(&ts->form<TUniFAssign>(), m);
}

// ---------------------------------------------------------------- Compound Items

TEST_F(MoveCompoundTest, CompoundNewAndExistingReadBack) {
  // Two new-compound cases, differing only in pallet or gaylord, and one that adds the items to an
  // existing compound.
  struct Case {
    std::string name;
    bool existing, pallet, gaylord;
  };
  // All cases run against one database, so each later case sees the compounds made by the earlier
  // ones.
  for (const Case& c : std::vector<Case>{{"new, pallet", false, true, false},
                                         {"new, gaylord", false, false, true},
                                         {"existing", true, false, false}}) {
    SCOPED_TRACE(c.name);
    auto ts = listing();
    // Excludes items that are already members of a compound and takes the newest first. Members
    // made in one case therefore drop out, and the next case picks two fresh items.
    const auto items = column("SELECT item_barcode FROM item WHERE company_id = 1 AND stock_item_flag = 'Y' AND item_type = 'S' "
                              "AND deleted <> 'Y' AND item_barcode LIKE 'DM0%' AND NOT EXISTS "
                              "(SELECT 1 FROM compounditem ci WHERE ci.item_id2 = item.item_id) ORDER BY item_id DESC");
    const std::vector<std::string> members = {items[0], items[1]};
    tick(*ts, members);
    ts->click(form(*ts).UniBCompound);
    auto& d = ts->form<TUniFCompoundItems>();
    ASSERT_TRUE(d.showing());
    // The dialog must be shown on top of Maintain Stock.
    EXPECT_TRUE(d.stayOnTop());
    // The dialog displays the GUID under which Maintain Stock staged the ticked rows.
    EXPECT_EQ(d.UniECompoundGuid.text(), form(*ts).CompoundGuid);
    if (c.existing) {
      ts->check(d.UniCBAddToExisting, true);
      // Adding to an existing compound disables the new-template name, since no template is
      // created.
      EXPECT_FALSE(d.UniETemplateName.enabled());
      // DMC00002 is the existing compound the items are added to.
      ts->choose(d.UniDBLCBTemplate, "DMC00002");
    } else {
      // Category 4 and subcategory 9 for the new template; the quotes in the name check that it is
      // stored exactly as typed.
      ts->choose(d.UniDBComboCat, "4");
      ts->choose(d.UniDBComboSubcat, "9");
      ts->type(d.UniETemplateName, "Drive Gaylord 'A'");
    }
    ts->choose(d.UniDBLCBVerbage, value("SELECT r2values_id FROM unigui_r2_values WHERE r2type = 'V'"));
    // Picks item 1 of the data list; the read-back below expects "Pre-sanitized - Non Data" as the
    // sanitization status.
    ts->choose(d.UniCBData, 1);
    ts->check(d.UniCBAddPallet, c.pallet);
    ts->check(d.UniCBAddGaylord, c.gaylord);
    // Read before creating so the existing case can show that adding members raised the weight.
    const std::string weightBefore = value("SELECT weight FROM item WHERE item_barcode = 'DMC00002'");
    ts->clear();
    ts->click(d.UniBCreate);
    ASSERT_EQ(ts->messages().size(), 1u);
    const std::string prefix = "Items successfully compounded under barcode ";
    ASSERT_EQ(ts->messages()[0].rfind(prefix, 0), 0u) << ts->messages()[0];
    // The new or reused compound's barcode is taken from the end of the success message.
    const std::string barcode = ts->messages()[0].substr(prefix.size());
    if (c.existing) {
      EXPECT_EQ(barcode, "DMC00002");
    }
    EXPECT_FALSE(d.showing());
    // After adding to an existing compound the GUID field is emptied; after a new one it still
    // shows a GUID.
    EXPECT_EQ(d.UniECompoundGuid.text().empty(), c.existing);
    // The compound is type 'R', in stock, with pallet and gaylord 'Y' or 'F'. For example, "new,
    // pallet" expects "R Y Y F Pre-sanitized - Non Data R <verbage>".
    EXPECT_EQ(value("SELECT i.item_type || ' ' || i.stock_item_flag || ' ' || i.pallet || ' ' || i.gaylord || ' ' || "
                    "i.datasanitizationstatus || ' ' || t.category_type || ' ' || i.r2v3verbage FROM item i "
                    "JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id WHERE i.item_barcode = :b",
                    {{"b", barcode}}),
              std::string("R Y ") + (c.pallet ? "Y" : "F") + " " + (c.gaylord ? "Y" : "F") + " Pre-sanitized - Non Data R " +
                  value("SELECT r2description FROM unigui_r2_values WHERE r2type = 'V'"));
    // Both members now belong to the compound and are out of stock ('N'), newest member first as
    // in the candidate list.
    EXPECT_EQ(column("SELECT m.item_barcode || ' ' || m.stock_item_flag FROM compounditem ci JOIN item c ON c.item_id = ci.item_id "
                     "JOIN item m ON m.item_id = ci.item_id2 WHERE c.item_barcode = :b AND m.item_barcode IN (:m1, :m2) "
                     "ORDER BY m.item_id DESC",
                     {{"b", barcode}, {"m1", members[0]}, {"m2", members[1]}}),
              (std::vector<std::string>{members[0] + " N", members[1] + " N"}));
    if (c.existing) {
      // Adding members to an existing compound increases its stored weight.
      EXPECT_GT(std::stod(value("SELECT weight FROM item WHERE item_barcode = 'DMC00002'")), std::stod(weightBefore));
    } else {
      // A new compound gets a template with the typed name under subcategory 9.
      EXPECT_EQ(value("SELECT t.itemtemplate_name || ' ' || CAST(t.subcategory_id AS VARCHAR(9)) FROM item i JOIN itemtemplate t "
                      "ON t.itemtemplate_id = i.itemtemplate_id WHERE i.item_barcode = :b",
                      {{"b", barcode}}),
                "Drive Gaylord 'A' 9");
    }
    // The rows staged for compounding (kind 'C') are removed after creation.
    EXPECT_EQ(value("SELECT COUNT(*) FROM item_batch_temp WHERE kind = 'C'"), "0");
  }
}

// Two new compounds whose template names differ only in case share one template, which keeps the
// first spelling.
TEST_F(MoveCompoundTest, CompoundReusesTheTemplateOfTheSameName) {
  auto ts = listing();
  const auto items = inStock(4);
  for (int i = 0; i < 2; ++i) {
    // Round 0 compounds items 0 and 1, round 1 items 2 and 3.
    tick(*ts, {items[2 * i], items[2 * i + 1]});
    ts->click(form(*ts).UniBCompound);
    auto& d = ts->form<TUniFCompoundItems>();
    ts->choose(d.UniDBComboCat, "4");
    ts->choose(d.UniDBComboSubcat, "9");
    ts->type(d.UniETemplateName, i == 0 ? "Loose Drives" : "loose drives");
    ts->click(d.UniBCreate);
    // Refreshes so the second round ticks from a listing that reflects the first compound.
    ts->click(form(*ts).UniBRefresh);
  }
  // Exactly one template, stored with the first round's spelling; the lower-case name created
  // none.
  EXPECT_EQ(value("SELECT COUNT(*) FROM itemtemplate WHERE itemtemplate_name = 'Loose Drives' AND subcategory_id = 9"), "1");
  // Both compounds point at that one template.
  EXPECT_EQ(value("SELECT COUNT(*) FROM item i JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id "
                  "WHERE t.itemtemplate_name = 'Loose Drives'"),
            "2");
}

// Closing and reopening Compound Items keeps the chosen existing compound and the ticked boxes,
// and a later Create uses that kept target.
TEST_F(MoveCompoundTest, CompoundKeepsTheChosenTargetAndEntriesBetweenUses) {
  auto ts = listing();
  const auto items = inStock(2);
  tick(*ts, {items[0]});
  ts->click(form(*ts).UniBCompound);
  auto* d = &ts->form<TUniFCompoundItems>();
  ts->check(d->UniCBAddToExisting, true);
  ts->choose(d->UniDBLCBTemplate, "DMC00003");
  // The pallet and gaylord boxes do not touch the chosen compound.
  ts->check(d->UniCBAddPallet, true);
  ts->check(d->UniCBAddGaylord, true);
  // Ticking pallet and gaylord didn't change the lookup's key or the template query's current
  // record.
  EXPECT_EQ(d->UniDBLCBTemplate.keyValue(), "DMC00003");
  EXPECT_EQ(d->UniQTemplate.field("item_barcode").asString(), "DMC00003");
  ts->closeForm(*d);
  ASSERT_FALSE(d->showing());
  tick(*ts, {items[1]});
  ts->click(form(*ts).UniBCompound);
  // Reopened for the second item, it is the same dialog object with its entries intact.
  EXPECT_EQ(&ts->form<TUniFCompoundItems>(), d);
  EXPECT_TRUE(d->UniCBAddToExisting.checked());
  EXPECT_TRUE(d->UniCBAddPallet.checked());
  EXPECT_EQ(d->UniDBLCBTemplate.keyValue(), "DMC00003");
  ts->clear();
  // With only items[1] ticked, Create adds it to the kept target DMC00003 without choosing it
  // again.
  ts->click(d->UniBCreate);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Items successfully compounded under barcode DMC00003"});
}

// Each refusal leaves the dialog open and creates no item, membership or template.
TEST_F(MoveCompoundTest, CompoundRefusalsCreateNothing) {
  struct Case {
    std::string name;
    bool tickRow, existing, category, named;
    std::string message;
    // The default name is short enough; only the last case types 76 characters against the
    // 75-character limit.
    std::string typed = "Refused";
  };
  // "empty batch" fills in every entry but ticks no row, so only the empty staging can cause the
  // refusal.
  for (const Case& c : std::vector<Case>{
           {"empty batch", false, false, true, true, "None of the selected items can be compounded."},
           {"no category", true, false, false, true, "Choose the category and subcategory of the new compound."},
           {"no name", true, false, true, false, "Enter the name of the new compound template."},
           {"no target", true, true, true, true, "Choose the compound to add the items to."},
           {"name too long", true, false, true, true, "takes at most 75 characters", std::string(76, 'n')}}) {
    SCOPED_TRACE(c.name);
    auto ts = listing();
    if (c.tickRow) tick(*ts, inStock(1));
    ts->click(form(*ts).UniBCompound);
    auto& d = ts->form<TUniFCompoundItems>();
    if (c.existing) ts->check(d.UniCBAddToExisting, true);
    if (c.category) {
      ts->choose(d.UniDBComboCat, "4");
      ts->choose(d.UniDBComboSubcat, "9");
    }
    // A name is typed only for a new compound, since the existing case disables the name field.
    if (c.named && !c.existing) ts->type(d.UniETemplateName, c.typed);
    const std::string before = snapshot();
    const std::string templates = value("SELECT COUNT(*) FROM itemtemplate");
    ts->clear();
    ts->click(d.UniBCreate);
    ASSERT_EQ(ts->messages().size(), 1u);
    // Matched anywhere in the message, because the length refusal is checked by its ending only.
    EXPECT_NE(ts->messages()[0].find(c.message), std::string::npos) << ts->messages()[0];
    EXPECT_TRUE(d.showing());
    EXPECT_EQ(snapshot(), before);
    // The template count is compared as well, since snapshot() doesn't cover itemtemplate.
    EXPECT_EQ(value("SELECT COUNT(*) FROM itemtemplate"), templates);
  }
}

// ---------------------------------------------------------------- Contained Items

class ContainedTest : public MoveCompoundTest {
 protected:
  // The first desktop in stock with listed contents, opened through Look Inside.
  std::string box() {
    // Subcategory 2 of company 1 that has at least one content row, oldest id first.
    return value("SELECT i.item_barcode FROM item i WHERE i.company_id = 1 AND i.subcategory_id = 2 AND EXISTS "
                 "(SELECT 1 FROM containeditem_for_addstock c WHERE c.item_id = i.item_id) ORDER BY i.item_id");
  }
  // Makes the item's row current, right-clicks it for the grid's menu and chooses Look Inside,
  // which opens the Contained Items form for that item.
  TUniFContained& open(TestSession& ts, const std::string& barcode) {
    auto& f = form(ts);
    // The click comes first so the menu acts on this item's row and not on whatever row was
    // current before.
    ts.cellClick(f.UniDBGStock, rowOf(f, barcode));
    ts.rightClick(f.UniDBGStock, rowOf(f, barcode), 0, 10, 10);
    ts.click(f.LookInside1);
    auto& c = ts.form<TUniFContained>();
    EXPECT_TRUE(c.showing());
    return c;
  }
  // Reads one column from every row of the contents dataset, 1-based, in the order the dataset
  // holds them.
  std::vector<std::string> listed(TUniFContained& c, const char* field = "containeditem_for_addstock_id") {
    std::vector<std::string> out;
    auto& ds = c.UniSPContained;
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, ds.field(field).index()).asString());
    return out;
  }
};

// Look Inside shows the item's barcode and exactly its content rows, each with a template barcode
// starting "TPL-".
TEST_F(ContainedTest, LookInsideListsTheCompositesContents) {
  auto ts = listing();
  const std::string b = box();
  auto& c = open(*ts, b);
  EXPECT_EQ(c.UniEBarcode.text(), b);
  EXPECT_EQ(listed(c), column("SELECT c.containeditem_for_addstock_id FROM containeditem_for_addstock c JOIN item i "
                              "ON i.item_id = c.item_id WHERE i.item_barcode = :b ORDER BY 1",
                              {{"b", b}}));
  EXPECT_EQ(listed(c, "itemtemplate_barcode")[0].rfind("TPL-", 0), 0u);
  // The demo gives every composite the same number of parts, so the list length must match
  // kPartsPerComposite.
  EXPECT_EQ(static_cast<int>(listed(c).size()), demo::kPartsPerComposite);
}

// Rows 1 and 2 are taken into stock. Taking row 1 again is refused; Sell stages only rows in
// stock; Delete flags a row deleted and leaves the item it became in stock.
TEST_F(ContainedTest, TakeIntoStockOnceThenDeleteAndSellStaging) {
  auto ts = listing();
  const std::string b = box();
  auto& c = open(*ts, b);
  const auto rows = listed(c);
  ts->tickRow(c.UniDBGContained, 1);
  ts->tickRow(c.UniDBGContained, 2);
  ts->clear();
  ts->click(c.TakeSelectedintoStock1);
  // Success shows no message; on failure, the last message is printed.
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
  // Each content row became a stock item of its template where the desktop is, for its job.
  EXPECT_EQ(column("SELECT CASE WHEN s.itemtemplate_id = c.itemtemplate_id AND s.sclocation_id2 = box.sclocation_id2 "
                   "AND s.jobnumber = box.jobnumber AND s.stock_item_flag = 'Y' AND s.item_barcode LIKE 'ZV%' THEN 'ok' ELSE 'wrong' END "
                   "FROM containeditem_for_addstock c JOIN item box ON box.item_id = c.item_id "
                   "JOIN item s ON s.item_id = c.stock_item_id WHERE box.item_barcode = :b ORDER BY c.containeditem_for_addstock_id",
                   {{"b", b}}),
            (std::vector<std::string>{"ok", "ok"}));
  // Barcodes shown per row after the take: rows 1 and 2 now carry one, row 3 is still empty.
  const auto barcodes = listed(c, "item_barcode");
  EXPECT_FALSE(barcodes[0].empty());
  EXPECT_TRUE(barcodes[2].empty());

  // Taking the same row again is refused and changes nothing.
  const std::string before = snapshot();
  // Row 3 is takeable but row 1 is not. The unchanged snapshot shows the whole request was
  // refused, row 3 included.
  ts->tickRow(c.UniDBGContained, 3);
  ts->tickRow(c.UniDBGContained, 1);
  ts->clear();
  ts->click(c.TakeSelectedintoStock1);
  ASSERT_EQ(ts->messages().size(), 1u);
  EXPECT_NE(ts->messages()[0].find("is already in stock as item " + barcodes[0]), std::string::npos) << ts->messages()[0];
  EXPECT_EQ(snapshot(), before);

  // Sell stages only the rows in stock: row 1 of the ticked 1 and 3.
  ts->tickRow(c.UniDBGContained, 1);
  ts->tickRow(c.UniDBGContained, 3);
  // The current row is row 1, which is in stock, so Sell is enabled.
  ts->cellClick(c.UniDBGContained, 1);
  EXPECT_TRUE(c.SellSelected1.enabled());
  ts->clear();
  ts->click(c.SellSelected1);
  // The only message is that the sales form isn't available, yet the staging rows are written
  // under SellGuid beforehand.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{kFormNotAvailable});
  // Of the ticked rows 1 and 3, only row 1's stock barcode is staged, since row 3 was never taken
  // into stock.
  EXPECT_EQ(column("SELECT item_barcode FROM unigui_sales_info WHERE guid = :g AND company_id = 1", {{"g", c.SellGuid}}),
            std::vector<std::string>{barcodes[0]});
  // "Sell Selected" follows the current row.
  ts->cellClick(c.UniDBGContained, 3);
  // Row 3 has no stock item, so Sell is disabled; row 2 has one and enables it again.
  EXPECT_FALSE(c.SellSelected1.enabled());
  ts->cellClick(c.UniDBGContained, 2);
  EXPECT_TRUE(c.SellSelected1.enabled());

  // Delete removes the ticked row from the list; the item it became stays in stock.
  ts->tickRow(c.UniDBGContained, 3, false);
  ts->clear();
  ts->click(c.DeleteSelected1);
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
  // The list loses its first row, which is row 1.
  EXPECT_EQ(listed(c), std::vector<std::string>(rows.begin() + 1, rows.end()));
  // The deleted row stays in the table, flagged 'Y' and marked deleted by user 1.
  EXPECT_EQ(value("SELECT deleted || ' ' || CAST(deletedby AS VARCHAR(9)) FROM containeditem_for_addstock "
                  "WHERE containeditem_for_addstock_id = :id",
                  {{"id", std::stoll(rows[0])}}),
            "Y 1");
  // Deleting the content row doesn't take back the stock item made from it.
  EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = :b", {{"b", barcodes[0]}}), "Y");
}

// Sell acts on the ticked rows, not the current one: row 1 is current and in stock, but row 2 is
// ticked and isn't, so nothing is staged.
TEST_F(ContainedTest, SellWithNothingInStockStagesNothing) {
  auto ts = listing();
  auto& c = open(*ts, box());
  // The current row is in stock; the ticked one is not.
  ts->tickRow(c.UniDBGContained, 1);
  ts->click(c.TakeSelectedintoStock1);
  ts->cellClick(c.UniDBGContained, 1);
  ts->tickRow(c.UniDBGContained, 2);
  ts->clear();
  ts->click(c.SellSelected1);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"None of the selected rows is in stock: take them into stock first."});
  // An absolute count: no staging row of any GUID may exist.
  EXPECT_EQ(value("SELECT COUNT(*) FROM unigui_sales_info"), "0");
}

// Go ticks the first N rows for the number typed; an empty expected message means none is shown.
TEST_F(ContainedTest, GoTicksTheFirstRows) {
  struct Case {
    std::string typed;
    int ticked;
    std::string message;
  };
  // " 3 " shows that surrounding spaces are accepted. "0" ticks nothing without a message. More
  // rows than exist, text and negatives are refused and tick none.
  for (const Case& k : std::vector<Case>{{"0", 0, ""},
                                         {"2", 2, ""},
                                         {" 3 ", 3, ""},
                                         {"99", 0, "You cannot select more rows than are available"},
                                         {"two", 0, "Enter the number of rows to select."},
                                         {"-1", 0, "Enter the number of rows to select."}}) {
    SCOPED_TRACE(k.typed);
    auto ts = listing();
    auto& c = open(*ts, box());
    ts->type(c.UniRowCount, k.typed);
    ts->clear();
    ts->click(c.UniBGo);
    EXPECT_EQ(ts->lastMessage(), k.message);
    EXPECT_EQ(c.UniDBGContained.selectedCount(), k.ticked);
    // Each of the first k rows must be among the selected bookmarks.
    for (int r = 1; r <= k.ticked; ++r)
      EXPECT_TRUE(c.UniDBGContained.isSelected(c.UniSPContained.rowBookmark(r)));
  }
}

// Calls the take-into-stock procedure directly, with no UI, for an item marked sold; it must raise
// an error and change nothing.
TEST_F(ContainedTest, ContentsOfASoldItemStayOutOfStock) {
  // A connection of its own, used to change the item and call the procedure outside the session.
  data::Connection conn(db_.uri());
  const std::string b = box();
  // The box's first content row is the one offered to the procedure.
  const std::string row = value("SELECT MIN(c.containeditem_for_addstock_id) FROM containeditem_for_addstock c "
                                "JOIN item i ON i.item_id = c.item_id WHERE i.item_barcode = :b",
                                {{"b", b}});
  conn.execute("UPDATE item SET stock_item_flag = 'S' WHERE item_barcode = :b", {{"b", b}});
  // Taken after the item is marked sold, so only the procedure call is being judged.
  const std::string before = snapshot();
  try {
    testsupport::callProcedure(conn, "UNIGUI_add_contained_item_into_stock",
                               {{"contained_id", data::Value(std::stoll(row))}, {"itembc", data::Value(b)},
                                {"company_id", data::Value(1)}});
    // Reached only if the call returned without raising an error.
    ADD_FAILURE() << "taken into stock";
  } catch (const data::DatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "Item " + b + " is sold: its contents went with it.");
  }
  // The refused call made no new stock item and changed no content row.
  EXPECT_EQ(snapshot(), before);
}

// ---------------------------------------------------------------- another tenant

TEST_F(MoveCompoundTest, AnotherTenantsIdsChangeNothing) {
  // Procedures are called directly with company 1's ids but another company's id, checking that
  // they touch nothing.
  data::Connection conn(db_.uri());
  // A batch of the first tenant staged for a move and for a compound, and a content row of it.
  const std::string item = value("SELECT item_id FROM item WHERE company_id = 1 AND stock_item_flag = 'Y' ORDER BY item_id");
  // The same item is staged under GUID G1 twice, once for a move ('M') and once for a compound
  // ('C').
  conn.execute("INSERT INTO item_batch_temp (guid, company_id, kind, item_id) VALUES ('G1', 1, 'M', :i), ('G1', 1, 'C', :i)",
               {{"i", std::stoll(item)}});
  // The lowest content row id in the table and, below, the barcode of the item it belongs to.
  const std::string row = value("SELECT MIN(containeditem_for_addstock_id) FROM containeditem_for_addstock");
  const std::string boxBarcode = value("SELECT i.item_barcode FROM item i JOIN containeditem_for_addstock c ON c.item_id = i.item_id "
                                       "WHERE c.containeditem_for_addstock_id = :r",
                                       {{"r", std::stoll(row)}});
  const std::string before = snapshot();
  using data::Value;
  // The second tenant's own location and employee, with the first tenant's GUID: nothing moves.
  auto moved = testsupport::callProcedure(
      conn, "UNIGUI_Add_itemassignnewgrid",
      {{"itemhisdate", Value("2026-02-02")}, {"newstoreloc", Value(demo::kOtherLocationId)},
       {"resppersonid", Value(demo::kOtherAdminId)}, {"scrapflag", Value("Y")}, {"sealnumber", Value("x")},
       {"guid", Value("G1")}, {"company_id", Value(demo::kOtherCompanyId)}});
  // A move under the other company with its own location and person finds nothing of G1 to move:
  // it returns 0 and raises no error, unlike the calls below.
  EXPECT_EQ(moved->paramByName("RETURN_VALUE").asInteger(), 0);
  // A procedure name with its arguments, each expected to raise a DatabaseError.
  struct Refused {
    std::string proc;
    testsupport::ProcArgs args;
  };
  // Covers: company 1's location under the other company; a new compound and one added to DMC00001
  // by the other company's admin; and taking or deleting company 1's content row under the other
  // company.
  for (const Refused& r : std::vector<Refused>{
           // The first tenant's location or person under the second tenant.
           {"UNIGUI_Add_itemassignnewgrid",
            {{"itemhisdate", Value("2026-02-02")}, {"newstoreloc", Value(1)}, {"resppersonid", Value(demo::kOtherAdminId)},
             {"scrapflag", Value("N")}, {"guid", Value("G1")}, {"company_id", Value(demo::kOtherCompanyId)}}},
           {"UNIGUI_add_compounditem",
            {{"guid", Value("G1")}, {"barcode", Value("N")}, {"respperson_id", Value(demo::kOtherAdminId)},
             {"category_id", Value(7)}, {"subcategory_id", Value(14)}, {"itemtemplatename", Value("x")},
             {"pallet", Value("F")}, {"gayloard", Value("F")}}},
           {"UNIGUI_add_compounditem",
            {{"guid", Value("G1")}, {"barcode", Value("DMC00001")}, {"respperson_id", Value(demo::kOtherAdminId)},
             {"pallet", Value("F")}, {"gayloard", Value("F")}}},
           {"UNIGUI_add_contained_item_into_stock",
            {{"contained_id", Value(std::stoll(row))}, {"itembc", Value(boxBarcode)}, {"company_id", Value(demo::kOtherCompanyId)}}},
           {"UNIGUI_del_containeditem_for_addstock",
            {{"containeditem_for_addstock_id", Value(std::stoll(row))}, {"company_id", Value(demo::kOtherCompanyId)},
             {"respperson_id", Value(demo::kOtherAdminId)}}}}) {
    SCOPED_TRACE(r.proc);
    EXPECT_THROW(testsupport::callProcedure(conn, r.proc, r.args), data::DatabaseError);
  }
  // Fetching the contents of company 1's box under the other company yields either no result set
  // or an empty one.
  auto contents = testsupport::callProcedure(conn, "usp_fetch_contained_item_forstock",
                                             {{"item_barcode", Value(boxBarcode)}, {"company_id", Value(demo::kOtherCompanyId)}});
  EXPECT_TRUE(!contents->active() || contents->isEmpty());
  EXPECT_EQ(snapshot(), before);
  // No history row was written by any of the calls.
  EXPECT_EQ(value("SELECT COUNT(*) FROM itemhistory"), "0");
}

}  // namespace
