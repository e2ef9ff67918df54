// Controls bound to a data source: they show a field of the dataset's current record, write what
// the user types back into it (putting the dataset in edit state when the source allows), and
// follow the dataset as it opens, scrolls and changes.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"

namespace web {

// The binding of one control to one field of a data source.
class DataLink {
 public:
  explicit DataLink(Control& owner) : owner_(owner) {}
  ~DataLink() { unbind(); }
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  void bind(data::DataSource* source, std::string fieldName);
  void unbind();
  data::DataSource* source() const { return source_; }
  const std::string& fieldName() const { return fieldName_; }
  data::Dataset* dataset() const { return source_ ? source_->dataset : nullptr; }
  // The field in the current record; nullptr when the dataset is closed or has no such field.
  data::Field* field() const;
  std::string text() const;   // the field's text, "" without one
  // The field's declared size in characters for text fields; 0 when there is no limit.
  int maxChars() const;
  // Writes a typed text into the field, putting the dataset in edit state first. False when the
  // dataset cannot take it (closed, read-only, no auto-edit): the control then shows the field's
  // value again. Text longer than the field is refused with an error whose message the user
  // sees (nothing is cut); the control keeps the typed text so it can be shortened.
  bool write(std::string text);
  // Runs when the dataset changes (the control takes the new value and re-renders); not while
  // the control's own write puts the dataset in edit state, which would reset the typed value.
  Handler<void()> onChange;

 private:
  void watch();
  void showField();
  Control& owner_;
  data::DataSource* source_ = nullptr;
  data::Dataset* watched_ = nullptr;
  int observer_ = 0;
  bool writing_ = false;
  std::string fieldName_;
};

// The most characters a text field takes (its declared size); 0 when there is no limit.
int fieldMaxChars(const data::Field& f);
// Raises an error whose message the user reads, naming the field by `caption`, when the text is
// longer than the field takes. The data layer would cut it silently.
void checkFitsField(const data::Field& f, const std::string& text, const std::string& caption);

// Posts an edit or insert left in the dataset's buffer. A failure leaves the edit in the buffer
// and returns the message for the user ("" when posted or nothing was pending).
std::string postPendingEdit(data::Dataset& ds);

class DBEdit : public Edit {
 public:
  DBEdit(Container* parent, std::string name);
  void setDataSource(data::DataSource* source, std::string fieldName);
  DataLink link{*this};
  void applyPosted(const std::vector<std::string>& values) override;
  void unbind() override { link.unbind(); }
  data::Dataset* boundDataset() const override { return link.dataset(); }

 protected:
  int maxChars() const override;
};

class DBMemo : public Memo {
 public:
  DBMemo(Container* parent, std::string name);
  void setDataSource(data::DataSource* source, std::string fieldName);
  DataLink link{*this};
  void applyPosted(const std::vector<std::string>& values) override;
  void unbind() override { link.unbind(); }
  data::Dataset* boundDataset() const override { return link.dataset(); }

 protected:
  int maxChars() const override;
};

class DBHtmlMemo : public HtmlMemo {
 public:
  DBHtmlMemo(Container* parent, std::string name);
  void setDataSource(data::DataSource* source, std::string fieldName);
  DataLink link{*this};
  void applyPosted(const std::vector<std::string>& values) override;
  void unbind() override { link.unbind(); }
  data::Dataset* boundDataset() const override { return link.dataset(); }
};

// A label showing a field.
class DBText : public Label {
 public:
  DBText(Container* parent, std::string name);
  void setDataSource(data::DataSource* source, std::string fieldName);
  DataLink link{*this};
  void unbind() override { link.unbind(); }
  data::Dataset* boundDataset() const override { return link.dataset(); }
};

// A field's HTML shown as a page of its own (a sandboxed frame: the markup runs nothing and never
// enters this page). The frame takes no pointer events, so a click on it is the control's click.
class DBHtmlDisplay : public Control {
 public:
  DBHtmlDisplay(Container* parent, std::string name, std::string caption = {});
  void setDataSource(data::DataSource* source, std::string fieldName);
  const std::string& caption() const { return caption_; }
  std::string html() const { return link.text(); }
  DataLink link{*this};
  void render(Html& h) const override;
  void unbind() override { link.unbind(); }

