// The deployment database's schema: per-area DDL files (database/schema/*.sql) embedded in the
// program and applied to a new database.
#pragma once

#include <string>

#include "platform/data/connection.h"

namespace db {

// The whole schema as the backend runs it: tokens mapped, comments removed, files in name order.
std::string schemaSql(data::Backend backend);

// A short text that changes whenever any schema file changes (hex of a hash over the files).
const std::string& schemaHash();

// Creates every table and index in one transaction (on PostgreSQL after the citext extension)
// and records the schema hash in zorv_schema_info. For a new, empty database.
void createSchema(data::Connection& conn);

// True when the database holds no tables of its own.
bool databaseIsEmpty(data::Connection& conn);

// After rows were inserted with explicit ids: moves each identity sequence past the largest id so
// that later inserts without an id do not collide (PostgreSQL; SQLite keeps track by itself).
void syncIdentities(data::Connection& conn);

}  // namespace db
