// Demo data: a tenant a new user can log in to and find real screens in, and a second small
// tenant so that tenant isolation shows.
#pragma once

#include <string>

#include "platform/data/connection.h"

namespace db {

namespace demo {
// Changes whenever the demo rows change (keys test templates together with the schema hash).
inline constexpr const char* kVersion = "demo-10";

inline constexpr int kCompanyId = 1;
inline constexpr int kOtherCompanyId = 2;
inline constexpr const char* kCompanyName = "Demo Recycling Co.";
inline constexpr const char* kSandboxSuffix = " (Sandbox)";
inline constexpr int kMainLocationId = 1;      // company 1
inline constexpr int kNorthLocationId = 2;     // company 1
inline constexpr int kOtherLocationId = 3;     // company 2

// Every demo employee has this password.
inline constexpr const char* kPassword = "Demo-1234";
// Unrestricted, rights 20, one role.
inline constexpr int kAdminId = 1;
inline constexpr const char* kAdminEmail = "demo@zorv.example";
// Two roles.
inline constexpr int kTwoRolesId = 2;
inline constexpr const char* kTwoRolesEmail = "riley@zorv.example";
// RESTRICTED_ITEM_ACCESS "Y", works at the north depot.
inline constexpr int kRestrictedId = 3;
inline constexpr const char* kRestrictedEmail = "sam@zorv.example";
// emp_id "Inactive": may not log in.
inline constexpr int kInactiveId = 4;
inline constexpr const char* kInactiveEmail = "ivy@zorv.example";
// The second tenant's employee.
inline constexpr int kOtherAdminId = 5;
inline constexpr const char* kOtherAdminEmail = "otto@other.example";

// unigui_usersession row handing the admin over (start URL ?guid=...).
inline constexpr const char* kHandOverGuid = "2F6C1E0A-4B7D-4C1E-9A3B-5D8E7F60A1B2";
// Report definitions of company 1; each GUID also hands the admin over, so that
// ?form=MainReports&guid=<guid> opens the report.
inline constexpr const char* kReportGuid = "7D3C2B1A-0F9E-4D8C-B7A6-958473625140";
inline constexpr const char* kItemReportGuid = "A41F0C3E-6B2D-4E8A-9C17-2D5B8E0F3A61";

inline constexpr int kItemsCompany1 = 300;    // stand-alone items, compounds add more
inline constexpr int kItemsCompany2 = 40;
}  // namespace demo

// Fills a database that has the schema and no rows. The sandbox variant differs only in the
// company names (" (Sandbox)" appended).
void loadDemoData(data::Connection& conn, bool sandbox = false);

// Rows every company shares (grades, R2 texts, event kinds); inserted only into empty tables.
void ensureReferenceData(data::Connection& conn);

// Creates each of the two databases that does not exist yet or holds no tables: the schema, then
// the demo data. A SQLite file's folder is created; a PostgreSQL database is created through the
// server's "postgres" database. Databases that already have tables are left alone.
void ensureDemoDatabases(const std::string& productionUri, const std::string& sandboxUri);

}  // namespace db
