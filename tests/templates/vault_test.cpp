// The Template Vault driven as a user would, opened from Maintain Stock: the rows of a vault,
// shared vaults, the tare picker, booking the ticked rows and audit mode, on a fresh deployment
// database per test.
#include <algorithm>
#include <string>
#include <vector>

#include "stock/process_stock_form.h"
#include "templates/vault_form.h"
#include "tests/templates/templates_fixture.h"

namespace templatestest {
namespace {

class VaultTest : public TemplatesTest {
 protected:
  // Maintain Stock is shown on log-in; Ctrl+F7 opens the vault.
  TUniFVault& open(TestSession& ts) {
    EXPECT_TRUE(ts.form<TUniFormProcessStock>().showing());
    ts.pressKey(118, web::ShiftState{true, false, false});
    auto& f = ts.form<TUniFVault>();
    EXPECT_TRUE(f.showing());
    return f;
  }
  std::string job() { return value("SELECT MIN(vehicleschedule_id) FROM vehicleschedule WHERE company_id = 1"); }
  int64_t items() { return count("SELECT COUNT(*) FROM item"); }
  static std::vector<std::string> names(TUniFVault& f) {
    std::vector<std::string> out;
    for (const auto& r : f.FRows) {
      for (auto* c : r.Panel->children())
        if (auto* e = dynamic_cast<web::Edit*>(c); e && e->readOnly()) out.push_back(e->text());
    }
    return out;
  }
  // Ticks rows (0-based) and fills their weights.
  static void fill(TestSession& ts, TUniFVault& f, const std::vector<std::pair<size_t, std::string>>& rows) {
    for (const auto& [i, weight] : rows) {
      ts.check(*f.FRows.at(i).CheckBox);
      ts.type(*f.FRows.at(i).EdtWeight, weight);
    }
  }
};

TEST_F(VaultTest, OneRowPerFavouriteAndTheSharedVaults) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  EXPECT_EQ(f.caption(), "Template Vault for " + module(*ts).UserRecord.FullName);
  // The date of Maintain Stock's current row.
  EXPECT_EQ(f.UniDTPDate.value(), ts->form<TUniFormProcessStock>().UniSPGrid.field("stkdate").asString().substr(0, 10));
  ASSERT_EQ(f.FRows.size(), 3u);
  EXPECT_EQ(f.UniDBETemplate.text(), "Latitude 5420 Laptop");
  EXPECT_EQ(names(f), (std::vector<std::string>{"Latitude 5420 Laptop", "ThinkPad T14 Laptop", "2.5in SATA Hard Drive"}));
  std::vector<int> ids;
  for (const auto& r : f.FRows) ids.push_back(r.ItemTemplateID);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 9}));
  for (const auto& r : f.FRows) {
    EXPECT_EQ(r.EdtPiece->text(), "1");
    EXPECT_EQ(r.EdtTare->text(), "0");
    EXPECT_EQ(r.TareEdit, r.EdtTare);
  }
  // Not auditing: the job box waits for the user, red.
  EXPECT_EQ(f.UniEJobno.text(), "");
  EXPECT_EQ(f.UniEJobno.fontColor(), web::rgb(255, 0, 0));
  EXPECT_FALSE(f.UniEParentWeight.enabled());

  // The company's shared vaults, not the other tenant's; each opens its own employee's rows.
  std::vector<std::string> shared;
  for (auto* item : f.SharedVaults1.items()) shared.push_back(item->caption());
  std::sort(shared.begin(), shared.end());
  EXPECT_EQ(shared, (std::vector<std::string>{demo::kRestrictedVaultName, demo::kAdminVaultName}));
  // A press on a row's panel ticks it; a second one leaves it ticked.
  for (int n = 0; n < 2; ++n) ts->run([&] { f.FRows[2].Panel->onMouseDown(web::MouseButton::Left, {}, 1, 1); });
  EXPECT_TRUE(f.FRows[2].CheckBox->checked());
  EXPECT_EQ(f.CheckedPanelCount(), 1);
  for (auto* item : f.SharedVaults1.items())
    if (item->caption() == demo::kRestrictedVaultName) ts->click(*item);
  EXPECT_EQ(f.caption(), std::string("Template Vault for ") + demo::kRestrictedVaultName);
  EXPECT_EQ(names(f), (std::vector<std::string>{"Galaxy S21 Phone", "24in LCD Monitor"}));
  EXPECT_EQ(f.FRows.size(), 2u);

  // A vault emptied meanwhile says so and keeps the rows shown.
  conn_->execute("DELETE FROM template_vault WHERE respperson_id = 1");
  ts->clear();
  ts->run([&] { f.DynamicMenuItemClick(demo::kAdminVaultName); });
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"No templates found for this vault."});
  EXPECT_EQ(f.FRows.size(), 2u);
}

