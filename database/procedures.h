// The deployment database's stored procedures, written in C++ (database/procedures/*.cpp).
#pragma once

namespace db {

// Registers every procedure in data::ProcedureCatalog::instance(). Safe to call any number of
// times from any thread; the program calls it once at start, test support before each database.
void registerProcedures();

}  // namespace db
