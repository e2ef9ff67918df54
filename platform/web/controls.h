// The standard controls. Names and behaviour follow what the program's forms use: text, items,
// item index, checked state, captions, font colours, and the events each control raises.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/web/control.h"
#include "platform/web/form.h"

namespace web {

// ---------------------------------------------------------------- text
class Label : public Control {
 public:
  Label(Container* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  void render(Html& h) const override;

 private:
  std::string caption_;
};

enum class InputType { Text, Password, Email, Number, Tel };

// Shared by the edit-like controls: a label in front of the input (the control's "field label").
class InputControl : public Control {
 public:
  using Control::Control;
  const std::string& fieldLabel() const { return fieldLabel_; }
  void setFieldLabel(std::string l);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r);
  Handler<void()> onChange;
  bool postsValue() const override { return true; }
  void dispatch(const Event& ev) override;

 protected:
  void openField(Html& h, std::string_view cls) const;   // wrapper + label
  void closeField(Html& h) const;
  // The most characters the browser lets the user type (0: no limit); data-aware controls take
  // it from their field's size.
  virtual int maxChars() const { return 0; }
  std::string wantedEvents() const override;
  // Posted text arrived and differed: the "change" event calls onChange afterwards.
  std::string fieldLabel_;
  bool readOnly_ = false;
};

class Edit : public InputControl {
 public:
  Edit(Container* parent, std::string name, std::string text = {});
  const std::string& text() const { return text_; }
  // Programmatic changes fire onChange when the text changes, as typing does.
  void setText(std::string t);
  void clear() { setText({}); }
  const std::string& emptyText() const { return emptyText_; }
  void setEmptyText(std::string t);   // placeholder
  InputType inputType() const { return type_; }
  void setInputType(InputType t);
  // A mask character makes it a password box ('\0': plain text again).
  void setPasswordChar(char c);
  char passwordChar() const { return passwordChar_; }
  void setMaxLength(int n);
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;

 protected:
  int maxChars() const override { return maxLength_; }
  std::string text_, emptyText_;
  InputType type_ = InputType::Text;
  char passwordChar_ = 0;
  int maxLength_ = 0;
};

// A number box with limits; text() stays available for code that reads it as text.
class NumberEdit : public Edit {
 public:
  NumberEdit(Container* parent, std::string name, double value = 0);
  double value() const;
  void setValue(double v);
  double minValue = 0, maxValue = 0;   // both 0: no limits
  void setLimits(double min, double max);
  bool decimals = false;
  void render(Html& h) const override;
};

class Memo : public InputControl {
 public:
  Memo(Container* parent, std::string name, std::string text = {});
  const std::string& text() const { return text_; }
  void setText(std::string t);
  std::vector<std::string> lines() const;
  void addLine(const std::string& line);
  void clear() { setText({}); }
  void setEmptyText(std::string t);
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;
  // Only a memo the user can type into posts its text with the page's events.
  bool postsValue() const override { return !readOnly_; }

 protected:
  std::string text_, emptyText_;
};

// Rich text held as HTML. Edited as source with a preview; the preview is a sandboxed frame, so
// stored markup never runs as script in the page.
class HtmlMemo : public InputControl {
 public:
  HtmlMemo(Container* parent, std::string name, std::string html = {});
  const std::string& html() const { return html_; }
  void setHtml(std::string h);
  const std::string& text() const { return html_; }
  void setText(std::string t) { setHtml(std::move(t)); }
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;

 protected:
  std::string html_;
};

// ---------------------------------------------------------------- choices
class CheckBox : public InputControl {
 public:
  CheckBox(Container* parent, std::string name, std::string caption = {}, bool checked = false);
  bool checked() const { return checked_; }
  void setChecked(bool c);   // fires onChange when the state changes
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;

