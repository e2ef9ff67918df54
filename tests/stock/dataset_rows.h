// What the item forms' tests share besides the Maintain Stock fixture: a listed row by a field's
// value.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

}  // namespace stocktest
