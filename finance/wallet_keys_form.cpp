/*
 * Lets a wallet owner prove they hold the wallet's key words. An uploaded encrypted key file is
 * kept in memory, then decrypted on request with the key and IV stored for the wallet, checked for
 * 36 comma-terminated words and spread over a 3×12 grid. Posting takes the group keys of the two
 * ticked columns, adds them as binary strings, subtracts the sum from the wallet's HyperKey and
 * compares the result with the third column's group key. Each step is written to the wallet form's
 * memo. Both buttons need the wallet form still open in the session for its WalletID and memo, and
 * decryption needs an accepted upload first.
 */
#include "finance/wallet_keys_form.h"

#include <algorithm>
#include <filesystem>

#include "finance/binary_calcs.h"
#include "finance/encryption_utils.h"
#include "finance/wallet_form.h"
#include "session/main_module.h"

namespace {

// Upload cap of 64 × 1024 = 65536 bytes; a larger upload is refused before anything is stored.
constexpr size_t kMaxKeyFile = 64 * 1024;
// Words a key file must hold: the 3 grid columns of 12 rows each.
constexpr int kWords = 36;

// A key-file text holds exactly 36 words, each followed by a comma.
bool holdsTheKeyWords(const std::string& text) {
  // An empty text, or one whose last character is not a comma, fails at once; otherwise the comma
  // count must be exactly 36, so "a,b," gives 2 and fails.
  if (text.empty() || text.back() != ',') return false;
  return std::count(text.begin(), text.end(), ',') == kWords;
}

// Removes at most one '0' from the front: "007" becomes "07", "7" stays "7" and an empty string
// stays empty.
std::string dropOneLeadingZero(std::string s) {
  if (!s.empty() && s[0] == '0') s.erase(0, 1);
  return s;
}

}  // namespace

// Returns this session's instance of the form through web::formOf.
TUniFKeys& UniFKeys() { return web::formOf<TUniFKeys>(); }

// Both queries use the main module's connection; their SQL is set once here, and their parameters
// are filled on each use.
TUniFKeys::TUniFKeys(web::Session& s)
    : Form(s, "TUniFKeys"), UniQGetKeys(&UniMainModule().uniconn), UniQGetHyperKey(&UniMainModule().uniconn) {
  setCaption("Authenticate User");
  setLayout(web::Layout::Column);
  UniQGetKeys.setSql("Select * from Walletkey where Wallet_id = :walletID");
  UniQGetHyperKey.setSql("Select Hyperkey, wallet_id from wallet where wallet_id = :Walletid");

  for (web::Label* l : {&UniLabel1, &UniLabel2, &UniLabel3, &UniLabel4}) l->setFontColor(web::colors::Blue);
  UniPButtons.setLayout(web::Layout::Flow);
  UniPColumns.setLayout(web::Layout::Flow);
  // The upload control appears only after "Select Encrypted Keyfile" is clicked, and "Decrypt
  // File" stays disabled until an upload passes the checks in UniFileUploadCompleted.
  UniFileUpload.accept = ".enc";
  UniFileUpload.setVisible(false);
  UniBDecryptFile.setEnabled(false);
  // No fixed rows, so all 12 rows of each column hold key words.
  UniSGKeys.fixedRows = 0;
  UniSGKeys.setHeader("Select any TWO columns to Authenticate your Listing");
  UniSGKeys.setColumnTitle(0, "Key Group 1", web::rgb(255, 255, 0));
  UniSGKeys.setColumnTitle(1, "Key Group 2", web::rgb(255, 165, 0));
  UniSGKeys.setColumnTitle(2, "Key Group 3", web::rgb(0, 255, 255));

  UniBDecrypt.onClick = [this] { UniFileUpload.setVisible(true); };
  // The third upload argument is not used; only the name and content are passed on.
  UniFileUpload.onCompleted = [this](const std::string& n, const std::string& b, const std::string&) {
    UniFileUploadCompleted(n, b);
  };
  UniBDecryptFile.onClick = [this] { UniBDecryptFileClick(); };
  UniBPostCoin.onClick = [this] { UniBPostCoinClick(); };
}

void TUniFKeys::UniFileUploadCompleted(const std::string& fileName, const std::string& bytes) {
  // A refused upload returns before any member changes, so an earlier accepted file and the
  // enabled decrypt button stay as they were.
  if (bytes.size() > kMaxKeyFile) {
    showMessage("The file is larger than 64 KB: it is no wallet key file.");
    return;
  }
  if (bytes.empty()) {
    showMessage("No key file was uploaded.");
    return;
  }
  // Only the name's last part is kept, for display; the bytes are decrypted as uploaded.
  EncryptedFileName = std::filesystem::path(fileName).filename().string();
  UploadedBytes = bytes;
  UniBDecryptFile.setEnabled(true);
}

// Empties all 36 cells, 3 columns by 12 rows.
void TUniFKeys::ClearCells() {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 12; ++r) UniSGKeys.setCell(c, r, "");
}

void TUniFKeys::SplitIntoCells(const std::string& text) {
  std::string rest = text;
  // Text after the last comma is dropped and one comma is put back, so every word ends in a comma:
  // "a,b,c" becomes "a,b," and a text with no comma becomes ",", which gives one empty first cell.
  const size_t last = rest.rfind(',');
  rest = (last == std::string::npos ? std::string() : rest.substr(0, last)) + ",";
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 12; ++r) {
      // Each pass takes the text before the next comma, column by column, so words 1–12 fill
      // column 0 and words 13–24 fill column 1. When the words run out, the remaining cells are
      // set empty, and words past 36 are ignored.
      const size_t comma = rest.find(',');
      if (comma == std::string::npos) {
        UniSGKeys.setCell(c, r, "");
        continue;
      }
      UniSGKeys.setCell(c, r, rest.substr(0, comma));
      rest.erase(0, comma + 1);
    }
  }
}

