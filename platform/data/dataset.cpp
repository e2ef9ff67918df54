#include "platform/data/dataset.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <charconv>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "platform/data/procedures.h"
#include "platform/data/row_store.h"
#include "platform/data/sql_text.h"

namespace data {

namespace {

const Value kNull;

std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// A parameter's name without the mark it may be written with (":name", "@name").
std::string_view bareParamName(std::string_view name) {
  if (!name.empty() && (name.front() == ':' || name.front() == '@')) name.remove_prefix(1);
  return name;
}

std::vector<std::string> splitNames(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t semi = list.find(';', start);
    if (semi == std::string_view::npos) semi = list.size();
    std::string n = trim(list.substr(start, semi - start));
    if (!n.empty()) out.push_back(std::move(n));
    start = semi + 1;
  }
  return out;
}

// Cuts UTF-8 text to at most `chars` characters without splitting one.
void cutText(Value& v, int chars) {
  if (chars <= 0 || !v.holdsString()) return;
  const std::string_view s = v.text();
  if (s.size() <= static_cast<size_t>(chars)) return;
  size_t i = 0;
  int n = 0;
  while (i < s.size() && n < chars) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++n;
  }
  if (i < s.size()) v = Value(s.substr(0, i));
}

bool numeric(const Value& v) { return v.holdsInt() || v.holdsFloat() || v.holdsBool(); }

bool asNumber(const Value& v, double& out) {
  if (numeric(v)) {
    out = v.asFloat();
    return true;
  }
  try {
    out = v.asFloat();
    return true;
  } catch (const ConversionError&) {
    return false;
  }
}

bool equalValues(const Value& a, const Value& b, bool caseInsensitive) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.holdsInt() && b.holdsInt()) return a.asInt64() == b.asInt64();
  if (numeric(a) || numeric(b)) {
    double x = 0, y = 0;
    if (asNumber(a, x) && asNumber(b, y)) return x == y;
    return false;
  }
  return caseInsensitive ? iequals(a.asString(), b.asString()) : a.asString() == b.asString();
}

int compareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int compareValues(const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
  if (a.holdsInt() && b.holdsInt()) {
    int64_t x = a.asInt64(), y = b.asInt64();
    return x == y ? 0 : x < y ? -1 : 1;
  }
  if (numeric(a) && numeric(b)) {
    double x = a.asFloat(), y = b.asFloat();
    return x == y ? 0 : x < y ? -1 : 1;
  }
  return compareText(a.asString(), b.asString());
}

