// Demo custom report definitions of both companies (see database/schema/custom_reports.sql).
#pragma once

#include "platform/data/connection.h"

namespace db {

void loadDemoCustomReports(data::Connection& conn);

}  // namespace db
