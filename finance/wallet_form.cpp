/*
 * Runs the wallet page, with a login tab, a setup tab that turns key words into a wallet, and a
 * key-file tab. A user logs in as an employee, whose email may repeat over location rows, or as a
 * token user. A matching plain-text password is re-hashed on the spot, and the ids found decide
 * which token user and wallet the page works with. Setup loads a word list and fills three groups
 * of twelve random words into the grid. Creation sums each group's words into a key, adds the
 * three keys into the HyperKey, and stores the wallet row, sealed key and encrypted file under one
 * transaction. The wallet id found or made is handed to the session module.
 */
#include "finance/wallet_form.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "database/passwords.h"
#include "finance/binary_calcs.h"
#include "finance/encryption_utils.h"
#include "platform/web/links.h"
#include "platform/web/server_module.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/main_module.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxWordUnits = 20;          // as the word list's lines are cut
constexpr size_t kMaxWalletName = 50;
constexpr size_t kMaxHyperKey = 200;
// 8 << 20 is 8388608 bytes. The base64 text after the prefix may therefore be at most 8388608 / 3
// * 4 + 4 = 11184812 characters.
constexpr size_t kMaxScreenPicture = 8u << 20;  // bytes of a PNG the browser may send
const char* const kWentWrong = "Something went Wrong! Our technical staff have been informed.";

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "é" is two bytes but counts
// as one, so length caps are in characters, not bytes.
size_t charCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Strips spaces only, not tabs or line breaks; empty or all-space text gives an empty string. For
// example, "  ab " gives "ab".
std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A stored password matches: an Argon2id hash is verified; a plain one left by an older version
// is compared as it stands (and re-hashed by the caller).
bool passwordMatches(const std::string& typed, const std::string& stored) {
  // Empty typed text never matches, not even a stored empty plain password.
  if (typed.empty()) return false;
  return db::isPasswordHash(stored) ? db::verifyPassword(typed, stored) : stored == typed;
}

// A name usable as a file name in every key-file folder: no folder separator, control
// character, character Windows refuses, or leading dot.
bool plainFileName(const std::string& name) {
  // Length is counted in characters against the wallet-name cap. Bytes from 0x80 up pass the loop,
  // so non-ASCII names are allowed.
  if (name.empty() || name[0] == '.' || charCount(name) > kMaxWalletName) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

std::string today() { return web::todayIso(); }

}  // namespace

TFormWallet& FormWallet() { return web::formOf<TFormWallet>(); }