// The value a field of type `t` holds when given `v` (as the field classes of a dataset library do).
Value coerce(Value v, FieldType t, int size) {
  if (v.isNull()) return v;
  if (isIntegerType(t)) return v.holdsInt() ? v : Value(static_cast<long long>(v.asInt64()));
  if (isFloatType(t)) return v.holdsFloat() ? v : Value(v.asFloat());
  if (t == FieldType::Boolean) return v.holdsBool() ? v : Value(v.asBoolean());
  if (isTextType(t) || isDateTimeType(t)) {
    if (!v.holdsString()) v = Value(v.asString());
    cutText(v, size);
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------- Field
Field::Field(Dataset& owner, int index, Column col) : owner_(owner), index_(index), col_(std::move(col)) {}

std::string Field::displayText() const { return value().asString(); }

// ---------------------------------------------------------------- Param / Params
Param::Param(std::string name, FieldType type, int size, ParamDirection dir)
    : name_(std::move(name)), type_(type), size_(size), dir_(dir) {}

void Param::setValue(Value v) {
  if (type_ == FieldType::Unknown || isTextType(type_)) cutText(v, size_);
  value_ = std::move(v);
}

Param* Params::find(std::string_view name) {
  name = bareParamName(name);
  for (auto& p : list_)
    if (iequals(p->name(), name)) return p.get();
  return nullptr;
}

const Param* Params::find(std::string_view name) const { return const_cast<Params*>(this)->find(name); }

Param& Params::byName(std::string_view name) {
  if (Param* p = find(name)) return *p;
  throw DatabaseError("Parameter '" + std::string(name) + "' not found");
}

Param& Params::add(std::string name, FieldType type, int size, ParamDirection dir) {
  if (Param* p = find(name)) return *p;
  list_.push_back(std::make_unique<Param>(std::move(name), type, size, dir));
  return *list_.back();
}

void Params::arrange(const std::vector<std::string>& names, bool dropOthers) {
  std::vector<std::unique_ptr<Param>> out;
  out.reserve(names.size() + list_.size());
  for (const auto& n : names) {
    auto it = std::find_if(list_.begin(), list_.end(), [&](const auto& p) { return p && iequals(p->name(), n); });
    if (it != list_.end()) out.push_back(std::move(*it));
    else out.push_back(std::make_unique<Param>(n));
  }
  if (!dropOthers)
    for (auto& p : list_)
      if (p) out.push_back(std::move(p));
  list_ = std::move(out);
}

// ---------------------------------------------------------------- Dataset::Impl
// How a dataset hangs together with others: the datasets that follow it, and the fields of its
// link to its master.
struct Dataset::Link {
  std::vector<Dataset*> details;
  std::vector<std::string> masterFields, detailFields;
};

struct Dataset::Impl {
  explicit Impl(Dataset& d) : self(d), store(std::make_unique<RowStore>()) {}

  // Rows read per trip after the first batch: growing, so that a long walk makes few round trips
  // to a server. SQLite makes none: its batches stay small, so that a walk meets rows that were
  // just read and are still in the processor's cache.
  static constexpr size_t kFirstBatch = 256, kMaxBatch = 32768, kMaxLocalBatch = 1024;
  // Bookmarks a partly read result keeps free for its rows still to come.
  static constexpr Bookmark kCursorRange = Bookmark{1} << 32;

  Dataset& self;
  std::vector<Column> columns;
  std::vector<std::unique_ptr<Field>> fields;
  std::unique_ptr<RowStore> store;
  std::vector<uint32_t> view;   // visible rows read so far, in order, as store positions
  int pos = -1;                 // index into view
  bool bof = true, eof = true;
  std::vector<Value> buffer;    // record being edited or inserted
  int insertPos = 0;
  Bookmark nextId = 1;
  std::unique_ptr<RowStore> original;   // rows before the first pending cached update
  // The rest of the result, while it is read on demand. The cursor's row k has bookmark
  // cursorBase + k, so bookmarks of rows not read yet are known (ticks, "select first n").
  std::unique_ptr<Cursor> cursor;
  std::unique_ptr<Cursor> incoming;   // left by fetch() for load()
  Bookmark cursorBase = 1;
  size_t cursorRows = 0;              // rows taken from the cursor
  size_t batch = kFirstBatch;
  // While a refresh reads rows again: bookmarks of rows known before, by key.
  const std::unordered_map<std::string, Bookmark>* keepIds = nullptr;

  std::vector<std::pair<int, std::function<void(DataChange)>>> observers;
  int nextObserver = 1;
  bool pendingChange = false;

  // The master link (Dataset::Link) is kept apart: declared links cost no rows' bookkeeping.
  const Link& link() const { return self.linkOrNone(); }
  std::optional<std::vector<Value>> linkValues;   // master values the detail shows
  // How a detail follows its master: by its own parameters, by a condition in its SELECT, or by
  // filtering its rows in memory. Settled when it opens.
  enum class LinkMode { Params, Sql, Memory };
  LinkMode linkMode = LinkMode::Memory;
  bool linkPrepared = false;   // open() has settled the link for the rows being loaded

  std::vector<int> sortCols;
  std::vector<bool> sortDesc;

  // ---- rows
  bool hasCurrent() const { return pos >= 0 && pos < static_cast<int>(view.size()); }
  size_t currentAt() const { return view[static_cast<size_t>(pos)]; }
  Bookmark currentId() { return hasCurrent() ? store->id(currentAt()) : -1; }
  const Value& value(int i) {
    if (self.state_ == DatasetState::Edit || self.state_ == DatasetState::Insert) return buffer[static_cast<size_t>(i)];
    return hasCurrent() ? store->row(currentAt())[i] : kNull;
  }

  // Whether two texts of the same length `n` are equal, compared a word at a time: field names are
  // short, and a look-up compares one or two of them.
  static bool sameText(const char* a, const char* b, size_t n) {
    auto word8 = [](const char* p) { uint64_t w; std::memcpy(&w, p, 8); return w; };
    auto word4 = [](const char* p) { uint32_t w; std::memcpy(&w, p, 4); return w; };
    if (n >= 8) {
      for (size_t j = 0; j + 8 <= n; j += 8)
        if (word8(a + j) != word8(b + j)) return false;
      return word8(a + n - 8) == word8(b + n - 8);
    }
    if (n >= 4) return word4(a) == word4(b) && word4(a + n - 4) == word4(b + n - 4);
    for (size_t j = 0; j < n; ++j)
      if (a[j] != b[j]) return false;
    return true;
  }
  std::vector<std::string_view> fieldNames;   // each field's name (held by the field), in order
  mutable size_t nextField = 0;               // where a look-up starts: after the field found last

  // The field after the one found last, when it is `name` (the usual case of a walk that reads
  // its fields in order); -1 otherwise.
  int nextFieldIf(std::string_view name) const {
    const size_t n = fieldNames.size();
    const size_t i = nextField < n ? nextField : 0;
    if (i >= n || fieldNames[i].size() != name.size() || !sameText(fieldNames[i].data(), name.data(), name.size()))
      return -1;
    nextField = i + 1;
    return static_cast<int>(i);
  }

  int fieldIndex(std::string_view name) const {
    // Forms and walks look fields up by name on every row, mostly in the order of the fields: the
    // search starts after the field found last, with an exact match first, then ignoring case.
    const size_t n = fieldNames.size();
    for (size_t k = 0, i = nextField < n ? nextField : 0; k < n; ++k, i = i + 1 == n ? 0 : i + 1)
      if (fieldNames[i].size() == name.size() && sameText(fieldNames[i].data(), name.data(), name.size())) {
        nextField = i + 1;
        return static_cast<int>(i);
      }
    for (size_t i = 0; i < n; ++i)
      if (iequals(fieldNames[i], name)) return static_cast<int>(i);
    return -1;
  }

  [[noreturn]] void fieldNotFound(std::string_view name) const {
    throw DatabaseError(self.name.empty() ? "Field '" + std::string(name) + "' not found"
                                          : self.name + ": Field '" + std::string(name) + "' not found");
  }

  std::vector<int> keyColumns() {
    std::vector<int> keys;
    for (const auto& n : splitNames(self.keyFields)) {
      int i = fieldIndex(n);
      if (i < 0) fieldNotFound(n);
      keys.push_back(i);
    }
    if (keys.empty() && !columns.empty()) keys.push_back(0);
    return keys;
  }

  std::string keyText(const Value* values, const std::vector<int>& keys) {
    std::string k;
    for (int i : keys) {
      k += values[static_cast<size_t>(i)].asString();
      k.push_back('\x1f');
    }
    return k;
  }

  // No master row, or a null link value: the detail shows nothing, whatever its kind. Reading
  // every row instead would show the rows of every master, and of every tenant.
  bool linkBroken() const {
    if (!linkValues) return true;
    for (const Value& v : *linkValues)
      if (v.isNull()) return true;
    return false;
  }

  bool passesFilter(const Value* r) {
    if (!self.master_) return true;
    if (linkBroken()) return false;
    if (linkMode != LinkMode::Memory) return true;
    for (size_t i = 0; i < link().detailFields.size(); ++i) {
      int c = fieldIndex(link().detailFields[i]);
      if (c < 0) return false;
      const Value& mv = (*linkValues)[i];
      if (mv.isNull() || !equalValues(r[c], mv, true)) return false;
    }
    return true;
  }

  void sortView() {
    if (sortCols.empty()) return;
    std::stable_sort(view.begin(), view.end(), [&](uint32_t a, uint32_t b) {
      const Value* x = store->row(a);
      const Value* y = store->row(b);
      for (size_t k = 0; k < sortCols.size(); ++k) {
        const int c = sortCols[k];
        int cmp = compareValues(x[c], y[c]);
        if (cmp != 0) return sortDesc[k] ? cmp > 0 : cmp < 0;
      }
      return false;
    });
  }

  void rebuildView() {
    // A detail without a master row reads nothing more; ordering and filtering in memory need
    // every row.
    if (self.master_ && linkBroken()) cursor.reset();
    if (!sortCols.empty() || (self.master_ && linkMode == LinkMode::Memory)) readAll();
    view.clear();
    view.reserve(store->size());
    for (size_t i = 0; i < store->size(); ++i)
      if (!store->deleted(i) && passesFilter(store->row(i))) view.push_back(static_cast<uint32_t>(i));
    sortView();
  }

  int viewPosOf(Bookmark id) {
    // A row read from the cursor usually sits at its own index (nothing inserted or deleted before).
    if (id >= cursorBase && id - cursorBase < static_cast<Bookmark>(view.size())) {
      const size_t guess = static_cast<size_t>(id - cursorBase);
      if (store->id(view[guess]) == id) return static_cast<int>(guess);
    }
    for (size_t i = 0; i < view.size(); ++i)
      if (store->id(view[i]) == id) return static_cast<int>(i);
    return -1;
  }

  // ---- reading on demand
  // Reads the next batch (at least `atLeast` rows); false when the result had no more.
  bool fetchMore(size_t atLeast = 0) {
    if (!cursor) return false;
    const size_t want = std::max(batch, atLeast);
    const bool local = self.conn_ && self.conn_->backend() == Backend::SQLite;
    batch = std::min(batch * 4, local ? kMaxLocalBatch : kMaxBatch);
    const size_t first = store->size();
    const size_t got = store->append(*cursor, want, cursorBase + static_cast<Bookmark>(cursorRows), !local);
    cursorRows += got;
    if (keepIds) {
      const std::vector<int> keys = keyColumns();
      for (size_t i = first; i < store->size(); ++i)
        if (auto it = keepIds->find(keyText(store->row(i), keys)); it != keepIds->end()) store->setId(i, it->second);
    }
    for (size_t i = first; i < store->size(); ++i) view.push_back(static_cast<uint32_t>(i));
    if (cursor->done()) cursor.reset();
    return got > 0;
  }

  // True when visible row `i` (0-based) exists, reading as far as needed.
  bool haveRow(size_t i) {
    while (i >= view.size())
      if (!fetchMore(i + 1 - view.size())) return false;
    return true;
  }

  void readAll() {
    while (fetchMore(kMaxBatch)) {
    }
  }

  int rowCount() {
    if (!cursor) return static_cast<int>(view.size());
    int64_t total = 0;
    try {
      total = cursor->total();
    } catch (const DatabaseError&) {
      // A statement the count cannot wrap is counted by reading it.
      readAll();
      return static_cast<int>(view.size());
    }
    const int64_t rest = total - static_cast<int64_t>(cursor->delivered());
    return static_cast<int>(view.size() + static_cast<size_t>(std::max<int64_t>(rest, 0)));
  }

  void toFirst() {
    if (view.empty()) fetchMore();
    pos = view.empty() ? -1 : 0;
    bof = true;
    eof = view.empty();
  }

  void resolveSort() {
    sortCols.clear();
    sortDesc.clear();
    for (auto n : splitNames(self.indexFieldNames_)) {
      bool desc = false;
      int i = fieldIndex(n);
      if (i < 0) {
        for (std::string_view suffix : {" DESC", " ASC"}) {
          if (n.size() > suffix.size() && iequals(std::string_view(n).substr(n.size() - suffix.size()), suffix)) {
            desc = suffix == " DESC";
            n = trim(std::string_view(n).substr(0, n.size() - suffix.size()));
            i = fieldIndex(n);
            break;
          }
        }
      }
      if (i < 0) fieldNotFound(n);
      sortCols.push_back(i);
      sortDesc.push_back(desc);
    }
  }

  // Takes a fetched result. Field objects stay when the columns are the same, so that labels and
  // flags set on them survive a re-open. Bookmarks of rows found again by key are kept.
  void load(RowSet&& rs, const std::unordered_map<std::string, Bookmark>* keep = nullptr) {
    bool same = rs.columns.size() == fields.size();
    for (size_t i = 0; same && i < fields.size(); ++i)
      same = fields[i]->name() == rs.columns[i].name && fields[i]->type() == rs.columns[i].type &&
             fields[i]->size() == rs.columns[i].size;
    if (!same) {
      fields.clear();
      fieldNames.clear();
      for (size_t i = 0; i < rs.columns.size(); ++i) {
        fields.push_back(std::make_unique<Field>(self, static_cast<int>(i), rs.columns[i]));
        fieldNames.push_back(fields.back()->name());
      }
    }
    columns = std::move(rs.columns);
    const size_t width = columns.size();
    std::vector<Value> cells;
    cells.reserve(rs.rows.size() * width);
    for (auto& r : rs.rows) {
      r.resize(width);
      cells.insert(cells.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
    }
    const size_t count = width ? cells.size() / width : 0;
    cursor = std::move(incoming);
    if (cursor && !self.keyFields.empty()) {
      // Where no key is named the first column may repeat: the cursor then compares whole rows.
      try {
        cursor->setKey(keyColumns());
      } catch (const DatabaseError&) {
      }
    }
    cursorRows = 0;
    batch = kFirstBatch;
    cursorBase = nextId;
    nextId += cursor ? kCursorRange : static_cast<Bookmark>(count);
    store->reset(width, std::move(cells), cursorBase);
    if (keep) {
      const std::vector<int> keys = keyColumns();
      for (size_t i = 0; i < store->size(); ++i)
        if (auto it = keep->find(keyText(store->row(i), keys)); it != keep->end()) store->setId(i, it->second);
    }
    original.reset();
    // Also when the names are empty: an order cleared while closed must not sort the new rows
    // by the column numbers of the old ones.
    if (!self.ordersInQuery()) resolveSort();
    keepIds = keep;
    try {
      rebuildView();
      if (cursor) fetchMore();
    } catch (...) {
      keepIds = nullptr;
      throw;
    }
    keepIds = nullptr;
    toFirst();
  }

  // What fetch() returns for a result read through a cursor: its columns, the rows to follow.
  RowSet readOnDemand(std::unique_ptr<Cursor> c) {
    RowSet rs;
    rs.columns = c->columns();
    incoming = std::move(c);
    return rs;
  }

  void openWith(RowSet&& rs) {
    if (self.active()) self.close();
    // Rows of an execute() were read with the caller's parameters; the link still decides what shows.
    if (self.master_ && !linkPrepared) prepareLink(false);
    linkPrepared = false;
    load(std::move(rs));
    self.state_ = DatasetState::Browse;
    self.notify(DataChange::Opened);
    if (self.afterOpen) self.afterOpen(self);
    if (!view.empty() && self.afterScroll) self.afterScroll(self);
  }

  // Posts a pending edit before the cursor moves, as a dataset does.
  void checkBrowse() {
    if (self.state_ == DatasetState::Edit || self.state_ == DatasetState::Insert) self.post();
  }

  template <class Move>
  void navigate(Move move) {
    if (!self.active()) throw DatabaseError("Cannot perform this operation on a closed dataset");
    checkBrowse();
    const Bookmark before = currentId();
    move();
    if (currentId() != before) {
      self.notify(DataChange::Scrolled);
      if (self.afterScroll) self.afterScroll(self);
    }
  }

  // ---- master-detail
  std::vector<Value> masterValues() {
    std::vector<Value> vals;
    Dataset* m = self.master_;
    for (const auto& f : link().masterFields) {
      Field* mf = m && m->active() && !m->isEmpty() ? m->findField(f) : nullptr;
      vals.push_back(mf ? mf->value() : Value());
    }
    return vals;
  }

  // The link binds parameters when the detail has one named like a detail (or master) field.
  bool bindsParams() {
    Params* ps = self.linkParams();
    if (!ps) return false;
    for (size_t i = 0; i < link().detailFields.size(); ++i)
      if (ps->find(link().detailFields[i]) || ps->find(link().masterFields[i])) return true;
    return false;
  }

  void setLinkParams(const std::vector<Value>& vals) {
    Params* ps = self.linkParams();
    for (size_t i = 0; i < link().detailFields.size(); ++i) {
      Param* p = ps->find(link().detailFields[i]);
      if (!p) p = ps->find(link().masterFields[i]);
      if (p) p->setValue(vals[i]);
    }
  }

  // A pending edit is posted when the master moves, as when the detail itself moves; it goes with
  // the rows when the master closes, as when the detail itself closes (forms post their pending
  // edits before they close or disconnect).
  void settleEditForMaster() {
    if (self.state_ != DatasetState::Edit && self.state_ != DatasetState::Insert) return;
    if (self.master_->active()) checkBrowse();
    else self.cancel();
  }

  LinkMode settledLinkMode() {
    if (bindsParams()) return LinkMode::Params;
    return self.linksInSql() ? LinkMode::Sql : LinkMode::Memory;
  }

  // Before the detail's rows are read: how it follows the master, and the master's values (bound
  // to its parameters when it has them and `bind`).
  void prepareLink(bool bind) {
    linkMode = settledLinkMode();
    linkValues = masterValues();
    if (bind && linkMode == LinkMode::Params) setLinkParams(*linkValues);
  }

  // A detail that reads its master's rows from the database, left without a master row: it keeps
  // its fields and holds no row, and nothing is read (the master may be closing with its connection).
  void showNoRows(std::vector<Value> vals) {
    linkValues = std::move(vals);
    cursor.reset();
    cursorRows = 0;
    store->reset(columns.size(), {}, nextId);
    original.reset();
    view.clear();
    toFirst();
    self.notify(DataChange::DataChanged);
  }

  void masterChanged(bool force) {
    if (!self.master_ || !self.active()) return;
    std::vector<Value> vals = masterValues();
    // An edit of the detail row is saved before the detail follows its master elsewhere.
    settleEditForMaster();
    if (linkMode != LinkMode::Memory) {
      if (!force && linkValues && *linkValues == vals) return;
      const bool none = std::any_of(vals.begin(), vals.end(), [](const Value& v) { return v.isNull(); });
      if (none) {
        showNoRows(std::move(vals));
        return;
      }
      self.close();
      self.open();   // open() binds the master's values or puts them into the SELECT
      return;
    }
    const Bookmark before = currentId();
    linkValues = std::move(vals);
    rebuildView();
    toFirst();
    self.notify(DataChange::DataChanged);
    if (!view.empty() && (currentId() != before || force) && self.afterScroll) self.afterScroll(self);
  }

  void syncDetails(bool force) {
    std::vector<Dataset*> list = link().details;
    for (Dataset* d : list) d->impl().masterChanged(force);
  }

  int findBookmark(Bookmark b);

  // ---- cached updates
  void snapshot() {
    if (original) return;
    // Rows read after this point would look like inserts to applyUpdates().
    readAll();
    original = std::make_unique<RowStore>(*store);
  }
};

// ---------------------------------------------------------------- Field values
const Value& Field::value() const { return owner_.impl_->value(index_); }

void Field::setValue(Value v) {
  if (owner_.state_ != DatasetState::Edit && owner_.state_ != DatasetState::Insert)
    throw DatabaseError("Dataset not in edit or insert mode");
  if (readOnly) throw DatabaseError("Field '" + name() + "' cannot be modified");
  owner_.impl_->buffer[static_cast<size_t>(index_)] = coerce(std::move(v), col_.type, col_.size);
  owner_.notify(DataChange::RecordChanged);
}

// ---------------------------------------------------------------- Dataset
Dataset::Dataset(Connection* conn) { setConnection(conn); }

// Most datasets of a session are declared for forms and lists a user may never reach: what they
// keep of rows, fields and links is made when one is first opened, linked or watched.
Dataset::Impl& Dataset::impl() {
  if (!impl_) impl_ = std::make_unique<Impl>(*this);
  return *impl_;
}

Dataset::Link& Dataset::link() {
  if (!link_) link_ = std::make_unique<Link>();
  return *link_;
}

const Dataset::Link& Dataset::linkOrNone() const {
  static const Link none;
  return link_ ? *link_ : none;
}

Dataset::~Dataset() {
  if (conn_) conn_->detach(this);
  if (master_) {
    auto& d = master_->link().details;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
  }
  for (Dataset* d : linkOrNone().details) d->master_ = nullptr;
}

void Dataset::setConnection(Connection* c) {
  if (c == conn_) return;
  if (conn_) conn_->detach(this);
  conn_ = c;
  if (conn_) conn_->attach(this);
}

void Dataset::open() {
  if (active()) return;
  Impl& im = impl();
  if (master_) im.prepareLink(true);
  if (beforeOpen) beforeOpen(*this);
  im.incoming.reset();
  RowSet rs = fetch();
  im.linkPrepared = master_ != nullptr;
  im.openWith(std::move(rs));
}

void Dataset::close() {
  if (!active()) return;
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) cancel();
  if (beforeClose) beforeClose(*this);
  state_ = DatasetState::Inactive;
  Impl& im = impl();
  im.cursor.reset();
  im.cursorRows = 0;
  im.store->reset(0, {}, im.nextId);
  im.view.clear();
  im.original.reset();
  im.toFirst();
  notify(DataChange::Closed);
}

void Dataset::refresh() {
  if (!active()) {
    open();
    return;
  }
  Impl& im = impl();
  im.checkBrowse();
  const std::vector<int> keys = im.keyColumns();
  std::unordered_map<std::string, Bookmark> keep;
  for (size_t i = 0; i < im.store->size(); ++i)
    if (!im.store->deleted(i)) keep.emplace(im.keyText(im.store->row(i), keys), im.store->id(i));
  const Bookmark before = im.currentId();
  const int oldPos = im.pos;
  // As many rows as were read before are read again, so that the current row is found.
  const size_t wasRead = im.view.size();
  im.incoming.reset();
  RowSet rs = fetch();
  im.load(std::move(rs), &keep);
  if (wasRead > 0 && im.cursor) {
    im.keepIds = &keep;
    try {
      im.haveRow(wasRead - 1);
    } catch (...) {
      im.keepIds = nullptr;
      throw;
    }
    im.keepIds = nullptr;
  }
  int p = im.viewPosOf(before);
  if (p < 0 && !im.view.empty()) p = std::min(std::max(oldPos, 0), static_cast<int>(im.view.size()) - 1);
  im.pos = p;
  im.bof = p <= 0;
  im.eof = im.view.empty();
  notify(DataChange::DataChanged);
  if (im.currentId() != before && !im.view.empty() && afterScroll) afterScroll(*this);
}

void Dataset::first() {
  impl().navigate([&] { impl().toFirst(); });
}

void Dataset::next() {
  impl().navigate([&] {
    Impl& im = impl();
    if (im.haveRow(static_cast<size_t>(im.pos + 1))) {
      ++im.pos;
      im.bof = false;
      im.eof = false;
    } else {
      im.eof = true;
    }
  });
}

void Dataset::prior() {
  impl().navigate([&] {
    Impl& im = impl();
    if (im.pos > 0) {
      --im.pos;
      im.bof = false;
      im.eof = false;
    } else {
      im.bof = true;
    }
  });
}

void Dataset::last() {
  impl().navigate([&] {
    Impl& im = impl();
    im.readAll();
    im.pos = static_cast<int>(im.view.size()) - 1;
    im.eof = true;
    im.bof = im.view.empty();
  });
}

bool Dataset::eof() const { return !active() || impl_->eof; }
bool Dataset::bof() const { return !active() || impl_->bof; }
int Dataset::recordCount() const { return active() ? impl_->rowCount() : 0; }
size_t Dataset::rowsFetched() const { return active() ? impl_->store->size() : 0; }

int Dataset::recNo() const { return active() && impl_->pos >= 0 ? impl_->pos + 1 : 0; }

void Dataset::setRecNo(int n) {
  impl().navigate([&] {
    Impl& im = impl();
    if (n > 1) im.haveRow(static_cast<size_t>(n - 1));
    if (im.view.empty()) return;
    im.pos = std::clamp(n, 1, static_cast<int>(im.view.size())) - 1;
    im.bof = false;
    im.eof = false;
  });
}

Field* Dataset::findField(std::string_view name) {
  if (!impl_) return nullptr;
  // Names come as they are written in the code; blanks around one are rare and cost a second look.
  if (int i = impl_->fieldIndex(name); i >= 0) return impl_->fields[static_cast<size_t>(i)].get();
  if (name.empty() || (name.front() != ' ' && name.back() != ' ')) return nullptr;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  int i = impl_->fieldIndex(name);
  return i < 0 ? nullptr : impl_->fields[static_cast<size_t>(i)].get();
}

Field& Dataset::field(std::string_view name) {
  if (impl_)
    if (const int i = impl_->nextFieldIf(name); i >= 0) return *impl_->fields[static_cast<size_t>(i)];
  if (Field* f = findField(name)) return *f;
  impl().fieldNotFound(name);
}

Field& Dataset::fieldAt(int index) {
  if (index < 0 || index >= fieldCount()) throw DatabaseError("Field index out of range");
  return *impl().fields[static_cast<size_t>(index)];
}

int Dataset::fieldCount() const { return impl_ ? static_cast<int>(impl_->fields.size()) : 0; }

std::vector<Field*> Dataset::fields() {
  std::vector<Field*> out;
  if (impl_)
    for (auto& f : impl_->fields) out.push_back(f.get());
  return out;
}

bool Dataset::locate(std::string_view fieldNames, const std::vector<Value>& values, LocateOptions opt) {
  if (!active()) return false;
  Impl& im = impl();
  std::vector<int> cols;
  for (const auto& n : splitNames(fieldNames)) {
    int i = im.fieldIndex(n);
    if (i < 0) im.fieldNotFound(n);
    cols.push_back(i);
  }
  if (cols.size() != values.size()) throw DatabaseError("Locate needs one value per field");
  im.checkBrowse();
  for (size_t r = 0; im.haveRow(r); ++r) {
    const Value* row = im.store->row(im.view[r]);
    bool match = true;
    for (size_t k = 0; match && k < cols.size(); ++k) {
      const Value& have = row[cols[k]];
      const Value& want = values[k];
      if (opt.partialKey && !want.isNull() && !have.isNull()) {
        std::string h = have.asString(), w = want.asString();
        match = h.size() >= w.size() && (opt.caseInsensitive ? iequals(std::string_view(h).substr(0, w.size()), w)
                                                              : h.compare(0, w.size(), w) == 0);
      } else {
        match = equalValues(have, want, opt.caseInsensitive);
      }
    }
    if (match) {
      im.navigate([&] {
        im.pos = static_cast<int>(r);
        im.bof = false;
        im.eof = false;
      });
      return true;
    }
  }
  return false;
}

Bookmark Dataset::bookmark() const { return active() ? impl_->currentId() : -1; }

const Value& Dataset::rowValue(int recNo, int fieldIndex) const {
  if (!active()) return kNull;
  auto& im = *impl_;
  if (recNo < 1 || !im.haveRow(static_cast<size_t>(recNo - 1)) || fieldIndex < 0 ||
      fieldIndex >= static_cast<int>(im.columns.size()))
    return kNull;
  // The row being edited shows its edit buffer, as the current record does.
  if (recNo - 1 == im.pos && (state_ == DatasetState::Edit || state_ == DatasetState::Insert))
    return im.buffer[static_cast<size_t>(fieldIndex)];
  return im.store->row(im.view[static_cast<size_t>(recNo - 1)])[fieldIndex];
}

Bookmark Dataset::rowBookmark(int recNo) const {
  if (!active() || recNo < 1) return -1;
  auto& im = *impl_;
  const size_t i = static_cast<size_t>(recNo - 1);
  // A row not read yet has the bookmark its place in the result gives it.
  if (i >= im.view.size() && im.cursor && recNo <= im.rowCount())
    return im.cursorBase + static_cast<Bookmark>(im.cursorRows + (i - im.view.size()));
  if (!im.haveRow(i)) return -1;
  return im.store->id(im.view[i]);
}

int Dataset::Impl::findBookmark(Bookmark b) {
  int p = viewPosOf(b);
  // A bookmark of a row not read yet: read up to it.
  if (p < 0 && cursor && b >= cursorBase + static_cast<Bookmark>(cursorRows) && b < cursorBase + kCursorRange) {
    const size_t need = static_cast<size_t>(b - cursorBase) + 1;
    while (cursor && cursorRows < need && fetchMore(need - cursorRows)) {
    }
    p = viewPosOf(b);
  }
  return p;
}

bool Dataset::bookmarkValid(Bookmark b) const { return active() && b >= 0 && impl_->findBookmark(b) >= 0; }

void Dataset::gotoBookmark(Bookmark b) {
  Impl& im = impl();
  int p = active() ? im.findBookmark(b) : -1;
  if (p < 0) throw DatabaseError("Record not found");
  im.navigate([&] {
    im.pos = p;
    im.bof = false;
    im.eof = false;
  });
}

// ---- editing
void Dataset::edit() {
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
  if (!active()) throw DatabaseError("Cannot perform this operation on a closed dataset");
  if (readOnly) throw DatabaseError("Cannot modify a read-only dataset");
  Impl& im = impl();
  if (!im.hasCurrent()) throw DatabaseError("Cannot perform this operation on an empty dataset");
  im.buffer = im.store->copyRow(im.currentAt());
  state_ = DatasetState::Edit;
  notify(DataChange::StateChanged);
}

void Dataset::insert() {
  if (!active()) throw DatabaseError("Cannot perform this operation on a closed dataset");
  if (readOnly) throw DatabaseError("Cannot modify a read-only dataset");
  Impl& im = impl();
  im.checkBrowse();
  im.buffer.assign(im.columns.size(), Value());
  im.insertPos = std::max(im.pos, 0);
  // A new detail record belongs to the master's current record.
  if (master_) {
    std::vector<Value> vals = im.masterValues();
    for (size_t i = 0; i < linkOrNone().detailFields.size(); ++i) {
      int c = im.fieldIndex(linkOrNone().detailFields[i]);
      if (c >= 0 && !vals[i].isNull()) im.buffer[static_cast<size_t>(c)] = vals[i];
    }
  }
  state_ = DatasetState::Insert;
  notify(DataChange::StateChanged);
}

void Dataset::post() {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
  if (beforePost) beforePost(*this);
  Impl& im = impl();
  std::vector<Value> after = im.buffer;
  if (state_ == DatasetState::Edit) {
    const size_t at = im.currentAt();
    if (cachedUpdates) {
      im.snapshot();
    } else {
      const std::vector<Value> before = im.store->copyRow(at);
      if (auto row = writeRow(im.columns, &before, &after)) after = std::move(*row);
    }
    im.store->assign(at, std::move(after));
  } else {
    if (cachedUpdates) {
      im.snapshot();
    } else if (auto row = writeRow(im.columns, nullptr, &after)) {
      after = std::move(*row);
    }
    size_t at = im.store->add(im.nextId++, std::move(after));
    im.pos = std::min(im.insertPos, static_cast<int>(im.view.size()));
    im.view.insert(im.view.begin() + im.pos, static_cast<uint32_t>(at));
    im.bof = im.eof = false;
  }
  im.buffer.clear();
  state_ = DatasetState::Browse;
  notify(DataChange::DataChanged);
  if (afterPost) afterPost(*this);
}

void Dataset::cancel() {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
  impl().buffer.clear();
  state_ = DatasetState::Browse;
  notify(DataChange::StateChanged);
}

void Dataset::del() {
  if (!active()) throw DatabaseError("Cannot perform this operation on a closed dataset");
  if (readOnly) throw DatabaseError("Cannot modify a read-only dataset");
  Impl& im = impl();
  if (state_ == DatasetState::Insert) {
    cancel();
    return;
  }
  if (state_ == DatasetState::Edit) cancel();
  if (!im.hasCurrent()) throw DatabaseError("Cannot perform this operation on an empty dataset");
  const size_t at = im.currentAt();
  if (beforeDelete) beforeDelete(*this);
  if (cachedUpdates) {
    im.snapshot();
  } else {
    const std::vector<Value> before = im.store->copyRow(at);
    writeRow(im.columns, &before, nullptr);
  }
  im.store->markDeleted(at);
  im.view.erase(im.view.begin() + im.pos);
  im.haveRow(static_cast<size_t>(im.pos));
  if (im.view.empty()) {
    im.toFirst();
  } else {
    im.pos = std::min(im.pos, static_cast<int>(im.view.size()) - 1);
    im.bof = im.eof = false;
  }
  notify(DataChange::DataChanged);
  if (!im.view.empty() && afterScroll) afterScroll(*this);
}

bool Dataset::updatesPending() const { return impl_ && impl_->original != nullptr; }

void Dataset::applyUpdates() {
  Impl& im = impl();
  im.checkBrowse();
  if (!im.original) return;
  RowStore& old = *im.original;
  RowStore& now = *im.store;
  std::unordered_map<Bookmark, size_t> before;
  for (size_t i = 0; i < old.size(); ++i)
    if (!old.deleted(i)) before.emplace(old.id(i), i);
  std::optional<Transaction> tx;
  if (conn_) tx.emplace(*conn_);
  // Deletes first, so that a key freed by a delete can be used again by an insert.
  for (size_t i = 0; i < now.size(); ++i) {
    auto it = before.find(now.id(i));
    if (now.deleted(i) && it != before.end()) {
      const std::vector<Value> gone = old.copyRow(it->second);
      writeRow(im.columns, &gone, nullptr);
    }
  }
  for (size_t i = 0; i < now.size(); ++i) {
    if (now.deleted(i)) continue;
    auto it = before.find(now.id(i));
    const std::vector<Value> values = now.copyRow(i);
    if (it == before.end()) {
      if (auto row = writeRow(im.columns, nullptr, &values)) now.assign(i, std::move(*row));
    } else {
      const std::vector<Value> was = old.copyRow(it->second);
      if (was == values) continue;
      if (auto row = writeRow(im.columns, &was, &values)) now.assign(i, std::move(*row));
    }
  }
  if (tx) tx->commit();
  im.original.reset();
  notify(DataChange::DataChanged);
}

void Dataset::cancelUpdates() {
  Impl& im = impl();
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) cancel();
  if (!im.original) return;
  const Bookmark cur = im.currentId();
  im.store = std::move(im.original);
  im.rebuildView();
  int p = im.viewPosOf(cur);
  if (p < 0) im.toFirst();
  else im.pos = p;
  notify(DataChange::DataChanged);
}

std::optional<std::vector<Value>> Dataset::writeRow(const std::vector<Column>& cols, const std::vector<Value>* before,
                                                    const std::vector<Value>* after) {
  return writeByKey(updateTable, cols, before, after);
}

std::optional<std::vector<Value>> Dataset::writeByKey(const std::string& table, const std::vector<Column>& cols,
                                                      const std::vector<Value>* before,
                                                      const std::vector<Value>* after) {
  if (table.empty()) throw DatabaseError("Dataset '" + name + "' cannot be updated: no update table");
  if (!conn_) throw DatabaseError("Dataset '" + name + "' has no connection");
  const std::string tableSql = table.find('.') != std::string::npos ? table : sqltext::quoteIdent(table);
  const std::vector<int> keys = impl().keyColumns();
  // A session writes only its own company's rows: the company goes into the key of an update or
  // delete, and a row may not be given, or inserted with, another company.
  const std::optional<int64_t> tenant = conn_->tenantOf(table);
  if (tenant && *tenant <= 0) throw DatabaseError("Cannot write to " + table + ": no company is logged in");
  int companyCol = -1;
  for (size_t i = 0; tenant && i < cols.size(); ++i)
    if (iequals(cols[i].name, "company_id")) companyCol = static_cast<int>(i);
  const Value company = tenant ? Value(static_cast<long long>(*tenant)) : Value();
  auto otherCompany = [&](const std::vector<Value>& row) {
    if (companyCol < 0) return false;
    const Value& v = row[static_cast<size_t>(companyCol)];
    return !v.isNull() && !equalValues(v, company, false);
  };
  Binds binds;
  auto mark = [&](const Value& v) {
    std::string m = "p" + std::to_string(binds.size());
    binds.emplace_back(m, v);
    return ":" + m;
  };
  auto where = [&](const std::vector<Value>& row) {
    std::string w;
    for (int k : keys) {
      const Value& v = row[static_cast<size_t>(k)];
      if (v.isNull()) throw DatabaseError("Cannot find the record: its key is empty");
      w += (w.empty() ? " WHERE " : " AND ") + sqltext::quoteIdent(cols[static_cast<size_t>(k)].name) + " = " + mark(v);
    }
    if (tenant) w += " AND company_id = " + mark(company);
    return w;
  };
  const std::string kOtherCompany = "Cannot write a row of another company to " + table;
  if (before && after) {
    if (otherCompany(*after)) throw DatabaseError(kOtherCompany);
    std::string set;
    for (size_t i = 0; i < cols.size(); ++i) {
      if ((*before)[i] == (*after)[i]) continue;
      set += (set.empty() ? "" : ", ") + sqltext::quoteIdent(cols[i].name) + " = " + mark((*after)[i]);
    }
    if (set.empty()) return std::nullopt;
    std::string sql = "UPDATE " + tableSql + " SET " + set;
    sql += where(*before);
    if (conn_->execute(sql, binds) == 0) throw DatabaseError("Record not found or changed by another user");
    return std::nullopt;
  }
  if (before) {
    std::string sql = "DELETE FROM " + tableSql + where(*before);
    if (conn_->execute(sql, binds) == 0) throw DatabaseError("Record not found or changed by another user");
    return std::nullopt;
  }
  if (otherCompany(*after)) throw DatabaseError(kOtherCompany);
  std::vector<Value> row = *after;
  const bool ownCompany = tenant && (companyCol < 0 || row[static_cast<size_t>(companyCol)].isNull());
  if (ownCompany && companyCol >= 0) row[static_cast<size_t>(companyCol)] = company;
  std::string names, marks;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (row[i].isNull()) continue;   // left to the column's default (and identity)
    names += (names.empty() ? "" : ", ") + sqltext::quoteIdent(cols[i].name);
    marks += (marks.empty() ? "" : ", ") + mark(row[i]);
  }
  if (ownCompany && companyCol < 0) {
    names += (names.empty() ? "" : ", ") + std::string("company_id");
    marks += (marks.empty() ? "" : ", ") + mark(company);
  }
  std::string sql = names.empty() ? "INSERT INTO " + tableSql + " DEFAULT VALUES"
                                  : "INSERT INTO " + tableSql + " (" + names + ") VALUES (" + marks + ")";
  if (keys.size() == 1 && row[static_cast<size_t>(keys[0])].isNull()) {
    const size_t k = static_cast<size_t>(keys[0]);
    int64_t id = conn_->insert(sql, binds, cols[k].name);
    row[k] = Value(static_cast<long long>(id));
    return row;
  }
  conn_->execute(sql, binds);
  if (ownCompany && companyCol >= 0) return row;
  return std::nullopt;
}

