// Procedures every part of the program uses.
#include <openssl/rand.h>

#include <cstdio>
#include <stdexcept>

#include "database/procedures.h"
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"

namespace db {

// Builds a random version-4 UUID as 36 uppercase hex characters in 8-4-4-4-12 hyphenated groups,
// and throws when OpenSSL cannot supply the 16 random bytes.
std::string newGuid() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no random bytes for a GUID");
  // Byte 6 gets 4 as its high nibble, marking version 4, and byte 8 gets 10 as its top two bits,
  // the RFC 4122 variant.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  // Thirty-six characters plus the terminating NUL.
  char out[37];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return out;
}

void registerCoreProcedures(data::ProcedureCatalog& cat) {
  using namespace proc;
  // The batch key of every staged multi-row action.
  add(cat, "usp_generate_guid", {textInOut("guidout", 50)},
      [](data::ProcContext& ctx) { ctx.setOut("guidout", newGuid()); });
}

}  // namespace db