TEST_F(VaultTest, OneFavouriteIsTheDesignRowAlone) {
  conn_->execute("DELETE FROM template_vault WHERE respperson_id = 1 AND itemtemplate_id <> 2");
  auto ts = loggedIn();
  // Without a row in Maintain Stock the date is today.
  auto& stock = ts->form<TUniFormProcessStock>();
  ts->run([&] { stock.UniSPGrid.close(); });
  auto& f = open(*ts);
  EXPECT_EQ(f.UniDTPDate.value(), web::todayIso());
  ASSERT_EQ(f.FRows.size(), 1u);
  EXPECT_EQ(f.FRows[0].Panel, &f.UniPTop);
  EXPECT_EQ(f.FRows[0].ItemTemplateID, 2);
  EXPECT_EQ(f.UniDBETemplate.text(), "ThinkPad T14 Laptop");
  EXPECT_TRUE(f.UniPTop.visible());

  // Without favourites there is no row to tick.
  conn_->execute("DELETE FROM template_vault WHERE respperson_id = 1");
  ts->closeForm(f);
  auto& empty = open(*ts);
  EXPECT_FALSE(empty.UniPTop.visible());
  // A shared vault brings the rows back.
  for (auto* item : empty.SharedVaults1.items())
    if (item->caption() == demo::kRestrictedVaultName) ts->click(*item);
  EXPECT_TRUE(empty.UniPTop.visible());
  EXPECT_EQ(empty.FRows.size(), 2u);
}

TEST_F(VaultTest, TarePickerFillsTheRowItWasOpenedFor) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  EXPECT_FALSE(f.UniPTare.visible());
  ts->click(*f.FRows[1].EdtContainer);
  ASSERT_TRUE(f.UniPTare.visible());
  EXPECT_TRUE(f.UniPTare.modal());
  ASSERT_EQ(f.UniQTareWeights.recordCount(), 3);   // the company's containers, heaviest first
  ts->dblClick(f.UniDBGTare, 1);
  EXPECT_FALSE(f.UniPTare.visible());
  EXPECT_EQ(f.FRows[1].EdtTare->text(), "45");
  EXPECT_EQ(f.FRows[0].EdtTare->text(), "0");
  // Close hides the picker without a choice.
  ts->click(*f.FRows[2].EdtContainer);
  ts->click(f.UniBCloseTare);
  EXPECT_FALSE(f.UniPTare.visible());
  EXPECT_EQ(f.FRows[2].EdtTare->text(), "0");
}

TEST_F(VaultTest, JobBoxTurnsGreenForAJobOfTheCompany) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  const std::string other = value("SELECT MIN(vehicleschedule_id) FROM vehicleschedule WHERE company_id = 2");
  struct Case {
    std::string text;
    web::Color colour;
  };
  for (const Case& c : {Case{job(), web::rgb(0, 128, 0)}, Case{"99999", web::rgb(255, 0, 0)},
                        Case{other, web::rgb(255, 0, 0)}, Case{"12ab", web::rgb(255, 0, 0)}}) {
    SCOPED_TRACE(c.text);
    ts->clear();
    ts->type(f.UniEJobno, "");
    ts->type(f.UniEJobno, c.text.size() > 3 ? c.text : c.text + "0000");
    EXPECT_EQ(f.UniEJobno.fontColor(), c.colour);
    EXPECT_TRUE(ts->messages().empty());
  }
}

