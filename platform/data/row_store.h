// Where an open dataset keeps its rows. Internal to platform/data.
//
// Datasets read their whole result when they open, so the only store is in memory; the interface
// is kept small so that a store reading pages on demand could take its place for long listings.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/data/dataset.h"

namespace data {

struct Row {
  Bookmark id = -1;
  std::vector<Value> values;
  bool deleted = false;   // kept in place so store positions stay valid
};

class RowStore {
 public:
  virtual ~RowStore() = default;
  virtual size_t size() const = 0;
  virtual Row& at(size_t i) = 0;
  virtual size_t add(Row r) = 0;   // returns its position
  virtual std::vector<Row> copyAll() const = 0;
  virtual void replaceAll(std::vector<Row> rows) = 0;
};

class MemoryRowStore final : public RowStore {
 public:
  size_t size() const override { return rows_.size(); }
  Row& at(size_t i) override { return rows_[i]; }
  size_t add(Row r) override {
    rows_.push_back(std::move(r));
    return rows_.size() - 1;
  }
  std::vector<Row> copyAll() const override { return rows_; }
  void replaceAll(std::vector<Row> rows) override { rows_ = std::move(rows); }

 private:
  std::vector<Row> rows_;
};

}  // namespace data
