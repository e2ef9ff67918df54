// The stock register's listing. Maintain Stock stores its filter as condition text ("#" marks
// standing for string quotes) under a batch GUID; the listing never runs that text. It reads it
// back with a strict parser of the exact forms the form writes, and builds its own statement with
// every value bound. Text that does not follow those forms (a job number that is no number,
// anything appended) is refused with a message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/connection.h"

namespace db::stock {

struct StockFilter {
  enum class Kind { Serial, Barcode, BarcodeList, Filter };
  Kind kind = Kind::Filter;
  int64_t company = 0;
  std::optional<int64_t> location;   // sclocation_id2 of a restricted employee

  // Searches.
  std::string serial, barcode;
  std::vector<std::string> barcodes;

  // Filter form.
  std::vector<std::string> statuses, types, grades;   // one-letter codes; grades "AA".."U"
  std::optional<std::string> category, subcategory, itemTemplate;   // names
  std::string dateField = "stockadded_on";   // or "destroydate", "solddate"
  std::string from, to;                      // "YYYY-MM-DD", both days included; empty: no bound
  std::optional<int64_t> job;
  enum class Members { Any, InsideOnly, OutsideOnly };
  Members members = Members::Any;
  std::string sortField = "Item_id";         // one of listingColumns()
  bool descending = true;
};

// nullopt when the text is not one of the forms the form writes; `why` then gets a message for
// the user.
std::optional<StockFilter> parseWhereFragment(std::string_view text, std::string* why = nullptr);

// The listing's column names, as the form reads them.
const std::vector<std::string>& listingColumns();
// The listing column named `requested` (ignoring case), else "Item_id".
std::string sortColumn(std::string_view requested);

struct ListingSql {
  std::string sql;        // with :name marks
  data::Binds binds;
  std::string countSql;   // the rows' count, with the same marks
};
// The statement the listing runs for a filter; nullopt filter: a statement returning no rows
// (with the listing's columns).
ListingSql listingSql(const std::optional<StockFilter>& filter, data::Backend backend);

}  // namespace db::stock
