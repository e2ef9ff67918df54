// The schema files embedded at build time (see embed_schema.cmake).
#pragma once

#include <vector>

namespace db::detail {

struct SchemaFile {
  const char* name;   // e.g. "core.sql"
  const char* sql;    // as written, before the per-backend mapping
};

// Sorted by file name.
const std::vector<SchemaFile>& schemaFiles();

}  // namespace db::detail
