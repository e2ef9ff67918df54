// The wallet's key file: the 36 key words encrypted under a fresh key and vector that are kept in
// the database against the wallet (table walletkey), written for the owner as one line of Base64.
//
// Files written now: UTF-8 byte-order mark, the mark "2:" (outside the Base64 alphabet, so it can
// never start an older file), then Base64 of AES-256-GCM ciphertext followed by its 16-byte tag;
// the text inside is UTF-8. A wrong key, another wallet's file or a changed byte fails the tag.
// Older files (no mark) hold AES-256-CBC without padding, whose last block was filled with bytes
// of the fill length (none when the text was a whole number of blocks), text in Windows-1252;
// they are still read, and a length off the block size is refused as damaged.
//
// Keys and vectors are stored as Base64 (44 and 24 characters), the same for both formats.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace data {
class Connection;
}

namespace finance {

// A key file that cannot be read; what() is the message for the user.
class KeyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kKeyFileMark = "2:";
inline constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

// Count bytes from the operating system's cryptographic generator; raises std::runtime_error
// when it cannot deliver.
std::string GenerateRandomBytes(size_t count);
// A uniform draw from 1..n (n >= 1) by rejection sampling over bytes from `nextByte`.
unsigned RandomIndex(unsigned n, const std::function<unsigned char()>& nextByte);
unsigned RandomIndex(unsigned n);

std::string Base64Encode(std::string_view bytes);
// Strict standard Base64 (padding required, no blanks); raises KeyFileError otherwise.
std::string Base64Decode(std::string_view text);

// Windows-1252 bytes as UTF-8 (the text of older key files).
std::string Cp1252ToUtf8(std::string_view bytes);

struct SealedKeyFile {
  std::string fileBytes;   // the whole file, byte-order mark included
  std::string keyText;     // Base64, 44 characters
  std::string ivText;      // Base64, 24 characters
};

// Encrypts `plain` (UTF-8) into a new-format key file under a fresh key and vector.
SealedKeyFile SealKeyFile(std::string_view plain);
// Old-format file content (as earlier versions wrote it) under the given key and vector; kept
// for tests and for tools that must produce files an older reader accepts.
std::string SealLegacyKeyFile(std::string_view plainCp1252, std::string_view key, std::string_view iv);

// The plain text (UTF-8) of a key file's bytes; raises KeyFileError with a clear message.
std::string OpenKeyFile(std::string_view fileBytes, std::string_view keyText, std::string_view ivText);

// Stores the key and vector of a wallet through UNIGUI_add_WalletKey (one row per wallet).
void StoreWalletKey(data::Connection& conn, int walletId, const std::string& keyText, const std::string& ivText);

// Writes `bytes` to `path` through a temporary file in the same folder, so a reader never sees
// half a file; raises std::runtime_error when it cannot.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Encrypts `data` to `fileName` and stores the key for `walletId`, both or neither. False after
// any failure.
bool GetEncryptedFile(data::Connection& conn, int walletId, std::string_view data, const std::filesystem::path& fileName);
// The plain text of a key file, or "" after any failure.
std::string GetDecryptedString(const std::filesystem::path& fileName, std::string_view keyText, std::string_view ivText);

}  // namespace finance
