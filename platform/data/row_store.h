// Where an open dataset keeps its rows. Internal to platform/data.
//
// Datasets read their whole result when they open, so the only store is in memory; the interface
// is kept small so that a store reading pages on demand could take its place for long listings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/data/dataset.h"

namespace data {

class RowStore {
 public:
  virtual ~RowStore() = default;
  virtual size_t size() const = 0;
  virtual size_t width() const = 0;
  virtual Value* row(size_t i) = 0;          // width() values
  virtual Bookmark id(size_t i) const = 0;
  virtual bool deleted(size_t i) const = 0;
  virtual void markDeleted(size_t i) = 0;    // kept in place so store positions stay valid
  virtual void assign(size_t i, std::vector<Value> values) = 0;
  virtual size_t add(Bookmark id, std::vector<Value> values) = 0;   // returns its position
  // `cells` holds ids.size() rows of `width` values, one row after the other.
  virtual void reset(size_t width, std::vector<Value> cells, std::vector<Bookmark> ids) = 0;
  virtual std::unique_ptr<RowStore> clone() const = 0;

  std::vector<Value> copyRow(size_t i) {
    const Value* v = row(i);
    return std::vector<Value>(v, v + width());
  }
};

// All values of a result sit in one block (row r, column c at r * width + c): a 100,000-row
// listing costs a handful of allocations instead of one per row.
class MemoryRowStore final : public RowStore {
 public:
  size_t size() const override { return ids_.size(); }
  size_t width() const override { return width_; }
  Value* row(size_t i) override { return cells_.data() + i * width_; }
  Bookmark id(size_t i) const override { return ids_[i]; }
  bool deleted(size_t i) const override { return deleted_[i] != 0; }
  void markDeleted(size_t i) override { deleted_[i] = 1; }
  void assign(size_t i, std::vector<Value> values) override {
    values.resize(width_);
    std::move(values.begin(), values.end(), cells_.begin() + static_cast<std::ptrdiff_t>(i * width_));
  }
  size_t add(Bookmark id, std::vector<Value> values) override {
    values.resize(width_);
    cells_.insert(cells_.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    ids_.push_back(id);
    deleted_.push_back(0);
    return ids_.size() - 1;
  }
  void reset(size_t width, std::vector<Value> cells, std::vector<Bookmark> ids) override {
    width_ = width;
    cells_ = std::move(cells);
    ids_ = std::move(ids);
    deleted_.assign(ids_.size(), 0);
  }
  std::unique_ptr<RowStore> clone() const override { return std::make_unique<MemoryRowStore>(*this); }

 private:
  size_t width_ = 0;
  std::vector<Value> cells_;
  std::vector<Bookmark> ids_;
  std::vector<unsigned char> deleted_;
};

}  // namespace data
