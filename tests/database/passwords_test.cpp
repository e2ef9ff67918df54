/*
 * Tests password hashing: hashPassword gives the encoded argon2id form with a new salt on each
 * call, and verifyPassword accepts only the right plain text against a well-formed hash.
 * isPasswordHash tells such hashes apart from plain text and from other algorithms.
 */
#include <gtest/gtest.h>

#include "database/passwords.h"

namespace {

TEST(Passwords, HashHasTheEncodedArgon2idFormAndAFreshSalt) {
  std::string a = db::hashPassword("Secret-1"), b = db::hashPassword("Secret-1");
  // rfind at position 0 checks only the prefix, which holds the algorithm, version and cost
  // fields.
  EXPECT_EQ(a.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << a;
  // The same input gives different output because the salt differs, yet both hashes verify.
  EXPECT_NE(a, b);
  EXPECT_TRUE(db::isPasswordHash(a));
  EXPECT_TRUE(db::verifyPassword("Secret-1", a));
  EXPECT_TRUE(db::verifyPassword("Secret-1", b));
}

TEST(Passwords, VerifyCases) {
  const std::string stored = db::hashPassword("Right horse 7");
  std::string corrupted = stored;
  // Changes one character near the end, inside the hash part, so the string keeps its shape but no
  // longer matches.
  corrupted[corrupted.size() - 3] = corrupted[corrupted.size() - 3] == 'A' ? 'B' : 'A';
  std::string huge = stored;
  // Raises the memory cost in the stored string; verification must refuse it rather than run it.
  huge.replace(huge.find("m=19456"), 7, "m=4194304");
  struct Case { const char* what; std::string plain, stored; bool ok; };
  const Case cases[] = {
      {"right password", "Right horse 7", stored, true},
      {"wrong password", "Right horse 8", stored, false},
      {"case matters", "right horse 7", stored, false},
      {"empty password", "", stored, false},
      {"plain text stored", "Right horse 7", "Right horse 7", false},
      {"empty stored", "Right horse 7", "", false},
      {"null-like stored", "x", "$argon2id$", false},
      {"corrupted hash", "Right horse 7", corrupted, false},
      {"truncated hash", "Right horse 7", stored.substr(0, stored.size() - 10), false},
      {"other algorithm", "Right horse 7", "$argon2i$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g", false},
      {"cost beyond the cap", "Right horse 7", huge, false},
  };
  for (const auto& c : cases) EXPECT_EQ(db::verifyPassword(c.plain, c.stored), c.ok) << c.what;
}

TEST(Passwords, RecognisesHashesOnly) {
  EXPECT_FALSE(db::isPasswordHash("Demo-1234"));
  EXPECT_FALSE(db::isPasswordHash(""));
  EXPECT_FALSE(db::isPasswordHash("$2b$12$abcdefghijklmnopqrstuv"));
  // A hash of the empty string is still a hash, although the empty string itself is not.
  EXPECT_TRUE(db::isPasswordHash(db::hashPassword("")));
}

}  // namespace
