/*
 * Builds the login form, which checks an e-mail and password against active Respperson rows on the
 * production or the sandbox database, handles the Google sign-in callback and redirects to the
 * corporate sign-on. btnLoginClick saves any pending edits, reconnects the main module's
 * connection to the chosen database, opens the login query for the typed e-mail and checks each
 * row's password. It then re-hashes a stored plain password, reads the roles and loads the
 * company. LogUserIn copies the employee's fields into the main module, opens the shared lists,
 * enables the menu and hands over to the stock processing form. The role query is a detail of the
 * login query, so it reads the roles of whichever row the login query stands on.
 */
#include "session/login_form.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "database/passwords.h"
#include "platform/web/links.h"
#include "server/http_client.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"

namespace {

using net::HttpAnswer;
using net::httpRequest;

// These texts are shown in the stock form's mode box, green for production and red for sandbox.
const char* const kProductionMode = "             Production Database";
const char* const kSandboxMode = "               Sandbox Database";

}  // namespace

TUniFormLogin& UniFormLogin() { return web::formOf<TUniFormLogin>(); }

TUniFormLogin::TUniFormLogin(web::Session& s)
    : Form(s, "TUniFormLogin"), UniQueryLogin(&UniMainModule().uniconn), UniQueryRole(&UniMainModule().uniconn) {
  setCaption("ZORV Login");
  setStayOnTop(true);
  setLayout(web::Layout::Column);
  UniEUserName.setInputType(web::InputType::Email);
  UniEPassword.setPasswordChar('#');
  btnLoginCorp.setHint("The corporate sign-on requires that you are signed in at the corporate customer's site");

  UniQueryLogin.name = "UniQueryLogin";
  // The e-mail column ignores case. The password is checked in code against the stored hash.
  UniQueryLogin.setSql(
      "Select respperson_id, company_id, respperson_name, E_First, emp_id, E_Email, Passwor, location, E_rights,\n"
      "Respperson_rights, restricted_item_access from Respperson where emp_id = 'Active' and E_Email = :Username");
  UniQueryRole.name = "UniQueryRole";
  UniQueryRole.setSql("Select Roles_id, respperson_id, Role_desc from Employees_role where respperson_id = :respperson_id");
  // The role query's parameter is typed as an integer to match the respperson_id value it receives
  // from its master.
  UniQueryRole.paramByName("respperson_id").setType(data::FieldType::Integer);
  // The roles follow the login query's current row, which btnLoginClick moves with gotoBookmark
  // before it opens this query.
  UniQueryRole.setMaster(&UniQueryLogin, "respperson_id", "respperson_id");

  btnLogin.onClick = [this] { btnLoginClick(); };
  btnLoginCorp.onClick = [this] { btnLoginCorpClick(); };
  // The two database boxes stay opposite: checking one unchecks the other.
  UniCBProduction.onChange = [this] { UniCBSandbox.setChecked(!UniCBProduction.checked()); };
  UniCBSandbox.onChange = [this] { UniCBProduction.setChecked(!UniCBSandbox.checked()); };
  UniCBShowPass.onChange = [this] { UniEPassword.setPasswordChar(UniCBShowPass.checked() ? '\0' : '*'); };
  // The corporate button is enabled only while the user name box is empty.
  UniEUserName.onChange = [this] { btnLoginCorp.setEnabled(UniEUserName.text().empty()); };
  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFormLogin::UniFormCreate() {
  auto& mm = UniMainModule();
  // The role and the user name are cleared before the callback check, so a failed Google exchange
  // leaves no user name behind.
  mm.UpdateLoginRole(0);
  mm.UpdateUsername("");
  const std::string code = session().urlParam("code");
  // The code is exchanged only when the start URL carries both a code and oauth2callback=google.
  if (!code.empty() && session().urlParam("oauth2callback") == "google") handleGoogleCallback(code);
}

void TUniFormLogin::UniFormBeforeShow() {
  // The name is prefilled from the cookie that LogUserIn stores for 365 days.
  UniEUserName.setText(session().cookie("_loginname"));
  // A password is never kept in the browser: the box starts empty and an old cookie goes.
  UniEPassword.setText("");
  // An existing _pwd cookie is overwritten with an empty value and a max-age of -1.
  if (!session().cookie("_pwd").empty()) session().setCookie("_pwd", "", web::Cookie{"/", -1, true});
}

std::string TUniFormLogin::googleRedirectUri() const {
  std::string base = session().baseUrl();
  // The base URL is lowercased so that, for example, "LocalHost" still matches below.
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  // A local base gets a fixed loopback callback that names the provider in its query. Any other
  // base gets an https callback on the configured host, port 8099, with no query.
  if (base.find("localhost") != std::string::npos) return "http://127.0.0.1:8099/sso/callback?oauth2callback=google";
  return "https://" + serverSettings().ssoCallbackHost + ":8099/sso/callback";
}

std::string TUniFormLogin::corporateRedirectUri() const {
  std::string uri = googleRedirectUri();
  const auto q = uri.find("oauth2callback=google");
  // Only the local URI contains the provider query, so the non-local URI comes back unchanged.
  if (q != std::string::npos) uri.replace(q, std::string("oauth2callback=google").size(), "oauth2callback=velmor");
  return uri;
}

void TUniFormLogin::handleGoogleCallback(const std::string& code) {
  auto& mm = UniMainModule();
  const auto& st = serverSettings();
  try {
    // The token request is a URL-encoded form body that sends the code with the configured client
    // credentials and the same redirect URI.
    const std::string form = "code=" + web::urlEncode(code) + "&client_id=" + web::urlEncode(st.googleClientId) +
                             "&client_secret=" + web::urlEncode(st.googleClientSecret) +
                             "&redirect_uri=" + web::urlEncode(googleRedirectUri()) +
                             "&grant_type=authorization_code";
    const HttpAnswer token = httpRequest(st.googleTokenUrl, &form);
    // A non-200 answer returns without touching the login type, so the user name stays as
    // UniFormCreate cleared it.
    if (token.status != 200) return;
    // Invalid JSON or a missing access_token throws, and the catch sets the login type to 0.
    const std::string accessToken = nlohmann::json::parse(token.body).at("access_token").get<std::string>();
    const HttpAnswer info = httpRequest(st.googleUserInfoUrl + "?access_token=" + web::urlEncode(accessToken), nullptr);
    if (info.status != 200) return;
    std::string email = nlohmann::json::parse(info.body).at("email").dump();
    email.erase(std::remove(email.begin(), email.end(), '"'), email.end());
    mm.UpdateUsername(email);
    mm.UpdateLoginType(1);
  } catch (const std::exception&) {
    mm.UpdateLoginType(0);
  }
}

void TUniFormLogin::btnLoginCorpClick() {
  // The browser leaves the session for the corporate authorize URL, asking for a code and the
  // email and profile scopes.
  session().redirect(serverSettings().corporateAuthorizeUrl + "?response_type=" + web::urlEncode("code") +
                     "&client_id=" + web::urlEncode("Corvane_Reverse_Logistics") +
                     "&redirect_uri=" + web::urlEncode(corporateRedirectUri()) +
                     "&scope=" + web::urlEncode("email profile"));
}

std::vector<data::Bookmark> TUniFormLogin::rowsWithPassword(const std::string& typed) {
  std::vector<data::Bookmark> out;
  // Empty typed text matches no row, even a row whose stored password is empty.
  if (typed.empty()) return out;
  // The loop moves the login query's cursor over all its rows, so callers must reposition it with
  // one of the returned bookmarks.
  for (UniQueryLogin.first(); !UniQueryLogin.eof(); UniQueryLogin.next()) {
    const std::string stored = UniQueryLogin.field("Passwor").asString();
    // A row not yet converted still holds the plain password; it is accepted once and re-hashed.
    const bool ok = db::isPasswordHash(stored) ? db::verifyPassword(typed, stored) : stored == typed;
    if (ok) out.push_back(UniQueryLogin.bookmark());
  }
  return out;
}

void TUniFormLogin::btnLoginClick() {
  auto& mm = UniMainModule();
  auto& stock = UniFormProcessStock();
  const bool production = UniCBProduction.checked();

  // Disconnecting closes every dataset: an edit still in a buffer is saved first, and a failure
  // stops the login change with the edit kept.
  if (!session().postPendingEdits()) return;
  // The new URI, the mode box and the database name are all set before connecting, so they change
  // even when the connection then fails.
  mm.uniconn.disconnect();
  mm.uniconn.setUri(production ? serverSettings().productionDb : serverSettings().sandboxDb);
  stock.UniEMode.setText(production ? kProductionMode : kSandboxMode);
  stock.UniEMode.setFontColor(production ? web::rgb(0, 128, 0) : web::rgb(255, 0, 0));
  mm.UpdateDatabase(production ? "Zorv" : "Demo");

  try {
    mm.uniconn.connect();
  } catch (const std::exception& e) {
    showMessage(std::string("Database connection failed: ") + e.what());
    return;
  }
  if (!mm.uniconn.connected()) {
    showMessage("Unable to establish database connection. Please check your network and try again.");
    return;
  }

  // LogUserIn checks the roles box only while this is true.
  RoleRequired = true;
  std::vector<data::Bookmark> matching;
  try {
    UniQueryLogin.close();
    UniQueryLogin.paramByName("Username").setAsString(UniEUserName.text());
    UniQueryLogin.open();
    matching = rowsWithPassword(UniEPassword.text());
  } catch (const std::exception& e) {
    showMessage(std::string("Login query failed: ") + e.what());
    return;
  }

  // Both an unknown e-mail and a wrong password end in this one message.
  if (matching.empty()) {
    showMessage("Login failed, please retry");
    return;
  }
  // The first matching row in query order becomes the login query's current row, which the role
  // query then follows.
  UniQueryLogin.gotoBookmark(matching.front());
  mm.UpdateRespID(UniQueryLogin.field("Respperson_id").asInteger());
  // With more than one matching row, the click ends here after the first row's id is recorded, and
  // LogUserIn is not reached.
  if (matching.size() > 1) return;

  // A plain stored password that just matched is replaced by its hash, keyed by the row's id.
  const std::string stored = UniQueryLogin.field("Passwor").asString();
  if (!db::isPasswordHash(stored))
    mm.uniconn.execute("UPDATE respperson set passwor = :hash where respperson_id = :id",
                       {{"hash", db::hashPassword(UniEPassword.text())},
                        {"id", UniQueryLogin.field("Respperson_id").value()}});

  mm.UpdateUsername(UniEUserName.text());
  UniQueryRole.open();
  const int roles = UniQueryRole.recordCount();
  // Exactly one role sets the login role at once. Otherwise the stock form's role box is checked
  // when there are several roles and unchecked when there are none.
  if (roles == 1)
    mm.UpdateLoginRole(UniQueryRole.field("Roles_id").asInteger());
  else
    stock.UniCBRole.setChecked(roles > 1);

  mm.UpdateCompanyID(UniQueryLogin.field("Company_id").asInteger());
  // The company query is given the company just stored, and it is opened before LogUserIn.
  mm.UniQueryCompanyid.paramByName("CompID").setAsInteger(mm.UserRecord.Companyid);
  mm.UpdateRespID(UniQueryLogin.field("Respperson_id").asInteger());
  mm.UniQueryCompanyid.open();
  LogUserIn();
}

void TUniFormLogin::LogUserIn() {
  auto& mm = UniMainModule();
  auto& stock = UniFormProcessStock();
  auto& hub = Brindlework();

  mm.UpdateLoggedIn(true);
  // The id and the company are read again from the current login row, and Companyid is set before
  // it is used as the tenant below.
  mm.UpdateRespID(UniQueryLogin.field("Respperson_id").asInteger());
  mm.UpdateCompanyID(UniQueryLogin.field("Company_id").asInteger());
  // Requests outside the session (the warehouse-plan endpoints) ask which tenant it is in.
  mm.session().setTenant(mm.UserRecord.Companyid);
  mm.UpdateRights(UniQueryLogin.field("Respperson_Rights").asInteger());
  mm.UpdateSCLocation(UniQueryLogin.field("Location").asInteger());
  mm.UpdateFirstName(UniQueryLogin.field("E_First").asString());
  mm.UpdateFullName(UniQueryLogin.field("Respperson_name").asString());
  mm.UpdateRestrictedItem(UniQueryLogin.field("Restricted_item_access").asString());

  // The roles are counted again from the still-open role query, which is then closed.
  const int roles = UniQueryRole.active() ? UniQueryRole.recordCount() : 0;
  stock.UniCBRole.setChecked(roles > 1 && RoleRequired);
  mm.UpdateLoginRole(roles == 1 ? UniQueryRole.field("Roles_id").asInteger() : 0);
  UniQueryRole.close();

  // OpenEverything reads Companyid and RespID, so they must be set before this call.
  mm.OpenEverything();

  // The whole menu is enabled only for RestrictedItem "N". Import stays disabled and Change Login
  // enabled in every case.
  if (mm.UserRecord.RestrictedItem == "N")
    for (auto* item : hub.UniMainMenu.items()) item->setEnabled(true);
  hub.ImportData.setEnabled(false);
  // Change Login disabled everything; a restricted employee must still be able to change it again.
  hub.Login1.setEnabled(true);

  // The name cookie lasts 365 days, and any old _pwd cookie is cleared the same way as before the
  // form is shown.
  session().setCookie("_loginname", UniEUserName.text(), web::Cookie{"/", 365, true});
  if (!session().cookie("_pwd").empty()) session().setCookie("_pwd", "", web::Cookie{"/", -1, true});

  btnLogin.setScreenMask("Loading form, please wait...");
  // The login closes and the stock processing form is shown, under a mask on the login button.
  close();
  stock.show();
}
