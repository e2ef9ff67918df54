// Cindermint Wallet: identifies a token user (an employee matched to the token user registered for
// them or their company, a token user's own login, or a new registration), then lets the user draw
// 36 key words in three groups and create the wallet: the groups' key numbers are summed into the
// HyperKey stored with the wallet, and the words go into an encrypted key file for the owner.
//
// Ownership: a wallet belongs to a token user and that user's company. Every lookup names both,
// taken from the token user's row; the employee who creates it is only recorded.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"

class TFormWallet : public web::Form {
 public:
  explicit TFormWallet(web::Session& s);

  // ---- form state
  int respid = 0;             // employee id after an employee login, token user id after a token login
  int companyid = 0;          // the employee's company; 0 after a token login
  int locid = 0;
  int UserID = 0;             // token user read at a token login
  int CindermintUserID = 0;   // the token user the wallet belongs to (0: none identified yet)
  int TokenCompanyID = 0;     // that token user's company (0: no company)
  int WalletID = 0;
  int RespRights = 0;
  std::string CacheFolder, SourceFolder;   // the key-file folder
  std::string Key1, Key2, Key3, HyperKey, fullstring, WalletName, WordFile;
  std::vector<std::string> VirtualTableWords;   // the loaded word list, ID = index + 1
  bool WordsLoaded = false;
  std::array<std::array<std::string, 12>, 3> WordsArray;

  data::Query UniQRespperson, UniQRegistered, UniQWallet, UniQGetUserDetails, UniQACExists;
  data::StoredProc UniSPAddUser, UniSPCreateWallet;

  // ---- header
  web::Panel& UniPVtop = make<web::Panel>("UniPVtop");
  web::Image& UniImage2 = make<web::Image>(UniPVtop, "UniImage2");
  web::Label& UniLHeader = make<web::Label>(UniPVtop, "UniLHeader", "The Wallet - Your Secure Cindermint Vault");
  web::Label& UniLWelcome = make<web::Label>(UniPVtop, "UniLWelcome", "Welcome back ");
  web::Label& UniLListed = make<web::Label>(UniPVtop, "UniLListed", "Listed for Sale");
  web::Label& UniLNotForSale = make<web::Label>(UniPVtop, "UniLNotForSale", "Not for Sale");

  web::PageControl& UniPCWallet = make<web::PageControl>("UniPCWallet");
  web::TabSheet& UniTSLogin = make<web::TabSheet>(UniPCWallet, "UniTSLogin", "Create or Login to Account");
  web::TabSheet& UniTabSetup = make<web::TabSheet>(UniPCWallet, "UniTabSetup", "Configure Wallet");
  web::TabSheet& UniTSViewWallet = make<web::TabSheet>(UniPCWallet, "UniTSViewWallet", "View Wallet");
  web::TabSheet& UniTSKeyFile = make<web::TabSheet>(UniPCWallet, "UniTSKeyFile", "KeyFile");

  // ---- login page
  web::Panel& UniPChoice = make<web::Panel>(UniTSLogin, "UniPChoice");
  web::CheckBox& UniCBZORVUser = make<web::CheckBox>(UniPChoice, "UniCBZORVUser", "Login as a ZORV User");
  web::CheckBox& UniCheckBox2 = make<web::CheckBox>(UniPChoice, "UniCheckBox2", "Not a Company");
  web::CheckBox& UniCBCindermint = make<web::CheckBox>(UniPChoice, "UniCBCindermint", "Login or Edit my Registration");

  web::Panel& UniPLogin = make<web::Panel>(UniTSLogin, "UniPLogin", "Please Enter your ZORV Credentials");
  web::Edit& UniEUserName = make<web::Edit>(UniPLogin, "UniEUserName");
  web::Edit& UniEPassword = make<web::Edit>(UniPLogin, "UniEPassword");
  web::Button& UniBLogin = make<web::Button>(UniPLogin, "UniBLogin", "Login");
  web::Label& UniLBadLogin = make<web::Label>(UniPLogin, "UniLBadLogin", "Incorrect Login. Please try again!");

  web::Panel& UniPEditReg = make<web::Panel>(UniTSLogin, "UniPEditReg", "Please Enter your Cindermint Credentials");
  web::Edit& UniEEditUser = make<web::Edit>(UniPEditReg, "UniEEditUser");
  web::Edit& UniEEditPassword = make<web::Edit>(UniPEditReg, "UniEEditPassword");
  web::Button& UniBCoinLogin = make<web::Button>(UniPEditReg, "UniBCoinLogin", "Login");
  web::Label& UniLFailedLogin = make<web::Label>(UniPEditReg, "UniLFailedLogin", "Incorrect Login. Please try again!");

