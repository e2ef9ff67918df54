// Demo rows the workbook import shows off: a job whose number is long enough for the import's job
// look-up (five digits), and a template with a short name ("HDD") an import row can match.
#pragma once

#include "platform/data/connection.h"

namespace db {

inline constexpr int kDemoImportJob = 10101;

// Called by loadDemoData once identities are in step (it inserts with and without ids).
void loadDemoImport(data::Connection& conn);

}  // namespace db
