// Demo rows the stock intake needs: label layouts, container tares, the template defaults an
// intake copies and the customers' home locations, for both demo tenants.
#pragma once

#include "platform/data/connection.h"

namespace db {

// Called by loadDemoData once locations, customers and the catalogue exist.
void loadDemoIntake(data::Connection& conn);

}  // namespace db
