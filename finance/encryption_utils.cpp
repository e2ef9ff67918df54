/*
 * Seals and opens wallet key files with OpenSSL and keeps their keys in the database. SealKeyFile
 * draws a fresh 32-byte key and 16-byte vector, encrypts with AES-256-GCM in gcm(), and returns
 * the file bytes with both values as Base64. GetEncryptedFile then stores the key through
 * StoreWalletKey and writes the file with WriteFileAtomically, both inside one transaction.
 * OpenKeyFile strips the byte-order mark and trailing line ends and checks key and vector in
 * keyAndIv. It then takes the GCM path when the mark is present, and otherwise the older CBC path,
 * which removes the fill and converts Windows-1252 text. GetEncryptedFile and GetDecryptedString
 * turn any exception into false or an empty string.
 */
#include "finance/encryption_utils.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/data/connection.h"
#include "platform/data/dataset.h"

namespace finance {

namespace fs = std::filesystem;

namespace {

// AES-256 needs a 32-byte key. The vector, the GCM tag and the CBC block are all 16 bytes, so
// kIvBytes and kBlock are two names for the same size.
constexpr size_t kKeyBytes = 32, kIvBytes = 16, kTagBytes = 16, kBlock = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Each cipher call gets its own context, which the unique_ptr's deleter frees on every exit,
// throws included.
CipherCtx newCtx() {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error("The cipher could not be set up.");
  return ctx;
}

// OpenSSL takes unsigned char pointers; these only reinterpret a string's bytes. The non-const
// form is for writing into a buffer that is already sized.
const unsigned char* u(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* u(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Key and vector from their stored Base64 texts, with their sizes checked.
std::pair<std::string, std::string> keyAndIv(std::string_view keyText, std::string_view ivText) {
  // Only both texts empty is reported as no key. A single empty text decodes to zero bytes and
  // fails the size check below instead.
  if (keyText.empty() && ivText.empty()) throw KeyFileError("No key is stored for this wallet.");
  std::string key = Base64Decode(keyText), iv = Base64Decode(ivText);
  if (key.size() != kKeyBytes)
    throw KeyFileError("Invalid key size: " + std::to_string(key.size()) + ", expected 32");
  if (iv.size() != kIvBytes) throw KeyFileError("Invalid IV size: " + std::to_string(iv.size()) + ", expected 16");
  return {std::move(key), std::move(iv)};
}

// One routine serves both directions: encrypting fills *tag and decrypting reads it, so tag must
// not be null. GCM is a stream mode, so the output has exactly the input's size.
std::string gcm(bool encrypt, std::string_view in, const std::string& key, const std::string& iv, std::string* tag) {
  CipherCtx ctx = newCtx();
  int len = 0;
  std::string out(in.size(), '\0');
  // The vector length is set to 16 between the two init calls. GCM defaults to 12, and the length
  // must be known before the vector is loaded.
  bool ok = EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) == 1 &&
            EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, u(key), u(iv), encrypt ? 1 : 0) == 1;
  // The mark is authenticated too, so a file cannot be passed off as another format.
  ok = ok && EVP_CipherUpdate(ctx.get(), nullptr, &len, u(std::string_view(kKeyFileMark)), 2) == 1;
  // Empty input skips the update but still yields a tag over the mark, so an empty text seals and
  // opens like any other.
  ok = ok && (in.empty() || EVP_CipherUpdate(ctx.get(), u(out), &len, u(in), static_cast<int>(in.size())) == 1);
  if (!ok) throw std::runtime_error("The key file could not be encrypted.");
  // When decrypting, the expected tag must be set before the final call. That call then fails for
  // a wrong key, another wallet's vector or any changed byte.
  if (!encrypt && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag->data()) != 1)
    throw KeyFileError("The key file is damaged.");
  int fin = 0;
  // GCM writes no output at the end, so a null buffer is passed.
  if (EVP_CipherFinal_ex(ctx.get(), nullptr, &fin) != 1)
    throw KeyFileError("The key file is damaged or belongs to another wallet.");
  if (encrypt) {
    // The tag exists only after the final call, so it is read last.
    tag->assign(kTagBytes, '\0');
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag->data()) != 1)
      throw std::runtime_error("The key file could not be encrypted.");
  }
  return out;
}

