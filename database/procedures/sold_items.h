// The sold-items search of Returns: sale lines of a company with their item, buyer, seller and
// latest return authorisation. Shared by the procedure and the benchmark that times it against
// the same statement run directly.
#pragma once

#include <string>

#include "platform/data/connection.h"

namespace db::returns {

struct SoldItemsSearch {
  int64_t company = 0;
  std::string barcode;       // barcodes beginning with it
  std::string lastName;      // buyers' last names beginning with it
  std::string companyName;   // buyers' company names containing it
  std::string itemName;      // item names containing it
  std::string from, to;      // "YYYY-MM-DD", both days included; empty: no bound
  std::string sortBy = "Item_Name";
  std::string ascDesc = "D";
};

struct SoldItemsSql {
  std::string sql;
  data::Binds binds;
  std::string countSql;   // how many rows `sql` lists, with the same marks and none of its lookups
};

// Every value is bound; the sort column is one of the listed columns (else the item name).
SoldItemsSql soldItemsSql(const SoldItemsSearch& s);

}  // namespace db::returns