// ---- order and master-detail
void Dataset::setIndexFieldNames(std::string names) {
  Impl& im = impl();
  if (ordersInQuery()) {
    std::string before = std::exchange(indexFieldNames_, std::move(names));
    if (!active()) return;
    try {
      refresh();
    } catch (...) {
      indexFieldNames_ = std::move(before);
      throw;
    }
    return;
  }
  indexFieldNames_ = std::move(names);
  if (!active()) return;
  im.checkBrowse();
  const Bookmark cur = im.currentId();
  im.resolveSort();
  im.rebuildView();
  int p = im.viewPosOf(cur);
  if (p < 0) im.toFirst();
  else im.pos = p;
  notify(DataChange::DataChanged);
}

void Dataset::setMaster(Dataset* master, std::string masterFields, std::string detailFields) {
  if (master_) {
    auto& d = master_->link().details;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
  }
  master_ = master;
  Link& ln = link();
  ln.masterFields = splitNames(masterFields);
  ln.detailFields = splitNames(detailFields);
  if (ln.masterFields.size() != ln.detailFields.size())
    throw DatabaseError("Master and detail field lists differ in length");
  if (impl_) impl_->linkValues.reset();
  if (master_) {
    for (Dataset* m = master_; m; m = m->master_)
      if (m == this) throw DatabaseError("A dataset cannot be its own master");
    master_->link().details.push_back(this);
    if (active()) {
      impl().linkMode = impl().settledLinkMode();
      impl().masterChanged(true);
    }
  } else if (active()) {
    impl().rebuildView();
    impl().toFirst();
    notify(DataChange::DataChanged);
  }
}