// Padding is off, so the input must be a whole number of 16-byte blocks or the final call fails;
// callers add or strip fill themselves. The buffer has one spare block for what the final call may
// write.
std::string cbcNoPadding(bool encrypt, std::string_view in, const std::string& key, const std::string& iv) {
  CipherCtx ctx = newCtx();
  std::string out(in.size() + kBlock, '\0');
  int len = 0, fin = 0;
  bool ok = EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, u(key), u(iv), encrypt ? 1 : 0) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
            (in.empty() || EVP_CipherUpdate(ctx.get(), u(out), &len, u(in), static_cast<int>(in.size())) == 1) &&
            EVP_CipherFinal_ex(ctx.get(), u(out) + len, &fin) == 1;
  if (!ok) throw KeyFileError("The key file is damaged.");
  // The true length is the sum of what the update and final calls wrote.
  out.resize(static_cast<size_t>(len + fin));
  return out;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw KeyFileError("The key file could not be read.");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::string GenerateRandomBytes(size_t count) {
  std::string out(count, '\0');
  if (count > 0 && RAND_bytes(u(out), static_cast<int>(count)) != 1)
    throw std::runtime_error("The random generator failed.");
  return out;
}

unsigned RandomIndex(unsigned n, const std::function<unsigned char()>& nextByte) {
  // An n of 0 or 1 returns 1 without drawing a byte.
  if (n <= 1) return 1;
  // Draw just enough bytes for n values; a draw at or above the largest multiple of n is
  // rejected so every value keeps the same chance.
  int bytes = 1;
  while (bytes < 4 && (uint64_t{1} << (8 * bytes)) < n) ++bytes;
  // Example, n = 300: one byte gives 256 < 300, so two bytes are used, with range 65536 and limit
  // 65536 - 136 = 65400. Draws from 65400 to 65535 are discarded, so each result 1..300 comes from
  // exactly 218 draws.
  const uint64_t range = uint64_t{1} << (8 * bytes);
  const uint64_t limit = range - range % n;
  for (;;) {
    uint64_t v = 0;
    // Bytes are joined with the first one as the most significant.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | nextByte();
    if (v < limit) return static_cast<unsigned>(v % n) + 1;
  }
}

unsigned RandomIndex(unsigned n) {
  // Each byte costs its own call to the system generator.
  return RandomIndex(n, [] { return static_cast<unsigned char>(GenerateRandomBytes(1)[0]); });
}

