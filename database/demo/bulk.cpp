#include "database/demo/bulk.h"

#include <stdexcept>

namespace db {

BulkInsert::BulkInsert(data::Connection& conn, std::string table, std::vector<std::string> columns,
                       int rowsPerStatement)
    : conn_(conn), table_(std::move(table)), columns_(std::move(columns)),
      rowsPerStatement_(rowsPerStatement < 1 ? 1 : static_cast<size_t>(rowsPerStatement)) {
  fullSql_ = statement(rowsPerStatement_);
  binds_.reserve(rowsPerStatement_ * columns_.size());
  for (size_t r = 0; r < rowsPerStatement_; ++r)
    for (size_t c = 0; c < columns_.size(); ++c)
      binds_.emplace_back("v" + std::to_string(r) + "_" + std::to_string(c), data::Value());
}

std::string BulkInsert::statement(size_t rows) const {
  std::string sql = "INSERT INTO " + table_ + " (";
  for (size_t c = 0; c < columns_.size(); ++c) sql += (c ? ", " : "") + columns_[c];
  sql += ") VALUES ";
  for (size_t r = 0; r < rows; ++r) {
    sql += r ? ", (" : "(";
    for (size_t c = 0; c < columns_.size(); ++c)
      sql += (c ? ", :v" : ":v") + std::to_string(r) + "_" + std::to_string(c);
    sql += ")";
  }
  return sql;
}

void BulkInsert::add(std::vector<data::Value> row) {
  if (row.size() != columns_.size())
    throw std::invalid_argument("row for " + table_ + " has " + std::to_string(row.size()) +
                                " values, expected " + std::to_string(columns_.size()));
  for (size_t c = 0; c < row.size(); ++c) binds_[pending_ * columns_.size() + c].second = std::move(row[c]);
  if (++pending_ == rowsPerStatement_) write(pending_);
}

void BulkInsert::flush() {
  if (pending_) write(pending_);
}

void BulkInsert::write(size_t rows) {
  if (rows == rowsPerStatement_) {
    conn_.execute(fullSql_, binds_);
  } else {
    data::Binds part(binds_.begin(), binds_.begin() + static_cast<long>(rows * columns_.size()));
    conn_.execute(statement(rows), part);
  }
  written_ += static_cast<int64_t>(rows);
  pending_ = 0;
}

}  // namespace db