std::string Dataset::linkCondition(Binds& binds, const std::function<std::string(const std::string&)>& column) {
  Impl& im = impl();
  if (!master_ || im.linkMode != Impl::LinkMode::Sql) return {};
  if (im.linkBroken()) return "1 = 0";
  std::string cond;
  for (size_t i = 0; i < linkOrNone().detailFields.size(); ++i) {
    const std::string mark = "zorv_link" + std::to_string(i);
    cond += (cond.empty() ? "" : " AND ") + column(linkOrNone().detailFields[i]) + " = :" + mark;
    binds.emplace_back(mark, (*im.linkValues)[i]);
  }
  return cond;
}

// ---- controls
void Dataset::disableControls() { ++disableCount_; }

void Dataset::enableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && impl_ && impl_->pendingChange) {
    impl().pendingChange = false;
    notify(DataChange::DataChanged);
  }
}

int Dataset::addObserver(std::function<void(DataChange)> fn) {
  int id = impl().nextObserver++;
  impl().observers.emplace_back(id, std::move(fn));
  return id;
}

void Dataset::removeObserver(int id) {
  if (!impl_) return;
  auto& obs = impl_->observers;
  obs.erase(std::remove_if(obs.begin(), obs.end(), [&](const auto& o) { return o.first == id; }), obs.end());
}

