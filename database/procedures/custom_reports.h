// The columns a custom item report may show (the companion application's item report knows
// these and no others).
#pragma once

#include <string>
#include <vector>

namespace db {

const std::vector<std::string>& customReportColumns();

}  // namespace db
