// The key file: new files (AES-256-GCM) round trip and refuse anything changed or foreign; older
// files (AES-256-CBC made by the openssl command line, see legacy/make_legacy.sh) still open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>
#include <sstream>

#include "finance/encryption_utils.h"

namespace {

using namespace finance;
namespace fs = std::filesystem;

const fs::path kLegacy = fs::path(__FILE__).parent_path() / "legacy";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string words36() {
  std::string t;
  for (int i = 1; i <= 36; ++i) t += (i >= 10 && i % 12 >= 10 ? " word" : "word") + std::to_string(i) + ",";
  return t;
}

TEST(KeyFile, NewFilesRoundTripWithTheStoredFormOfKeyAndVector) {
  const std::string texts[] = {"", "a", std::string(15, 'x'), std::string(16, 'y'), std::string(17, 'z'),
                               std::string(32, 'q'), words36(), "caf\xC3\xA9,\xE2\x82\xAC,\xF0\x9F\x98\x80,"};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.size());
    const SealedKeyFile f = SealKeyFile(t);
    EXPECT_EQ(f.keyText.size(), 44u);
    EXPECT_EQ(f.ivText.size(), 24u);
    EXPECT_EQ(f.keyText.back(), '=');
    EXPECT_EQ(f.ivText.back(), '=');
    ASSERT_EQ(f.fileBytes.substr(0, 5), std::string(kUtf8Bom) + kKeyFileMark);
    EXPECT_EQ(f.fileBytes.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(OpenKeyFile(f.fileBytes, f.keyText, f.ivText), t);
  }
  // Fresh key and vector each time.
  EXPECT_NE(SealKeyFile("same").keyText, SealKeyFile("same").keyText);
}

TEST(KeyFile, ChangedForeignOrDamagedFilesAreRefusedWithAClearMessage) {
  const SealedKeyFile mine = SealKeyFile(words36()), other = SealKeyFile(words36());
  std::string flipped = mine.fileBytes;
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  const std::string cut = mine.fileBytes.substr(0, mine.fileBytes.size() - 8);
  const std::map<std::string, std::pair<std::string, std::string>> cases = {
      {"another wallet's key", {other.fileBytes, "The key file is damaged or belongs to another wallet."}},
      {"a flipped byte", {flipped, "The key file is damaged or belongs to another wallet."}},
      {"a cut file", {cut, "The key file is damaged or belongs to another wallet."}},
      {"a file cut inside a Base64 group", {cut.substr(0, cut.size() - 1), "The key file is not a wallet key file."}},
      {"not Base64", {std::string(kUtf8Bom) + "2:@@@@", "The key file is not a wallet key file."}},
      {"a spreadsheet", {"PK\x03\x04 binary", "The key file is not a wallet key file."}},
      {"an old file cut to a partial block", {std::string(kUtf8Bom) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "The key file is damaged."}},
  };
  for (const auto& [what, c] : cases) {
    SCOPED_TRACE(what);
    try {
      OpenKeyFile(c.first, mine.keyText, mine.ivText);
      ADD_FAILURE() << "opened";
    } catch (const KeyFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.second);
    }
  }
  EXPECT_THROW(OpenKeyFile(mine.fileBytes, "", ""), KeyFileError);                       // no key row
  try {
    OpenKeyFile(mine.fileBytes, "AAAA", mine.ivText);
    ADD_FAILURE();
  } catch (const KeyFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid key size: 3, expected 32");
  }
}

TEST(KeyFile, OlderFilesStillOpen) {
  const std::string key = readFile(kLegacy / "key.txt"), iv = readFile(kLegacy / "iv.txt");
  struct Case {
    const char* name;
    std::string expect;
  };
  const Case cases[] = {
      {"l17", "seventeen bytes!!"},
      {"l32comma", "thirty-one bytes of words, here,"},
      // A whole-block text ending in a byte of 1..16 loses that many bytes, as older readers did.
      {"l32lf", std::string("thirty-one bytes of words, here\n").substr(0, 32 - 10)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = readFile(kLegacy / (std::string(c.name) + ".enc"));
    EXPECT_EQ(OpenKeyFile(file, key, iv), c.expect);
    // The program's own older-format writer makes the same bytes as the command line.
    EXPECT_EQ(SealLegacyKeyFile(readFile(kLegacy / (std::string(c.name) + ".plain")), Base64Decode(key),
                                Base64Decode(iv)),
              file);
  }
  // Windows-1252 text of an older file arrives as UTF-8.
  const std::string old = SealLegacyKeyFile("caf\xE9,\x80,", Base64Decode(key), Base64Decode(iv));
  EXPECT_EQ(OpenKeyFile(old, key, iv), "caf\xC3\xA9,\xE2\x82\xAC,");
}

TEST(KeyFile, FilesAreWrittenWholeAndReadBack) {
  const fs::path dir = fs::temp_directory_path() / ("zorv-keyfile-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const SealedKeyFile f = SealKeyFile(words36());
  WriteFileAtomically(dir / "w.enc", f.fileBytes);
  EXPECT_EQ(readFile(dir / "w.enc"), f.fileBytes);
  EXPECT_FALSE(fs::exists(dir / "w.enc.tmp"));
  EXPECT_EQ(GetDecryptedString(dir / "w.enc", f.keyText, f.ivText), words36());
  EXPECT_EQ(GetDecryptedString(dir / "missing.enc", f.keyText, f.ivText), "");
  EXPECT_THROW(WriteFileAtomically(dir / "no-such-folder" / "w.enc", "x"), std::runtime_error);
  fs::remove_all(dir);
}

TEST(KeyWords, DrawsAreUniformByRejectionAndReachTheLastWord) {
  // Scripted bytes: for n = 3000 two bytes are drawn; 65535 and 65534 lie above the largest
  // multiple of 3000 (63000) and are skipped.
  std::vector<unsigned char> bytes = {0xFF, 0xFF, 0xFF, 0xFE, 0x0B, 0xB7};   // 65535, 65534, 2999
  size_t at = 0;
  auto next = [&] { return bytes.at(at++); };
  EXPECT_EQ(RandomIndex(3000, next), 3000u);
  EXPECT_EQ(at, 6u);
  bytes = {0x00, 0x00};
  at = 0;
  EXPECT_EQ(RandomIndex(3000, next), 1u);
  // One byte for small lists: 255 is rejected for n = 3 (255 = 3 * 85 is the limit).
  bytes = {255, 4};
  at = 0;
  EXPECT_EQ(RandomIndex(3, next), 2u);
  EXPECT_EQ(RandomIndex(1, next), 1u);
  // Every word of a small list comes up.
  std::set<unsigned> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(RandomIndex(7));
  EXPECT_EQ(seen, (std::set<unsigned>{1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