// While controls are disabled neither controls nor detail datasets follow the cursor; they catch up
// once when controls are enabled again.
void Dataset::notify(DataChange c) {
  if (!impl_) return;   // nobody watches a dataset that was never opened, linked or observed
  if (disableCount_ > 0) {
    impl_->pendingChange = true;
    return;
  }
  if (!impl_->observers.empty()) {
    auto obs = impl_->observers;   // an observer may remove itself or another while told
    for (auto& o : obs) o.second(c);
  }
  if (c == DataChange::Opened || c == DataChange::Scrolled || c == DataChange::DataChanged ||
      c == DataChange::Closed)
    impl_->syncDetails(c == DataChange::Opened);
}

// ---------------------------------------------------------------- Query
namespace {

Binds bindsOf(const Params& params) {
  Binds b;
  b.reserve(params.size());
  for (const auto& p : params) b.emplace_back(p->name(), p->value());
  return b;
}

Value literalValue(const sqltext::CallArg& a) {
  if (a.isNull) return Value();
  int64_t i = 0;
  auto [p, ec] = std::from_chars(a.literal.data(), a.literal.data() + a.literal.size(), i);
  if (ec == std::errc() && p == a.literal.data() + a.literal.size() && !a.literal.empty())
    return Value(static_cast<long long>(i));
  return Value(a.literal);
}

// Which declared parameter each argument of a call text feeds: by position ({CALL ...}) or by
// name (EXEC ... @name = ...).
std::vector<const ProcParamDecl*> callTargets(const sqltext::CallText& ct, const Procedure& proc) {
  std::vector<const ProcParamDecl*> targets;
  for (size_t i = 0; i < ct.args.size(); ++i) {
    const auto& a = ct.args[i];
    const ProcParamDecl* d = nullptr;
    if (!a.target.empty()) {
      for (const auto& p : proc.params)
        if (iequals(p.name, a.target)) d = &p;
      if (!d) throw DatabaseError("'" + a.target + "' is not a parameter for procedure '" + proc.name + "'.");
    } else {
      if (i >= proc.params.size())
        throw DatabaseError("Procedure or function '" + proc.name + "' has too many arguments specified.");
      d = &proc.params[i];
    }
    targets.push_back(d);
  }
  return targets;
}

}  // namespace