std::string Base64Encode(std::string_view bytes) {
  // Four characters per started group of three bytes: a 32-byte key gives 44, a 16-byte vector 24.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(u(out), u(bytes), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) throw KeyFileError("The key file is not a wallet key file.");
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    // '=' is accepted only in the last two places, and in the second-to-last only when the last is
    // also '='. So "QUI=" and "QQ==" pass, but "Q=I=" does not.
    const bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
    if (!alpha && !pad) throw KeyFileError("The key file is not a wallet key file.");
  }
  std::string out(text.size() / 4 * 3, '\0');
  // EVP_DecodeBlock counts three bytes for every group, padding included, so the padding
  // characters are subtracted afterwards. "QUI=" decodes to 3, minus 1, giving 2 bytes.
  const int n = EVP_DecodeBlock(u(out), u(text), static_cast<int>(text.size()));
  if (n < 0) throw KeyFileError("The key file is not a wallet key file.");
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') ++pad;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  // 0x80..0x9F of Windows-1252; 0 marks the five unassigned codes (kept as U+FFFD).
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  for (unsigned char c : bytes) {
    // Bytes outside 0x80..0x9F keep their own value as the code point.
    char32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = high[c - 0x80] ? high[c - 0x80] : 0xFFFD;
    // Every code point here is below 0x10000, so three UTF-8 bytes always suffice. For example,
    // byte 0xE9 becomes 0xC3 0xA9.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

SealedKeyFile SealKeyFile(std::string_view plain) {
  // Key and vector are fresh each time, so sealing the same words twice gives different files and
  // different stored values.
  const std::string key = GenerateRandomBytes(kKeyBytes), iv = GenerateRandomBytes(kIvBytes);
  std::string tag;
  const std::string ct = gcm(true, plain, key, iv, &tag);
  // The tag follows the ciphertext inside one Base64 text. The mark sits outside it, right after
  // the byte-order mark.
  return {std::string(kUtf8Bom) + kKeyFileMark + Base64Encode(ct + tag), Base64Encode(key), Base64Encode(iv)};
}

std::string SealLegacyKeyFile(std::string_view plain, std::string_view key, std::string_view iv) {
  std::string buf(plain);
  // The fill is 0 to 15 bytes, each holding the fill length: 20 bytes of text get 12 bytes of
  // value 12, and 32 bytes get none.
  const size_t fill = (kBlock - buf.size() % kBlock) % kBlock;
  buf.append(fill, static_cast<char>(fill));
  return std::string(kUtf8Bom) + Base64Encode(cbcNoPadding(true, buf, std::string(key), std::string(iv)));
}

std::string OpenKeyFile(std::string_view fileBytes, std::string_view keyText, std::string_view ivText) {
  std::string_view body = fileBytes;
  if (body.substr(0, 3) == kUtf8Bom) body.remove_prefix(3);
  // A file saved again by an editor may have gained a line end.
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  // Key and vector are checked before the body, so a missing or wrong-sized key is reported before
  // any format question.
  const auto [key, iv] = keyAndIv(keyText, ivText);
  if (body.substr(0, 2) == kKeyFileMark) {
    std::string sealed = Base64Decode(body.substr(2));
    // Anything shorter than a tag cannot be a sealed file. An empty ciphertext followed by a tag
    // is allowed.
    if (sealed.size() < kTagBytes) throw KeyFileError("The key file is damaged.");
    std::string tag = sealed.substr(sealed.size() - kTagBytes);
    sealed.resize(sealed.size() - kTagBytes);
    return gcm(false, sealed, key, iv, &tag);
  }
  const std::string ct = Base64Decode(body);
  if (ct.size() % kBlock != 0) throw KeyFileError("The key file is damaged.");
  std::string plain = cbcNoPadding(false, ct, key, iv);
  if (!plain.empty()) {
    const unsigned n = static_cast<unsigned char>(plain.back());
    // The last byte is taken as the fill count when it is 1 to 16 and no larger than the text.
    // Thirty-two bytes ending in value 12 give back 20.
    if (n >= 1 && n <= kBlock && n <= plain.size()) plain.resize(plain.size() - n);
  }
  return Cp1252ToUtf8(plain);
}

void StoreWalletKey(data::Connection& conn, int walletId, const std::string& keyText, const std::string& ivText) {
  data::StoredProc sp(&conn, "UNIGUI_add_WalletKey");
  // The parameters are declared by hand as 100-character strings, room enough for the 44-character
  // key and the 24-character vector.
  sp.params().add("Wallet_id", data::FieldType::Integer);
  sp.params().add("Keyval", data::FieldType::String, 100);
  sp.params().add("IV", data::FieldType::String, 100);
  sp.paramByName("Wallet_id").setAsInteger(walletId);
  sp.paramByName("Keyval").setAsString(keyText);
  sp.paramByName("IV").setAsString(ivText);
  sp.execProc();
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  // The temporary file sits beside the target, so the rename stays within one folder.
  const fs::path tmp = path.string() + ".tmp";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("The key file could not be written.");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes buffered bytes to the file, so a write error shows in the stream state
    // checked next.
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      throw std::runtime_error("The key file could not be written.");
    }
  }
  std::error_code ec;
  // On failure the temporary file is removed and the target is left as it was.
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw std::runtime_error("The key file could not be written.");
  }
}

bool GetEncryptedFile(data::Connection& conn, int walletId, std::string_view text, const fs::path& fileName) {
  try {
    // Sealing comes first, so a failure to encrypt touches neither the database nor the disk.
    const SealedKeyFile sealed = SealKeyFile(text);
    // The key row and the file are both done inside the transaction, and the commit comes only
    // after the file is in place.
    data::Transaction tx(conn);
    StoreWalletKey(conn, walletId, sealed.keyText, sealed.ivText);
    WriteFileAtomically(fileName, sealed.fileBytes);
    tx.commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string GetDecryptedString(const fs::path& fileName, std::string_view keyText, std::string_view ivText) {
  try {
    // Errors from readAll and from OpenKeyFile both end here as an empty result.
    return OpenKeyFile(readAll(fileName), keyText, ivText);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace finance
