// The deployment database's stored procedures, written in C++ (database/procedures/*.cpp).
#pragma once

#include <string>

namespace db {

// A random (version 4) GUID in upper case, 8-4-4-4-12 hex digits, without braces.
std::string newGuid();

// Registers every procedure in data::ProcedureCatalog::instance(). Safe to call any number of
// times from any thread; the program calls it once at start, test support before each database.
void registerProcedures();

}  // namespace db