Query::Query(Connection* conn, std::string sql) : Dataset(conn) { setSql(std::move(sql)); }

void Query::setSql(std::string sql) {
  sql_ = std::move(sql);
  params_.arrange(sqltext::paramNames(sql_), true);
  // A call text gives its parameters the declared types, sizes and directions.
  sqltext::CallText ct;
  if (!sqltext::parseCall(sql_, ct)) return;
  const Procedure* proc = ProcedureCatalog::instance().find(ct.procName);
  if (!proc) return;
  if (ct.returnValue)
    if (Param* rv = params_.find(ct.returnMark)) rv->setType(FieldType::Integer), rv->setDirection(ParamDirection::Result);
  try {
    auto targets = callTargets(ct, *proc);
    for (size_t i = 0; i < targets.size(); ++i) {
      Param* p = ct.args[i].mark.empty() ? nullptr : params_.find(ct.args[i].mark);
      if (!p) continue;
      p->setType(targets[i]->type);
      p->setSize(targets[i]->size);
      p->setDirection(targets[i]->direction);
      p->setValue(p->value());
    }
  } catch (const DatabaseError&) {
    // Reported when the call runs.
  }
}

namespace {

// Runs a call text through the catalog; outputs come back into the query's parameters.
std::optional<RowSet> runCall(Connection& conn, const sqltext::CallText& ct, Params& params,
                              std::unique_ptr<Cursor>* cursor = nullptr) {
  const Procedure* proc = ProcedureCatalog::instance().find(ct.procName);
  if (!proc) throw DatabaseError("Could not find stored procedure '" + ct.procName + "'.");
  auto targets = callTargets(ct, *proc);
  Params callParams;
  for (const auto& d : proc->params) callParams.add(d.name, d.type, d.size, d.direction);
  for (size_t i = 0; i < targets.size(); ++i) {
    const auto& a = ct.args[i];
    Value v = a.mark.empty() ? literalValue(a) : params.byName(a.mark).value();
    callParams.byName(targets[i]->name).setValue(std::move(v));
  }
  if (ct.returnValue) callParams.add("RETURN_VALUE", FieldType::Integer, 0, ParamDirection::Result);
  std::optional<RowSet> rows = ProcedureCatalog::instance().call(conn, proc->name, callParams, cursor);
  for (size_t i = 0; i < targets.size(); ++i) {
    const auto& a = ct.args[i];
    if (a.mark.empty() || targets[i]->direction == ParamDirection::Input) continue;
    params.byName(a.mark).setValue(callParams.byName(targets[i]->name).value());
  }
  if (ct.returnValue)
    if (Param* rv = params.find(ct.returnMark)) rv->setValue(callParams.byName("RETURN_VALUE").value());
  return rows;
}

Connection& need(Connection* c, const std::string& name) {
  if (!c) throw DatabaseError("Dataset '" + name + "' has no connection");
  return *c;
}

}  // namespace

