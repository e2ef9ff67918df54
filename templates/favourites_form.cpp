/*
 * Maintains one employee's template vault. Three master-detail lists narrow category to
 * subcategory to template, and the chosen template can be added. The vault procedure lists the
 * vault of VaultRespID and hands back its name through an in-out parameter, which fills the name
 * box after every run. Add, remove and share all act on VaultRespID, which each show resets to the
 * logged-in employee and the employee combo can change for users with enough rights; every change
 * to the vault reruns the list.
 */
#include "templates/favourites_form.h"

#include <string>

#include "session/char_count.h"
#include "session/main_module.h"

TUniFavourites& UniFavourites() { return web::formOf<TUniFavourites>(); }

namespace {
// Rights from which an employee may keep another employee's vault.
constexpr int kOtherVaultsRights = 17;
// Characters a vault name may take, matching the 40-character name parameters of the vault
// procedures.
constexpr size_t kVaultNameChars = 40;
}  // namespace

TUniFavourites::TUniFavourites(web::Session& s)
    : Form(s, "TUniFavourites"),
      UniQCategory(&UniMainModule().uniconn),
      UniQSubCat(&UniMainModule().uniconn),
      UniQTemplate(&UniMainModule().uniconn),
      UniQEmployees(&UniMainModule().uniconn),
      UniSPFavourites(&UniMainModule().uniconn, "UNIGUI_usp_fetch_itemtemplate_vault;1"),
      UniSPAdd(&UniMainModule().uniconn, "UNIGUI_add_template_vault"),
      UniSPDelete(&UniMainModule().uniconn, "UNIGUI_del_template_vault"),
      UniSPShareVault(&UniMainModule().uniconn, "UNIGUI_usp_update_vault_name") {
  setCaption("My Favourites");
  setWidth(760);
  setLayout(web::Layout::Column);
  UniPTop.setLayout(web::Layout::Row);
  UniPShare.setLayout(web::Layout::Row);

  UniQCategory.setSql("Select Category_name, Category_id, company_id from category where company_id = :compid");
  // The company parameter is set on each open, so a reopen picks up the session's company.
  UniQCategory.beforeOpen = [this](data::Dataset&) {
    UniQCategory.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  UniQSubCat.setSql("Select SubCategory_name, SubCategory_id, Category_id from Subcategory ");
  // Subcategories follow the current category row and templates the current subcategory row, so
  // the lists narrow as the master moves.
  UniQSubCat.setMaster(&UniQCategory, "Category_id", "Category_id");
  UniQTemplate.setSql("Select ItemTemplate_name, ItemTemplate_id, SubCategory_id from \nItemTemplate ");
  UniQTemplate.setMaster(&UniQSubCat, "SubCategory_id", "SubCategory_id");
  UniQEmployees.setSql("Select ResPPerson_name, Respperson_id, Company_id \nFrom Respperson where company_id = :compid");
  UniQEmployees.beforeOpen = [this](data::Dataset&) {
    UniQEmployees.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  UniSPFavourites.params().add("respperson_id", data::FieldType::Integer);
  UniSPFavourites.params().add("vaultname", data::FieldType::String, 40, data::ParamDirection::InputOutput);
  // Also after a run that returns no rows: an empty vault still has its name.
  UniSPFavourites.afterExecute = [this](data::Dataset&) { UniSPFavouritesAfterOpen(); };
  UniSPAdd.params().add("itemtemplate_id", data::FieldType::Integer);
  UniSPAdd.params().add("respperson_id", data::FieldType::Integer);
  UniSPDelete.params().add("template_vault_id", data::FieldType::Integer);
  UniSPShareVault.params().add("respperson_id", data::FieldType::Integer);
  UniSPShareVault.params().add("vault_name", data::FieldType::String, 40);

  UniDBLCBCategory.setFieldLabel("Category");
  UniDBLCBCategory.setEmptyText("Select Category");
  UniDBLCBCategory.setListSource(&UniDSCategory, "Category_id", "Category_name");
  UniDBLCBSubCat.setFieldLabel("Sub Category");
  UniDBLCBSubCat.setListSource(&UniDSSubCat, "SubCategory_id", "SubCategory_name");
  UniDBLCBTemplate.setFieldLabel("Template");
  UniDBLCBTemplate.setListSource(&UniDSTemplate, "ItemTemplate_id", "ItemTemplate_name");
  // A new category or subcategory empties the choices below it.
  UniDBLCBCategory.onCloseUp = [this] {
    UniDBLCBSubCat.clear();
    UniDBLCBTemplate.clear();
    UniBAdd.setEnabled(false);
  };
  UniDBLCBSubCat.onCloseUp = [this] {
    UniDBLCBTemplate.clear();
    UniBAdd.setEnabled(false);
  };
  // Add is enabled only once a template key is chosen; each change higher up disables it again.
  UniDBLCBTemplate.onCloseUp = [this] { UniBAdd.setEnabled(!UniDBLCBTemplate.keyValue().empty()); };
  UniBAdd.setEnabled(false);
  UniBAdd.onClick = [this] { UniBAddClick(); };

  UniDBLCBEmployees.setFieldLabel("Other Vaults");
  UniDBLCBEmployees.setEmptyText("Employee List");
  UniDBLCBEmployees.setListSource(&UniDSEmployees, "Respperson_id", "ResPPerson_name");
  UniDBLCBEmployees.onCloseUp = [this] { UniDBLCBEmployeesCloseUp(); };
  UniEVaultName.setFieldLabel("Vault Name");
  UniEVaultName.setMaxLength(static_cast<int>(kVaultNameChars));
  UniBShareVault.onClick = [this] { UniBShareVaultClick(); };

  UniDBGFavourites.setDataSource(&UniDSFavourites);
  UniDBGFavourites.addColumn("category_name", "Category");
  UniDBGFavourites.addColumn("subcategory_name", "Sub Category");
  UniDBGFavourites.addColumn("itemtemplate_name", "Template");
  // A right click opens the menu at the pointer, from which the current vault row can be removed.
  UniDBGFavourites.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPopupMenu.popup(x, y);
  };
  RemoveFromVault1.onClick = [this] { RemoveFromVault1Click(); };

  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFavourites::UniFormBeforeShow() {
  const auto& rec = UniMainModule().UserRecord;
  // The master opens before its details, and VaultRespID is reset, so each show starts on the
  // user's own vault.
  UniQCategory.open();
  UniQSubCat.open();
  UniQTemplate.open();
  VaultRespID = rec.RespID;
  runVaultList();
  // e.g. rights 16 leave the employee combo disabled; 17 reopens the employee list.
  if (rec.rights < kOtherVaultsRights) {
    UniDBLCBEmployees.setEnabled(false);
  } else {
    UniQEmployees.close();
    UniQEmployees.open();
  }
  setCaption("Template Vault for " + rec.FullName);
}

void TUniFavourites::runVaultList() {
  UniSPFavourites.close();
  UniSPFavourites.paramByName("respperson_id").setAsInteger(VaultRespID);
  // The name goes in empty; the procedure returns it in the same in-out parameter.
  UniSPFavourites.paramByName("vaultname").setAsString("");
  UniSPFavourites.execProc();
}

void TUniFavourites::UniSPFavouritesAfterOpen() {
  const std::string name = UniSPFavourites.paramByName("vaultname").asString();
  UniEVaultName.setText(name);
  // A name of three or more characters ticks Share: "AB" does not, "Lab" does; a shorter name
  // leaves the box as it was.
  if (charCount(name) > 2) UniCBShare.setChecked(true);
}

void TUniFavourites::UniBAddClick() {
  const std::string key = UniDBLCBTemplate.keyValue();
  if (key.empty()) return;
  // The key is passed as text into the integer parameter.
  UniSPAdd.paramByName("itemtemplate_id").setAsString(key);
  UniSPAdd.paramByName("respperson_id").setAsInteger(VaultRespID);
  UniSPAdd.execProc();
  runVaultList();
}

void TUniFavourites::RemoveFromVault1Click() {
  if (!UniSPFavourites.active() || UniSPFavourites.isEmpty()) return;
  // Deletes the row under the grid's cursor, then reruns the list so the grid drops it.
  UniSPDelete.paramByName("template_vault_id").setAsInteger(UniSPFavourites.field("template_vault_id").asLargeInt());
  UniSPDelete.execProc();
  runVaultList();
}

void TUniFavourites::UniBShareVaultClick() {
  // Nothing is sent unless Share is ticked; a name over 40 characters is refused with a message.
  if (!UniCBShare.checked()) return;
  const std::string name = UniEVaultName.text();
  if (charCount(name) > kVaultNameChars) {
    showMessage("The vault name takes at most " + std::to_string(kVaultNameChars) + " characters.");
    return;
  }
  UniSPShareVault.paramByName("respperson_id").setAsInteger(VaultRespID);
  UniSPShareVault.paramByName("vault_name").setAsString(name);
  UniSPShareVault.execProc();
}

void TUniFavourites::UniDBLCBEmployeesCloseUp() {
  const std::string key = UniDBLCBEmployees.keyValue();
  if (key.empty()) return;
  // From here on, add, remove and share act on the chosen employee's vault until the next show.
  VaultRespID = std::stoi(key);
  runVaultList();
}