// Every query and procedure runs on the session module's shared connection. The constructor only
// builds and wires; onCreate and onBeforeShow run later.
TFormWallet::TFormWallet(web::Session& s)
    : Form(s, "TFormWallet"),
      UniQRespperson(&UniMainModule().uniconn),
      UniQRegistered(&UniMainModule().uniconn),
      UniQWallet(&UniMainModule().uniconn),
      UniQGetUserDetails(&UniMainModule().uniconn),
      UniQACExists(&UniMainModule().uniconn),
      UniSPAddUser(&UniMainModule().uniconn),
      UniSPCreateWallet(&UniMainModule().uniconn) {
  setCaption("Cindermint Wallet");
  setMaximized(true);
  setLayout(web::Layout::Column);
  buildLayout();

  // An employee: the password is checked in code against the stored hash; several location
  // rows give several rows of the same employee.
  UniQRespperson.setSql(
      "Select r.respperson_id, r.E_sal, r.e_first, r.e_last, r.E_title, r.E_add1, r.e_add2, r.e_city, r.e_state, "
      "r.e_zip, r.E_mobile,\nr.E_phone, r.E_email, r.passwor, r.location, sc.sclocation_id, sc.sclocation_name, "
      "r.company_id, r.respperson_rights from respperson r\n"
      "LEFT JOIN resploc l ON l.respperson_id = r.respperson_id\n"
      "LEFT JOIN SCLocation sc ON sc.sclocation_id = COALESCE(l.sclocation_id, r.location) AND sc.company_id = r.company_id\n"
      "where r.e_email = :email AND r.emp_id = 'Active'\nORDER BY r.respperson_id, l.resploc_id");
  // The employee's own token user first, else the one of the company.
  UniQRegistered.setSql(
      "Select Cindermint_user_id, e_first, E_email, company_id, Respperson_id, guid, active from Cindermint_user\n"
      "where Active = 'Y' AND ((company_id = :compid AND company_id <> 0) OR Respperson_id = :respid)\n"
      "ORDER BY CASE WHEN Respperson_id = :respid THEN 0 ELSE 1 END, Cindermint_user_id");
  // Rows are ordered by Wallet_id, so LookUpWallet takes the lowest id when one owner and company
  // have several wallets.
  UniQWallet.setSql(
      "Select Wallet_id, wallet_name from Wallet where company_id = :compid AND\n"
      "Cindermint_user_id = :Coinuser ORDER BY Wallet_id");
  UniQGetUserDetails.setSql(
      "select Active, E_sal, e_first, e_last, E_title, E_add1, e_add2, e_city, e_state, e_zip, E_mobile, E_phone, "
      "E_email, passwor, sc_location, E_company, company_id, respperson_rights, cindermint_user_id "
      "from cindermint_user where E_email = :email");
  // Any row for the email means the account exists; only e_first is read from it.
  UniQACExists.setSql("Select * from cindermint_user where e_email = :email");

  UniSPAddUser.name = "UniSPAddUser";
  UniSPAddUser.setStoredProcName("UNIGUI_Add_Cindermint_user;1");
  // Both procedures are prepared once here; later calls only set parameters and execute.
  UniSPAddUser.prepare();
  UniSPCreateWallet.name = "UniSPCreateWallet";
  UniSPCreateWallet.setStoredProcName("UNIGUI_usp_add_wallet;1");
  UniSPCreateWallet.prepare();

  // Both check boxes call the same handler, and that handler reads UniCBZORVUser's state only.
  UniCBZORVUser.onChange = UniCheckBox2.onChange = [this] { UniCBZORVUserChange(); };
  UniCBCindermint.onChange = [this] { UniCBCindermintChange(); };
  // A change in either password box re-runs the match check, so the Submit button follows every
  // change.
  UniENewPassword.onChange = UniEConfirm.onChange = [this] { PasswordsChange(); };
  UniCBRemoveMask.onChange = UniCBMatch.onChange = [this] { RemoveMaskChange(); };
  UniBLogin.onClick = [this] { UniBLoginClick(); };
  UniBCoinLogin.onClick = [this] { UniBCoinLoginClick(); };
  UniBSubmit.onClick = [this] { UniBSubmitClick(); };

  // The word list is loaded when the word-count list closes.
  UniCBWordCount.onCloseUp = [this] { UniCBWordCountCloseUp(); };
  UniEWordFileName.onEnter = UniEEncrypted.onEnter = [this] { NameProposal(); };
  // Change and Create become usable only if generating found a loaded list.
  UniBGenerate.onClick = [this] {
    GenerateNewWords();
    UniBChangeWords.setEnabled(WordsLoaded);
    UniBCreateWallet.setEnabled(WordsLoaded);
  };
  UniBChangeWords.onClick = [this] { GenerateNewWords(); };
  UniBCreateWallet.onClick = [this] { UniBCreateWalletClick(); };
  UniBDownload.onClick = [this] { UniBDownloadClick(); };
  // Script results come back as Ajax events with named parameters; only "getData" is acted on.
  UniBDownload.onAjaxEvent = [this](const std::string& n, const std::map<std::string, std::string>& p) {
    UniBDownloadAjax(n, p);
  };
  UniBInstructions.onClick = [this] { session().openWindow(serverSettings().tokenSite + "/wallet"); };
  unifile.onClick = [this] { OpenKeyFilePage(); };

  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TFormWallet::buildLayout() {
  UniPVtop.setLayout(web::Layout::Flow);
  UniLHeader.setFontColor(web::rgb(218, 165, 32));
  UniLHeader.setBold(true);
  UniLWelcome.setFontColor(web::colors::Blue);
  UniLListed.setFontColor(web::colors::Red);
  UniLNotForSale.setFontColor(web::colors::Green);
  UniLListed.setVisible(false);
  UniLNotForSale.setVisible(false);
  UniImage2.setVisible(false);
  UniPCWallet.setFlex(1);

  UniPChoice.setLayout(web::Layout::Flow);
  UniPLogin.setLayout(web::Layout::Flow);
  UniPEditReg.setLayout(web::Layout::Flow);
  UniPReg.setLayout(web::Layout::Flow);
  UniEUserName.setFieldLabel("ZORV User Name");
  UniEPassword.setFieldLabel("User Password");
  UniEPassword.setPasswordChar('*');
  UniEEditUser.setFieldLabel("ZORV User Name");
  UniEEditPassword.setFieldLabel("User Password");
  UniEEditPassword.setPasswordChar('*');
  UniLBadLogin.setFontColor(web::colors::Red);
  UniLFailedLogin.setFontColor(web::colors::Red);
  UniLBadLogin.setVisible(false);
  UniLFailedLogin.setVisible(false);
  // The login and registration panels stay hidden until their check box is ticked
  // (LoginChoiceChange).
  UniPLogin.setVisible(false);
  UniPEditReg.setVisible(false);

  UniCBSal.setFieldLabel("Salutation");
  const std::pair<web::Edit*, const char*> labels[] = {
      {&UniEFirst, "First Name"}, {&UniELast, "Last Name"},   {&UniETitle, "Job Title"},
      {&UniECompany, "Company Name"}, {&UniEAdd1, "Address 1"}, {&UniEAdd2, "Address 2"},
      {&UniECity, "City"},        {&UniEState, "State"},      {&UniEZip, "Zip"},
      {&UniEMobile, "Mobile #"},  {&UniELand, "Phone "},      {&UniEEmail, "Email"},
      {&UniENewPassword, "Password"}, {&UniEConfirm, "Confirm Password"}};
  for (const auto& [edit, label] : labels) edit->setFieldLabel(label);
  UniENewPassword.setPasswordChar('*');
  UniEConfirm.setPasswordChar('*');
  // Submit stays disabled until PasswordsChange sees two equal, non-empty passwords.
  UniBSubmit.setEnabled(false);

  UniPanel1.setLayout(web::Layout::Flow);
  UniCBWordCount.setFieldLabel("Select Random Word Count");
  UniEWordFileName.setEmptyText("Name new Word File");
  UniEWordFileName.setFieldLabel("Wallet Name");
  UniEEncrypted.setFieldLabel("Encrypted Keywords File");
  UniEEncrypted.setEmptyText("Encrypted File Name");
  UniEEncrypted.setReadOnly(true);
  // Generate is enabled from UniCBWordCountCloseUp or NameProposal, Change and Create from the
  // Generate click, and Download after a wallet is created.
  for (web::Button* b : {&UniBGenerate, &UniBChangeWords, &UniBCreateWallet, &UniBDownload}) b->setEnabled(false);
  UniLStep1.setBold(true);
  UniLStep2.setBold(true);

  // The three columns are the key groups. Their rows hold the twelve numbered words that
  // GenerateNewWords writes, which the user may edit before creating the wallet.
  UniSGKeys.fixedRows = 0;
  UniSGKeys.setEditable(true);
  UniSGKeys.setHeader(
      "You need to generate three sets with key words from which will be generated your public and private keys.");
  UniSGKeys.setColumnTitle(0, "Key Group 1", web::rgb(255, 255, 0));
  UniSGKeys.setColumnTitle(1, "Key Group 2", web::rgb(255, 165, 0));
  UniSGKeys.setColumnTitle(2, "Key Group 3", web::rgb(255, 0, 0));
  UniImage1.setVisible(false);

  // The picture is taken in the browser; the library is served by this server.
  UniBDownload.setClientScript(
      "return zorv.loadScript('/zorv/html2canvas.min.js').then(function () { return html2canvas(document.body); })"
      ".then(function (canvas) { var a = document.createElement('a'); a.href = canvas.toDataURL('image/png');"
      " a.download = 'page-screenshot.png'; document.body.appendChild(a); a.click(); a.remove(); });");

  UniMemo1.setReadOnly(true);
  UniMemo1.setFlex(1);
}

// A load failure here only writes a warning to the browser console.
void TFormWallet::UniFormCreate() {
  runScript("zorv.loadScript('/zorv/html2canvas.min.js').then(function () { console.log('html2canvas loaded'); },"
            " function (e) { console.warn(e.message); });");
  // Key files are read from and written to the one configured folder; KeyFilePath builds on
  // CacheFolder.
  SourceFolder = CacheFolder = serverSettings().keyFilesFolder;
  UniPCWallet.setActivePage(UniTSLogin);
}

void TFormWallet::UniFormBeforeShow() {
  const std::string& first = UniMainModule().UserRecord.FirstName;
  // An empty first name leaves the default welcome text.
  if (!first.empty()) UniLWelcome.setCaption("Welcome back " + first);
}

// ---------------------------------------------------------------- login page

// The two login choices exclude each other: ticking one shows its panel and unticks the other.
void TFormWallet::LoginChoiceChange(web::CheckBox& box, web::Panel& panel, web::Panel& otherPanel,
                                    web::CheckBox& otherBox) {
  // Unticking a box only hides its own panel; the other box and panel stay as they are.
  panel.setVisible(box.checked());
  if (!box.checked()) return;
  otherPanel.setVisible(false);
  otherBox.setChecked(false);
}

void TFormWallet::UniCBZORVUserChange() { LoginChoiceChange(UniCBZORVUser, UniPLogin, UniPEditReg, UniCBCindermint); }
void TFormWallet::UniCBCindermintChange() { LoginChoiceChange(UniCBCindermint, UniPEditReg, UniPLogin, UniCBZORVUser); }

void TFormWallet::PasswordsChange() {
  // Two empty boxes are no password: the procedure would refuse them anyway.
  const bool match = UniENewPassword.text() == UniEConfirm.text() && !UniENewPassword.text().empty();
  UniCBMatch.setFontColor(match ? web::colors::Green : web::colors::Red);
  UniCBMatch.setChecked(match);
  UniBSubmit.setEnabled(match);
}

void TFormWallet::RemoveMaskChange() {
  // Both password edits are given the same mask, so they change together.
  const char mask = UniCBRemoveMask.checked() ? '\0' : '*';
  UniENewPassword.setPasswordChar(mask);
  UniEConfirm.setPasswordChar(mask);
}

// The person's details into the registration edits; the company box takes `companyField`. The
// password edits stay empty: a stored password is never sent back to the browser.
void TFormWallet::CopyDetails(data::Dataset& q, const char* companyField) {
  // AddZORVUserDetails passes sclocation_name as the company field and AddUserUserDetails passes
  // E_company.
  const std::pair<web::Edit*, const char*> edits[] = {
      {&UniEFirst, "e_first"}, {&UniELast, "e_last"},   {&UniETitle, "E_title"}, {&UniEAdd1, "E_add1"},
      {&UniEAdd2, "e_add2"},   {&UniECity, "e_city"},   {&UniEState, "e_state"}, {&UniEZip, "e_zip"},
      {&UniEMobile, "E_mobile"}, {&UniELand, "E_phone"}, {&UniEEmail, "E_email"}, {&UniECompany, companyField}};
  UniCBSal.setText(q.field("E_sal").asString());
  for (const auto& [edit, field] : edits) edit->setText(q.field(field).asString());
}

void TFormWallet::AddZORVUserDetails() {
  // This reads the query's current row, so the login must first move to the matched employee. The
  // ids kept here feed the registered-user lookup and the registration.
  CopyDetails(UniQRespperson, "sclocation_name");
  companyid = UniQRespperson.field("company_id").asInteger();
  respid = UniQRespperson.field("respperson_id").asInteger();
  locid = UniQRespperson.field("sclocation_id").asInteger();
  RespRights = UniQRespperson.field("respperson_rights").asInteger();
}

void TFormWallet::AddUserUserDetails() { CopyDetails(UniQGetUserDetails, "E_company"); }

void TFormWallet::ShowWalletPages(bool keyFile) {
  for (web::TabSheet* t : {&UniTabSetup, &UniTSViewWallet}) {
    t->setTabVisible(true);
    t->setEnabled(true);
  }
  // The key-file tab opens only for employee logins and new registrations; a token-user login
  // leaves it as it was.
  if (keyFile) {
    UniTSKeyFile.setTabVisible(true);
    UniTSKeyFile.setEnabled(true);
  }
  UniPCWallet.setActivePage(UniTabSetup);
  UniTSLogin.setTabVisible(false);
}

void TFormWallet::FailedState() {
  UniLFailedLogin.setVisible(true);
  for (web::TabSheet* t : {&UniTabSetup, &UniTSViewWallet}) {
    t->setTabVisible(false);
    t->setEnabled(false);
  }
  // Zeroing every id makes wallet creation refuse (CindermintUserID <= 0) and hands wallet id 0 to
  // the session.
  respid = 0;
  CindermintUserID = 0;
  TokenCompanyID = 0;
  WalletID = 0;
  UniMainModule().UpdateWalletID(0);
}

// The token user's wallet: found by owner and the owner's company.
void TFormWallet::LookUpWallet() {
  UniQWallet.close();
  UniQWallet.paramByName("compid").setAsInteger(TokenCompanyID);
  UniQWallet.paramByName("Coinuser").setAsInteger(CindermintUserID);
  UniQWallet.open();
  // When several wallets match, the first row wins. With one, the name is locked and the create
  // button turns into regeneration; with none, the name is freed for a new wallet.
  if (UniQWallet.recordCount() >= 1) {
    UniEWordFileName.setText(UniQWallet.field("wallet_name").asString());
    UniEWordFileName.setReadOnly(true);
    UniBCreateWallet.setCaption("Regenerate Keywords");
    WalletID = UniQWallet.field("Wallet_id").asInteger();
  } else {
    UniEWordFileName.setText("");
    UniEWordFileName.setReadOnly(false);
    UniBCreateWallet.setCaption("Create Wallet");
    WalletID = 0;
  }
  UniQWallet.close();
  // The session gets the wallet id in both cases, 0 included.
  UniMainModule().UpdateWalletID(WalletID);
}

void TFormWallet::UniBLoginClick() {
  UniQRespperson.close();
  // Only spaces around the email are stripped; the password is used exactly as typed.
  UniQRespperson.paramByName("email").setAsString(trimmed(UniEUserName.text()));
  UniQRespperson.open();
  const std::string typed = UniEPassword.text();
  // Exactly one employee whose password matches; several location rows are the same employee.
  int match = 0;
  // match is 0 while none has matched, an id once one employee has matched, and -1 once two
  // different employees match. Rows with the matched id are skipped, since the query repeats an
  // employee once per location. Example: rows 7, 7, 9 with the password fitting both 7 and 9 end
  // at -1, a failed login.
  data::Bookmark at{};
  for (UniQRespperson.first(); !UniQRespperson.eof(); UniQRespperson.next()) {
    const int id = UniQRespperson.field("respperson_id").asInteger();
    if (id == match || !passwordMatches(typed, UniQRespperson.field("passwor").asString())) continue;
    if (match != 0) {
      match = -1;
      break;
    }
    match = id;
    at = UniQRespperson.bookmark();
  }
  // The password edit is cleared whatever the outcome.
  UniEPassword.setText("");
  if (match <= 0) {
    UniLBadLogin.setVisible(true);
    return;
  }
  // Moving back to the matched row makes the rehash and the details read that employee even if
  // other rows came after it.
  UniQRespperson.gotoBookmark(at);
  // A stored plain password that has just matched is replaced by its hash.
  if (!db::isPasswordHash(UniQRespperson.field("passwor").asString()))
    UniMainModule().uniconn.execute("UPDATE respperson SET passwor = :hash WHERE respperson_id = :id",
                                    {{"hash", db::hashPassword(typed)}, {"id", match}});
  UniLBadLogin.setVisible(false);
  UniPLogin.setVisible(false);
  AddZORVUserDetails();

  UniQRegistered.close();
  UniQRegistered.paramByName("compid").setAsInteger(companyid);
  UniQRegistered.paramByName("respid").setAsInteger(respid);
  UniQRegistered.open();
  // The query puts the employee's own token user first, so checking the first row is enough. A
  // company with exactly one token user is accepted too; any other case switches the page to
  // token-user login.
  const bool own = !UniQRegistered.isEmpty() && UniQRegistered.field("Respperson_id").asInteger() == respid;
  if (own || UniQRegistered.recordCount() == 1) {
    CindermintUserID = UniQRegistered.field("Cindermint_user_id").asInteger();
    TokenCompanyID = UniQRegistered.field("company_id").asInteger();
    ShowWalletPages(true);
    LookUpWallet();
  } else {
    UniTSLogin.setTabVisible(true);
    UniPCWallet.setActivePage(UniTSLogin);
    UniCBCindermint.setChecked(true);
    UniCBCindermintChange();
  }
  UniQRegistered.close();
}

void TFormWallet::UniBCoinLoginClick() {
  const std::string email = trimmed(UniEEditUser.text());
  const std::string typed = UniEEditPassword.text();
  // The password is cleared from the edit before any query runs.
  UniEEditPassword.setText("");
  showMessage("Login Attempt: Email=" + email);
  bool ok = false;
  try {
    UniQGetUserDetails.close();
    UniQGetUserDetails.paramByName("Email").setAsString(email);
    UniQGetUserDetails.open();
    const int rows = UniQGetUserDetails.recordCount();
    showMessage("UniQGetUserDetails RecordCount: " + std::to_string(rows));
    // Only a single row for the email can log in; no row or several rows fail like a wrong
    // password.
    const std::string stored = rows == 1 ? UniQGetUserDetails.field("passwor").asString() : std::string();
    if (rows == 1 && passwordMatches(typed, stored)) {
      const std::string active = UniQGetUserDetails.field("Active").asString();
      showMessage("Active Status: " + active);
      // Only "N" or "n" blocks the login; any other Active value passes.
      if (active == "N" || active == "n") {
        showMessage("You have Registered but not yet validated your Email");
        FailedState();
      } else {
        const int id = UniQGetUserDetails.field("cindermint_user_id").asInteger();
        if (!db::isPasswordHash(stored))
          UniMainModule().uniconn.execute("UPDATE cindermint_user SET passwor = :hash WHERE cindermint_user_id = :id",
                                          {{"hash", db::hashPassword(typed)}, {"id", id}});
        UniLFailedLogin.setVisible(false);
        UniPEditReg.setVisible(false);
        AddUserUserDetails();
        if (!UniEFirst.text().empty()) UniLWelcome.setCaption("Welcome back " + UniEFirst.text());
        UserID = id;
        // A token user has no employee company or location. respid and CindermintUserID both take
        // the token user id.
        companyid = locid = 0;
        ShowWalletPages(false);
        respid = CindermintUserID = id;
        TokenCompanyID = UniQGetUserDetails.field("company_id").asInteger();
        RespRights = UniQGetUserDetails.field("respperson_rights").asInteger();
        showMessage("Login Successful: RespId=" + std::to_string(respid));
        LookUpWallet();
        ok = true;
      }
    } else {
      FailedState();
      showMessage("Login Failed: No user found");
    }
  } catch (const std::exception& e) {
    showMessage(std::string("Query Error: ") + e.what());
    FailedState();
    ok = false;
  }
  // Trading follows a successful login only.
  if (ok) ShowFormNotAvailable();
}

// Checks trimmed lengths in characters against each field's cap and stops at the first field that
// is too long. The password, the only cap of 20, is also checked untrimmed because it is sent as
// typed: 20 letters with a blank on each side count 22 and fail.
bool TFormWallet::RegistrationFitsLimits() {
  struct Limit {
    const char* label;
    std::string text;
    size_t max;
  };
  const Limit limits[] = {
      {"Salutation", UniCBSal.text(), 10},   {"First Name", UniEFirst.text(), 50},  {"Last Name", UniELast.text(), 50},
      {"Job Title", UniETitle.text(), 50},   {"Address 1", UniEAdd1.text(), 80},    {"Address 2", UniEAdd2.text(), 80},
      {"City", UniECity.text(), 50},         {"State", UniEState.text(), 30},       {"Zip", UniEZip.text(), 10},
      {"Mobile #", UniEMobile.text(), 10},   {"Phone", UniELand.text(), 10},        {"Email", UniEEmail.text(), 100},
      {"Password", UniEConfirm.text(), 20},  {"Company Name", UniECompany.text(), 75}};
  for (const auto& l : limits) {
    if (charCount(trimmed(l.text)) > l.max || (l.max == 20 && charCount(l.text) > l.max)) {
      showMessage(std::string(l.label) + " is longer than " + std::to_string(l.max) + " characters.");
      return false;
    }
  }
  return true;
}

void TFormWallet::UniBSubmitClick() {
  // The order is equal passwords, then field lengths, then a new email; only then is the procedure
  // run.
  if (UniENewPassword.text() != UniEConfirm.text() || UniEConfirm.text().empty()) {
    showMessage("Please enter the same password in both password boxes.");
    return;
  }
  if (!RegistrationFitsLimits()) return;
  const std::string email = trimmed(UniEEmail.text());
  UniQACExists.close();
  UniQACExists.paramByName("email").setAsString(email);
  UniQACExists.open();
  if (!UniQACExists.isEmpty()) {
    UniLWelcome.setCaption("Welcome back " + UniQACExists.field("e_first").asString());
    UniQACExists.close();
    showMessage("Account already exists for this Email Address");
    return;
  }
  UniQACExists.close();
  // Employee details are sent only when the employee box is ticked and an employee login has set
  // respid. Otherwise company and location are zeroed, and so is the later TokenCompanyID.
  const bool employee = UniCBZORVUser.checked() && respid > 0;
  if (!employee) locid = companyid = 0;
  auto& p = UniSPAddUser;
  p.paramByName("respperson_id").setAsInteger(employee ? respid : 0);
  p.paramByName("E_sal").setAsString(trimmed(UniCBSal.text()));
  p.paramByName("e_first").setAsString(trimmed(UniEFirst.text()));
  p.paramByName("e_last").setAsString(trimmed(UniELast.text()));
  p.paramByName("E_title").setAsString(trimmed(UniETitle.text()));
  p.paramByName("E_add1").setAsString(trimmed(UniEAdd1.text()));
  p.paramByName("e_add2").setAsString(trimmed(UniEAdd2.text()));
  p.paramByName("e_city").setAsString(trimmed(UniECity.text()));
  p.paramByName("e_state").setAsString(trimmed(UniEState.text()));
  p.paramByName("e_zip").setAsString(trimmed(UniEZip.text()));
  p.paramByName("E_mobile").setAsString(trimmed(UniEMobile.text()));
  p.paramByName("E_phone").setAsString(trimmed(UniELand.text()));
  p.paramByName("E_email").setAsString(email);
  // The password goes to the procedure as typed, untrimmed.
  p.paramByName("passwor").setAsString(UniEConfirm.text());
  p.paramByName("sc_location").setAsInteger(locid);
  p.paramByName("E_company").setAsString(trimmed(UniECompany.text()));
  p.paramByName("company_id").setAsInteger(companyid);
  p.paramByName("respperson_rights").setAsInteger(employee ? RespRights : 0);
  p.paramByName("cindermint_user_id_out").setAsInteger(0);
  try {
    p.execProc();
  } catch (const std::exception& e) {
    showMessage(std::string("The account was not created: ") + e.what());
    return;
  }
  // The procedure returns the new id in its output parameter; 0 or less counts as failure even
  // without an exception.
  const int id = p.paramByName("cindermint_user_id_out").asInteger();
  if (id <= 0) {
    showMessage(kWentWrong);
    return;
  }
  UniENewPassword.setText("");
  UniEConfirm.setText("");
  CindermintUserID = id;
  TokenCompanyID = companyid;
  showMessage("Account Created Successfully");
  ShowWalletPages(true);
  LookUpWallet();
}

// ---------------------------------------------------------------- configure wallet page

bool TFormWallet::GenerateDB() {
  // The earlier list and loaded state are dropped first, so a failed read leaves WordsLoaded false
  // and the word buttons disabled.
  VirtualTableWords.clear();
  WordsLoaded = false;
  UniBGenerate.setEnabled(false);
  UniBChangeWords.setEnabled(false);
  std::ifstream in(WordFile, std::ios::binary);
  if (!in) {
    showMessage("The word list " + WordFile + " could not be read.");
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // Windows line ends leave a '\r' that getline keeps.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cut to 20 characters, never inside a character.
    size_t units = 0, cut = 0;
    // Each step takes a lead byte and its continuation bytes, so the cut never splits a character.
    // A 25-letter ASCII line keeps 20 bytes, and "é" counts once although it is two bytes.
    while (cut < line.size() && units < kMaxWordUnits) {
      ++cut;
      while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
      ++units;
    }
    line.resize(cut);
    VirtualTableWords.push_back(line);
  }
  if (VirtualTableWords.empty()) {
    showMessage("The word list " + WordFile + " holds no words.");
    return false;
  }
  WordsLoaded = true;
  return true;
}

void TFormWallet::UniCBWordCountCloseUp() {
  WordFile = serverSettings().wordList;
  // Generate becomes usable only with a loaded list and a wallet name of six characters or more.
  if (GenerateDB() && charCount(UniEWordFileName.text()) > 5) UniBGenerate.setEnabled(true);
}

void TFormWallet::NameProposal() {
  // A locked or already named field is left alone. A name under two characters gets the first name
  // plus today's date.
  if (!UniEWordFileName.readOnly() && charCount(UniEWordFileName.text()) < 2) {
    std::string first = UniMainModule().UserRecord.FirstName;
    if (first.empty()) first = trimmed(UniEFirst.text());
    UniEWordFileName.setText(first + today());
  }
  // Here Generate depends only on the loaded list, whatever the name's length.
  UniBGenerate.setEnabled(WordsLoaded);
}

std::string TFormWallet::PickRandomWord() {
  if (VirtualTableWords.empty()) return {};
  // The value from RandomIndex is treated as 1-based, hence the - 1 before indexing.
  return VirtualTableWords[finance::RandomIndex(static_cast<unsigned>(VirtualTableWords.size())) - 1];
}

void TFormWallet::GenerateNewWords() {
  if (!WordsLoaded) {
    showMessage("Please choose a word count first: the word list is not loaded.");
    return;
  }
  // Groups are columns and rows are word numbers, so cell (0, 9) of group 1 reads "10. apple".
  for (int g = 0; g < 3; ++g)
    for (int r = 0; r < 12; ++r) WordsArray[g][r] = PickRandomWord();
  for (int g = 0; g < 3; ++g)
    for (int r = 0; r < 12; ++r) UniSGKeys.setCell(g, r, std::to_string(r + 1) + ". " + WordsArray[g][r]);
}

// Text wrapped in single quotes loses them, and each doubled quote inside becomes one: 'it''s'
// gives it's. Any other text is returned unchanged.
std::string TFormWallet::DeQuote(const std::string& text) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return text;
  std::string inner;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    inner.push_back(text[i]);
    if (text[i] == '\'' && i + 2 < text.size() && text[i + 1] == '\'') ++i;
  }
  return inner;
}