void TUniFKeys::UniBDecryptFileClick() {
  TFormWallet* wallet = session().existingForm<TFormWallet>();
  // The cells are cleared before any check, so a failed attempt never leaves words from an earlier
  // file in the grid.
  ClearCells();
  if (!wallet) {
    showMessage("The wallet form was closed: open your wallet again.");
    return;
  }
  if (UploadedBytes.empty()) {
    showMessage("Please select your encrypted key file first.");
    return;
  }
  UniQGetKeys.close();
  UniQGetKeys.paramByName("walletID").setAsInteger(wallet->WalletID);
  UniQGetKeys.open();
  std::string keyText, ivText;
  // Key and IV are read only when exactly one key row matches the wallet; with none or several,
  // both stay empty.
  if (UniQGetKeys.recordCount() == 1) {
    keyText = UniQGetKeys.field("Keyval").asString();
    ivText = UniQGetKeys.field("IV").asString();
  }
  UniQGetKeys.close();
  std::string text;
  // A KeyFileError is shown as its message, and the grid stays empty.
  try {
    text = finance::OpenKeyFile(UploadedBytes, keyText, ivText);
  } catch (const finance::KeyFileError& e) {
    showMessage(e.what());
    return;
  }
  if (!holdsTheKeyWords(text)) {
    showMessage("The key file does not hold the 36 key words of a wallet.");
    return;
  }
  SplitIntoCells(text);
}

// column is 1-based and maps to grid column column-1. Its 12 words are de-quoted and passed to the
// wallet's GroupKey, and then one leading zero is dropped.
std::string TUniFKeys::GetKeyValue(int column) const {
  std::vector<std::string> words;
  // The cells hold the words themselves, without the row prefix of the wallet's grid.
  for (int r = 0; r < 12; ++r) words.push_back(TFormWallet::DeQuote(UniSGKeys.cell(column - 1, r)));
  return dropOneLeadingZero(TFormWallet::GroupKey(words));
}

void TUniFKeys::UniBPostCoinClick() {
  TFormWallet* wallet = session().existingForm<TFormWallet>();
  if (!wallet) {
    showMessage("The wallet form was closed: open your wallet again.");
    return;
  }
  const bool c1 = UniCBCol1.checked(), c2 = UniCBCol2.checked(), c3 = UniCBCol3.checked();
  // Exactly two ticks are accepted; one or three are refused before anything is logged.
  if (int(c1) + int(c2) + int(c3) != 2) {
    showMessage("You may select any 2 Keysets only");
    return;
  }
  web::Memo& log = wallet->UniMemo1;
  auto write = [&log](const std::string& heading, const std::string& value) {
    log.addLine(heading);
    log.addLine(value);
  };
  // a takes the first ticked column and b the second: ticks 1+2 give a=col 1, b=col 2; 1+3 give
  // col 1 and col 3; 2+3 give col 2 and col 3.
  std::string a, b;
  if (c1) {
    a = GetKeyValue(1);
    write("First selected column Key Value is Col 1", a);
  }
  if (c2 && !c1) {
    a = GetKeyValue(2);
    write("First selected column Key Value is Col 2", a);
  }
  if (c2 && c1) {
    b = GetKeyValue(2);
    write("Second selected column Key Value is Col 2", b);
  }
  if (c3) {
    b = GetKeyValue(3);
    write("Second selected column Key Value is Col 3", b);
  }
  try {
    const std::string sum = finance::AddBinaryStrings(a, b);
    write("Sum of selected Key Values", sum);
    UniQGetHyperKey.close();
    UniQGetHyperKey.paramByName("Walletid").setAsInteger(wallet->WalletID);
    UniQGetHyperKey.open();
    // With no wallet row, the HyperKey is taken as an empty string.
    const std::string hyper = UniQGetHyperKey.isEmpty() ? std::string() : UniQGetHyperKey.field("Hyperkey").asString();
    UniQGetHyperKey.close();
    write("Hyperkey", hyper);
    const std::string missing = finance::SubtractBinaryStrings(hyper, sum);
    write("Missing Key Value deducting from Hyperkey", missing);
    std::string m;
    // Exactly one box is unticked here, so exactly one of these lines sets m, to the remaining
    // column's group key.
    if (!c1) m = GetKeyValue(1);
    if (!c2) m = GetKeyValue(2);
    if (!c3) m = GetKeyValue(3);
    // GetKeyValue has already dropped one leading zero, so m loses up to two in all.
    m = dropOneLeadingZero(m);
    write("Missing Key Value Calculated from Keys", m);
    // Compared as numbers: leading zeros say nothing about the words.
    if (m.empty() || finance::TrimLeadingZeros(missing) != finance::TrimLeadingZeros(m)) {
      log.addLine("Both missing key Calculations DO NOT match");
      showMessage("Validation against Hyperkey FAILED");
      return;
    }
  } catch (const finance::BinaryCalcError& e) {
    log.addLine(e.what());
    showMessage("Validation against Hyperkey FAILED");
    return;
  }
  log.addLine("Both missing key Calculations match");
  showMessage("Selected Keys Verified against Hyperkey");
}
