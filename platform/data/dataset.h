// Datasets in the terms the forms are written in: Query, StoredProc, Table, MemTable, with
// fields, parameters, navigation, editing, bookmarks, master-detail links and events.
//
// A dataset reads the rows it is asked for: it opens with a first batch and reads on as it is walked,
// paged or searched (the rows read stay in memory; the rest waits in the database). Rows carry a
// stable bookmark that survives re-ordering (index field names) and in-memory filtering; a row not
// read yet already has its bookmark.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/connection.h"
#include "platform/data/handler.h"
#include "platform/data/value.h"

namespace data {

class Dataset;

enum class ParamDirection { Input, Output, InputOutput, Result };
enum class DatasetState { Inactive, Browse, Edit, Insert };

// ---------------------------------------------------------------- fields
class Field {
 public:
  Field(Dataset& owner, int index, Column col);

  const std::string& name() const { return col_.name; }
  FieldType type() const { return col_.type; }
  int size() const { return col_.size; }
  int index() const { return index_; }

  // Value in the current record (the edit buffer while editing or inserting).
  const Value& value() const;
  bool isNull() const { return value().isNull(); }
  std::string asString() const { return value().asString(); }
  int asInteger() const { return value().asInteger(); }
  int64_t asLargeInt() const { return value().asInt64(); }
  double asFloat() const { return value().asFloat(); }
  bool asBoolean() const { return value().asBoolean(); }
  // Text a grid shows: "" for null, dates as stored ISO text, floats shortest-exact.
  std::string displayText() const;

  // Writing needs Edit or Insert state (raises DatabaseError "Dataset not in edit or insert mode").
  // Text is cut to the field's declared size.
  void setValue(Value v);
  void setAsString(std::string_view s) { setValue(Value(s)); }
  void setAsInteger(int64_t v) { setValue(Value(static_cast<long long>(v))); }
  void setAsFloat(double v) { setValue(Value(v)); }
  void clear() { setValue(Value()); }

  bool readOnly = false;
  bool visible = true;
  std::string displayLabel;   // empty: the name

 private:
  Dataset& owner_;
  int index_;
  Column col_;
};

// ---------------------------------------------------------------- parameters
class Param {
 public:
  Param(std::string name, FieldType type = FieldType::Unknown, int size = 0,
        ParamDirection dir = ParamDirection::Input);

  const std::string& name() const { return name_; }
  FieldType type() const { return type_; }
  int size() const { return size_; }
  ParamDirection direction() const { return dir_; }
  void setType(FieldType t) { type_ = t; }
  void setSize(int s) { size_ = s; }
  void setDirection(ParamDirection d) { dir_ = d; }

  const Value& value() const { return value_; }
  // Text is cut to the declared size (as the database would); the value stays until changed.
  void setValue(Value v);
  void setAsString(std::string_view s) { setValue(Value(s)); }
  void setAsInteger(int64_t v) { setValue(Value(static_cast<long long>(v))); }
  void setAsFloat(double v) { setValue(Value(v)); }
  void setAsBoolean(bool v) { setValue(Value(v)); }
  void clear() { value_ = Value(); }

  bool isNull() const { return value_.isNull(); }
  std::string asString() const { return value_.asString(); }
  int asInteger() const { return value_.asInteger(); }
  int64_t asLargeInt() const { return value_.asInt64(); }
  double asFloat() const { return value_.asFloat(); }

 private:
  std::string name_;
  FieldType type_;
  int size_;
  ParamDirection dir_;
  Value value_;
};

class Params {
 public:
  Param& byName(std::string_view name);              // raises DatabaseError "Parameter 'x' not found"
  Param* find(std::string_view name);
  const Param* find(std::string_view name) const;
  Param& add(std::string name, FieldType type = FieldType::Unknown, int size = 0,
             ParamDirection dir = ParamDirection::Input);   // returns the existing one when present
  void clear() { list_.clear(); }
  size_t size() const { return list_.size(); }
  Param& operator[](size_t i) { return *list_[i]; }
  const Param& operator[](size_t i) const { return *list_[i]; }
  auto begin() { return list_.begin(); }
  auto end() { return list_.end(); }
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }
  // Puts the named parameters first, in this order (creating missing ones, keeping the objects and
  // values of existing ones); the others follow, or are removed when `dropOthers`.
  void arrange(const std::vector<std::string>& names, bool dropOthers);

 private:
  std::vector<std::unique_ptr<Param>> list_;
};

// ---------------------------------------------------------------- datasets
using Bookmark = int64_t;   // stable id of a row within one open result; -1 is none

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;    // text prefix match
};

// What data-aware controls are told.
enum class DataChange { Opened, Closed, Scrolled, RecordChanged, DataChanged, StateChanged };

class Dataset {
 public:
  explicit Dataset(Connection* conn = nullptr);
  virtual ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  std::string name;   // component name, for messages

  Connection* connection() const { return conn_; }
  void setConnection(Connection* c);

