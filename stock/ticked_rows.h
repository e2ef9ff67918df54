// The rows ticked in a data grid, acted on as one: every row or, when one is refused, none.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/web/dbgrid.h"

// Moves `rows` to each ticked row of `grid` in turn and runs `perRow` there, all in one
// transaction on `conn`. A row's error undoes every row and is raised again, saying so.
inline void ForEachTickedRow(web::DBGrid& grid, data::Dataset& rows, data::Connection& conn,
                             const std::function<void()>& perRow) {
  const auto ticked = grid.selectedBookmarks();
  if (ticked.empty()) return;
  // Visit the rows before the first write: a write lets go of the listing's open statement, and
  // reading further rows after it would run the listing again.
  for (data::Bookmark b : ticked) rows.gotoBookmark(b);
  data::Transaction tx(conn);
  for (data::Bookmark b : ticked) {
    rows.gotoBookmark(b);
    try {
      perRow();
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(e.what()) + " Nothing was changed.");
    }
  }
  tx.commit();
}