 protected:
  std::string caption_;
  bool checked_;
};

class RadioGroup : public InputControl {
 public:
  RadioGroup(Container* parent, std::string name, std::string caption = {}, std::vector<std::string> items = {});
  std::vector<std::string> items;   // call invalidate() after changing the list
  int itemIndex() const { return index_; }
  void setItemIndex(int i);
  int columns = 1;
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;

 private:
  std::string caption_;
  int index_ = -1;
};

enum class ComboStyle { DropDownList, DropDown };

class ComboBox : public InputControl {
 public:
  ComboBox(Container* parent, std::string name, std::vector<std::string> items = {});
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  void addItem(std::string item);
  // An item carrying the record id of the row it shows; itemId() gives it back (0: none).
  void addItem(std::string item, int64_t id);
  int64_t itemId(int i) const;
  int64_t selectedId() const { return itemId(index_); }   // 0 with no choice
  int itemIndex() const { return index_; }
  void setItemIndex(int i);
  // The chosen item's text (or the typed text of a DropDown style box).
  std::string text() const;
  void setText(std::string t);   // chooses the item with that text, else (DropDown) keeps it typed
  ComboStyle style = ComboStyle::DropDownList;
  void setEmptyText(std::string t);
  Handler<void()> onCloseUp;
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;
  void dispatch(const Event& ev) override;

 protected:
  std::string wantedEvents() const override;

 private:
  std::vector<std::string> items_;
  std::vector<int64_t> ids_;   // parallel to items_
  int index_ = -1;
  std::string typed_, emptyText_;
};

// The events a list control wants: a close-up handler needs the change the browser reports.
std::string withChangeForCloseUp(std::string ev, bool hasOnChange, bool hasOnCloseUp);

// Several items ticked; text() joins them with the separator in item order.
class CheckComboBox : public InputControl {
 public:
  CheckComboBox(Container* parent, std::string name, std::vector<std::string> items = {});
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  bool selected(int i) const;
  void setSelected(int i, bool on);
  std::string text() const;
  void setText(const std::string& t);   // ticks the items named in t
  std::string separator = ";";
  void setEmptyText(std::string t);
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;

 private:
  std::vector<std::string> items_;
  std::vector<bool> sel_;
  std::string emptyText_;
};

class ListBox : public InputControl {
 public:
  ListBox(Container* parent, std::string name, std::vector<std::string> items = {});
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  void addItem(std::string item);
  int itemIndex() const { return index_; }
  void setItemIndex(int i);
  bool multiSelect = false;
  bool selected(int i) const;
  void setSelected(int i, bool on);
  int visibleRows = 6;
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;

 private:
  std::vector<std::string> items_;
  std::vector<bool> sel_;
  int index_ = -1;
};

// Date and time pickers. The value is held as ISO text ("YYYY-MM-DD", "HH:MM:SS"); text()
// gives it in the display format (tokens yyyy yy MM M dd d HH H mm ss).
enum class PickerKind { Date, Time, DateTime };

class DateTimePicker : public InputControl {
 public:
  DateTimePicker(Container* parent, std::string name, PickerKind kind = PickerKind::Date);
  PickerKind kind() const { return kind_; }
  const std::string& value() const { return value_; }   // ISO, "" when empty
  void setValue(std::string iso);
  std::string date() const;                             // "YYYY-MM-DD" part
  void setDate(int y, int m, int d);
  void setNow();                                        // today / now, local time
  std::string text() const;
  std::string dateFormat = "yyyy-MM-dd";
  std::string timeFormat = "HH:mm:ss";
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;

