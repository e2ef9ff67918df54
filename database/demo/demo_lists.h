// Demo rows of the customer workbench's lists and the event editor's choices (see
// database/schema/session_lists.sql), for both demo tenants.
#pragma once

#include "platform/data/connection.h"

namespace db {

// Adds the rows; called by loadDemoData once customers, jobs, employees, catalogue and items exist.
void loadDemoLists(data::Connection& conn);

}  // namespace db