 private:
  std::string caption_;
};

// Ticked when the field holds valueChecked ("Y" / "N" in most tables).
class DBCheckBox : public CheckBox {
 public:
  DBCheckBox(Container* parent, std::string name, std::string caption = {});
  void setDataSource(data::DataSource* source, std::string fieldName);
  std::string valueChecked = "Y", valueUnchecked = "N";
  DataLink link{*this};
  void applyPosted(const std::vector<std::string>& values) override;
  void unbind() override { link.unbind(); }
  data::Dataset* boundDataset() const override { return link.dataset(); }
};

class DBDatePicker : public DateTimePicker {
 public:
  DBDatePicker(Container* parent, std::string name, PickerKind kind = PickerKind::Date);
  void setDataSource(data::DataSource* source, std::string fieldName);
  DataLink link{*this};
  void applyPosted(const std::vector<std::string>& values) override;
  void unbind() override { link.unbind(); }
  data::Dataset* boundDataset() const override { return link.dataset(); }
};

// Fixed items; the field holds the chosen item's text.
class DBComboBox : public ComboBox {
 public:
  DBComboBox(Container* parent, std::string name, std::vector<std::string> items = {});
  void setDataSource(data::DataSource* source, std::string fieldName);
  DataLink link{*this};
  void applyPosted(const std::vector<std::string>& values) override;
  void unbind() override { link.unbind(); }
  data::Dataset* boundDataset() const override { return link.dataset(); }

 protected:
  int maxChars() const override;
};

// A drop-down list of the rows of a list dataset (listSource), showing listField and keyed by
// keyField. Choosing an entry makes that row the list's current row and, when bound, writes the
// key into dataField of dataSource.
class DBLookupComboBox : public InputControl {
 public:
  DBLookupComboBox(Container* parent, std::string name);
  ~DBLookupComboBox() override;
  void setListSource(data::DataSource* list, std::string keyField, std::string listField);
  void setDataSource(data::DataSource* source, std::string dataField);
  const std::string& keyField() const { return keyField_; }
  const std::string& listField() const { return listField_; }
  // The chosen key ("" when none) and its list text.
  std::string keyValue() const;
  void setKeyValue(const std::string& key);   // also moves the list to that row
  std::string text() const;
  void clear();                                // nothing chosen
  void setEmptyText(std::string t);
  Handler<void()> onCloseUp;
  void render(Html& h) const override;
  void applyPosted(const std::vector<std::string>& values) override;
  void dispatch(const Event& ev) override;
  void unbind() override;
  data::Dataset* boundDataset() const override { return link_.dataset(); }

 protected:
  std::string wantedEvents() const override;

 private:
  data::Dataset* list() const { return listSource_ ? listSource_->dataset : nullptr; }
  void watchList();
  data::DataSource* listSource_ = nullptr;
  data::Dataset* watchedList_ = nullptr;
  int listObserver_ = 0;
  std::string keyField_, listField_, key_, emptyText_;
  DataLink link_{*this};
};
using LookupComboBox = DBLookupComboBox;

// Buttons that move and edit a dataset.
enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ApplyUpdates, CancelUpdates };

class DBNavigator : public Control {
 public:
  DBNavigator(Container* parent, std::string name);
  ~DBNavigator() override;
  void setDataSource(data::DataSource* source);
  std::vector<NavButton> buttons{NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last,
                                 NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                                 NavButton::Cancel, NavButton::Refresh};
  Handler<void(NavButton)> onClick;   // after the button's action
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;
  void unbind() override { link_.unbind(); }
  data::Dataset* boundDataset() const override { return link_.dataset(); }

 private:
  DataLink link_{*this};
};

}  // namespace web