 private:
  PickerKind kind_;
  std::string value_;
};

class DatePicker : public DateTimePicker {
 public:
  DatePicker(Container* parent, std::string name) : DateTimePicker(parent, std::move(name), PickerKind::Date) {}
};
class TimePicker : public DateTimePicker {
 public:
  TimePicker(Container* parent, std::string name) : DateTimePicker(parent, std::move(name), PickerKind::Time) {}
};

// Formats ISO date/time text with a display format; "" for "".
std::string formatDateTime(const std::string& iso, const std::string& format);
// Today / now as ISO text, local time.
std::string todayIso();
std::string nowIso();

// ---------------------------------------------------------------- buttons and containers
class Button : public Control {
 public:
  Button(Container* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  // The browser masks the page with this text while the click's answer is awaited.
  void setScreenMask(std::string text);
  // A script the browser runs when the button is clicked, before the click reaches the server
  // (`this` is the button's element). When it returns a promise the click waits for it; a
  // failing script is logged and the click is still sent.
  const std::string& clientScript() const { return clientScript_; }
  void setClientScript(std::string js);
  // Closes the modal form with this result after onClick.
  ModalResult modalResult = ModalResult::None;
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;

 private:
  std::string caption_, mask_, clientScript_;
};

class Panel : public Container {
 public:
  Panel(Container* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  // Floats above the form at left/top (panels shown over a grid).
  void setFloating(bool f);
  bool floating() const { return floating_; }
  void render(Html& h) const override;

 private:
  std::string caption_;
  bool floating_ = false;
};

class GroupBox : public Container {
 public:
  GroupBox(Container* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  void render(Html& h) const override;

 private:
  std::string caption_;
};

class PageControl;

class TabSheet : public Container {
 public:
  TabSheet(Container* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  // Whether the tab itself is offered (a hidden tab's page cannot be chosen by the user).
  bool tabVisible() const { return tabVisible_; }
  void setTabVisible(bool v);
  PageControl& pageControl() const;
  void render(Html& h) const override;

 private:
  std::string caption_;
  bool tabVisible_ = true;
};

class PageControl : public Container {
 public:
  PageControl(Container* parent, std::string name);
  TabSheet* activePage() const;
  void setActivePage(TabSheet& page);
  int activePageIndex() const;
  void setActivePageIndex(int i);
  std::vector<TabSheet*> pages() const;
  // Moves a page's tab to position `index` among the pages; the page shown stays.
  void setPageIndex(TabSheet& page, int index);
  Handler<void()> onChange;
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;

 private:
  TabSheet* active_ = nullptr;
};

// ---------------------------------------------------------------- menus
class MenuItem : public Container {
 public:
  MenuItem(Container* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  std::vector<MenuItem*> items() const;
  // A sub-item made at run time (owned by the form).
  MenuItem& add(std::string name, std::string caption, std::function<void()> onClick = {});
  void clear();   // removes the run-time sub-items' entries from the menu
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;
  Control* renderOwner() override;

 private:
  std::string caption_;
};

class MainMenu : public Container {
 public:
  MainMenu(Container* parent, std::string name);
  std::vector<MenuItem*> items() const;
  MenuItem& add(std::string name, std::string caption, std::function<void()> onClick = {});
  void render(Html& h) const override;
};

class PopupMenu : public Container {
 public:
  PopupMenu(Container* parent, std::string name);
  std::vector<MenuItem*> items() const;
  MenuItem& add(std::string name, std::string caption, std::function<void()> onClick = {});
  // Opens at page coordinates (the pointer of a right click).
  void popup(int x, int y);
  void closeUp();
  bool open() const { return open_; }
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;

 private:
  bool open_ = false;
  int x_ = 0, y_ = 0;
};

// ---------------------------------------------------------------- others
class Timer : public Control {
 public:
  Timer(Container* parent, std::string name, int intervalMs = 1000, bool enabled = false);
  int interval() const { return interval_; }
  void setInterval(int ms);
  Handler<void()> onTimer;
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;
  bool followsContainers() const override { return false; }

 private:
  int interval_;
};

// Program-made HTML (an iframe to a page, a fragment of the program's own).
class HtmlFrame : public Control {
 public:
  HtmlFrame(Container* parent, std::string name, std::string html = {});
  const std::string& html() const { return html_; }
  void setHtml(std::string h);
  // A whole page of its own, shown in a sandboxed frame: its scripts run, but in an origin of
  // their own, with no access to the application's page, cookies or session.
  void setPage(std::string page);
  bool holdsPage() const { return page_; }
  void render(Html& h) const override;