  // ---- state
  void open();                  // no-op when already open
  void close();
  bool active() const { return state_ != DatasetState::Inactive; }
  void setActive(bool on) { on ? open() : close(); }
  void refresh();               // re-read with the current parameters, keep the row by bookmark key when possible
  DatasetState state() const { return state_; }

  // ---- navigation
  void first();
  void next();
  void prior();
  void last();
  bool eof() const;
  bool bof() const;
  // Rows visible (after master filtering). While rows remain unread it comes from a COUNT over the
  // statement, asked once; it is exact once the last row was read.
  int recordCount() const;
  // Rows read from the database so far (what the dataset holds in memory).
  size_t rowsFetched() const;
  bool isEmpty() const { return recordCount() == 0; }
  int recNo() const;            // 1-based, 0 when empty
  void setRecNo(int n);

  // ---- fields
  Field& field(std::string_view name);          // raises DatabaseError "Field 'x' not found"
  Field& fieldByName(std::string_view name) { return field(name); }
  Field* findField(std::string_view name);
  Field& fieldAt(int index);
  int fieldCount() const;
  std::vector<Field*> fields();

  // Moves to the first row whose fields (";"-separated names) match the values; false and no move
  // when none does.
  bool locate(std::string_view fieldNames, const std::vector<Value>& values, LocateOptions opt = {});
  bool locate(std::string_view fieldName, const Value& value, LocateOptions opt = {}) {
    return locate(fieldName, std::vector<Value>{value}, opt);
  }

  Bookmark bookmark() const;
  bool bookmarkValid(Bookmark b) const;
  // The value and bookmark of visible row `recNo` (1-based) without moving the cursor or firing
  // any event: grids render one page this way. Null / -1 outside the rows.
  const Value& rowValue(int recNo, int fieldIndex) const;
  Bookmark rowBookmark(int recNo) const;
  void gotoBookmark(Bookmark b);                // raises DatabaseError when the row is gone

  // ---- editing. Post writes through writeRow() (generated statements by key for tables and
  // updatable queries); with cachedUpdates the change waits for applyUpdates().
  void edit();
  void insert();
  void append() { insert(); }
  void post();
  void cancel();
  void del();
  bool cachedUpdates = false;
  void applyUpdates();
  void cancelUpdates();
  bool updatesPending() const;
  bool readOnly = false;
  // Key columns for generated UPDATE/DELETE; empty: the first column.
  std::string keyFields;
  // Table the generated statements write to; for Table its table name, for Query the first
  // table after FROM unless set.
  std::string updateTable;

  // ---- order and master-detail
  // ";"-separated field names, each optionally followed by " DESC" or " ASC"; the current row is
  // kept. A Table orders in its SELECT (re-read when the names change; unknown names raise and
  // leave the order as it was); other datasets re-order their rows in memory (reading every row
  // first).
  void setIndexFieldNames(std::string names);
  const std::string& indexFieldNames() const { return indexFieldNames_; }
  // Links this dataset to the master's current row. When the detail has a parameter named like a
  // detail (or master) field, it is re-opened with the master value; a Table, and a Query whose
  // text is a SELECT, put the link into their SELECT and are re-read when the master moves; the
  // rest (a MemTable, a procedure call text) filter their rows in memory. Whatever the kind, a
  // detail whose master is closed or empty, or whose link value is null, has no rows. Field lists
  // are ";"-separated and pair up in order.
  void setMaster(Dataset* master, std::string masterFields, std::string detailFields);
  Dataset* master() const { return master_; }

  // ---- controls
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return disableCount_ > 0; }
  int addObserver(std::function<void(DataChange)> fn);
  void removeObserver(int id);

  // ---- events
  Handler<void(Dataset&)> beforeOpen, afterOpen, beforeClose, afterScroll, beforePost, beforeExecute,
      afterExecute, afterPost, beforeDelete;

  // For the implementation and for derived datasets (made on first use).
  struct Impl;
  Impl& impl();

 protected:
  // Reads the rows of this dataset (the backend query, a procedure call, a memory table).
  virtual RowSet fetch() = 0;
  // Writes one changed row; `before` is empty for an insert, `after` is empty for a delete.
  // Returns values the database assigned (e.g. the identity column) as a full row, or nothing.
  virtual std::optional<std::vector<Value>> writeRow(const std::vector<Column>& cols,
                                                     const std::vector<Value>* before,
                                                     const std::vector<Value>* after);
  // Whether opening with the master link set can bind a parameter (Query, StoredProc) by that name.
  virtual Params* linkParams() { return nullptr; }
  // Whether fetch() puts a master link without a parameter into its SELECT (see linkCondition).
  virtual bool linksInSql() const { return false; }
  // Whether fetch() orders by indexFieldNames() itself, so that rows are not re-ordered in memory.
  virtual bool ordersInQuery() const { return false; }
  // The master link as a condition for fetch()'s SELECT, its values added to `binds`: "1 = 0"
  // while the link is broken (master closed or empty, a null link value). `column` gives the SQL
  // name of a detail field (and may refuse it). Empty when the dataset has no link in its SQL.
  std::string linkCondition(Binds& binds, const std::function<std::string(const std::string&)>& column);
  // The generated UPDATE / INSERT / DELETE by key on `table` (what writeRow does by default).
  std::optional<std::vector<Value>> writeByKey(const std::string& table, const std::vector<Column>& cols,
                                               const std::vector<Value>* before,
                                               const std::vector<Value>* after);

  void notify(DataChange c);

 private:
  friend class Field;
  Connection* conn_ = nullptr;
  DatasetState state_ = DatasetState::Inactive;
  std::string indexFieldNames_;
  Dataset* master_ = nullptr;
  int disableCount_ = 0;
  std::unique_ptr<Impl> impl_;
  struct Link;
  std::unique_ptr<Link> link_;
  Link& link();
  const Link& linkOrNone() const;
};

