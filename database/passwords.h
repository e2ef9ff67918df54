// Employee passwords are stored as Argon2id hashes in the encoded form
// "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>" (16-byte random salt, 32-byte hash).
//
// Cost: 19 MiB of memory, 2 passes, 1 lane (about 20-40 ms per hash on a current server core):
// slow enough to make guessing stored hashes expensive, cheap enough for an interactive login.
#pragma once

#include <string>
#include <string_view>

namespace db {

// A new hash with a fresh random salt; raises std::runtime_error when hashing fails.
std::string hashPassword(std::string_view plain);

// True when `plain` matches the stored hash. False for anything that is no Argon2id hash
// (a plain password left in the column, an empty or corrupted value) and for an empty `plain`.
bool verifyPassword(std::string_view plain, std::string_view stored);

// True when `stored` has the form of an Argon2id hash (its parts are not checked further).
bool isPasswordHash(std::string_view stored);

}  // namespace db
