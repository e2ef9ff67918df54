// Small readers the item forms' tests share: a listed row by a field's value, and one value of a
// statement run on the test database.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/data/connection.h"
#include "platform/data/dataset.h"

namespace stocktest {

// The 1-based row of `ds` whose `field` reads `value`; a failure (and row 1) when none does.
inline int rowWhere(data::Dataset& ds, const char* field, const std::string& value) {
  const int col = ds.field(field).index();
  for (int r = 1; r <= ds.recordCount(); ++r)
    if (ds.rowValue(r, col).asString() == value) return r;
  ADD_FAILURE() << value << " is not listed";
  return 1;
}

// The first column of the first row, "<none>" without rows.
inline std::string firstValue(const std::string& uri, const std::string& sql, const data::Binds& binds = {}) {
  data::Connection c(uri);
  auto rs = c.select(sql, binds);
  return rs.rows.empty() ? "<none>" : rs.rows[0][0].asString();
}

}  // namespace stocktest