 private:
  std::string html_;
  bool page_ = false;
};

class Image : public Control {
 public:
  Image(Container* parent, std::string name);
  void setUrl(std::string url);                              // a file of the server
  void setPicture(const std::string& bytes, std::string contentType);   // shown from memory
  const std::string& url() const { return url_; }
  void render(Html& h) const override;

 private:
  std::string url_;
};

class Upload : public InputControl {
 public:
  Upload(Container* parent, std::string name, std::string caption = "Upload");
  std::string accept;   // e.g. ".xlsx,.csv"
  Handler<void(const std::string& fileName, const std::string& bytes, const std::string& contentType)> onCompleted;
  // Set: each uploaded file is first written into this folder under its safe base name (see
  // saveUploadedFile); onSaved then gets the path written.
  std::filesystem::path targetFolder;
  Handler<void(const std::filesystem::path& saved)> onSaved;
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;
  bool postsValue() const override { return false; }

 private:
  std::string caption_;
};

// Writes an uploaded file into `folder` under the base name of `fileName` (any folder part the
// browser sent is dropped). Names that are empty, "." or "..", or hold control characters are
// refused, and the result always lies directly inside `folder`. Raises std::runtime_error with a
// message for the user when the file cannot be written.
std::filesystem::path saveUploadedFile(const std::filesystem::path& folder, const std::string& fileName,
                                       const std::string& bytes);

class ProgressBar : public Control {
 public:
  ProgressBar(Container* parent, std::string name);
  int position() const { return pos_; }
  void setPosition(int p);
  int min = 0, max = 100;
  void setText(std::string t);
  const std::string& text() const { return text_; }
  void render(Html& h) const override;

 private:
  int pos_ = 0;
  std::string text_;
};

// The page buttons under a paged grid (first, previous, "Page n of m", next, last, row count);
// a button sends the event "page" with the page number as _page.
void renderPager(Html& h, int page, int pages, int rows);

// A grid of texts: cells(col, row), with fixed title rows. Optionally a header line above the
// grid, column titles (each in its own colour) above the cells, and cells the user can edit.
class StringGrid : public Control {
 public:
  StringGrid(Container* parent, std::string name, int cols = 5, int rows = 5);
  int colCount() const { return cols_; }
  int rowCount() const { return rows_; }
  void setColCount(int n);
  void setRowCount(int n);
  int fixedRows = 1;
  // Rows below the fixed ones shown per page (0: every row). A sheet of many thousand rows then
  // sends the browser one page, and the pager moves through the rest.
  int pageSize = 0;
  int page() const { return page_; }
  int pageCount() const;
  void setPage(int p);
  const std::string& cell(int col, int row) const;
  void setCell(int col, int row, std::string v);
  int row() const { return row_; }
  int col() const { return col_; }
  // A text shown above the grid ("" for none).
  const std::string& header() const { return header_; }
  void setHeader(std::string h);
  // Column titles above the cells, apart from the cells themselves; a column without a colour
  // uses the grid's font colour.
  void setColumnTitle(int col, std::string title, Color color = {});
  const std::string& columnTitle(int col) const;
  const Color& columnTitleColor(int col) const;
  // Editable cells (except fixed rows) are inputs; the user's text lands in the cell and
  // onSetEditText reports it.
  bool editable() const { return editable_; }
  void setEditable(bool e);
  Handler<void(int col, int row, const std::string& value)> onSetEditText;
  Handler<void(int col, int row)> onSelectCell;
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;

 private:
  int cols_, rows_, row_ = -1, col_ = -1, page_ = 0;
  std::vector<std::string> cells_;
  std::string header_;
  std::vector<std::pair<std::string, Color>> titles_;
  bool editable_ = false;
};

}  // namespace web