namespace {

// A statement that can stand as a sub-select: it starts with SELECT or WITH.
bool isSelectText(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  size_t j = i;
  while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
  const std::string_view word = sql.substr(i, j - i);
  return iequals(word, "select") || iequals(word, "with");
}

// The detail's own statement as a sub-select, filtered by its master link.
std::string withCondition(std::string_view sql, const std::string& cond) {
  while (!sql.empty() && (sql.back() == ';' || std::isspace(static_cast<unsigned char>(sql.back()))))
    sql.remove_suffix(1);
  return "SELECT * FROM (" + std::string(sql) + "\n) zorv_detail WHERE " + cond;
}

}  // namespace

bool Query::linksInSql() const { return isSelectText(sql_); }

RowSet Query::fetch() {
  Connection& conn = need(connection(), name);
  sqltext::CallText ct;
  if (sqltext::parseCall(sql_, ct)) {
    std::optional<RowSet> rows = runCall(conn, ct, params_, &impl().incoming);
    return rows ? std::move(*rows) : RowSet{};
  }
  Binds binds = bindsOf(params_);
  // A result column is named as the select list names it: a plain name unquoted (PostgreSQL folds
  // it as it folded the select list), any other name quoted.
  const std::string cond = linkCondition(binds, [](const std::string& f) { return sqltext::quoteIdent(f); });
  return impl().readOnDemand(conn.openCursor(cond.empty() ? sql_ : withCondition(sql_, cond), binds));
}