// Skipping three characters removes the "N. " prefix of rows 1 to 9: "1. apple" gives "apple",
// while "10. apple" gives " apple", which the create step handles.
std::string TFormWallet::WordOfCell(const std::string& cellText) {
  const std::string t = DeQuote(cellText);
  // From the fourth character on.
  size_t pos = 0;
  for (int skipped = 0; skipped < 3 && pos < t.size(); ++skipped) {
    ++pos;
    while (pos < t.size() && (static_cast<unsigned char>(t[pos]) & 0xC0) == 0x80) ++pos;
  }
  return t.substr(pos);
}

// Folds each word's binary form into a running sum, starting from an empty string, in the order
// the grid lists the words.
std::string TFormWallet::GroupKey(const std::vector<std::string>& words) {
  std::string sum;
  for (const auto& w : words) sum = finance::WalletAddBinaryStrings(finance::StringToBinary(w), sum);
  return sum;
}

// The path depends on WalletName, so WalletName must be set before the path is taken.
std::string TFormWallet::KeyFilePath() const { return (fs::path(CacheFolder) / (WalletName + ".enc")).string(); }

void TFormWallet::UniBCreateWalletClick() {
  if (CindermintUserID <= 0) {
    showMessage("Please log in or register before creating a wallet.");
    return;
  }
  if (!WordsLoaded) {
    showMessage("Please choose a word count and generate your key words first.");
    return;
  }
  const std::string name = trimmed(UniEWordFileName.text());
  if (!plainFileName(name)) {
    showMessage("The wallet name must be a plain file name of at most 50 characters: no / \\ : * ? \" < > |, "
                "control characters or leading dot.");
    return;
  }
  std::array<std::vector<std::string>, 3> groups;
  std::string text;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 12; ++r) {
      // Words are read back from the grid, not from WordsArray, so any edits made in the grid
      // count.
      const std::string word = WordOfCell(UniSGKeys.cell(c, r));
      const std::string where = "Key word " + std::to_string(r + 1) + " of Key Group " + std::to_string(c + 1);
      // Rows 10 to 12 keep the blank of their longer prefix.
      const std::string bare = r >= 9 && !word.empty() && word[0] == ' ' ? word.substr(1) : word;
      // The checks use the bare word. The stored word keeps its leading blank, so the keys and the
      // saved text match what the grid showed.
      if (trimmed(bare).empty()) return showMessage(where + " is empty.");
      // Commas are refused because the saved text joins the words with them.
      if (word.find(',') != std::string::npos) return showMessage(where + " must not contain a comma.");
      // This cap counts UTF-16 units, so a character outside the basic plane counts twice.
      if (finance::Utf16Units(bare).size() > kMaxWordUnits)
        return showMessage(where + " is longer than 20 characters.");
      groups[static_cast<size_t>(c)].push_back(word);
      // The text ends with a trailing comma: "apple,pear,...,".
      text += word + ",";
    }
  }
  Key1 = GroupKey(groups[0]);
  Key2 = GroupKey(groups[1]);
  Key3 = GroupKey(groups[2]);
  // The HyperKey adds the three group keys in order. Over 200 characters, nothing is stored.
  HyperKey = finance::WalletAddBinaryStrings(finance::WalletAddBinaryStrings(Key1, Key2), Key3);
  if (HyperKey.size() > kMaxHyperKey) return showMessage("The key words are too long for a HyperKey.");
  fullstring = text;

  // The wallet row, its HyperKey, its key row and its key file: all of them or none.
  auto& conn = UniMainModule().uniconn;
  const auto& rec = UniMainModule().UserRecord;
  // The old name is kept so WalletName can be restored on any failure.
  const std::string oldName = WalletName;
  WalletName = name;
  const fs::path path = KeyFilePath();
  // An existing file is moved aside rather than overwritten, so a failure can put it back.
  const fs::path backup = path.string() + ".previous";
  bool movedOld = false;
  int newWallet = 0;
  try {
    data::Transaction tx(conn);
    auto& sp = UniSPCreateWallet;
    sp.paramByName("Wallet_name").setAsString(name);
    // The creator is the session's employee id when set, otherwise the token user.
    sp.paramByName("Created_by").setAsInteger(rec.RespID > 0 ? rec.RespID : CindermintUserID);
    sp.paramByName("Last_opened").setAsString(web::nowIso());
    sp.paramByName("hyperkey").setAsString(HyperKey);
    sp.paramByName("company_id").setAsInteger(TokenCompanyID);
    sp.paramByName("cindermint_user_id").setAsInteger(CindermintUserID);
    sp.paramByName("errorstr").setAsString("");
    sp.paramByName("walletid").setAsInteger(0);
    sp.execProc();
    // Any answer other than "Success" returns before the commit. The detail goes to the server log
    // and the user sees only the general text.
    if (sp.paramByName("errorstr").asString() != "Success") {
      WalletName = oldName;
      std::cerr << "wallet: not created: " << sp.paramByName("errorstr").asString() << "\n";
      showMessage(kWentWrong);
      return;
    }
    newWallet = sp.paramByName("walletid").asInteger();
    // Sealing yields the file bytes plus the key and IV text, which StoreWalletKey writes under
    // the new wallet id.
    const finance::SealedKeyFile sealed = finance::SealKeyFile(fullstring);
    finance::StoreWalletKey(conn, newWallet, sealed.keyText, sealed.ivText);
    // A path with no folder part creates the working folder's path instead.
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    if (fs::exists(path)) {
      fs::rename(path, backup);
      movedOld = true;
    }
    finance::WriteFileAtomically(path, sealed.fileBytes);
    // The commit comes last, after the file is in place, so a failed write still reaches the catch
    // before anything is committed.
    tx.commit();
  } catch (const std::exception& e) {
    std::error_code ec;
    // Errors while restoring are held in error_code, so the message shows the original failure.
    if (movedOld) fs::rename(backup, path, ec);
    else fs::remove(path, ec);
    WalletName = oldName;
    showMessage(std::string(kWentWrong) + " (" + e.what() + ")");
    return;
  }
  // The previous file is discarded only after the commit.
  if (movedOld) {
    std::error_code ec;
    fs::remove(backup, ec);
  }
  WalletID = newWallet;
  UniMainModule().UpdateWalletID(WalletID);
  showMessage("Wallet Created Successfully");
  UniBDownload.setEnabled(true);
  // The memo shows the comma-joined words in plain text.
  UniMemo1.setText(fullstring);
  UniTSKeyFile.setTabVisible(true);
  UniTSKeyFile.setEnabled(true);
  showMessage("If you have already downloaded an encrypted keyword file you must delete this before downloading again!");
  UniEEncrypted.setText(name + ".enc");
  UniEWordFileName.setText(name);
  UniEWordFileName.setReadOnly(true);
  UniBCreateWallet.setCaption("Regenerate Keywords");
}

