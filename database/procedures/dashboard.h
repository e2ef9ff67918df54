// The recycling dashboard's report statement, shared by its two procedures (weights, carbon
// footprint) and by the benchmark that runs it raw on the backend.
#pragma once

#include <cstdint>
#include <string>

#include "platform/data/connection.h"

namespace db::dashboard {

// The procedures' parameters as the form sends them.
struct ReportParams {
  std::string jobno, location, group, customer;   // empty: no filter
  std::string from, to;                          // "YYYY-MM-DD"; the whole "to" day counts
  std::string company;                           // the company id as text
  std::string displayType;                       // "D": one row per bill of lading as well
  int64_t category = 0, subcategory = 0;         // drill-down (below 1: none)
  int64_t minval = 0;                            // rows summing below it are left out
  bool carbon = false;                           // carbon footprint instead of weight
};

struct ReportSql {
  std::string sql;
  data::Binds binds;
};

ReportSql reportSql(const ReportParams& p);

}  // namespace db::dashboard