void Query::execute() {
  Connection& conn = need(connection(), name);
  if (beforeExecute) beforeExecute(*this);
  RowSet rs;
  sqltext::CallText ct;
  if (sqltext::parseCall(sql_, ct)) {
    if (auto rows = runCall(conn, ct, params_)) rs = std::move(*rows);
  } else {
    rs = conn.select(sql_, bindsOf(params_));
  }
  rowsAffected_ = rs.rowsAffected;
  if (!rs.columns.empty()) impl().openWith(std::move(rs));
  if (afterExecute) afterExecute(*this);
}

std::optional<std::vector<Value>> Query::writeRow(const std::vector<Column>& cols, const std::vector<Value>* before,
                                                  const std::vector<Value>* after) {
  return writeByKey(updateTable.empty() ? sqltext::firstTable(sql_) : updateTable, cols, before, after);
}

// ---------------------------------------------------------------- StoredProc
StoredProc::StoredProc(Connection* conn, std::string procName) : Dataset(conn) {
  setStoredProcName(std::move(procName));
}

// A session declares dozens of procedures for lists it may never open: their parameters are
// made when first used rather than with the declaration.
void StoredProc::setStoredProcName(std::string n) {
  procName_ = std::move(n);
  prepareDue_ = !procName_.empty() && ProcedureCatalog::instance().find(procName_);
}

void StoredProc::settleNow() {
  prepareDue_ = false;
  if (ProcedureCatalog::instance().find(procName_)) prepare();
}

void StoredProc::declareParam(std::string name, FieldType type, int size, ParamDirection dir) {
  if (prepareDue_) {
    const std::string_view n = bareParamName(name);
    if (iequals(n, "RETURN_VALUE")) return;
    if (const Procedure* proc = ProcedureCatalog::instance().find(procName_))
      for (const auto& d : proc->params)
        if (iequals(d.name, n)) return;
  }
  params().add(std::move(name), type, size, dir);
}

void StoredProc::prepare() {
  prepareDue_ = false;
  const Procedure* proc = ProcedureCatalog::instance().find(procName_);
  if (!proc) throw DatabaseError("Could not find stored procedure '" + procName_ + "'.");
  std::vector<std::string> names{"RETURN_VALUE"};
  for (const auto& d : proc->params) names.push_back(d.name);
  params_.arrange(names, false);
  Param& rv = params_.byName("RETURN_VALUE");
  rv.setType(FieldType::Integer);
  rv.setDirection(ParamDirection::Result);
  for (const auto& d : proc->params) {
    Param& p = params_.byName(d.name);
    p.setType(d.type);
    p.setSize(d.size);
    p.setDirection(d.direction);
    p.setValue(p.value());   // a value set before it had a size is cut now
  }
}

RowSet StoredProc::fetch() {
  Connection& conn = need(connection(), name);
  if (!params().find("RETURN_VALUE")) prepare();
  std::optional<RowSet> rows = ProcedureCatalog::instance().call(conn, procName_, params_, &impl().incoming);
  return rows ? std::move(*rows) : RowSet{};
}

void StoredProc::execProc() {
  if (beforeExecute) beforeExecute(*this);
  RowSet rs = fetch();
  if (!rs.columns.empty()) impl().openWith(std::move(rs));
  if (afterExecute) afterExecute(*this);
}

// ---------------------------------------------------------------- Table
Table::Table(Connection* conn, std::string tableName) : Dataset(conn) { setTableName(std::move(tableName)); }

void Table::setTableName(std::string n) {
  if (updateTable.empty() || updateTable == tableName_) updateTable = n;
  tableName_ = std::move(n);
}

RowSet Table::fetch() {
  Connection& conn = need(connection(), name);
  if (tableName_.empty()) throw DatabaseError("Table name missing");
  const std::vector<Column> cols = conn.tableColumns(tableName_);
  // Only names of the table's own columns reach the statement.
  auto column = [&](const std::string& field) {
    for (const Column& c : cols)
      if (iequals(c.name, field)) return sqltext::quoteIdent(c.name);
    throw DatabaseError(name.empty() ? "Field '" + field + "' not found" : name + ": Field '" + field + "' not found");
  };
  Binds binds;
  std::string where = linkCondition(binds, column);
  if (const auto tenant = conn.tenantOf(tableName_)) {
    where += (where.empty() ? "" : " AND ") + column("company_id") + " = :zorv_tenant";
    binds.emplace_back("zorv_tenant", Value(static_cast<long long>(*tenant)));
  }
  std::string sql = "SELECT * FROM " + sqltext::quoteIdent(tableName_);
  if (!where.empty()) sql += " WHERE " + where;
  // Nulls first going up and last going down, on both backends, as the in-memory order has them.
  std::string order;
  for (auto n : splitNames(indexFieldNames().empty() ? orderFields : indexFieldNames())) {
    bool desc = false;
    for (std::string_view s : {" DESC", " ASC"}) {
      if (n.size() > s.size() && iequals(std::string_view(n).substr(n.size() - s.size()), s)) {
        desc = s == " DESC";
        n = trim(std::string_view(n).substr(0, n.size() - s.size()));
        break;
      }
    }
    order += (order.empty() ? "" : ", ") + column(n) + (desc ? " DESC NULLS LAST" : " ASC NULLS FIRST");
  }
  if (!order.empty()) sql += " ORDER BY " + order;
  return impl().readOnDemand(conn.openCursor(sql, binds));
}

// ---------------------------------------------------------------- MemTable
MemTable::MemTable() : Dataset(nullptr) {}

void MemTable::addFieldDef(std::string name, FieldType type, int size) {
  data_.columns.push_back(Column{std::move(name), type, size});
}

void MemTable::clearFieldDefs() {
  data_.columns.clear();
  data_.rows.clear();
}

void MemTable::setRows(RowSet rows) {
  if (rows.columns.empty()) rows.columns = data_.columns;
  data_ = std::move(rows);
  if (active()) impl().openWith(RowSet(data_));
}

void MemTable::copyFrom(Dataset& other) {
  RowSet rs;
  for (Field* f : other.fields()) rs.columns.push_back(Column{f->name(), f->type(), f->size()});
  if (other.active()) {
    const Bookmark keep = other.bookmark();
    other.disableControls();
    try {
      for (other.first(); !other.eof(); other.next()) {
        std::vector<Value>& row = rs.rows.emplace_back();
        for (Field* f : other.fields()) row.push_back(f->value());
      }
    } catch (...) {
      other.enableControls();
      throw;
    }
    if (other.bookmarkValid(keep)) other.gotoBookmark(keep);
    other.enableControls();
  }
  setRows(std::move(rs));
}

RowSet MemTable::fetch() { return data_; }

std::optional<std::vector<Value>> MemTable::writeRow(const std::vector<Column>&, const std::vector<Value>* before,
                                                     const std::vector<Value>* after) {
  auto& rows = data_.rows;
  if (!before) {
    rows.push_back(*after);
    return std::nullopt;
  }
  auto it = std::find(rows.begin(), rows.end(), *before);
  if (it == rows.end()) return std::nullopt;
  if (after) *it = *after;
  else rows.erase(it);
  return std::nullopt;
}

}  // namespace data
