// Large registers for benchmarks: tenants with a catalogue, customers in groups of their locations,
// jobs, one employee each and many items in every state, on either backend.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/data/connection.h"

namespace db {

struct BenchData {
  std::vector<int> companyIds;   // the tenants created, in order
  int64_t items = 0;             // items written
  double seconds = 0;            // wall time of the whole run
};

// Adds `tenants` new companies with `itemsPerTenant` items each to a database that has the
// schema (demo rows may be there too). Values are drawn from a generator seeded with `seed`, so a
// run is repeatable. Each tenant's employee logs in as "bench<company_id>@zorv.example" with the
// demo password. From `rebuildIndexesFrom` items on, the item table's indexes are dropped while
// loading and built again afterwards (faster than keeping them up to date row by row).
BenchData generateBenchData(data::Connection& conn, int tenants, int itemsPerTenant, uint64_t seed = 42,
                            int64_t rebuildIndexesFrom = 100000);

// Command line: --uri URI --items N --tenants T (N items in total, spread over T tenants).
// Creates the schema in an empty database first. Prints what it made and how long it took.
// Returns 0 on success, 2 on a usage error, 1 on a failure.
int generateMain(int argc, char** argv);

}  // namespace db
