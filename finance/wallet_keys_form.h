// Authenticate User: the owner of a wallet proves holding its key words. The owner uploads the
// wallet's key file; the form decrypts it with the key stored for the wallet and shows the 36
// words in three columns; the owner ticks two columns and the form checks that the HyperKey minus
// the two chosen group keys is the key of the third group. The result and a log of the numbers go
// to the wallet form's "KeyFile" memo; nothing is stored.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"

class TUniFKeys : public web::Form {
 public:
  explicit TUniFKeys(web::Session& s);

  std::string EncryptedFileName;   // the last uploaded file's name
  std::string UploadedBytes;       // its content, decrypted as uploaded

  data::Query UniQGetKeys, UniQGetHyperKey;

  web::Panel& UniPIntro = make<web::Panel>("UniPIntro");
  web::Label& UniLabel1 = make<web::Label>(UniPIntro, "UniLabel1", "As you have agreed to sell if a full price offer is");
  web::Label& UniLabel2 = make<web::Label>(UniPIntro, "UniLabel2", "offered you need to enter the exact words for 2");
  web::Label& UniLabel3 = make<web::Label>(UniPIntro, "UniLabel3", "of your 3 keys. This will allow the transaction");
  web::Label& UniLabel4 = make<web::Label>(UniPIntro, "UniLabel4", "to proceed without further authentication.");
  web::Panel& UniPButtons = make<web::Panel>("UniPButtons");
  web::Button& UniBDecrypt = make<web::Button>(UniPButtons, "UniBDecrypt", "Select Encrypted Keyfile");
  web::Upload& UniFileUpload = make<web::Upload>(UniPButtons, "UniFileUpload", "Upload");
  web::Button& UniBDecryptFile = make<web::Button>(UniPButtons, "UniBDecryptFile", "Decrypt File");
  web::Button& UniBPostCoin = make<web::Button>(UniPButtons, "UniBPostCoin", "Post Cindermint");
  web::Button& UniBInstructions = make<web::Button>(UniPButtons, "UniBInstructions", "Instructions");
  web::Panel& UniPColumns = make<web::Panel>("UniPColumns");
  web::CheckBox& UniCBCol1 = make<web::CheckBox>(UniPColumns, "UniCBCol1", "Column 1");
  web::CheckBox& UniCBCol2 = make<web::CheckBox>(UniPColumns, "UniCBCol2", "Column 2");
  web::CheckBox& UniCBCol3 = make<web::CheckBox>(UniPColumns, "UniCBCol3", "Column 3");
  web::StringGrid& UniSGKeys = make<web::StringGrid>("UniSGKeys", 3, 12);

  // Fills the grid from a key-file text: cut after the last comma, then one word per cell,
  // column by column; cells past the words stay empty.
  void SplitIntoCells(const std::string& text);
  // The group key of a column (1..3), as the wallet computes it, with one leading '0' removed.
  std::string GetKeyValue(int column) const;

  void UniFileUploadCompleted(const std::string& fileName, const std::string& bytes);
  void UniBDecryptFileClick();
  void UniBPostCoinClick();

 private:
  void ClearCells();
};

TUniFKeys& UniFKeys();
