// My Favourites driven as a user would: whose vault is kept, adding, removing and sharing, on a
// fresh deployment database per test.
#include <string>
#include <vector>

#include "session/hub_form.h"
#include "stock/process_stock_form.h"
#include "templates/favourites_form.h"
#include "tests/templates/templates_fixture.h"

namespace templatestest {
namespace {

class FavouritesTest : public TemplatesTest {
 protected:
  TUniFavourites& open(TestSession& ts) {
    ts.click(ts.form<TBrindlework>().ManageFavourites1);
    auto& f = ts.form<TUniFavourites>();
    EXPECT_TRUE(f.showing());
    EXPECT_TRUE(f.modal());
    return f;
  }
  static std::vector<std::string> listed(TUniFavourites& f) {
    std::vector<std::string> out;
    for (f.UniSPFavourites.first(); !f.UniSPFavourites.eof(); f.UniSPFavourites.next())
      out.push_back(f.UniSPFavourites.field("itemtemplate_name").asString());
    return out;
  }
};

// From rights 17 an employee may keep any vault of the company; below it only the own.
TEST_F(FavouritesTest, OtherVaultsFromRights17) {
  for (int rights : {16, 17}) {
    SCOPED_TRACE(rights);
    auto ts = loggedIn();
    module(*ts).UserRecord.rights = rights;
    auto& f = open(*ts);
    EXPECT_EQ(f.caption(), "Template Vault for " + module(*ts).UserRecord.FullName);
    EXPECT_EQ(listed(f), (std::vector<std::string>{"Latitude 5420 Laptop", "ThinkPad T14 Laptop", "2.5in SATA Hard Drive"}));
    EXPECT_EQ(f.UniDBLCBEmployees.enabled(), rights == 17);
    if (rights < 17) continue;
    // The list holds the company's employees only.
    EXPECT_EQ(f.UniQEmployees.recordCount(), count("SELECT COUNT(*) FROM respperson WHERE company_id = 1"));
    ts->choose(f.UniDBLCBEmployees, std::to_string(demo::kRestrictedId));
    EXPECT_EQ(listed(f), (std::vector<std::string>{"Galaxy S21 Phone", "24in LCD Monitor"}));
    EXPECT_EQ(f.UniEVaultName.text(), demo::kRestrictedVaultName);
    // Adding goes to the chosen employee's vault.
    ts->choose(f.UniDBLCBCategory, "1");
    ts->choose(f.UniDBLCBSubCat, "2");
    ts->choose(f.UniDBLCBTemplate, "3");
    ts->click(f.UniBAdd);
    EXPECT_EQ(listed(f).back(), "OptiPlex 7090 Desktop");
    EXPECT_EQ(row("SELECT respperson_id, vault_name, shared, company_id FROM template_vault WHERE itemtemplate_id = 3"),
              (std::vector<std::string>{std::to_string(demo::kRestrictedId), demo::kRestrictedVaultName, "y", "1"}));
  }
}

TEST_F(FavouritesTest, ANameOfThreeCharactersTicksShare) {
  for (const auto& [name, ticked] : std::vector<std::pair<std::string, bool>>{{"ab", false}, {"abc", true}, {"", false}}) {
    SCOPED_TRACE(name);
    conn_->execute("UPDATE template_vault SET vault_name = :n WHERE respperson_id = 1", {{"n", name}});
    auto ts = loggedIn();
    auto& f = open(*ts);
    EXPECT_EQ(f.UniEVaultName.text(), name);
    EXPECT_EQ(f.UniCBShare.checked(), ticked);
  }
}

TEST_F(FavouritesTest, AddRemoveAndShare) {
  auto ts = loggedIn(demo::kTwoRolesEmail);   // an employee without a vault
  auto& f = open(*ts);
  EXPECT_TRUE(listed(f).empty());
  EXPECT_FALSE(f.UniBAdd.enabled());
  // The same template twice is two favourites.
  ts->choose(f.UniDBLCBCategory, "3");
  ts->choose(f.UniDBLCBSubCat, "6");
  ts->choose(f.UniDBLCBTemplate, "7");
  ASSERT_TRUE(f.UniBAdd.enabled());
  ts->click(f.UniBAdd);
  ts->click(f.UniBAdd);
  EXPECT_EQ(listed(f), (std::vector<std::string>{"Galaxy S21 Phone", "Galaxy S21 Phone"}));

  // Sharing needs the tick; the name is stored as typed; a longer name than the vault takes is
  // refused with a message.
  const std::string name = "Riley's <b>Bench</b> Ü";
  ts->type(f.UniEVaultName, name);
  ts->click(f.UniBShareVault);
  EXPECT_EQ(count("SELECT COUNT(*) FROM template_vault WHERE respperson_id = 2 AND vault_name IS NOT NULL"), 0);
  ts->check(f.UniCBShare);
  ts->click(f.UniBShareVault);
  EXPECT_EQ(column("SELECT vault_name || '|' || shared FROM template_vault WHERE respperson_id = 2"),
            (std::vector<std::string>{name + "|y", name + "|y"}));
  ts->type(f.UniEVaultName, std::string(41, 'v'));
  ts->clear();
  ts->click(f.UniBShareVault);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"The vault name takes at most 40 characters."});
  EXPECT_EQ(value("SELECT vault_name FROM template_vault WHERE respperson_id = 2"), name);