void TFormWallet::UniBDownloadClick() { showMessage("A Screenshot of your keywords has been sent to you"); }

// A picture of the page sent back by a script: only a PNG under the size cap is kept, under a
// name the server chooses.
void TFormWallet::UniBDownloadAjax(const std::string& name, const std::map<std::string, std::string>& params) {
  if (name != "getData") return;
  static const std::string prefix = "data:image/png;base64,";
  auto it = params.find("base64Data");
  try {
    if (it == params.end() || it->second.compare(0, prefix.size(), prefix) != 0)
      throw std::runtime_error("not a PNG picture");
    // The length is checked before decoding, so oversized text is never decoded.
    if (it->second.size() - prefix.size() > kMaxScreenPicture / 3 * 4 + 4) throw std::runtime_error("the picture is too large");
    const std::string png = finance::Base64Decode(std::string_view(it->second).substr(prefix.size()));
    // The decoded data must begin with the eight-byte PNG signature.
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) throw std::runtime_error("not a PNG picture");
    fs::path file;
    // The server module picks both the file and its URL; nothing sent by the browser names the
    // file.
    const std::string url = web::serverModule().newCacheFileUrl("png", &file);
    finance::WriteFileAtomically(file, png);
    UniImage1.setUrl(url);
  } catch (const std::exception& e) {
    showMessage(std::string("The screen picture was not saved: ") + e.what());
  }
}

void TFormWallet::OpenKeyFilePage() {
  // The page receives the encrypted file's name as its fn parameter.
  session().openWindow(web::keyFileUrl("rcenc.asp", {{"fn", UniEEncrypted.text()}}));
}