// The ticked rows are booked together with the job, date, weights, tares, pieces and comments
// as typed; a row that fails books none of them.
TEST_F(VaultTest, SubmitBooksTheTickedRowsTogether) {
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, std::string>> rows;
    std::string jobText;
    std::vector<std::string> messages;
    int64_t booked;
  };
  const std::string j = job();
  const std::string other = value("SELECT MIN(vehicleschedule_id) FROM vehicleschedule WHERE company_id = 2");
  const std::vector<Case> cases = {
      {"none ticked", {}, j, {"Selected items submitted successfully!"}, 0},
      {"three rows", {{0, "10.5"}, {1, "abc"}, {2, "2"}}, j, {"Selected items submitted successfully!"}, 3},
      {"no job", {{0, "1"}}, "", {"Please enter a valid Job #"}, 0},
      {"letters as job", {{0, "1"}}, "12ab", {"Please enter a valid Job #"}, 0},
      {"other tenant's job", {{0, "1"}}, other, {"Error adding item: Job " + other + " is not a job of this company."}, 0},
      {"second row fails", {{0, "1"}, {1, "-5"}}, j, {"Error adding item: The weight cannot be negative."}, 0},
      {"comment too long", {{0, "1"}, {2, "1"}}, j, {"The comments of row 3 take at most 500 characters."}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ts = loggedIn();
    auto& f = open(*ts);
    const int64_t before = items();
    const int64_t lastId = count("SELECT MAX(item_id) FROM item");
    fill(*ts, f, c.rows);
    if (std::string(c.what) == "comment too long") ts->type(*f.FRows[2].EdtComments, std::string(501, 'c'));
    if (c.rows.size() == 3) {
      ts->type(*f.FRows[0].EdtComments, "Box 'A' <i>x</i> Ø");
      ts->type(*f.FRows[0].EdtPiece, "4");
      ts->type(*f.FRows[2].EdtTare, "1.5");
    }
    ts->type(f.UniEJobno, c.jobText);
    ts->type(f.UniDTPDate, "2026-11-03");
    // The last ticked row's call is marked as the batch's last.
    std::string lastItems;
    f.UniSPAddStock.beforeExecute = [&](data::Dataset&) { lastItems += f.UniSPAddStock.paramByName("last_item").asString(); };
    ts->clear();
    ts->click(f.UniBSubmit);
    EXPECT_EQ(ts->messages(), c.messages);
    if (c.booked == 3) {
      EXPECT_EQ(lastItems, "FFT");
    }
    EXPECT_EQ(items() - before, c.booked);
    const bool done = c.messages == std::vector<std::string>{"Selected items submitted successfully!"};
    EXPECT_EQ(ts->form<TUniFVault>().showing(), !done);
    if (!done) continue;
    // Labels of the batch: the label page opens for it, also when it is empty.
    ASSERT_EQ(ts->openedUrls().size(), 1u);
    EXPECT_NE(ts->openedUrls()[0].find("redirbarcodeprintwin.asp"), std::string::npos);
    if (c.booked == 0) continue;
    std::vector<std::vector<std::string>> booked;
    for (const auto& id : column("SELECT item_id FROM item WHERE item_id > :n ORDER BY item_id", {{"n", lastId}}))
      booked.push_back(row("SELECT itemtemplate_id, weight, tareweight, piececount, jobnumber, stockadded_on, "
                           "respperson_id, item_description FROM item WHERE item_id = :id",
                           {{"id", std::stoll(id)}}));
    EXPECT_EQ(booked, (std::vector<std::vector<std::string>>{
                          {"1", "10.5", "0", "4", j, "2026-11-03", "1", "Box 'A' <i>x</i> Ø"},
                          {"2", "0", "0", "1", j, "2026-11-03", "1", "<null>"},
                          {"9", "2", "1.5", "1", j, "2026-11-03", "1", "<null>"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM barcode_label_batch WHERE item_id > :n", {{"n", lastId}}), 3);
  }
}

// Audit mode from a grid row: the new items may weigh no more than the parent.
TEST_F(VaultTest, AuditModeKeepsToTheParentsWeight) {
  struct Case {
    std::string second;
    bool booked;
  };
  for (const Case& c : {Case{"40", true}, Case{"41", false}}) {
    SCOPED_TRACE(c.second);
    conn_->execute("UPDATE item SET weight = 100 WHERE item_barcode = 'DM000001'");
    auto ts = loggedIn();
    auto& stock = ts->form<TUniFormProcessStock>();
    ts->type(stock.UniESearch, "DM000001");
    ts->click(stock.UniBRefresh);
    ASSERT_EQ(stock.UniSPGrid.recordCount(), 1);
    ts->rightClick(stock.UniDBGStock, 1, 0, 10, 10);
    ts->click(stock.UseTemplateVault1);
    auto& f = ts->form<TUniFVault>();
    ASSERT_TRUE(f.showing());
    EXPECT_EQ(f.UniEParent.text(), "DM000001");
    EXPECT_EQ(f.UniEParentWeight.text(), "100");
    EXPECT_EQ(f.UniEJobno.fontColor(), web::rgb(0, 128, 0));
    EXPECT_EQ(f.UniEJobno.text(), value("SELECT jobnumber FROM item WHERE item_barcode = 'DM000001'"));
    const int64_t before = items();
    fill(*ts, f, {{0, "60"}, {1, c.second}});
    ts->clear();
    ts->click(f.UniBSubmit);
    if (c.booked) {
      EXPECT_EQ(ts->messages().front(), "Selected items submitted successfully!");
      EXPECT_EQ(items() - before, 2);
      EXPECT_EQ(count("SELECT COUNT(*) FROM item WHERE parent_item_id = "
                      "(SELECT item_id FROM item WHERE item_barcode = 'DM000001')"),
                2);
    } else {
      EXPECT_EQ(ts->messages(), std::vector<std::string>{"You are trying to add more weight than in the item being audited"});
      EXPECT_TRUE(f.UniEAdded.enabled());
      EXPECT_EQ(f.UniEAdded.text(), "101");
      EXPECT_EQ(items(), before);
    }
  }
}

}  // namespace
}  // namespace templatestest