  // Removing the last favourite leaves an empty grid, and Show Vault refuses.
  for (int n = 0; n < 2; ++n) {
    ts->rightClick(f.UniDBGFavourites, 1, 0, 20, 20);
    EXPECT_TRUE(f.UniPopupMenu.open());
    ts->click(f.RemoveFromVault1);
  }
  EXPECT_TRUE(listed(f).empty());
  ts->closeForm(f);
  auto& stock = ts->form<TUniFormProcessStock>();
  if (stock.UniPRole.visible()) ts->dblClick(stock.UniDBGRole, 1);   // the employee of two roles picks one
  ts->clear();
  ts->click(stock.ShowVault1);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Your Template Vault has not been set up yet"});
}

// The procedures keep to the employee's company.
TEST_F(FavouritesTest, ProceduresRefuseAnotherCompanysRows) {
  const int64_t before = count("SELECT COUNT(*) FROM template_vault");
  data::Connection tenant(db_.uri());
  tenant.setTenant(1);
  const std::string otherRow = value("SELECT template_vault_id FROM template_vault WHERE company_id = 2");
  const std::string job = value("SELECT MIN(vehicleschedule_id) FROM vehicleschedule WHERE company_id = 1");
  const std::string otherJob = value("SELECT MIN(vehicleschedule_id) FROM vehicleschedule WHERE company_id = 2");
  // A booking that would go through, with one value replaced.
  auto vaultItem = [&](const testsupport::ProcArgs& change) {
    testsupport::ProcArgs args = {{"jobno", std::stoll(job)}, {"respperson_id", demo::kAdminId}, {"itemtemplate_id", 1},
                                  {"weight", 1.0}, {"stockadded_on", "11-03-2026"}, {"last_item", "T"}};
    for (const auto& [name, v] : change)
      for (auto& a : args)
        if (a.first == name) a.second = v;
    for (const auto& [name, v] : change)
      if (name == "parent_item_barcode") args.emplace_back(name, v);
    return args;
  };
  ASSERT_NO_THROW(testsupport::callProcedure(tenant, "UNIGUI_add_multipleitem_from_vault", vaultItem({})));
  const int64_t items = count("SELECT COUNT(*) FROM item");
  struct Case {
    const char* proc;
    testsupport::ProcArgs args;
  };
  const std::vector<Case> cases = {
      {"UNIGUI_add_template_vault", {{"itemtemplate_id", 16}, {"respperson_id", demo::kAdminId}}},
      {"UNIGUI_add_template_vault", {{"itemtemplate_id", 1}, {"respperson_id", demo::kOtherAdminId}}},
      {"UNIGUI_del_template_vault", {{"template_vault_id", std::stoll(otherRow)}}},
      {"UNIGUI_usp_update_vault_name", {{"respperson_id", demo::kOtherAdminId}, {"vault_name", "Mine now"}}},
      {"UNIGUI_usp_update_vault_name", {{"respperson_id", demo::kAdminId}, {"vault_name", "  "}}},
      {"UNIGUI_usp_fetch_itemtemplate_vault", {{"respperson_id", demo::kOtherAdminId}}},
      // Booking from a vault: another tenant's template, parent item or job, or a date that is none.
      {"UNIGUI_add_multipleitem_from_vault", vaultItem({{"itemtemplate_id", 16}})},
      {"UNIGUI_add_multipleitem_from_vault", vaultItem({{"parent_item_barcode", "OT000001"}})},
      {"UNIGUI_add_multipleitem_from_vault", vaultItem({{"jobno", std::stoll(otherJob)}})},
      {"UNIGUI_add_multipleitem_from_vault", vaultItem({{"stockadded_on", "02-30-2026"}})},
      {"UNIGUI_add_multipleitem_from_vault", vaultItem({{"respperson_id", demo::kOtherAdminId}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proc);
    EXPECT_THROW(testsupport::callProcedure(tenant, c.proc, c.args), data::DatabaseError);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM template_vault"), before);
  EXPECT_EQ(count("SELECT COUNT(*) FROM item"), items);
  EXPECT_EQ(value("SELECT vault_name FROM template_vault WHERE company_id = 2"), demo::kOtherVaultName);
}

}  // namespace
}  // namespace templatestest
