// Demo contact details of the demo customers (see database/schema/customers_detail.sql), so the
// customer workbench has names to search and sort by.
#pragma once

#include "platform/data/connection.h"

namespace db {

// Fills the contact columns of the customers loadDemoData inserted (ids 1 to 9).
void loadDemoCustomerDetails(data::Connection& conn);

}  // namespace db
