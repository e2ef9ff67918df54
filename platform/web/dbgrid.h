// The data grid: a dataset's rows through a data source, one page at a time (only the visible
// page is rendered), with a check-box column for multi-selection that is kept across pages,
// cell, title and right clicks, per-row and per-cell colours, link-style cells, editable cells
// with check boxes and pick lists, and a summary row. Optionally the user sorts the rows by the
// titles, resizes columns by a title's edge and moves columns by dragging a title.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/control.h"

namespace web {

struct GridColumn {
  std::string fieldName;
  std::string title;           // "" shows the field name
  int width = 0;
  bool visible = true;
  bool readOnly = false;
  bool link = false;           // shown as a link: "cursor:pointer;text-decoration:underline;"
  bool checkBox = false;       // a tick for valueChecked
  std::string valueChecked = "Y", valueUnchecked = "N";
  std::vector<std::string> pickList;   // choices when the cell is edited
  bool filter = false;                 // a filter box under the title (see DBGrid::onColumnFilter)
  std::string alignment;               // "", "left", "center", "right"
  Color fontColor;
  Color titleColor;                    // text colour of the column title
  bool progressBar = false;            // a bar from 1 to 100 with the value and "%"
  bool yesNo = false;                  // 1 shown "Yes", 0 shown "No", anything else as it is
  std::string buttonCaption;           // not empty: each row shows a button with this caption
};

// The text a cell shows for a stored value of a column (Yes/No columns, nulls).
std::string gridCellText(const GridColumn& c, const data::Value& v);

// What a draw handler may change for one cell.
struct CellAttribs {
  Color fontColor;
  Color color;
  bool bold = false;
};

// One rendered row, for draw handlers: values by field name without moving the dataset.
class GridRow {
 public:
  GridRow(const data::Dataset& ds, int recNo) : ds_(ds), recNo_(recNo) {}
  int recNo() const { return recNo_; }
  data::Value value(std::string_view fieldName) const;
  std::string text(std::string_view fieldName) const { return value(fieldName).asString(); }

 private:
  const data::Dataset& ds_;
  int recNo_;
};

class DBGrid : public Control {
 public:
  DBGrid(Container* parent, std::string name);
  ~DBGrid() override;

  void setDataSource(data::DataSource* source);
  data::DataSource* dataSource() const { return source_; }
  data::Dataset* dataset() const { return source_ ? source_->dataset : nullptr; }

  // ---- columns: none declared shows every visible field
  GridColumn& addColumn(std::string fieldName, std::string title = {});
  std::vector<GridColumn>& columns();   // call invalidate() after changing them
  GridColumn& column(int index);
  GridColumn* columnByField(std::string_view fieldName);
  void setColumnVisible(std::string_view fieldName, bool visible);
  void setColumnTitle(std::string_view fieldName, std::string title);

  // ---- what the user may do with the columns (each off by default)
  // Title clicks sort the rows: a click sorts by that column alone (a second click reverses it),
  // Shift+click adds the column as a further key (or reverses it when it is one). The rows are
  // ordered on the server by the dataset's index order (Dataset::setIndexFieldNames), so clicks,
  // ticks, edits and exports follow what is shown: ascending puts nulls first, numbers compare as
  // numbers, texts and dates as text. The keys stay while the dataset is re-opened with the same
  // fields. onTitleClick, when set, still runs after the sort.
  bool titleSort = false;
  struct SortKey {
    std::string fieldName;
    bool descending = false;
    bool operator==(const SortKey&) const = default;
  };
  const std::vector<SortKey>& sortKeys() const { return sortKeys_; }
  void sortByColumn(int col, bool addKey);   // what a title click does
  void clearSort();
  // The user drags a title's right edge; the grid keeps the new width, within these bounds.
  bool resizableColumns = false;
  static constexpr int kMinColumnWidth = 30, kMaxColumnWidth = 1000;
  void setColumnWidth(int col, int width);
  // The user drags a title onto another. Only the order shown changes: columns() keeps the declared
  // order and every handler keeps receiving a column's declared index, so code written against
  // fixed indexes stays right. Declaring columns afresh (the first addColumn after clearing them)
  // starts from the declared order again.
  bool movableColumns = false;
  void moveColumn(int from, int to);   // declared indexes: `from` takes the place of `to`
  std::vector<int> displayOrder() const;   // declared indexes, in the order shown

  // ---- look
  void setTitle(std::string t);        // header text above the grid
  const std::string& title() const { return title_; }
  int pageSize = 25;                   // rows per page; 0 shows every row
  int page() const { return page_; }   // 0-based
  void setPage(int p);
  int pageCount() const;
  bool editing = false;                // cells can be edited (not read-only columns)
  bool checkBoxSelect = false;         // a tick column for multi-selection
  bool rowNumbers = false;             // a column numbering the rows (1 is the first row)
  bool showSummary = false;
  Handler<std::string(int col)> onSummary;   // text of the summary cell of a column
  Handler<void(const GridRow& row, int col, CellAttribs& attribs)> onDrawColumnCell;
  // Button columns: whether a row shows its button (none set: every row does). A click on a
  // button a row does not show is refused, so a forged click cannot reach a hidden action.
  Handler<bool(const GridRow& row, int col)> onButtonVisible;
  Handler<void(int col)> onButtonClick;   // the dataset is on the button's row
  bool buttonShown(int recNo, int col) const;

  // ---- selection by ticks (kept across pages)
  int selectedCount() const { return static_cast<int>(selected_.size()); }
  // Ticked rows as bookmarks, in the grid's row order.
  std::vector<data::Bookmark> selectedBookmarks() const;
  bool isSelected(data::Bookmark b) const { return selected_.count(b) > 0; }
  void select(data::Bookmark b, bool on);
  void selectFirst(int n);   // ticks the first n rows (and no others)
  void clearSelection();
  Handler<void()> onSelectionChange;

  // ---- events; the dataset is moved to the clicked row first
  Handler<void(int col)> onCellClick;
  Handler<void(int col, const std::string& fieldName)> onTitleClick;
  // Text typed into a column's filter box; the program narrows the rows (for example through the
  // dataset's parameters). filterText() gives what the box holds.
  Handler<void(int col, const std::string& text)> onColumnFilter;
  std::string filterText(int col) const;
  // The grid's own export button (shown while set) runs this; the program sends the file.
  Handler<void()> onExport;
  // Before an edited value is stored; set accept to false to refuse it (the grid shows the
  // stored value again).
  Handler<void(int col, std::string& value, bool& accept)> onSetCellValue;

  void render(Html& h) const override;
  void dispatch(const Event& ev) override;
  void unbind() override;
  data::Dataset* boundDataset() const override { return dataset(); }

 protected:
  std::string wantedEvents() const override;

 private:
  void watch();
  std::vector<GridColumn> effectiveColumns() const;
  bool moveTo(int recNo);
  void setCell(int recNo, int col, std::string value);
  std::vector<int> displayOrder(const std::vector<GridColumn>& cols) const;
  void applySort();
  void renderTitle(Html& h, const GridColumn& c, int col) const;
  void openSized(Html& h, const GridColumn& c) const;

  data::DataSource* source_ = nullptr;
  data::Dataset* watched_ = nullptr;
  int observer_ = 0;
  std::vector<GridColumn> columns_;
  std::set<data::Bookmark> selected_;
  std::map<int, std::string> filterText_;
  std::vector<SortKey> sortKeys_;
  std::string appliedOrder_;                 // the index order the grid last gave the dataset
  std::vector<std::string> shownOrder_;      // field names in the order shown, once moved
  std::string title_;
  int page_ = 0;
};

}  // namespace web
