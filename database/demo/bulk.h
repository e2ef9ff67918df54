// Inserting many rows through the data layer: rows are gathered into multi-row INSERT statements
// of a fixed shape, so the connection prepares the statement once and only rebinds values.
#pragma once

#include <string>
#include <vector>

#include "platform/data/connection.h"

namespace db {

class BulkInsert {
 public:
  BulkInsert(data::Connection& conn, std::string table, std::vector<std::string> columns,
             int rowsPerStatement = 50);
  // Rows must have one value per column. Written when a statement's worth is gathered.
  void add(std::vector<data::Value> row);
  // Writes what is left; call before the rows are needed (the destructor does not write).
  void flush();
  int64_t written() const { return written_; }

 private:
  void write(size_t rows);
  std::string statement(size_t rows) const;

  data::Connection& conn_;
  std::string table_;
  std::vector<std::string> columns_;
  size_t rowsPerStatement_;
  std::string fullSql_;
  data::Binds binds_;      // names fixed once; values replaced for each statement
  size_t pending_ = 0;
  int64_t written_ = 0;
};

// Inserts `rows` into `table` (a few rows at a time); for the modest row counts of demo data.
void insertAll(data::Connection& conn, const std::string& table, std::vector<std::string> columns,
               const std::vector<std::vector<data::Value>>& rows);

// "YYYY-MM-DD" of today plus `offsetDays` (negative: in the past), in local time.
std::string isoDateFromToday(int offsetDays);

}  // namespace db
