/*
 * A data-bound grid control: it draws the rows of its data source's dataset as an HTML table,
 * paged by pageSize, with optional tick boxes, row numbers, filter inputs, in-cell editors,
 * buttons, progress bars and a summary row. One observer per dataset (set up by watch, which
 * render and setDataSource call) clears the selection and page when the dataset opens or closes,
 * and carries the grid's sort across a reopen. Columns are the declared ones, or one per field
 * when none are declared (effectiveColumns). A user's reordering is kept as field names in
 * shownOrder_ and turned back into indices by displayOrder. Browser events reach dispatch, which
 * moves the current record and calls the handlers, or sorts, resizes, moves, ticks, pages or
 * writes a cell through setCell.
 */
#include "platform/web/dbgrid.h"

#include <algorithm>

#include "platform/web/dbcontrols.h"

namespace web {

// The field is looked up by name on every call, so a missing field gives a null Value rather than
// an error; const_cast is needed only because findField is not const.
data::Value GridRow::value(std::string_view fieldName) const {
  data::Field* f = const_cast<data::Dataset&>(ds_).findField(fieldName);
  return f ? ds_.rowValue(recNo_, f->index()) : data::Value();
}

// Null becomes empty text. Yes/no columns map only the exact texts "1" and "0"; any other text,
// such as "2", is shown unchanged.
std::string gridCellText(const GridColumn& c, const data::Value& v) {
  if (v.isNull()) return {};
  std::string text = v.asString();
  if (c.yesNo) {
    if (text == "1") return "Yes";
    if (text == "0") return "No";
  }
  return text;
}

namespace {
// A progress bar: the value clamped to 1..100 sets the filled width; the text shows the value.
void renderProgress(Html& h, const std::string& text) {
  // A null or empty value draws no bar at all, not an empty one.
  if (text.empty()) return;
  int pct = 0;
  try {
    // stod reads the leading number, so "42.9" gives 42, "150" gives 100 and "-5" gives 0; text
    // that does not start with a number throws and falls to 0 below.
    pct = std::clamp(static_cast<int>(std::stod(text)), 0, 100);
  } catch (const std::exception&) {
    pct = 0;
  }
  h.open("div").attr("class", "z-progress").start();
  h.open("div").attr("class", "z-progress-fill").attr("style", Style().keyword("width", std::to_string(pct) + "%").str()).start().end("div");
  h.open("span").attr("class", "z-progress-text").start().text(std::to_string(pct) + "%").end("span");
  h.end("div");
}
}  // namespace

DBGrid::DBGrid(Container* parent, std::string name) : Control(parent, std::move(name)) {}

// Removing the observer here keeps the dataset from calling back into a destroyed grid.
DBGrid::~DBGrid() { unbind(); }

// Only the observer is dropped; source_ stays, so the next watch() subscribes again.
void DBGrid::unbind() {
  if (watched_) watched_->removeObserver(observer_);
  watched_ = nullptr;
}

// Subscribes again only when the source now points at another dataset; because render calls this,
// a dataset swapped on the source is picked up at the next draw.
void DBGrid::watch() {
  data::Dataset* ds = dataset();
  if (ds == watched_) return;
  unbind();
  watched_ = ds;
  if (!ds) return;
  observer_ = ds->addObserver([this](data::DataChange c) {
    // New rows: bookmarks of the old ones mean nothing any more.
    if (c == data::DataChange::Opened || c == data::DataChange::Closed) {
      selected_.clear();
      page_ = 0;
    }
    // The grid's sort names fields of this result: it is taken off the dataset before the next
    // open (whose fields may differ, and an index order on a missing field cannot open) and put
    // back on the new rows. An order the program set in between wins over the grid's.
    if (c == data::DataChange::Closed && !sortKeys_.empty()) {
      // If the dataset still has the order the grid set, it is removed so the next open cannot
      // fail on a field the new result lacks; if the program has changed it since, the grid gives
      // up its own keys.
      if (watched_->indexFieldNames() == appliedOrder_) watched_->setIndexFieldNames("");
      else sortKeys_.clear();
      appliedOrder_.clear();
    }
    if (c == data::DataChange::Opened && !sortKeys_.empty()) {
      // On the new rows the grid's keys are applied again only if no order was set in between;
      // applySort also drops keys whose fields are gone.
      if (watched_->indexFieldNames().empty()) applySort();
      else sortKeys_.clear();
    }
    invalidate();
  });
}

// Selection bookmarks and the page belong to the old dataset, so both are reset.
void DBGrid::setDataSource(data::DataSource* source) {
  source_ = source;
  selected_.clear();
  page_ = 0;
  watch();
  invalidate();
}

GridColumn& DBGrid::addColumn(std::string fieldName, std::string title) {
  // While columns_ is empty the grid shows columns made from the fields; the first declared column
  // replaces them, so the saved order is dropped.
  if (columns_.empty()) shownOrder_.clear();   // new columns: the order the user chose is gone
  GridColumn c;
  c.fieldName = std::move(fieldName);
  c.title = std::move(title);
  columns_.push_back(std::move(c));
  invalidate();
  return columns_.back();
}

std::vector<GridColumn>& DBGrid::columns() {
  // Columns taken from the fields become declared ones once the program touches them.
  if (columns_.empty()) columns_ = effectiveColumns();
  return columns_;
}

// at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws
// as well.
GridColumn& DBGrid::column(int index) { return columns().at(static_cast<size_t>(index)); }

GridColumn* DBGrid::columnByField(std::string_view fieldName) {
  // Field names match case-insensitively, and the first match wins.
  for (auto& c : columns())
    if (data::iequals(c.fieldName, fieldName)) return &c;
  return nullptr;
}

void DBGrid::setColumnVisible(std::string_view fieldName, bool visible) {
  if (GridColumn* c = columnByField(fieldName); c && c->visible != visible) {
    c->visible = visible;
    invalidate();
  }
}

void DBGrid::setColumnTitle(std::string_view fieldName, std::string title) {
  if (GridColumn* c = columnByField(fieldName)) {
    c->title = std::move(title);
    invalidate();
  }
}

void DBGrid::setTitle(std::string t) {
  if (title_ == t) return;
  title_ = std::move(t);
  invalidate();
}

// ---- sorting, sizing and moving by the user

void DBGrid::sortByColumn(int col, bool addKey) {
  // col indexes the columns in declared order, not in the order shown on screen.
  auto cols = effectiveColumns();
  data::Dataset* ds = dataset();
  if (col < 0 || col >= static_cast<int>(cols.size()) || !ds || !ds->active()) return;
  const std::string field = cols[static_cast<size_t>(col)].fieldName;
  // The index order is a ";"-separated list: a name holding one cannot be a key.
  if (!ds->findField(field) || field.find(';') != std::string::npos) return;
  // Kept so that a failed sort leaves the keys as they were.
  const std::vector<SortKey> before = sortKeys_;
  auto it = std::find_if(sortKeys_.begin(), sortKeys_.end(),
                         [&](const SortKey& k) { return data::iequals(k.fieldName, field); });
  // Shift-click toggles an existing key or appends a new ascending key. A plain click replaces all
  // keys with this field, descending only when it was already the first key and ascending: with [A
  // asc, B asc], clicking A gives [A desc], while clicking B gives [B asc].
  if (addKey) {
    if (it != sortKeys_.end()) it->descending = !it->descending;
    else sortKeys_.push_back({field, false});
  } else {
    const bool descending = it == sortKeys_.begin() && it != sortKeys_.end() && !it->descending;
    sortKeys_ = {{field, descending}};
  }
  // When the dataset refuses the order, the old keys come back and appliedOrder_ records the order
  // the dataset really has, so clearSort and the close handler still recognise it.
  try {
    applySort();
  } catch (...) {
    sortKeys_ = before;
    appliedOrder_ = ds->indexFieldNames();
    throw;
  }
}

void DBGrid::applySort() {
  data::Dataset* ds = dataset();
  if (!ds) return;
  if (ds->active())
    std::erase_if(sortKeys_, [ds](const SortKey& k) { return ds->findField(k.fieldName) == nullptr; });
  std::string names;
  // For example, [Name asc, Age desc] becomes "Name;Age DESC".
  for (const SortKey& k : sortKeys_) names += (names.empty() ? "" : ";") + k.fieldName + (k.descending ? " DESC" : "");
  appliedOrder_ = names;
  // The order is set only when it differs, so an unchanged sort does not reorder the dataset
  // again; the page still goes back to the first.
  if (ds->indexFieldNames() != names) ds->setIndexFieldNames(names);
  page_ = 0;
  invalidate();
}

void DBGrid::clearSort() {
  // An order that the program set, and not the grid, is left on the dataset.
  if (data::Dataset* ds = dataset(); ds && !appliedOrder_.empty() && ds->indexFieldNames() == appliedOrder_)
    ds->setIndexFieldNames("");
  sortKeys_.clear();
  appliedOrder_.clear();
  invalidate();
}

void DBGrid::setColumnWidth(int col, int width) {
  auto& cols = columns();
  if (col < 0 || col >= static_cast<int>(cols.size())) return;
  // The width is clamped to kMinColumnWidth..kMaxColumnWidth before it is stored.
  cols[static_cast<size_t>(col)].width = std::clamp(width, kMinColumnWidth, kMaxColumnWidth);
  invalidate();   // also when unchanged: the browser shows the width it was dragged to
}

void DBGrid::moveColumn(int from, int to) {
  auto cols = effectiveColumns();
  const int n = static_cast<int>(cols.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  // from and to are declared indices. The position of to is taken before from is erased: with
  // order [0,1,2,3], moving 0 to 2 gives [1,2,0,3] (after the target), and moving 3 to 1 gives
  // [0,3,1,2] (before it).
  std::vector<int> order = displayOrder(cols);
  const auto target = std::find(order.begin(), order.end(), to) - order.begin();
  order.erase(std::find(order.begin(), order.end(), from));
  order.insert(order.begin() + target, from);
  shownOrder_.clear();
  // The order is stored as names, so it survives the column list being rebuilt from the fields as
  // long as the names match.
  for (int i : order) shownOrder_.push_back(cols[static_cast<size_t>(i)].fieldName);
  invalidate();
}

std::vector<int> DBGrid::displayOrder() const { return displayOrder(effectiveColumns()); }

// The columns named in the order the user chose, then any others in their declared order.
std::vector<int> DBGrid::displayOrder(const std::vector<GridColumn>& cols) const {
  // Each saved name takes the first unused column with exactly that name (case-sensitive); names
  // that match no column are skipped, so the result is always a permutation of 0..n-1.
  std::vector<int> out;
  std::vector<bool> used(cols.size(), false);
  for (const std::string& name : shownOrder_)
    for (size_t i = 0; i < cols.size(); ++i)
      if (!used[i] && cols[i].fieldName == name) {
        used[i] = true;
        out.push_back(static_cast<int>(i));
        break;
      }
  for (size_t i = 0; i < cols.size(); ++i)
    if (!used[i]) out.push_back(static_cast<int>(i));
  return out;
}

// Columns the user resizes hold their content in a box of the column's width: a table cell only
// widens to its content, so a column narrowed below its text would not stay narrow otherwise.
void DBGrid::openSized(Html& h, const GridColumn& c) const {
  // Nothing is opened when columns cannot be resized, and every caller closes the div under the
  // same flag; the two must change together.
  if (!resizableColumns) return;
  h.open("div").attr("class", "z-colw");
  if (c.width > 0) h.attr("style", Style().px("width", c.width).str());
  h.start();
}

void DBGrid::renderTitle(Html& h, const GridColumn& c, int col) const {
  // data-col carries the declared index, so title events name columns the same way whatever the
  // display order.
  h.open("th").attr("data-col", static_cast<long long>(col));
  if (movableColumns) h.attr("draggable", "true");
  Style ts;
  // When columns can be resized the width goes on the inner box instead, as openSized does.
  if (c.width > 0 && !resizableColumns) ts.px("width", c.width);
  ts.color("color", c.titleColor);
  if (!ts.empty()) h.attr("style", ts.str());
  h.start();
  openSized(h, c);
  h.text(c.title.empty() ? c.fieldName : c.title);
  if (titleSort) {
    auto it = std::find_if(sortKeys_.begin(), sortKeys_.end(),
                           [&](const SortKey& k) { return data::iequals(k.fieldName, c.fieldName); });
    if (it != sortKeys_.end()) {
      std::string mark = it->descending ? "\xE2\x96\xBC" : "\xE2\x96\xB2";   // down / up triangle
      // With more than one key, the mark gets the key's 1-based priority appended, for example 2
      // for the second key.
      if (sortKeys_.size() > 1) mark += std::to_string(it - sortKeys_.begin() + 1);
      h.open("span").attr("class", "z-sort").start().text(mark).end("span");
    }
  }
  if (resizableColumns) h.end("div");
  // The drag handle sits after the sized box, still inside the header cell.
  if (resizableColumns) h.open("span").attr("class", "z-col-resize").attr("title", "Drag to resize").start().end("span");
  h.end("th");
}

std::vector<GridColumn> DBGrid::effectiveColumns() const {
  // Declared columns replace the field list entirely; otherwise each field gives a column with its
  // displayLabel and visibility. A closed dataset gives no columns.
  if (!columns_.empty()) return columns_;
  std::vector<GridColumn> out;
  data::Dataset* ds = dataset();
  if (!ds || !ds->active()) return out;
  for (data::Field* f : ds->fields()) {
    GridColumn c;
    c.fieldName = f->name();
    c.title = f->displayLabel;
    c.visible = f->visible;
    out.push_back(std::move(c));
  }
  return out;
}

int DBGrid::pageCount() const {
  data::Dataset* ds = dataset();
  int rows = ds && ds->active() ? ds->recordCount() : 0;
  // There is always at least one page, which keeps the clamps in setPage and render valid. This is
  // ceiling division: 25 rows with pageSize 10 give 3 pages.
  if (pageSize <= 0 || rows == 0) return 1;
  return (rows + pageSize - 1) / pageSize;
}

void DBGrid::setPage(int p) {
  // Out-of-range pages are pulled into 0..pageCount()-1.
  p = std::clamp(p, 0, pageCount() - 1);
  if (p == page_) return;
  page_ = p;
  invalidate();
}

std::vector<data::Bookmark> DBGrid::selectedBookmarks() const {
  std::vector<data::Bookmark> out;
  data::Dataset* ds = dataset();
  if (!ds || !ds->active() || selected_.empty()) return out;
  // Rows are walked in the dataset's current order, so the result follows the sort. The loop stops
  // once as many bookmarks as are selected have been found; bookmarks of rows that no longer exist
  // make it scan to the end.
  for (int r = 1, n = ds->recordCount(); r <= n && out.size() < selected_.size(); ++r) {
    data::Bookmark b = ds->rowBookmark(r);
    if (selected_.count(b)) out.push_back(b);
  }
  return out;
}

void DBGrid::select(data::Bookmark b, bool on) {
  // Only a real change to the set triggers a re-render.
  bool changed = on ? selected_.insert(b).second : selected_.erase(b) > 0;
  if (changed) invalidate();
}

void DBGrid::selectFirst(int n) {
  selected_.clear();
  data::Dataset* ds = dataset();
  if (ds && ds->active())
    for (int r = 1; r <= std::min(n, ds->recordCount()); ++r) selected_.insert(ds->rowBookmark(r));
  invalidate();
}

void DBGrid::clearSelection() {
  if (selected_.empty()) return;
  selected_.clear();
  invalidate();
}

std::string DBGrid::wantedEvents() const {
  // A plain click is requested only when onClick is set.
  std::string ev = "cell dblcell title ctx gridbtn";
  if (onClick) ev += " click";
  return ev;
}

void DBGrid::render(Html& h) const {
  // Called on every draw so that a dataset replaced on the source is observed before it is shown.
  const_cast<DBGrid*>(this)->watch();
  data::Dataset* ds = dataset();
  bool open = ds && ds->active();
  auto cols = effectiveColumns();
  int rows = open ? ds->recordCount() : 0;
  int pages = pageCount();
  // page_ can lie past the end after rows are removed; it is clamped for drawing without being
  // changed.
  int page = std::clamp(page_, 0, pages - 1);
  // Record numbers are 1-based: page index 2 with pageSize 10 and 25 rows draws rows 21..25, and
  // pageSize 0 draws all rows.
  int first = pageSize > 0 ? page * pageSize + 1 : 1;
  int last = pageSize > 0 ? std::min(rows, first + pageSize - 1) : rows;
  int current = open ? ds->recNo() : 0;

  openTag(h, "div", "z-grid-wrap");
  h.start();
  if (!title_.empty() || onExport) {
    h.open("div").attr("class", "z-grid-title").start().text(title_);
    if (onExport)
      h.open("button").attr("type", "button").attr("class", "z-btn z-grid-export").attr("data-export", "1").start()
          .text("Export").end("button");
    h.end("div");
  }
  h.open("div").attr("class", "z-grid-scroll").start();
  h.open("table").attr("class", resizableColumns ? "z-grid z-resizable" : "z-grid").start().open("thead").start().open("tr").start();
  if (checkBoxSelect) {
    // The header box is ticked only when the selection count equals the row count.
    bool all = rows > 0 && static_cast<int>(selected_.size()) == rows;
    h.open("th").attr("class", "z-tick-col").start();
    h.open("input").attr("type", "checkbox").attr("class", "z-tick").attr("title", "All rows").flag("checked", all).start();
    h.end("th");
  }
  if (rowNumbers) h.open("th").attr("class", "z-rowno-col").start().end("th");
  // Field index and size limit are worked out once per column rather than per cell; -1 means the
  // field is missing, and its cells show empty.
  std::vector<int> fieldIndex(cols.size(), -1), maxChars(cols.size(), 0);
  for (size_t i = 0; i < cols.size(); ++i)
    if (open)
      if (data::Field* f = ds->findField(cols[i].fieldName)) {
        fieldIndex[i] = f->index();
        maxChars[i] = fieldMaxChars(*f);
      }
  const std::vector<int> order = displayOrder(cols);
  for (int i : order)
    if (cols[static_cast<size_t>(i)].visible) renderTitle(h, cols[static_cast<size_t>(i)], i);
  h.end("tr");
  // The filter row appears only when a visible column has a filter.
  if (std::any_of(cols.begin(), cols.end(), [](const GridColumn& c) { return c.visible && c.filter; })) {
    h.open("tr").attr("class", "z-grid-filters").start();
    if (checkBoxSelect) h.open("th").start().end("th");
    if (rowNumbers) h.open("th").start().end("th");
    for (int col : order) {
      const auto i = static_cast<size_t>(col);
      if (!cols[i].visible) continue;
      h.open("th").start();
      if (cols[i].filter)
        h.open("input").attr("type", "search").attr("data-filter", static_cast<long long>(i))
            .attr("value", filterText(static_cast<int>(i))).attr("placeholder", "Filter").start();
      h.end("th");
    }
    h.end("tr");
  }
  h.end("thead").open("tbody").start();

  for (int r = first; open && r <= last; ++r) {
    GridRow row(*ds, r);
    data::Bookmark bm = ds->rowBookmark(r);
    // data-row is the 1-based record number that dispatch passes to moveTo.
    h.open("tr").attr("data-row", r);
    if (r == current) h.attr("class", "z-current");
    h.start();
    if (checkBoxSelect) {
      h.open("td").attr("class", "z-tick-col").start();
      h.open("input").attr("type", "checkbox").attr("class", "z-tick").flag("checked", selected_.count(bm) > 0).start();
      h.end("td");
    }
    if (rowNumbers) h.open("td").attr("class", "z-rowno-col").start().text(std::to_string(r)).end("td");
    for (int col : order) {
      const auto i = static_cast<size_t>(col);
      const GridColumn& c = cols[i];
      if (!c.visible) continue;
      data::Value v = fieldIndex[i] >= 0 ? ds->rowValue(r, fieldIndex[i]) : data::Value();
      // Check-box columns need the raw text to compare with valueChecked; other columns go through
      // the yes/no mapping.
      std::string text = c.checkBox ? (v.isNull() ? std::string() : v.asString()) : gridCellText(c, v);
      CellAttribs a;
      a.fontColor = c.fontColor;
      // The handler may change colour, background and bold for this one cell; it receives the
      // declared column index.
      if (onDrawColumnCell) onDrawColumnCell(row, static_cast<int>(i), a);
      Style st;
      st.color("color", a.fontColor).color("background-color", a.color);
      if (a.bold) st.raw("font-weight:bold;");
      std::string cls;
      if (c.link) cls = "z-link";
      if (c.alignment == "center") cls += " z-center";
      else if (c.alignment == "right") cls += " z-num";
      h.open("td").attr("data-col", static_cast<long long>(i));
      if (!cls.empty()) h.attr("class", cls);
      if (!st.empty()) h.attr("style", st.str());
      h.start();
      openSized(h, c);
      bool editable = editing && !c.readOnly && !ds->readOnly && enabled();
      // The first matching case wins: button, check box, pick list, text input, progress bar, then
      // plain text.
      if (!c.buttonCaption.empty()) {
        if (!onButtonVisible || onButtonVisible(row, static_cast<int>(i)))
          h.open("button").attr("type", "button").attr("class", "z-grid-btn").attr("data-gridbtn", "1")
              .flag("disabled", !enabled()).start().text(c.buttonCaption).end("button");
      } else if (c.checkBox) {
        // A cell is ticked by the column's checked text or by a true boolean value.
        bool on = text == c.valueChecked || (v.holdsBool() && v.asBoolean());
        h.open("input").attr("type", "checkbox").attr("data-edit", static_cast<long long>(i)).flag("checked", on).flag("disabled", !editable).start();
      } else if (editable && !c.pickList.empty()) {
        h.open("select").attr("data-edit", static_cast<long long>(i)).start();
        // A stored value that is not in the list is added as the selected first option, so the
        // select shows it instead of silently showing the first item.
        if (std::find(c.pickList.begin(), c.pickList.end(), text) == c.pickList.end())
          h.open("option").attr("value", text).flag("selected").start().text(text).end("option");
        for (auto& p : c.pickList) h.open("option").attr("value", p).flag("selected", p == text).start().text(p).end("option");
        h.end("select");
      } else if (editable) {
        h.open("input").attr("data-edit", static_cast<long long>(i)).attr("value", text);
        // The browser's maxlength mirrors the field's declared size; 0 means no limit and adds no
        // attribute.
        if (maxChars[i] > 0) h.attr("maxlength", maxChars[i]);
        h.start();
      } else if (c.progressBar) {
        renderProgress(h, text);
      } else {
        h.text(text);
      }
      if (resizableColumns) h.end("div");
      h.end("td");
    }
    h.end("tr");
  }
  // The summary row needs both the flag and the handler; onSummary gets the declared index.
  if (showSummary && onSummary) {
    h.open("tr").attr("class", "z-sum").start();
    if (checkBoxSelect) h.raw("<td></td>");
    if (rowNumbers) h.raw("<td></td>");
    for (int col : order) {
      const GridColumn& c = cols[static_cast<size_t>(col)];
      if (!c.visible) continue;
      h.open("td").start();
      openSized(h, c);
      h.text(onSummary(col));
      if (resizableColumns) h.end("div");
      h.end("td");
    }
    h.end("tr");
  }
  h.end("tbody").end("table").end("div");

  // The pager is drawn only when paging is on and there is more than one page.
  if (pageSize > 0 && pages > 1) renderPager(h, page, pages, rows);
  h.end("div");
}

// Returns false for a closed dataset or an out-of-range row; it re-renders even when the row is
// already current.
bool DBGrid::moveTo(int recNo) {
  data::Dataset* ds = dataset();
  if (!ds || !ds->active() || recNo < 1 || recNo > ds->recordCount()) return false;
  if (ds->recNo() != recNo) ds->setRecNo(recNo);
  invalidate();
  return true;
}

void DBGrid::setCell(int recNo, int col, std::string value) {
  auto cols = effectiveColumns();
  if (!editing || col < 0 || col >= static_cast<int>(cols.size())) return;
  const GridColumn& c = cols[static_cast<size_t>(col)];
  data::Dataset* ds = dataset();
  if (c.readOnly || !ds || ds->readOnly || !moveTo(recNo)) return;
  // A tick posts "1" for checked; any other value counts as unchecked.
  if (c.checkBox) value = value == "1" ? c.valueChecked : c.valueUnchecked;
  bool accept = true;
  if (onSetCellValue) onSetCellValue(col, value, accept);
  if (!accept) return;   // the re-render shows the stored value again
  data::Field& f = ds->field(c.fieldName);
  // The length check runs before edit(), so an overlong text raises its error without putting the
  // dataset into edit state.
  checkFitsField(f, value, c.title.empty() ? c.fieldName : c.title);
  // The dataset is put in edit state only from Browse. Already in edit or insert, the value joins
  // the pending buffer and post() posts it, while cancel() on failure discards the whole buffer.
  if (ds->state() == data::DatasetState::Browse) ds->edit();
  try {
    f.setAsString(value);
    ds->post();
  } catch (...) {
    ds->cancel();
    throw;
  }
}

std::string DBGrid::filterText(int col) const {
  // A column that was never filtered reads as "".
  auto it = filterText_.find(col);
  return it == filterText_.end() ? std::string() : it->second;
}

bool DBGrid::buttonShown(int recNo, int col) const {
  data::Dataset* ds = dataset();
  auto cols = effectiveColumns();
  if (!ds || !ds->active() || recNo < 1 || recNo > ds->recordCount()) return false;
  if (col < 0 || col >= static_cast<int>(cols.size())) return false;
  const GridColumn& c = cols[static_cast<size_t>(col)];
  if (c.buttonCaption.empty() || !c.visible) return false;
  // The same test render uses for drawing the button, repeated here so that a click for a button
  // that is not shown is ignored.
  return !onButtonVisible || onButtonVisible(GridRow(*ds, recNo), col);
}

void DBGrid::dispatch(const Event& ev) {
  // -1 fails every column range check below.
  int col = ev.intParam("_col", -1);
  if (ev.type == "gridbtn") {
    const int recNo = ev.intParam("_row");
    // The row is made current before onButtonClick runs, so the handler reads that row's values.
    if (!enabled() || !buttonShown(recNo, col) || !moveTo(recNo)) return;
    if (onButtonClick) onButtonClick(col);
  } else if (ev.type == "cell") {
    if (!moveTo(ev.intParam("_row"))) return;
    if (onCellClick) onCellClick(col);
    fire(onClick);
  } else if (ev.type == "dblcell") {
    if (moveTo(ev.intParam("_row"))) fire(onDblClick);
  } else if (ev.type == "filter") {
    auto cols = effectiveColumns();
    if (col < 0 || col >= static_cast<int>(cols.size()) || !cols[static_cast<size_t>(col)].filter) return;
    // The text is kept even without a handler, so the filter input shows it after the next render.
    filterText_[col] = ev.param("_value");
    if (onColumnFilter) onColumnFilter(col, filterText_[col]);
  } else if (ev.type == "export") {
    fire(onExport);
  } else if (ev.type == "title") {
    auto cols = effectiveColumns();
    if (col < 0 || col >= static_cast<int>(cols.size())) return;
    // Shift adds a sort key. If the sort throws, onTitleClick is not called.
    if (titleSort) sortByColumn(col, ev.boolParam("_shift"));
    if (onTitleClick) onTitleClick(col, cols[static_cast<size_t>(col)].fieldName);
  } else if (ev.type == "colwidth") {
    // A width that is no number is ignored; any other is brought within bounds.
    const int width = ev.intParam("_w", -1);
    if (resizableColumns && width >= 0) setColumnWidth(col, width);
  } else if (ev.type == "colmove") {
    if (movableColumns) moveColumn(col, ev.intParam("_to", -1));
  } else if (ev.type == "ctx") {
    // A right click beside the rows (an empty grid, its titles) opens the menu without moving.
    const int row = ev.param("_row").empty() ? 0 : ev.intParam("_row");
    if ((row <= 0 || moveTo(row)) && onMouseDown) onMouseDown(MouseButton::Right, {}, ev.intParam("_x"), ev.intParam("_y"));
  } else if (ev.type == "tick") {
    if (!checkBoxSelect) return;
    data::Dataset* ds = dataset();
    if (!ds || !ds->active()) return;
    bool on = ev.boolParam("_on");
    // "all" replaces the selection with every row or with none.
    if (ev.param("_row") == "all") {
      selected_.clear();
      if (on)
        for (int r = 1; r <= ds->recordCount(); ++r) selected_.insert(ds->rowBookmark(r));
    } else {
      data::Bookmark b = ds->rowBookmark(ev.intParam("_row"));
      // A negative bookmark is taken to mean there is no such row.
      if (b < 0) return;
      if (on) selected_.insert(b);
      else selected_.erase(b);
    }
    invalidate();
    fire(onSelectionChange);
  } else if (ev.type == "page") {
    setPage(ev.intParam("_page"));
  } else if (ev.type == "setcell") {
    // The grid re-renders whether the write succeeds or throws, so the browser shows the stored
    // value again before the error propagates.
    try {
      setCell(ev.intParam("_row"), col, ev.param("_value"));
    } catch (...) {
      invalidate();
      throw;
    }
    invalidate();
  } else {
    // Any other event type goes to the base control.
    Control::dispatch(ev);
  }
}

}  // namespace web