  web::Panel& UniPReg = make<web::Panel>(UniTSLogin, "UniPReg");
  web::ComboBox& UniCBSal = make<web::ComboBox>(UniPReg, "UniCBSal", std::vector<std::string>{"Mr.", "Mrs.", "Ms."});
  web::Edit& UniEFirst = make<web::Edit>(UniPReg, "UniEFirst");
  web::Edit& UniELast = make<web::Edit>(UniPReg, "UniELast");
  web::Edit& UniETitle = make<web::Edit>(UniPReg, "UniETitle");
  web::Edit& UniECompany = make<web::Edit>(UniPReg, "UniECompany");
  web::Edit& UniEAdd1 = make<web::Edit>(UniPReg, "UniEAdd1");
  web::Edit& UniEAdd2 = make<web::Edit>(UniPReg, "UniEAdd2");
  web::Edit& UniECity = make<web::Edit>(UniPReg, "UniECity");
  web::Edit& UniEState = make<web::Edit>(UniPReg, "UniEState");
  web::Edit& UniEZip = make<web::Edit>(UniPReg, "UniEZip");
  web::Edit& UniEMobile = make<web::Edit>(UniPReg, "UniEMobile");
  web::Edit& UniELand = make<web::Edit>(UniPReg, "UniELand");
  web::Edit& UniEEmail = make<web::Edit>(UniPReg, "UniEEmail");
  web::Edit& UniENewPassword = make<web::Edit>(UniPReg, "UniENewPassword");
  web::Edit& UniEConfirm = make<web::Edit>(UniPReg, "UniEConfirm");
  web::CheckBox& UniCBRemoveMask = make<web::CheckBox>(UniPReg, "UniCBRemoveMask", "Show Password");
  web::CheckBox& UniCBMatch = make<web::CheckBox>(UniPReg, "UniCBMatch", "Passwords Match");
  web::Button& UniBSubmit = make<web::Button>(UniPReg, "UniBSubmit", "Create Account");

  // ---- configure wallet page
  web::Panel& UniPanel1 = make<web::Panel>(UniTabSetup, "UniPanel1");
  web::Label& UniLStep1 = make<web::Label>(UniPanel1, "UniLStep1", "Step 1 -Generate Random Key Words");
  web::ComboBox& UniCBWordCount = make<web::ComboBox>(
      UniPanel1, "UniCBWordCount", std::vector<std::string>{"3000", "10,000", "370,000", "Max"});
  web::Label& UniLStep2 = make<web::Label>(UniPanel1, "UniLStep2", "Step 2 - Name your Wallet");
  web::Edit& UniEWordFileName = make<web::Edit>(UniPanel1, "UniEWordFileName");
  web::Button& UniBGenerate = make<web::Button>(UniPanel1, "UniBGenerate", "Generate");
  web::Button& UniBChangeWords = make<web::Button>(UniPanel1, "UniBChangeWords", "Change Words");
  web::Button& UniBCreateWallet = make<web::Button>(UniPanel1, "UniBCreateWallet", "I'm done - Create Wallet");
  web::Button& UniBDownload = make<web::Button>(UniPanel1, "UniBDownload", "Send me a Screen Image");
  web::Button& UniBInstructions = make<web::Button>(UniPanel1, "UniBInstructions", "Show Instructions");
  web::Edit& UniEEncrypted = make<web::Edit>(UniPanel1, "UniEEncrypted");
  web::Button& unifile = make<web::Button>(UniPanel1, "unifile", "Download");
  web::StringGrid& UniSGKeys = make<web::StringGrid>(UniTabSetup, "UniSGKeys", 3, 12);
  web::Image& UniImage1 = make<web::Image>(UniTabSetup, "UniImage1");

  // ---- key file page
  web::Memo& UniMemo1 = make<web::Memo>(UniTSKeyFile, "UniMemo1");

  // ---- the pieces of the key words, public for the Authenticate User form and tests
  // The word of a key cell: de-quoted, from its fourth character on (rows 10-12 keep a blank).
  static std::string WordOfCell(const std::string& cellText);
  // Enclosing single quotes removed and doubled ones halved; other texts as they are.
  static std::string DeQuote(const std::string& text);
  // Group key: the words' bit strings summed with the wallet's add, the word's bits first.
  static std::string GroupKey(const std::vector<std::string>& words);
  std::string PickRandomWord();
  void GenerateNewWords();
  bool GenerateDB();   // loads the word list; false (with a message) when it cannot

  void UniBLoginClick();
  void UniBCoinLoginClick();
  void UniBSubmitClick();
  void UniBCreateWalletClick();

 private:
  void buildLayout();
  void UniFormCreate();
  void UniFormBeforeShow();
  void LoginChoiceChange(web::CheckBox& box, web::Panel& panel, web::Panel& otherPanel, web::CheckBox& otherBox);
  void UniCBZORVUserChange();
  void UniCBCindermintChange();
  void PasswordsChange();
  void RemoveMaskChange();
  void CopyDetails(data::Dataset& q, const char* companyField);
  void AddZORVUserDetails();
  void AddUserUserDetails();
  void ShowWalletPages(bool keyFile);
  void FailedState();
  void LookUpWallet();
  void NameProposal();
  void UniCBWordCountCloseUp();
  void UniBDownloadClick();
  void UniBDownloadAjax(const std::string& name, const std::map<std::string, std::string>& params);
  void OpenKeyFilePage();
  // The fields whose texts go to the registration procedure, with their limits.
  bool RegistrationFitsLimits();
  std::string KeyFilePath() const;
};

TFormWallet& FormWallet();
