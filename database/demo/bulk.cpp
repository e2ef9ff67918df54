/*
 * Gathers rows into a single bind list holding rowsPerStatement slots of one value per column,
 * with named placeholders :v<row>_<col>. When the list fills, add executes the prepared full-size
 * statement. flush sends any remainder through a shorter statement built for just those rows.
 * insertAll batches 25 rows per statement, and isoDateFromToday formats a local date offset.
 */
#include "database/demo/bulk.h"

#include <chrono>
#include <cstdio>
#include <ctime>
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
  // The slot is pending_ times the column count plus c; values left from the previous statement
  // are overwritten in place.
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
    // The first rows times columns binds carry exactly the placeholders that statement(rows)
    // names, because both number rows from 0.
    data::Binds part(binds_.begin(), binds_.begin() + static_cast<long>(rows * columns_.size()));
    conn_.execute(statement(rows), part);
  }
  // If execute throws, these two lines are skipped, so written_ does not count the rows and
  // pending_ keeps its count.
  written_ += static_cast<int64_t>(rows);
  pending_ = 0;
}

void insertAll(data::Connection& conn, const std::string& table, std::vector<std::string> columns,
               const std::vector<std::vector<data::Value>>& rows) {
  BulkInsert ins(conn, table, std::move(columns), 25);
  for (const auto& r : rows) ins.add(r);
  ins.flush();
}

std::string isoDateFromToday(int offsetDays) {
  using namespace std::chrono;
  const std::time_t now = system_clock::to_time_t(system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const sys_days today{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                       day{static_cast<unsigned>(local.tm_mday)}};
  const year_month_day d{today + days(offsetDays)};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

}  // namespace db