// A data source: what data-aware controls bind to.
struct DataSource {
  Dataset* dataset = nullptr;
  bool autoEdit = true;
  // Typing into a control of an empty dataset starts a new record (a detail's link fields are
  // filled from its master), so what is typed is kept rather than dropped.
  bool autoInsert = false;
};

// SQL text with `:name` parameters. The text may also be a procedure call:
// "{:RETURN_VALUE = CALL name;1 (:a, :b)}" or "EXEC name @a = :a, @b = :b".
class Query : public Dataset {
 public:
  explicit Query(Connection* conn = nullptr, std::string sql = {});

  const std::string& sql() const { return sql_; }
  // Replaces the text; parameters are re-derived from `:name` marks, keeping values of those
  // that stay.
  void setSql(std::string sql);
  Params& params() { return params_; }
  Param& paramByName(std::string_view n) { return params_.byName(n); }

  // Runs the statement without reading rows (a row-returning call is opened instead).
  void execute();
  int64_t rowsAffected() const { return rowsAffected_; }

 protected:
  RowSet fetch() override;
  std::optional<std::vector<Value>> writeRow(const std::vector<Column>& cols,
                                             const std::vector<Value>* before,
                                             const std::vector<Value>* after) override;
  Params* linkParams() override { return &params_; }
  bool linksInSql() const override;

 private:
  std::string sql_;
  Params params_;
  int64_t rowsAffected_ = 0;
};

// A stored procedure of the deployment database, by name (";1" and case ignored).
class StoredProc : public Dataset {
 public:
  explicit StoredProc(Connection* conn = nullptr, std::string procName = {});

  const std::string& storedProcName() const { return procName_; }
  // A procedure of the catalog gets its declared parameters (see prepare) when they are first used.
  void setStoredProcName(std::string n);
  Params& params() {
    settle();
    return params_;
  }
  Param& paramByName(std::string_view n) { return params().byName(n); }
  // As params().add, for declaring what the procedure takes: a parameter its catalog declaration
  // names is made with the others when they are first used.
  void declareParam(std::string name, FieldType type = FieldType::Unknown, int size = 0,
                    ParamDirection dir = ParamDirection::Input);

  // Fills params() from the procedure's declaration (RETURN_VALUE first), keeping set values.
  void prepare();
  // Runs the procedure; output parameters are read back; rows it returns open the dataset.
  void execProc();
  void execute() { execProc(); }

 protected:
  RowSet fetch() override;
  Params* linkParams() override { return &params(); }

 private:
  // Runs the preparation setStoredProcName left for the first use of the parameters.
  void settle() {
    if (prepareDue_) settleNow();
  }
  void settleNow();

  std::string procName_;
  Params params_;
  bool prepareDue_ = false;
};

// A table by name; editable through generated statements by key. Its SELECT carries the master
// link, the connection's tenant (when the table has company_id) and the order, so that it reads
// only the rows it shows; field names in the link and the order must be columns of the table.
class Table : public Dataset {
 public:
  explicit Table(Connection* conn = nullptr, std::string tableName = {});
  const std::string& tableName() const { return tableName_; }
  void setTableName(std::string n);
  // ";"-separated field names for ORDER BY when indexFieldNames() is empty (set before open).
  std::string orderFields;

 protected:
  RowSet fetch() override;
  bool linksInSql() const override { return true; }
  bool ordersInQuery() const override { return true; }

 private:
  std::string tableName_;
};

// Rows held only in memory.
class MemTable : public Dataset {
 public:
  MemTable();
  void addFieldDef(std::string name, FieldType type, int size = 0);
  void clearFieldDefs();
  // Copies columns and rows of another dataset (its visible rows, in order).
  void copyFrom(Dataset& other);
  void setRows(RowSet rows);

 protected:
  RowSet fetch() override;
  std::optional<std::vector<Value>> writeRow(const std::vector<Column>& cols,
                                             const std::vector<Value>* before,
                                             const std::vector<Value>* after) override;

 private:
  RowSet data_;
};

}  // namespace data
