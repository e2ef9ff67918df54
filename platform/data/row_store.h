// Where an open dataset keeps the rows it has read. Internal to platform/data.
//
// A dataset reads its result as it is asked for rows (see Cursor): the store grows batch by batch,
// so memory follows what was read, not the size of the result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/data/dataset.h"

namespace data {

// Blocks of results that were closed wait here for the next result read, up to kPoolBytes for the
// whole process: a listing opened again reuses memory that is already mapped instead of allocating
// and faulting in fresh pages for every row.
class BlockPool {
 public:
  static constexpr size_t kPoolBytes = size_t{32} << 20;

  static std::vector<Value> take(size_t capacity) {
    {
      auto& p = state();
      std::lock_guard lock(p.mu);
      for (size_t i = p.blocks.size(); i-- > 0;) {
        const size_t cap = p.blocks[i].capacity();
        if (cap >= capacity && cap <= 2 * capacity) {
          std::vector<Value> b = std::move(p.blocks[i]);
          p.blocks[i] = std::move(p.blocks.back());
          p.blocks.pop_back();
          p.bytes -= cap * sizeof(Value);
          return b;
        }
      }
    }
    std::vector<Value> b;
    b.reserve(capacity);
    return b;
  }

  static void give(std::vector<Value>&& b) {
    auto& p = state();
    b.clear();
    const size_t bytes = b.capacity() * sizeof(Value);
    std::lock_guard lock(p.mu);
    if (bytes == 0 || p.bytes + bytes > kPoolBytes) return;
    p.bytes += bytes;
    p.blocks.push_back(std::move(b));
  }

 private:
  struct State {
    std::mutex mu;
    std::vector<std::vector<Value>> blocks;
    size_t bytes = 0;
  };
  static State& state() {
    static State* s = new State;   // never destroyed: results may close during exit
    return *s;
  }
};

// Values sit in blocks of kBlockRows rows (row r, column c at block r / kBlockRows, offset
// (r % kBlockRows) * width + c): a 100,000-row listing costs a handful of allocations, and growing
// it never moves the rows already read.
class RowStore {
 public:
  static constexpr size_t kBlockRows = 256;
  static constexpr size_t kFirstBlockRows = 16;   // kBlockRows is this doubled a whole number of times

  RowStore() = default;
  RowStore(const RowStore&) = default;
  RowStore& operator=(const RowStore&) = delete;
  ~RowStore() { release(); }

  size_t size() const { return rows_; }
  size_t width() const { return width_; }
  Value* row(size_t i) { return blocks_[i / kBlockRows].data() + (i % kBlockRows) * width_; }
  std::vector<Value> copyRow(size_t i) {
    const Value* v = row(i);
    return std::vector<Value>(v, v + width_);
  }
  Bookmark id(size_t i) const { return mark(i) & ~kDeleted; }
  void setId(size_t i, Bookmark id) { mark(i) = (mark(i) & kDeleted) | id; }
  bool deleted(size_t i) const { return (mark(i) & kDeleted) != 0; }
  void markDeleted(size_t i) { mark(i) |= kDeleted; }   // kept in place so store positions stay valid
  void assign(size_t i, std::vector<Value> values) {
    values.resize(width_);
    std::move(values.begin(), values.end(), row(i));
  }
  size_t add(Bookmark id, std::vector<Value> values) {   // returns its position
    values.resize(width_);
    std::vector<Value>& b = tail();
    b.insert(b.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    addIds(1, id);
    return rows_ - 1;
  }
  // `cells` holds rows of `width` values one after the other; row i gets id firstId + i.
  void reset(size_t width, std::vector<Value> cells, Bookmark firstId) {
    release();
    width_ = width;
    const size_t rows = width ? cells.size() / width : 0;
    if (rows <= kBlockRows) {
      if (rows > 0) blocks_.push_back(std::move(cells));
    } else {
      for (size_t r = 0; r < rows; r += kBlockRows) {
        std::vector<Value>& b = blocks_.emplace_back();
        const size_t n = std::min(kBlockRows, rows - r);
        b.reserve(kBlockRows * width_);
        auto from = cells.begin() + static_cast<std::ptrdiff_t>(r * width_);
        b.insert(b.end(), std::make_move_iterator(from), std::make_move_iterator(from + static_cast<std::ptrdiff_t>(n * width_)));
      }
    }
    addIds(rows, firstId);
  }
  // Reads up to `maxRows` rows from the cursor; row k of them gets id firstId + k. Returns how many.
  // `oneTrip`: the cursor reads them from its server in one trip, not a block's worth at a time.
  size_t append(Cursor& cursor, size_t maxRows, Bookmark firstId, bool oneTrip = false) {
    size_t total = 0;
    while (width_ > 0 && total < maxRows && !cursor.done()) {
      std::vector<Value>& b = tail();
      const size_t room = kBlockRows - b.size() / width_;
      const size_t got = cursor.fetch(std::min(room, maxRows - total), b, oneTrip ? maxRows - total : 0);
      addIds(got, firstId + static_cast<Bookmark>(total));
      total += got;
      if (got == 0) break;
    }
    // A finished result keeps no room for rows that will not come (the rows read ahead at open
    // arrive in a vector that grew by doubling).
    if (cursor.done() && !blocks_.empty()) {
      std::vector<Value>& b = blocks_.back();
      if (b.capacity() - b.size() > b.size() / 4 + width_) b.shrink_to_fit();
    }
    return total;
  }

 private:
  // A row's bookmark, with kDeleted set once it is deleted. Kept per block like the values: a
  // long result grows by small pieces that the allocator reuses, not by one array copied to ever
  // larger fresh memory.
  static constexpr Bookmark kDeleted = Bookmark{1} << 62;

  size_t width_ = 0;
  size_t rows_ = 0;
  std::vector<std::vector<Value>> blocks_;
  std::vector<std::vector<Bookmark>> marks_;   // marks_[b][k]: row b * kBlockRows + k

  Bookmark& mark(size_t i) { return marks_[i / kBlockRows][i % kBlockRows]; }
  const Bookmark& mark(size_t i) const { return marks_[i / kBlockRows][i % kBlockRows]; }

  void release() {
    for (auto& b : blocks_) BlockPool::give(std::move(b));
    blocks_.clear();
    marks_.clear();
    rows_ = 0;
  }

  // The block new rows go into (a fresh one when the last is full). The first block of a result
  // starts with room for a few rows and doubles as rows come: most results a session keeps open
  // are lookup lists of a handful of rows, and a block sized for kBlockRows rows of a wide listing
  // would cost a few hundred KiB whatever it held. Later blocks are taken whole.
  std::vector<Value>& tail() {
    const size_t width = std::max<size_t>(width_, 1);
    if (blocks_.empty()) {
      blocks_.push_back(BlockPool::take(kFirstBlockRows * width));
    } else if (blocks_.back().size() >= kBlockRows * width_) {
      blocks_.push_back(BlockPool::take(kBlockRows * width));
    }
    return blocks_.back();
  }

  void addIds(size_t rows, Bookmark firstId) {
    for (size_t i = 0; i < rows; ++i, ++rows_) {
      if (rows_ % kBlockRows == 0) marks_.emplace_back().reserve(marks_.empty() ? kFirstBlockRows : kBlockRows);
      marks_.back().push_back(firstId + static_cast<Bookmark>(i));
    }
  }
};

}  // namespace data
