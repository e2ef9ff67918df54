#include "database/passwords.h"

#include <argon2.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace db {
namespace {

constexpr uint32_t kMemoryKiB = 19 * 1024;
constexpr uint32_t kPasses = 2;
constexpr uint32_t kLanes = 1;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A stored hash decides its own cost; one that asks for more than this is refused rather than
// letting a damaged row make a login allocate gigabytes.
constexpr uint32_t kMaxMemoryKiB = 256 * 1024;
constexpr uint32_t kMaxPasses = 10;

constexpr std::string_view kPrefix = "$argon2id$v=";

// The number after `key` in an encoded hash, 0 when it cannot be read.
uint32_t numberAfter(std::string_view stored, std::string_view key) {
  size_t at = stored.find(key);
  if (at == std::string_view::npos) return 0;
  uint32_t v = 0;
  const char* first = stored.data() + at + key.size();
  auto [ptr, ec] = std::from_chars(first, stored.data() + stored.size(), v);
  return ec == std::errc() && ptr != first ? v : 0;
}

}  // namespace

std::string hashPassword(std::string_view plain) {
  unsigned char salt[kSaltBytes];
  if (RAND_bytes(salt, sizeof salt) != 1) throw std::runtime_error("no random bytes for a password salt");
  std::vector<char> encoded(argon2_encodedlen(kPasses, kMemoryKiB, kLanes, kSaltBytes, kHashBytes, Argon2_id));
  int rc = argon2id_hash_encoded(kPasses, kMemoryKiB, kLanes, plain.data(), plain.size(), salt, sizeof salt,
                                 kHashBytes, encoded.data(), encoded.size());
  if (rc != ARGON2_OK) throw std::runtime_error(std::string("password hashing failed: ") + argon2_error_message(rc));
  return std::string(encoded.data());
}

bool isPasswordHash(std::string_view stored) {
  if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
  // "$argon2id$v=19$m=..,t=..,p=..$salt$hash": five "$" separators.
  size_t dollars = 0;
  for (char c : stored) dollars += c == '$';
  return dollars == 5;
}

bool verifyPassword(std::string_view plain, std::string_view stored) {
  if (plain.empty() || !isPasswordHash(stored)) return false;
  uint32_t m = numberAfter(stored, "$m="), t = numberAfter(stored, ",t=");
  if (m == 0 || m > kMaxMemoryKiB || t == 0 || t > kMaxPasses) return false;
  std::string encoded(stored);   // argon2 wants a terminated string
  return argon2id_verify(encoded.c_str(), plain.data(), plain.size()) == ARGON2_OK;
}

}  // namespace db
