// Demo rows of auditing by weight: batches to audit, the audit-scrap pool with what went in and
// came out of it last month, linked compounds and one unfinished audit.
#pragma once

#include "platform/data/connection.h"

namespace db {

// Runs once the identities are in step (it lets the database number its rows).
void loadDemoAudit(data::Connection& conn);

}  // namespace db
