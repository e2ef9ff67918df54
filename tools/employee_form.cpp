/*
 * Clones an existing employee of the user's company and location into a new login. The lookup
 * lists that location's employees, filtered by the Active box. The inputs are checked against
 * column sizes and the user's own rights. The clone stored procedure then receives the chosen
 * employee's id together with the new name, username, password, phone, rights and
 * restricted-access flag. The list query is reopened before each show and on each checkbox change,
 * and its beforeOpen handler supplies fresh parameters every time.
 */
#include "tools/employee_form.h"

#include "session/char_count.h"
#include "session/main_module.h"
#include "session/whole_number.h"

TUniFEmployee& UniFEmployee() { return web::formOf<TUniFEmployee>(); }

namespace {

// Returns a std::string copy of the edit's trimmed text.
std::string trimmedText(const web::Edit& e) { return std::string(data::trimmed(e.text())); }

}  // namespace

TUniFEmployee::TUniFEmployee(web::Session& s) : Form(s, "TUniFEmployee") {
  setCaption("Clone Exiting Employee");
  setClientSize(420, 520);
  setLayout(web::Layout::Column);
  data::Connection* conn = &UniMainModule().uniconn;
  UniQEmployees.name = "UniQEmployees";
  UniQEmployees.setConnection(conn);
  // The location's employees of the user's own company only.
  UniQEmployees.setSql(
      "SElect respperson_id, respperson_name, Emp_id, location from Respperson\n"
      "where location = :Location and EMP_id = :Status and company_id = :compid order by respperson_name");
  UniQEmployees.beforeOpen = [this](data::Dataset&) { UniQEmployeesBeforeOpen(); };
  UniSPAddEmployee.name = "UniSPAddEmployee";
  UniSPAddEmployee.setConnection(conn);
  // The procedure is prepared once here; UniBSubmitClick fills its parameters by name before each
  // execution.
  UniSPAddEmployee.setStoredProcName("UNIGUI_clone_respperson;1");
  UniSPAddEmployee.prepare();

  // The lookup's key is respperson_id and its shown text is respperson_name.
  UniDBLCBEmployees.setListSource(&UniDSEmployees, "respperson_id", "respperson_name");
  UniDBLCBEmployees.setEmptyText("Please Select Employee to Clone");
  UniCBSal.setItemIndex(0);
  UniEFirst.setFieldLabel("First Name");
  UniELast.setFieldLabel("Family Name");
  UniEUserName.setFieldLabel("New Username");
  UniEUserName.setInputType(web::InputType::Email);
  UniEPassword.setFieldLabel("Initial Password");
  UniECell.setFieldLabel("Cellphone #");
  UniECell.setInputType(web::InputType::Tel);
  UniNERights.setFieldLabel("Rights");
  // These limits hold only until UniFormBeforeShow narrows them to the user's own rights.
  UniNERights.setLimits(1, 20);
  // The boxes stop where the new employee's columns do.
  for (auto [edit, size] : {std::pair{&UniEFirst, 30}, {&UniELast, 30}, {&UniEUserName, 50}, {&UniEPassword, 15},
                            {&UniECell, 22}})
    edit->setMaxLength(size);

  UniCBStatus.onChange = [this] { UniCBStatusChange(); };
  UniCBRestricted.onChange = [this] { UniCBStatusChange(); };
  UniBSubmit.onClick = [this] { UniBSubmitClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFEmployee::UniFormBeforeShow() {
  // Closing and reopening makes the beforeOpen handler run again with the current user's location
  // and company.
  UniQEmployees.close();
  UniQEmployees.open();
  UniNERights.setLimits(1, UniMainModule().UserRecord.rights);
}

void TUniFEmployee::UniQEmployeesBeforeOpen() {
  // A ticked box lists "Active" employees, an unticked one "InActive".
  UniQEmployees.paramByName("Status").setAsString(UniCBStatus.checked() ? "Active" : "InActive");
  UniQEmployees.paramByName("Location").setAsInteger(UniMainModule().UserRecord.SClocation);
  UniQEmployees.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
}

void TUniFEmployee::UniCBStatusChange() {
  UniQEmployees.close();
  UniQEmployees.open();
}

// Returns the first problem found as a message, or an empty string when the input may be
// submitted; the login check comes first.
std::string TUniFEmployee::checkInput() const {
  const TFUserRecord& user = UniMainModule().UserRecord;
  if (user.Companyid <= 0) return "Please log in first.";
  if (UniDBLCBEmployees.keyValue().empty() || UniQEmployees.isEmpty()) return "Please Select Employee to Clone";
  if (trimmedText(UniEFirst).empty() || trimmedText(UniELast).empty()) return "Please enter the first and family name.";
  if (trimmedText(UniEUserName).empty()) return "Please enter the new username.";
  if (UniEPassword.text().empty()) return "Please enter an initial password.";
  const std::pair<const web::Edit*, size_t> sizes[] = {
      {&UniEFirst, 30}, {&UniELast, 30}, {&UniEUserName, 50}, {&UniEPassword, 15}, {&UniECell, 22}};
  // These sizes repeat the setMaxLength limits, so text that got past an edit's limit is still
  // refused, with the edit's own label in the message.
  for (const auto& [edit, size] : sizes)
    if (charCount(edit->text()) > size)
      return edit->fieldLabel() + " has at most " + std::to_string(size) + " characters.";
  long long rights = 0;
  // For example, "0" or "abc" gives the range message, and 25 when the user's own rights are 10
  // gives the "above your own" message.
  if (!wholeNumber(UniNERights.text(), rights) || rights < 1)
    return "Rights are a whole number from 1 to " + std::to_string(user.rights) + ".";
  if (rights > user.rights) return "Rights cannot be above your own (" + std::to_string(user.rights) + ").";
  return {};
}

void TUniFEmployee::UniBSubmitClick() {
  if (const std::string refusal = checkInput(); !refusal.empty()) {
    showMessage(refusal);
    return;
  }
  long long rights = 0;
  // checkInput has already accepted this text, so the parse succeeds here.
  wholeNumber(UniNERights.text(), rights);
  // The employee to clone is the list's row the lookup moved to.
  UniQEmployees.locate("respperson_id", data::Value(static_cast<long long>(std::stoll(UniDBLCBEmployees.keyValue()))));
  UniSPAddEmployee.paramByName("respperson_id").setAsInteger(UniQEmployees.field("respperson_id").asInteger());
  UniSPAddEmployee.paramByName("E_SAL").setAsString(UniCBSal.text());
  UniSPAddEmployee.paramByName("E_FIRST").setAsString(trimmedText(UniEFirst));
  UniSPAddEmployee.paramByName("E_LAST").setAsString(trimmedText(UniELast));
  UniSPAddEmployee.paramByName("E_EMAIL").setAsString(trimmedText(UniEUserName));
  // The password is passed untrimmed, matching the untrimmed emptiness check.
  UniSPAddEmployee.paramByName("passwor").setAsString(UniEPassword.text());
  UniSPAddEmployee.paramByName("E_MOBILE").setAsString(trimmedText(UniECell));
  UniSPAddEmployee.paramByName("respperson_rights").setAsInteger(static_cast<int>(rights));
  UniSPAddEmployee.paramByName("RESTRICTED_ITEM_ACCESS").setAsString(UniCBRestricted.checked() ? "Y" : "N");
  // On an error the message is shown and the form stays open with its inputs.
  try {
    UniSPAddEmployee.execProc();
  } catch (const std::exception& e) {
    showMessage(e.what());
    return;
  }
  showMessage("Username " + trimmedText(UniEUserName) + " Successfully Registered");
  close();
}
