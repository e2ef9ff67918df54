/*
 * Binds the standard controls to dataset fields through DataLink, which watches a dataset for
 * changes, copies the field's text into its owner control and redraws it, and writes posted
 * browser text back into the field. Each data-aware control sets link.onChange to copy link.text()
 * into its own state; its applyPosted first takes the posted value, then calls link.write only
 * when that value differs from the field. While a write is in progress the writing_ flag makes the
 * link's observer ignore the dataset's notification. The lookup combo also watches a second
 * dataset that supplies its options, and the navigator turns "nav" events into dataset moves and
 * edits, enabled by the dataset's state.
 */
#include "platform/web/dbcontrols.h"

#include <algorithm>
#include <stdexcept>

namespace web {

// ---------------------------------------------------------------- DataLink
void DataLink::bind(data::DataSource* source, std::string fieldName) {
  // Unbinding first removes the old dataset's observer, and onChange then fills the control from
  // the new field at once.
  unbind();
  source_ = source;
  fieldName_ = std::move(fieldName);
  watch();
  if (onChange) onChange();
}

void DataLink::watch() {
  data::Dataset* ds = dataset();
  // Rebinding to the same dataset keeps its one observer. Because field() calls this on every
  // read, a source whose dataset changes later is picked up lazily.
  if (ds == watched_) return;
  if (watched_) watched_->removeObserver(observer_);
  watched_ = ds;
  // 0 marks "no observer registered", both here and after unbind().
  observer_ = 0;
  if (ds)
    observer_ = ds->addObserver([this](data::DataChange) {
      // The control's own write already holds the value the browser shows.
      if (writing_) return;
      showField();
    });
}

// Field-driven refresh: onChange copies the field into the control's state, and invalidate makes
// the control redraw.
void DataLink::showField() {
  if (onChange) onChange();
  owner_.invalidate();
}

void DataLink::unbind() {
  if (watched_) watched_->removeObserver(observer_);
  watched_ = nullptr;
  observer_ = 0;
}

data::Field* DataLink::field() const {
  data::Dataset* ds = dataset();
  // Null when there is no dataset, it is closed, or no field name was given; the navigator binds
  // with an empty name, so its field() is always null.
  if (!ds || !ds->active() || fieldName_.empty()) return nullptr;
  const_cast<DataLink*>(this)->watch();
  return ds->findField(fieldName_);
}

std::string DataLink::text() const {
  data::Field* f = field();
  return f ? f->displayText() : std::string();
}

int DataLink::maxChars() const {
  data::Field* f = field();
  return f ? fieldMaxChars(*f) : 0;
}

// Only text fields with a positive size give a limit: a text field of size 40 gives 40, while a
// number field gives 0 (no limit).
int fieldMaxChars(const data::Field& f) { return data::isTextType(f.type()) && f.size() > 0 ? f.size() : 0; }

void checkFitsField(const data::Field& f, const std::string& text, const std::string& caption) {
  const int max = fieldMaxChars(f);
  if (max <= 0) return;
  // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "héllo" is 6 bytes but
  // 5 characters and fits a size-5 field.
  size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  // Throws before anything is changed, which is why the message can say nothing was saved.
  if (chars > static_cast<size_t>(max))
    throw std::runtime_error(caption + " takes at most " + std::to_string(max) + " characters; the text typed has " +
                             std::to_string(chars) + ". Shorten it: nothing was saved.");
}

// The name the user knows the field by: the control's label, else the field's.
static std::string fieldCaption(const Control& owner, const data::Field& f) {
  // Takes the InputControl's field label if set, else the field's displayLabel, else its name.
  if (auto* in = dynamic_cast<const InputControl*>(&owner); in && !in->fieldLabel().empty()) return in->fieldLabel();
  return f.displayLabel.empty() ? f.name() : f.displayLabel;
}

bool DataLink::write(std::string text) {
  data::Field* f = field();
  data::Dataset* ds = dataset();
  bool browse = ds && ds->state() == data::DatasetState::Browse;
  // Browsing an empty dataset whose source has autoInsert: the first typed text inserts a new
  // record instead of being refused.
  const bool startsRecord = browse && ds->isEmpty() && source_->autoInsert && ds->active();
  // Empty text never creates a record, so clearing a box on an empty dataset leaves it empty.
  if (startsRecord && f && !ds->readOnly && !f->readOnly && !text.empty()) {
    checkFitsField(*f, text, fieldCaption(owner_, *f));
    // Set around insert and setAsString so the observer skips them; on any exception it is reset
    // before rethrowing, or later changes would never refresh the control.
    writing_ = true;
    try {
      ds->insert();
      f->setAsString(text);
    } catch (...) {
      writing_ = false;
      throw;
    }
    writing_ = false;
    return true;
  }
  // Refused writes: no field, a read-only dataset or field, an empty dataset not taken by the
  // branch above, or browsing without autoEdit. The control is reset to the field's text,
  // replacing what the user typed, and false is returned.
  if (!f || ds->readOnly || f->readOnly || (browse && ds->isEmpty()) || (browse && !source_->autoEdit)) {
    if (!f || f->displayText() != text) showField();
    return false;
  }
  // Posting the unchanged text while browsing succeeds without putting the dataset into Edit.
  if (browse && f->displayText() == text) return true;
  checkFitsField(*f, text, fieldCaption(owner_, *f));
  writing_ = true;
  try {
    // Only a browsing dataset is put into Edit here; in Edit or Insert the value is written
    // directly.
    if (browse) ds->edit();
    // An emptied non-text field is cleared rather than parsed from "", so an emptied number box
    // leaves the field without a value.
    if (text.empty() && !data::isTextType(f->type()))
      f->clear();
    else
      f->setAsString(text);
  } catch (...) {
    writing_ = false;
    throw;
  }
  writing_ = false;
  // A field that stores the text differently (a number, a date) shows its own form of it.
  if (f->displayText() != text) showField();
  return true;
}

// Posts only in Edit or Insert state. It returns "" when the post succeeds or nothing was pending,
// otherwise a message for the user holding the exception's text.
std::string postPendingEdit(data::Dataset& ds) {
  if (ds.state() != data::DatasetState::Edit && ds.state() != data::DatasetState::Insert) return {};
  try {
    ds.post();
    return {};
  } catch (const std::exception& e) {
    return std::string("The changes could not be saved: ") + e.what();
  }
}

// ---------------------------------------------------------------- simple bound controls
DBEdit::DBEdit(Container* parent, std::string name) : Edit(parent, std::move(name)) {
  // Assigns text_ directly rather than calling setText, so field-driven updates do not fire
  // onChange.
  link.onChange = [this] { text_ = link.text(); };
}
void DBEdit::setDataSource(data::DataSource* source, std::string fieldName) { link.bind(source, std::move(fieldName)); }
void DBEdit::applyPosted(const std::vector<std::string>& values) {
  // Read-only boxes ignore posts; when a name arrives several times the last value wins.
  if (readOnly_ || values.empty()) return;
  text_ = values.back();
  // After an accepted write, text_ takes the field's own display form. A refused write has already
  // reset text_ through showField and onChange.
  if (text_ != link.text() && link.write(text_)) text_ = link.text();
}
int DBEdit::maxChars() const {
  // Takes the smaller nonzero limit: field 30 and own 50 gives 30, field 30 and own 0 gives 30,
  // field 0 and own 20 gives 20.
  int field = link.maxChars(), own = Edit::maxChars();
  return field > 0 && (own <= 0 || field < own) ? field : own;
}

DBMemo::DBMemo(Container* parent, std::string name) : Memo(parent, std::move(name)) {
  link.onChange = [this] { text_ = link.text(); };
}
void DBMemo::setDataSource(data::DataSource* source, std::string fieldName) { link.bind(source, std::move(fieldName)); }
void DBMemo::applyPosted(const std::vector<std::string>& values) {
  // Memo::applyPosted updates text_ first; the field is written only when text_ now differs from
  // it.
  Memo::applyPosted(values);
  if (text_ != link.text()) link.write(text_);
}
int DBMemo::maxChars() const { return link.maxChars(); }

DBHtmlMemo::DBHtmlMemo(Container* parent, std::string name) : HtmlMemo(parent, std::move(name)) {
  link.onChange = [this] { html_ = link.text(); };
}
void DBHtmlMemo::setDataSource(data::DataSource* source, std::string fieldName) { link.bind(source, std::move(fieldName)); }
void DBHtmlMemo::applyPosted(const std::vector<std::string>& values) {
  // Same flow as DBEdit, but html_ is not refreshed from the field after an accepted write.
  if (readOnly_ || values.empty()) return;
  html_ = values.back();
  if (html_ != link.text()) link.write(html_);
}

DBText::DBText(Container* parent, std::string name) : Label(parent, std::move(name)) {
  link.onChange = [this] { setCaption(link.text()); };
}
void DBText::setDataSource(data::DataSource* source, std::string fieldName) { link.bind(source, std::move(fieldName)); }

DBHtmlDisplay::DBHtmlDisplay(Container* parent, std::string name, std::string caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {
  // Only redraws, because render reads link.text() afresh each time.
  link.onChange = [this] { invalidate(); };
}
void DBHtmlDisplay::setDataSource(data::DataSource* source, std::string fieldName) {
  link.bind(source, std::move(fieldName));
  invalidate();
}
void DBHtmlDisplay::render(Html& h) const {
  openTag(h, "div", "z-field z-htmldisplay");
  h.start();
  if (!caption_.empty()) h.open("span").attr("class", "z-fl").start().text(caption_).end("span");
  // The field's markup goes into srcdoc of a frame whose sandbox attribute is empty, which under
  // the HTML standard keeps its scripts from running.
  h.open("iframe").attr("class", "z-preview").attr("sandbox", "").attr("srcdoc", link.text()).start().end("iframe");
  h.end("div");
}

DBCheckBox::DBCheckBox(Container* parent, std::string name, std::string caption)
    : CheckBox(parent, std::move(name), std::move(caption)) {
  link.onChange = [this] {
    data::Field* f = link.field();
    // Checked when the display text equals valueChecked, or a Boolean field holds true; with no
    // field it is unchecked.
    checked_ = f && (f->displayText() == valueChecked || (f->type() == data::FieldType::Boolean && f->asBoolean()));
  };
}
void DBCheckBox::setDataSource(data::DataSource* source, std::string fieldName) { link.bind(source, std::move(fieldName)); }
void DBCheckBox::applyPosted(const std::vector<std::string>& values) {
  if (readOnly_ || values.empty()) return;
  // Only "1" counts as ticked, and a post matching the current state is ignored.
  bool on = values.back() == "1";
  if (on == checked_) return;
  data::Field* f = link.field();
  bool boolean = f && f->type() == data::FieldType::Boolean;
  // Boolean fields get "True"/"False", other fields valueChecked/valueUnchecked; checked_ changes
  // only if the write is accepted.
  if (link.write(boolean ? (on ? "True" : "False") : (on ? valueChecked : valueUnchecked))) checked_ = on;
}

DBDatePicker::DBDatePicker(Container* parent, std::string name, PickerKind kind)
    : DateTimePicker(parent, std::move(name), kind) {
  link.onChange = [this] {
    std::string v = link.text();
    // A Date picker bound to a date-time field keeps only the first 10 characters, so "YYYY-MM-DD
    // HH:MM" becomes "YYYY-MM-DD".
    if (v.size() >= 10 && v[4] == '-' && this->kind() == PickerKind::Date) v = v.substr(0, 10);
    setValue(v);
  };
}
void DBDatePicker::setDataSource(data::DataSource* source, std::string fieldName) { link.bind(source, std::move(fieldName)); }
void DBDatePicker::applyPosted(const std::vector<std::string>& values) {
  std::string before = value();
  // The before/after comparison means the field is written only on a real change.
  DateTimePicker::applyPosted(values);
  if (value() != before) link.write(value());
}

DBComboBox::DBComboBox(Container* parent, std::string name, std::vector<std::string> items)
    : ComboBox(parent, std::move(name), std::move(items)) {
  // DropDown style lets a field value that is not among the items still be shown as typed text.
  style = ComboStyle::DropDown;
  link.onChange = [this] { setText(link.text()); };
}
void DBComboBox::setDataSource(data::DataSource* source, std::string fieldName) { link.bind(source, std::move(fieldName)); }
void DBComboBox::applyPosted(const std::vector<std::string>& values) {
  std::string before = text();
  ComboBox::applyPosted(values);
  if (text() != before) link.write(text());
}
int DBComboBox::maxChars() const { return link.maxChars(); }

// ---------------------------------------------------------------- lookup combo
DBLookupComboBox::DBLookupComboBox(Container* parent, std::string name) : InputControl(parent, std::move(name)) {
  link_.onChange = [this] {
    // key_ follows the bound field only when a data field is set; unbound, it changes only through
    // setKeyValue, clear and posts.
    if (!link_.fieldName().empty()) key_ = link_.text();
  };
}

// Removes both observers so neither dataset calls into a destroyed control.
DBLookupComboBox::~DBLookupComboBox() { unbind(); }

void DBLookupComboBox::unbind() {
  link_.unbind();
  if (watchedList_) watchedList_->removeObserver(listObserver_);
  watchedList_ = nullptr;
}

void DBLookupComboBox::watchList() {
  data::Dataset* ds = list();
  if (ds == watchedList_) return;
  if (watchedList_) watchedList_->removeObserver(listObserver_);
  watchedList_ = ds;
  // Only a new set of rows changes the choices; moving within the list does not.
  if (ds)
    listObserver_ = ds->addObserver([this](data::DataChange c) {
      // locate() in setKeyValue and applyPosted scrolls the list dataset, and this test keeps that
      // from redrawing the control.
      if (c != data::DataChange::Scrolled) invalidate();
    });
}

void DBLookupComboBox::setListSource(data::DataSource* listSource, std::string keyField, std::string listField) {
  listSource_ = listSource;
  keyField_ = std::move(keyField);
  listField_ = std::move(listField);
  watchList();
  invalidate();
}

void DBLookupComboBox::setDataSource(data::DataSource* source, std::string dataField) {
  link_.bind(source, std::move(dataField));
  invalidate();
}

std::string DBLookupComboBox::keyValue() const { return key_; }

void DBLookupComboBox::setKeyValue(const std::string& key) {
  key_ = key;
  data::Dataset* ds = list();
  // Also moves the list dataset's current row to the chosen key.
  if (ds && ds->active() && !key.empty()) ds->locate(keyField_, data::Value(key));
  invalidate();
}

std::string DBLookupComboBox::text() const {
  data::Dataset* ds = list();
  // Scans rows 1..recordCount comparing the key column as text; the first match wins, and an empty
  // key gives "".
  if (key_.empty() || !ds || !ds->active()) return {};
  data::Field* k = ds->findField(keyField_);
  data::Field* l = ds->findField(listField_);
  if (!k || !l) return {};
  for (int r = 1; r <= ds->recordCount(); ++r)
    if (ds->rowValue(r, k->index()).asString() == key_) return ds->rowValue(r, l->index()).asString();
  return {};
}

void DBLookupComboBox::clear() {
  // Clears only the shown choice; the bound field is left as it is.
  key_.clear();
  invalidate();
}

void DBLookupComboBox::setEmptyText(std::string t) {
  emptyText_ = std::move(t);
  invalidate();
}

void DBLookupComboBox::applyPosted(const std::vector<std::string>& values) {
  // Reposting the current key is ignored.
  if (readOnly_ || values.empty() || values.back() == key_) return;
  const std::string& v = values.back();
  data::Dataset* ds = list();
  // Choosing the empty entry clears the bound field too, rather than only the display.
  if (v.empty()) {
    // An unbound control just clears its key; a bound one clears it only if the field accepts the
    // empty value.
    if (link_.fieldName().empty() || link_.write(v)) key_.clear();
    return;
  }
  // Only keys the list offers are taken.
  if (!ds || !ds->active() || !ds->locate(keyField_, data::Value(v))) return;
  if (!link_.fieldName().empty() && !link_.write(v)) return;
  key_ = v;
}

std::string DBLookupComboBox::wantedEvents() const {
  return withChangeForCloseUp(InputControl::wantedEvents(), static_cast<bool>(onChange), static_cast<bool>(onCloseUp));
}

void DBLookupComboBox::dispatch(const Event& ev) {
  if (ev.type == "change") {
    // A change fires onChange and then onCloseUp, both through the one browser event.
    fire(onChange);
    fire(onCloseUp);
  } else {
    InputControl::dispatch(ev);
  }
}

void DBLookupComboBox::render(Html& h) const {
  // Watching again here picks up a list source whose dataset changed since setListSource.
  const_cast<DBLookupComboBox*>(this)->watchList();
  openField(h, "z-combo z-lookup");
  h.open("select").attr("id", id() + "-i").attr("name", id()).flag("disabled", !enabled() || readOnly_).start();
  // The leading empty option is selected only when no key is held.
  h.open("option").attr("value", "").flag("selected", key_.empty()).start().text(emptyText_).end("option");
  data::Dataset* ds = list();
  if (ds && ds->active()) {
    data::Field* k = ds->findField(keyField_);
    data::Field* l = ds->findField(listField_);
    if (k && l)
      for (int r = 1; r <= ds->recordCount(); ++r) {
        std::string key = ds->rowValue(r, k->index()).asString();
        // When key_ is not among the rows, no option is flagged as selected.
        h.open("option").attr("value", key).flag("selected", !key_.empty() && key == key_).start();
        h.text(ds->rowValue(r, l->index()).asString()).end("option");
      }
  }
  h.end("select");
  closeField(h);
}

// ---------------------------------------------------------------- navigator
DBNavigator::DBNavigator(Container* parent, std::string name) : Control(parent, std::move(name)) {}
DBNavigator::~DBNavigator() { link_.unbind(); }
// Bound with an empty field name: the navigator uses only the link's dataset.
void DBNavigator::setDataSource(data::DataSource* source) { link_.bind(source, {}); }

static const char* navLabel(NavButton b) {
  switch (b) {
    case NavButton::First: return "First";
    case NavButton::Prior: return "Prior";
    case NavButton::Next: return "Next";
    case NavButton::Last: return "Last";
    case NavButton::Insert: return "Insert";
    case NavButton::Delete: return "Delete";
    case NavButton::Edit: return "Edit";
    case NavButton::Post: return "Post";
    case NavButton::Cancel: return "Cancel";
    case NavButton::Refresh: return "Refresh";
    case NavButton::ApplyUpdates: return "Apply Updates";
    case NavButton::CancelUpdates: return "Cancel Updates";
  }
  return "";
}

// The same rules decide both whether a button is drawn enabled and whether its event is acted on.
static bool navEnabled(NavButton b, data::Dataset* ds) {
  if (!ds || !ds->active()) return false;
  bool browse = ds->state() == data::DatasetState::Browse;
  switch (b) {
    case NavButton::First: case NavButton::Prior: return browse && !ds->bof();
    case NavButton::Next: case NavButton::Last: return browse && !ds->eof();
    case NavButton::Insert: return browse && !ds->readOnly;
    case NavButton::Delete: case NavButton::Edit: return browse && !ds->readOnly && !ds->isEmpty();
    case NavButton::Post: case NavButton::Cancel: return !browse;
    case NavButton::Refresh: return browse;
    case NavButton::ApplyUpdates: case NavButton::CancelUpdates: return ds->cachedUpdates && ds->updatesPending();
  }
  return false;
}

void DBNavigator::render(Html& h) const {
  openTag(h, "div", "z-navigator");
  h.start();
  for (NavButton b : buttons) {
    bool on = enabled() && navEnabled(b, link_.dataset());
    // The button's enum value is sent back by the browser as the _nav parameter of a "nav" event.
    h.open("button").attr("type", "button").attr("class", "z-btn").attr("data-nav", static_cast<long long>(b));
    h.flag("disabled", !on).start().text(navLabel(b)).end("button");
  }
  h.end("div");
}

void DBNavigator::dispatch(const Event& ev) {
  if (ev.type != "nav") {
    Control::dispatch(ev);
    return;
  }
  // A missing parameter gives -1, which matches no listed button and is ignored.
  auto b = static_cast<NavButton>(ev.intParam("_nav", -1));
  if (std::find(buttons.begin(), buttons.end(), b) == buttons.end()) return;
  data::Dataset* ds = link_.dataset();
  // Checked again because the dataset's state may have changed since the buttons were drawn.
  if (!navEnabled(b, ds)) return;
  switch (b) {
    case NavButton::First: ds->first(); break;
    case NavButton::Prior: ds->prior(); break;
    case NavButton::Next: ds->next(); break;
    case NavButton::Last: ds->last(); break;
    case NavButton::Insert: ds->insert(); break;
    case NavButton::Delete: ds->del(); break;
    case NavButton::Edit: ds->edit(); break;
    case NavButton::Post: ds->post(); break;
    case NavButton::Cancel: ds->cancel(); break;
    case NavButton::Refresh: ds->refresh(); break;
    case NavButton::ApplyUpdates: ds->applyUpdates(); break;
    case NavButton::CancelUpdates: ds->cancelUpdates(); break;
  }
  // The navigator redraws after the action, then onClick sees the dataset already moved or
  // changed.
  invalidate();
  if (onClick) onClick(b);
}

}  // namespace web
