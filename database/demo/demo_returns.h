// Demo sales of the demo's sold items, a few return authorisations, and the "Commodities"
// category Item Detail lists.
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
// A sold item of company 1 (sold within the last month) without an RMA.
inline constexpr const char* kSoldItemBarcode = "DM000016";
// A sold item of company 1 with an open RMA.
inline constexpr const char* kRmaItemBarcode = "DM000036";
inline constexpr const char* kRmaNumberPrefix = "RMA";
// Company 1's category that Item Detail's grid lists.
inline constexpr const char* kCommoditiesCategory = "Commodities";
inline constexpr int kCommodityItems = 6;
}  // namespace demo

// Runs once identities are in step: rows are inserted without ids.
void loadDemoReturns(data::Connection& conn);

}  // namespace db
