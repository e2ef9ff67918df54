/*
 * Implements the concrete controls: labels, text, number, memo and HTML inputs, check and radio
 * boxes, combo and list boxes, date pickers, buttons, panels, tabs, menus, timers, frames, images,
 * uploads, progress bars and a string grid. Each one writes its HTML through openTag or openField.
 * Most input controls name their inputs with the control id, so the browser posts values under
 * that id and applyPosted reads them back. The setters usually act only when the value differs and
 * then invalidate, and several value setters also fire onChange. Each dispatch handles its own
 * event types and passes the rest on to the base.
 */
#include "platform/web/controls.h"

#include <algorithm>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "platform/web/session.h"

namespace web {

namespace {

// "&Warehouse" shows as "Warehouse"; "&&" is a literal ampersand.
std::string displayCaption(const std::string& c) {
  std::string out;
  for (size_t i = 0; i < c.size(); ++i) {
    // A single '&' is dropped, and "&&" becomes one '&'; "A&&B" shows as "A&B", and a trailing
    // lone '&' disappears.
    if (c[i] == '&') {
      if (i + 1 < c.size() && c[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    out.push_back(c[i]);
  }
  return out;
}

// Standard Base64 with '=' padding: each 3 bytes give 4 characters, and 4 input bytes give 8
// characters ending in "==".
std::string base64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  // Handles the full groups of three; the one or two bytes left over are padded below.
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
  }
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
  }
  return out;
}

// Unlike Event::intParam, the whole text must be a number: "12px" and "" both give def.
int toInt(const std::string& s, int def) {
  try {
    size_t used = 0;
    int v = std::stoi(s, &used);
    return used == s.size() ? v : def;
  } catch (...) {
    return def;
  }
}

// The inner element's id is the control id plus "-i", so labels can point at it while the posted
// name stays the plain id.
std::string inputId(const Control& c) { return c.id() + "-i"; }

}  // namespace

// Like the base class's setter macro, but the new value is moved in.
#define ZORV_SET(field, value) \
  if (field == value) return;  \
  field = std::move(value);    \
  invalidate();

// ---------------------------------------------------------------- Label
Label::Label(Container* parent, std::string name, std::string caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {}
void Label::setCaption(std::string c) { ZORV_SET(caption_, c) }
void Label::render(Html& h) const {
  openTag(h, "span", "z-label");
  h.start().text(caption_).end("span");
}

// ---------------------------------------------------------------- InputControl
void InputControl::setFieldLabel(std::string l) { ZORV_SET(fieldLabel_, l) }
void InputControl::setReadOnly(bool r) { ZORV_SET(readOnly_, r) }

std::string InputControl::wantedEvents() const {
  std::string ev = Control::wantedEvents();
  // The browser is asked for change events only when an onChange handler is set.
  if (onChange) ev += ev.empty() ? "change" : " change";
  return ev;
}

void InputControl::dispatch(const Event& ev) {
  if (ev.type == "change")
    fire(onChange);
  else
    Control::dispatch(ev);
}

void InputControl::openField(Html& h, std::string_view cls) const {
  std::string c = "z-field ";
  c += cls;
  openTag(h, "div", c);
  h.start();
  // The label's for attribute points at the inner input, so clicking the label focuses it.
  if (!fieldLabel_.empty()) h.open("label").attr("class", "z-fl").attr("for", inputId(*this)).start().text(fieldLabel_).end("label");
}

void InputControl::closeField(Html& h) const { h.end("div"); }

// ---------------------------------------------------------------- Edit
Edit::Edit(Container* parent, std::string name, std::string text)
    : InputControl(parent, std::move(name)), text_(std::move(text)) {}

// A program change fires onChange; applyPosted assigns the posted text without firing it.
void Edit::setText(std::string t) {
  if (text_ == t) return;
  text_ = std::move(t);
  invalidate();
  fire(onChange);
}
void Edit::setEmptyText(std::string t) { ZORV_SET(emptyText_, t) }
void Edit::setInputType(InputType t) { ZORV_SET(type_, t) }
void Edit::setPasswordChar(char c) { ZORV_SET(passwordChar_, c) }
void Edit::setMaxLength(int n) { ZORV_SET(maxLength_, n) }

void Edit::applyPosted(const std::vector<std::string>& values) {
  // The last posted value wins, and a read-only edit ignores what the browser sends.
  if (!readOnly_ && !values.empty()) text_ = values.back();
}

void Edit::render(Html& h) const {
  openField(h, "z-edit");
  const char* type = "text";
  // Any password character forces a password input, whatever type_ says.
  if (passwordChar_ != 0 || type_ == InputType::Password) type = "password";
  else if (type_ == InputType::Email) type = "email";
  else if (type_ == InputType::Number) type = "number";
  else if (type_ == InputType::Tel) type = "tel";
  h.open("input").attr("id", inputId(*this)).attr("name", id()).attr("type", type).attr("value", text_);
  h.attrIf(!emptyText_.empty(), "placeholder", emptyText_);
  // A limit of 0 or less writes no maxlength.
  if (int n = maxChars(); n > 0) h.attr("maxlength", n);
  h.flag("readonly", readOnly_).flag("disabled", !enabled()).attr("autocomplete", "off").start();
  closeField(h);
}

// ---------------------------------------------------------------- NumberEdit
static std::string formatNumber(double v) {
  // Whole numbers below 1e15 print without a decimal point, so 3.0 becomes "3". Other values use
  // 15 significant digits, so 0.1 stays "0.1".
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream os;
  os.precision(15);
  os << v;
  return os.str();
}

NumberEdit::NumberEdit(Container* parent, std::string name, double value)
    : Edit(parent, std::move(name), formatNumber(value)) {
  type_ = InputType::Number;
}

double NumberEdit::value() const {
  try {
    // std::stod reads a leading number. Empty text, or text that does not start with one, gives 0.
    return std::stod(text_);
  } catch (...) {
    return 0;
  }
}

void NumberEdit::setValue(double v) { setText(formatNumber(v)); }

void NumberEdit::setLimits(double min, double max) {
  minValue = min;
  maxValue = max;
  invalidate();
}

void NumberEdit::render(Html& h) const {
  openField(h, "z-edit z-number");
  h.open("input").attr("id", inputId(*this)).attr("name", id()).attr("type", "number").attr("value", text_);
  // Both limits at 0 mean no limits. Otherwise both are written, so limits 0..100 still appear
  // because max is not 0.
  if (minValue != 0 || maxValue != 0) h.attr("min", formatNumber(minValue)).attr("max", formatNumber(maxValue));
  // With decimals set, the browser accepts fractions; otherwise it steps in whole numbers.
  h.attr("step", decimals ? "any" : "1");
  h.attrIf(!emptyText_.empty(), "placeholder", emptyText_);
  h.flag("readonly", readOnly_).flag("disabled", !enabled()).start();
  closeField(h);
}

// ---------------------------------------------------------------- Memo
Memo::Memo(Container* parent, std::string name, std::string text)
    : InputControl(parent, std::move(name)), text_(std::move(text)) {}

void Memo::setText(std::string t) {
  if (text_ == t) return;
  text_ = std::move(t);
  invalidate();
  fire(onChange);
}

// Splits on '\n' and drops every '\r'. "a\n" gives "a" and "", and empty text gives no lines at
// all.
std::vector<std::string> Memo::lines() const {
  std::vector<std::string> out;
  if (text_.empty()) return out;
  std::string line;
  for (char c : text_) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  out.push_back(line);
  return out;
}

// The first line goes in without a leading newline; this goes through setText, so onChange fires.
void Memo::addLine(const std::string& line) { setText(text_.empty() ? line : text_ + "\n" + line); }
void Memo::setEmptyText(std::string t) { ZORV_SET(emptyText_, t) }

// The last posted value wins; a read-only memo keeps its text.
void Memo::applyPosted(const std::vector<std::string>& values) {
  if (readOnly_ || values.empty()) return;
  // Browsers post line ends as CR LF.
  std::string v;
  for (char c : values.back())
    if (c != '\r') v.push_back(c);
  text_ = std::move(v);
}

void Memo::render(Html& h) const {
  openField(h, "z-memo");
  // A read-only memo has no name: the browser never posts its text back (it may be large).
  h.open("textarea").attr("id", inputId(*this)).attrIf(!readOnly_, "name", id());
  h.attrIf(!emptyText_.empty(), "placeholder", emptyText_);
  if (int n = maxChars(); n > 0) h.attr("maxlength", n);
  h.flag("readonly", readOnly_).flag("disabled", !enabled()).start();
  // A leading newline of a textarea is dropped by the parser; this one keeps the text's own.
  h.raw("\n").text(text_).end("textarea");
  closeField(h);
}

// ---------------------------------------------------------------- HtmlMemo
HtmlMemo::HtmlMemo(Container* parent, std::string name, std::string html)
    : InputControl(parent, std::move(name)), html_(std::move(html)) {}

void HtmlMemo::setHtml(std::string t) {
  if (html_ == t) return;
  html_ = std::move(t);
  invalidate();
  fire(onChange);
}

void HtmlMemo::applyPosted(const std::vector<std::string>& values) {
  if (!readOnly_ && !values.empty()) html_ = values.back();
}

void HtmlMemo::render(Html& h) const {
  openField(h, "z-htmlmemo");
  // An editable HTML memo gets a textarea and a preview; a read-only one gets only the preview, so
  // nothing is posted for it.
  if (!readOnly_)
    h.open("textarea").attr("id", inputId(*this)).attr("name", id()).flag("disabled", !enabled()).start().raw("\n").text(html_).end("textarea");
  // srcdoc is an attribute: the markup is escaped into it and runs nothing (sandbox).
  h.open("iframe").attr("class", "z-preview").attr("sandbox", "").attr("srcdoc", html_).start().end("iframe");
  closeField(h);
}

// ---------------------------------------------------------------- CheckBox
CheckBox::CheckBox(Container* parent, std::string name, std::string caption, bool checked)
    : InputControl(parent, std::move(name)), caption_(std::move(caption)), checked_(checked) {}

void CheckBox::setChecked(bool c) {
  if (checked_ == c) return;
  checked_ = c;
  invalidate();
  fire(onChange);
}
void CheckBox::setCaption(std::string c) { ZORV_SET(caption_, c) }

void CheckBox::applyPosted(const std::vector<std::string>& values) {
  // With the hidden "0" posted first and a ticked box's "1" after it, the last value decides.
  if (!readOnly_ && !values.empty()) checked_ = values.back() == "1";
}

void CheckBox::render(Html& h) const {
  openTag(h, "label", "z-check");
  h.start();
  // The hidden "0" goes first: an unticked box posts only it, a ticked one "0" then "1".
  h.open("input").attr("type", "hidden").attr("name", id()).attr("value", "0").flag("disabled", !enabled()).start();
  h.open("input").attr("id", inputId(*this)).attr("type", "checkbox").attr("name", id()).attr("value", "1");
  h.flag("checked", checked_).flag("disabled", !enabled() || readOnly_).start();
  h.open("span").start().text(caption_).end("span");
  h.end("label");
}

// ---------------------------------------------------------------- RadioGroup
RadioGroup::RadioGroup(Container* parent, std::string name, std::string caption, std::vector<std::string> its)
    : InputControl(parent, std::move(name)), items(std::move(its)), caption_(std::move(caption)) {}

void RadioGroup::setItemIndex(int i) {
  if (index_ == i) return;
  index_ = i;
  invalidate();
  fire(onChange);
}

void RadioGroup::applyPosted(const std::vector<std::string>& values) {
  if (readOnly_ || values.empty()) return;
  // -1 means no item is chosen. Unparsable or out-of-range values leave the current choice
  // unchanged.
  int i = toInt(values.back(), -1);
  if (i >= -1 && i < static_cast<int>(items.size())) index_ = i;
}

void RadioGroup::render(Html& h) const {
  openTag(h, "fieldset", "z-radio");
  if (columns > 1) h.attr("data-cols", columns);
  h.start();
  if (!caption_.empty()) h.element("legend", caption_);
  for (size_t i = 0; i < items.size(); ++i) {
    h.open("label").start();
    // The value is the item's index, which applyPosted parses back.
    h.open("input").attr("type", "radio").attr("name", id()).attr("value", static_cast<long long>(i));
    h.flag("checked", static_cast<int>(i) == index_).flag("disabled", !enabled() || readOnly_).start();
    h.open("span").start().text(items[i]).end("span").end("label");
  }
  h.end("fieldset");
}

// ---------------------------------------------------------------- ComboBox
ComboBox::ComboBox(Container* parent, std::string name, std::vector<std::string> items)
    : InputControl(parent, std::move(name)), items_(std::move(items)), ids_(items_.size(), 0) {}

// New items get id 0. The choice is kept when it still fits and is cleared when it does not.
void ComboBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  ids_.assign(items_.size(), 0);
  if (index_ >= static_cast<int>(items_.size())) index_ = -1;
  invalidate();
}
void ComboBox::addItem(std::string item) { addItem(std::move(item), 0); }
void ComboBox::addItem(std::string item, int64_t id) {
  items_.push_back(std::move(item));
  ids_.push_back(id);
  invalidate();
}
int64_t ComboBox::itemId(int i) const {
  // Out-of-range indexes, -1 included, give id 0.
  return i >= 0 && i < static_cast<int>(ids_.size()) ? ids_[static_cast<size_t>(i)] : 0;
}
void ComboBox::setItemIndex(int i) {
  // Any invalid index means "none". Choosing an item clears text that was typed earlier.
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  if (index_ == i) return;
  index_ = i;
  typed_.clear();
  invalidate();
}
// In DropDown style a combo can hold typed text that matches no item; otherwise, with nothing
// chosen, the text is empty.
std::string ComboBox::text() const {
  if (index_ >= 0) return items_[static_cast<size_t>(index_)];
  return style == ComboStyle::DropDown ? typed_ : std::string();
}
// Text equal to an item selects it. Other text is kept only in DropDown style. No branch fires
// onChange.
void ComboBox::setText(std::string t) {
  auto it = std::find(items_.begin(), items_.end(), t);
  if (it != items_.end()) {
    setItemIndex(static_cast<int>(it - items_.begin()));
  } else {
    index_ = -1;
    typed_ = style == ComboStyle::DropDown ? std::move(t) : std::string();
    invalidate();
  }
}
void ComboBox::setEmptyText(std::string t) { ZORV_SET(emptyText_, t) }

void ComboBox::applyPosted(const std::vector<std::string>& values) {
  if (readOnly_ || values.empty()) return;
  // The list style posts the option's index. The placeholder's -1, unparsable text or an
  // out-of-range index all mean no choice.
  if (style == ComboStyle::DropDownList) {
    int i = toInt(values.back(), -1);
    index_ = i >= 0 && i < static_cast<int>(items_.size()) ? i : -1;
  } else {
    const std::string& v = values.back();
    // Typed text that exactly matches an item selects that item and drops the typed copy.
    auto it = std::find(items_.begin(), items_.end(), v);
    index_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    typed_ = index_ >= 0 ? std::string() : v;
  }
}

// The browser reports a close-up as a change, so a combo with only onCloseUp must still ask for
// change events.
std::string withChangeForCloseUp(std::string ev, bool hasOnChange, bool hasOnCloseUp) {
  if (hasOnCloseUp && !hasOnChange) ev += ev.empty() ? "change" : " change";
  return ev;
}

std::string ComboBox::wantedEvents() const {
  return withChangeForCloseUp(InputControl::wantedEvents(), static_cast<bool>(onChange), static_cast<bool>(onCloseUp));
}

void ComboBox::dispatch(const Event& ev) {
  // A change fires onChange first and then onCloseUp.
  if (ev.type == "change") {
    fire(onChange);
    fire(onCloseUp);
  } else {
    Control::dispatch(ev);
  }
}

void ComboBox::render(Html& h) const {
  openField(h, "z-combo");
  if (style == ComboStyle::DropDownList) {
    h.open("select").attr("id", inputId(*this)).attr("name", id()).flag("disabled", !enabled() || readOnly_).start();
    // The empty-text option, with value -1, appears only while nothing is chosen.
    if (index_ < 0) h.open("option").attr("value", "-1").flag("selected").start().text(emptyText_).end("option");
    for (size_t i = 0; i < items_.size(); ++i)
      h.open("option").attr("value", static_cast<long long>(i)).flag("selected", static_cast<int>(i) == index_).start().text(items_[i]).end("option");
    h.end("select");
  } else {
    // The datalist, with id "-l", suggests the items while still allowing any text.
    std::string list = id() + "-l";
    h.open("input").attr("id", inputId(*this)).attr("name", id()).attr("list", list).attr("value", text());
    if (int n = maxChars(); n > 0) h.attr("maxlength", n);
    h.attrIf(!emptyText_.empty(), "placeholder", emptyText_).flag("readonly", readOnly_).flag("disabled", !enabled()).start();
    h.open("datalist").attr("id", list).start();
    for (auto& it : items_) h.open("option").attr("value", it).start().end("option");
    h.end("datalist");
  }
  closeField(h);
}

std::string InputControlWanted(const InputControl&);

// ---------------------------------------------------------------- CheckComboBox
CheckComboBox::CheckComboBox(Container* parent, std::string name, std::vector<std::string> items)
    : InputControl(parent, std::move(name)), items_(std::move(items)), sel_(items_.size(), false) {}

void CheckComboBox::setItems(std::vector<std::string> items) {
  // New items start with no ticks.
  items_ = std::move(items);
  sel_.assign(items_.size(), false);
  invalidate();
}
bool CheckComboBox::selected(int i) const { return i >= 0 && i < static_cast<int>(sel_.size()) && sel_[static_cast<size_t>(i)]; }
void CheckComboBox::setSelected(int i, bool on) {
  if (i < 0 || i >= static_cast<int>(sel_.size()) || sel_[static_cast<size_t>(i)] == on) return;
  sel_[static_cast<size_t>(i)] = on;
  invalidate();
}
std::string CheckComboBox::text() const {
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i)
    if (sel_[i]) {
      if (!out.empty()) out += separator;
      out += items_[i];
    }
  return out;
}
// Splits the text on the separator and ticks each item found exactly among the parts. With ", " as
// separator, "a, c" ticks a and c and clears the rest. An empty separator makes the whole text one
// part.
void CheckComboBox::setText(const std::string& t) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= t.size()) {
    size_t p = separator.empty() ? std::string::npos : t.find(separator, start);
    parts.push_back(t.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + separator.size();
  }
  for (size_t i = 0; i < items_.size(); ++i)
    sel_[i] = std::find(parts.begin(), parts.end(), items_[i]) != parts.end();
  invalidate();
}
void CheckComboBox::setEmptyText(std::string t) { ZORV_SET(emptyText_, t) }

// Ticked boxes post their indexes and unticked ones post nothing, so all ticks are cleared first.
// Unparsable or out-of-range values, the hidden empty one included, are skipped.
void CheckComboBox::applyPosted(const std::vector<std::string>& values) {
  if (readOnly_) return;
  sel_.assign(items_.size(), false);
  for (auto& v : values) {
    int i = toInt(v, -1);
    if (i >= 0 && i < static_cast<int>(sel_.size())) sel_[static_cast<size_t>(i)] = true;
  }
}

void CheckComboBox::render(Html& h) const {
  openField(h, "z-checkcombo");
  std::string shown = text();
  // The browser keeps the summary in step with the ticks (separator and empty text below).
  h.open("details").attr("data-sep", separator).attr("data-empty", emptyText_).start();
  h.open("summary").start().text(shown.empty() ? emptyText_ : shown).end("summary");
  // The hidden empty input posts this id even when no box is ticked.
  h.open("input").attr("type", "hidden").attr("name", id()).attr("value", "").start();
  h.open("div").attr("class", "z-ccb-list").start();
  for (size_t i = 0; i < items_.size(); ++i) {
    h.open("label").start();
    h.open("input").attr("type", "checkbox").attr("name", id()).attr("value", static_cast<long long>(i));
    h.flag("checked", sel_[i]).flag("disabled", !enabled() || readOnly_).start();
    h.open("span").start().text(items_[i]).end("span").end("label");
  }
  h.end("div").end("details");
  closeField(h);
}

// ---------------------------------------------------------------- ListBox
ListBox::ListBox(Container* parent, std::string name, std::vector<std::string> items)
    : InputControl(parent, std::move(name)), items_(std::move(items)), sel_(items_.size(), false) {}

// Replacing the items clears both the ticks and the current index.
void ListBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  sel_.assign(items_.size(), false);
  index_ = -1;
  invalidate();
}
void ListBox::addItem(std::string item) {
  items_.push_back(std::move(item));
  sel_.push_back(false);
  invalidate();
}
void ListBox::setItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  if (index_ == i) return;
  index_ = i;
  // A single-choice list clears its other ticks; a multi-select list keeps them and adds this one.
  if (!multiSelect) std::fill(sel_.begin(), sel_.end(), false);
  if (i >= 0) sel_[static_cast<size_t>(i)] = true;
  invalidate();
}
bool ListBox::selected(int i) const { return i >= 0 && i < static_cast<int>(sel_.size()) && sel_[static_cast<size_t>(i)]; }
// Changes only the tick and leaves the current index as it is.
void ListBox::setSelected(int i, bool on) {
  if (i < 0 || i >= static_cast<int>(sel_.size())) return;
  sel_[static_cast<size_t>(i)] = on;
  invalidate();
}

// Starts with nothing selected and ticks each valid posted index. The first valid one becomes the
// current index.
void ListBox::applyPosted(const std::vector<std::string>& values) {
  if (readOnly_) return;
  sel_.assign(items_.size(), false);
  index_ = -1;
  for (auto& v : values) {
    int i = toInt(v, -1);
    if (i < 0 || i >= static_cast<int>(items_.size())) continue;
    sel_[static_cast<size_t>(i)] = true;
    if (index_ < 0) index_ = i;
  }
}

void ListBox::render(Html& h) const {
  openField(h, "z-listbox");
  // For multi-select, the hidden empty input posts the id even with nothing selected; applyPosted
  // skips its empty value.
  if (multiSelect) h.open("input").attr("type", "hidden").attr("name", id()).attr("value", "").start();
  h.open("select").attr("id", inputId(*this)).attr("name", id()).attr("size", visibleRows).flag("multiple", multiSelect);
  h.flag("disabled", !enabled() || readOnly_).start();
  for (size_t i = 0; i < items_.size(); ++i)
    h.open("option").attr("value", static_cast<long long>(i)).flag("selected", sel_[i]).start().text(items_[i]).end("option");
  h.end("select");
  closeField(h);
}

// ---------------------------------------------------------------- dates
std::string formatDateTime(const std::string& iso, const std::string& format) {
  // Takes "yyyy-MM-dd HH:mm:ss", a bare date or a bare time. A '-' at position 4 marks a date, and
  // the time part starts after one separator character at position 11.
  if (iso.empty()) return {};
  int y = 0, mo = 0, d = 0, H = 0, M = 0, S = 0;
  std::string datePart, timePart;
  if (iso.size() >= 10 && iso[4] == '-') {
    datePart = iso.substr(0, 10);
    if (iso.size() > 11) timePart = iso.substr(11);
  } else {
    timePart = iso;
  }
  // std::sscanf leaves 0 in any field it cannot read, so a bare date formats with a midnight time.
  if (!datePart.empty()) std::sscanf(datePart.c_str(), "%d-%d-%d", &y, &mo, &d);
  if (!timePart.empty()) std::sscanf(timePart.c_str(), "%d:%d:%d", &H, &M, &S);
  auto two = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
  };
  std::string out;
  // Longer tokens are tried first ("yyyy" before "yy", "MM" before "M"), and case matters: "MM" is
  // the month, while "mm" and "nn" are minutes. Hour 14, minute 5 with "h:nn tt" gives "2:05 PM",
  // and hour 0 with "hh" gives "12".
  for (size_t i = 0; i < format.size();) {
    auto at = [&](const char* tok) { return format.compare(i, std::char_traits<char>::length(tok), tok) == 0; };
    if (at("yyyy")) { char b[8]; std::snprintf(b, sizeof b, "%04d", y); out += b; i += 4; }
    else if (at("yy")) { out += two(y % 100); i += 2; }
    else if (at("MM")) { out += two(mo); i += 2; }
    else if (at("M")) { out += std::to_string(mo); i += 1; }
    else if (at("dd")) { out += two(d); i += 2; }
    else if (at("d")) { out += std::to_string(d); i += 1; }
    else if (at("HH")) { out += two(H); i += 2; }
    else if (at("H")) { out += std::to_string(H); i += 1; }
    else if (at("hh")) { out += two(H % 12 == 0 ? 12 : H % 12); i += 2; }
    else if (at("h")) { out += std::to_string(H % 12 == 0 ? 12 : H % 12); i += 1; }
    else if (at("nn") || at("mm")) { out += two(M); i += 2; }
    else if (at("ss")) { out += two(S); i += 2; }
    else if (at("tt")) { out += H < 12 ? "AM" : "PM"; i += 2; }
    else { out.push_back(format[i]); i += 1; }
  }
  return out;
}

// Formats the current local time; 32 bytes hold both formats used below.
static std::string localNow(const char* fmt) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, fmt, &tm);
  return b;
}
std::string todayIso() { return localNow("%Y-%m-%d"); }
std::string nowIso() { return localNow("%Y-%m-%d %H:%M:%S"); }

DateTimePicker::DateTimePicker(Container* parent, std::string name, PickerKind kind)
    : InputControl(parent, std::move(name)), kind_(kind) {
  if (kind == PickerKind::Date) dateFormat = "yyyy-MM-dd";
}

void DateTimePicker::setValue(std::string iso) {
  if (value_ == iso) return;
  value_ = std::move(iso);
  invalidate();
  fire(onChange);
}
// A time picker has no date. The others return the first 10 characters, or the whole value when it
// is shorter.
std::string DateTimePicker::date() const { return kind_ == PickerKind::Time ? std::string() : value_.substr(0, 10); }
void DateTimePicker::setDate(int y, int m, int d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
  // A date-time picker keeps its existing time part, or takes midnight when the value has none.
  if (kind_ == PickerKind::DateTime) setValue(std::string(b) + (value_.size() > 10 ? value_.substr(10) : " 00:00:00"));
  else setValue(b);
}
void DateTimePicker::setNow() {
  // A time picker takes characters 11 onward of nowIso, which is "HH:MM:SS".
  if (kind_ == PickerKind::Date) setValue(todayIso());
  else if (kind_ == PickerKind::Time) setValue(nowIso().substr(11));
  else setValue(nowIso());
}
std::string DateTimePicker::text() const {
  if (kind_ == PickerKind::Date) return formatDateTime(value_, dateFormat);
  if (kind_ == PickerKind::Time) return formatDateTime(value_, timeFormat);
  return formatDateTime(value_, dateFormat + " " + timeFormat);
}

void DateTimePicker::applyPosted(const std::vector<std::string>& values) {
  if (readOnly_ || values.empty()) return;
  std::string v = values.back();
  // datetime-local posts a 'T' between date and time, and the value is stored with a space
  // instead.
  std::replace(v.begin(), v.end(), 'T', ' ');
  // Browsers leave out zero seconds.
  if (kind_ == PickerKind::Time && v.size() == 5) v += ":00";
  // "yyyy-MM-ddTHH:mm" is 16 characters, so ":00" completes the seconds.
  if (kind_ == PickerKind::DateTime && v.size() == 16) v += ":00";
  value_ = v;
}

void DateTimePicker::render(Html& h) const {
  openField(h, "z-date");
  const char* type = kind_ == PickerKind::Date ? "date" : kind_ == PickerKind::Time ? "time" : "datetime-local";
  std::string v = value_;
  // The input takes the 'T' form back for datetime-local.
  if (kind_ == PickerKind::DateTime && v.size() > 10) v[10] = 'T';
  h.open("input").attr("id", inputId(*this)).attr("name", id()).attr("type", type).attr("value", v);
  // Step 1 lets the browser show and post seconds for time inputs.
  if (kind_ != PickerKind::Date) h.attr("step", "1");
  h.attr("title", text()).flag("readonly", readOnly_).flag("disabled", !enabled()).start();
  closeField(h);
}

// ---------------------------------------------------------------- Button
Button::Button(Container* parent, std::string name, std::string caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {}
void Button::setCaption(std::string c) { ZORV_SET(caption_, c) }
void Button::setScreenMask(std::string t) { ZORV_SET(mask_, t) }
void Button::setClientScript(std::string js) { ZORV_SET(clientScript_, js) }

void Button::render(Html& h) const {
  openTag(h, "button", "z-btn");
  h.attr("type", "button").flag("disabled", !enabled());
  // Every button answers clicks: one without a handler still closes a modal form.
  if (enabled() && !onClick && modalResult == ModalResult::None) h.attr("data-ev", "");
  else if (enabled() && !onClick) h.attr("data-ev", "click");
  h.attrIf(!mask_.empty(), "data-mask", mask_);
  h.attrIf(!clientScript_.empty() && enabled(), "data-script", clientScript_);
  h.start().text(displayCaption(caption_)).end("button");
}

void Button::dispatch(const Event& ev) {
  Control::dispatch(ev);
  // The click handler runs first, and then the modal result goes to the form.
  if (ev.type == "click" && modalResult != ModalResult::None) form().setModalResult(modalResult);
}

// ---------------------------------------------------------------- containers
Panel::Panel(Container* parent, std::string name, std::string caption)
    : Container(parent, std::move(name)), caption_(std::move(caption)) {}
void Panel::setCaption(std::string c) { ZORV_SET(caption_, c) }
void Panel::setFloating(bool f) { ZORV_SET(floating_, f) }

void Panel::render(Html& h) const {
  std::string cls = "z-panel ";
  cls += layoutClass();
  if (floating_) cls += " z-floating";
  openTag(h, "div", cls);
  h.start();
  if (!caption_.empty()) h.open("div").attr("class", "z-panel-title").start().text(caption_).end("div");
  renderChildren(h);
  h.end("div");
}

GroupBox::GroupBox(Container* parent, std::string name, std::string caption)
    : Container(parent, std::move(name)), caption_(std::move(caption)) {}
void GroupBox::setCaption(std::string c) { ZORV_SET(caption_, c) }
void GroupBox::render(Html& h) const {
  openTag(h, "fieldset", std::string("z-group ") + layoutClass());
  h.start().element("legend", caption_);
  renderChildren(h);
  h.end("fieldset");
}

TabSheet::TabSheet(Container* parent, std::string name, std::string caption)
    : Container(parent, std::move(name)), caption_(std::move(caption)) {}
// Invalidates the page control rather than the sheet, because the caption appears in the page
// control's tab header.
void TabSheet::setCaption(std::string c) {
  if (caption_ == c) return;
  caption_ = std::move(c);
  parent()->invalidate();
}
void TabSheet::setTabVisible(bool v) {
  if (tabVisible_ == v) return;
  tabVisible_ = v;
  parent()->invalidate();
}
// Assumes every sheet's parent is a PageControl.
PageControl& TabSheet::pageControl() const { return *static_cast<PageControl*>(parent()); }

void TabSheet::render(Html& h) const {
  bool active = pageControl().activePage() == this;
  openTag(h, "div", std::string("z-page ") + layoutClass());
  // Every sheet is rendered, and only the active one is left unhidden.
  if (!active) h.flag("hidden");
  h.start();
  renderChildren(h);
  h.end("div");
}

PageControl::PageControl(Container* parent, std::string name) : Container(parent, std::move(name)) {}

// Only TabSheet children count as pages, in child order.
std::vector<TabSheet*> PageControl::pages() const {
  std::vector<TabSheet*> out;
  for (Control* c : children())
    if (auto* t = dynamic_cast<TabSheet*>(c)) out.push_back(t);
  return out;
}

void PageControl::setPageIndex(TabSheet& page, int index) {
  const auto p = pages();
  // The index must fall within the pages, and the page must belong to this control.
  if (index < 0 || index >= static_cast<int>(p.size()) || &page.pageControl() != this) return;
  moveChild(page, *p[static_cast<size_t>(index)]);
}

// With no explicit choice, the first page is active; with no pages, the result is null.
TabSheet* PageControl::activePage() const {
  if (active_) return active_;
  auto p = pages();
  return p.empty() ? nullptr : p.front();
}

// Fires no onChange itself; only a tab chosen in the browser does, in dispatch.
void PageControl::setActivePage(TabSheet& page) {
  if (active_ == &page) return;
  active_ = &page;
  invalidate();
}

int PageControl::activePageIndex() const {
  auto p = pages();
  auto it = std::find(p.begin(), p.end(), activePage());
  return it == p.end() ? -1 : static_cast<int>(it - p.begin());
}

void PageControl::setActivePageIndex(int i) {
  auto p = pages();
  if (i >= 0 && i < static_cast<int>(p.size())) setActivePage(*p[static_cast<size_t>(i)]);
}

void PageControl::render(Html& h) const {
  openTag(h, "div", "z-pages");
  // Tab header buttons carry the page id in data-tab, which comes back as the "_tab" field of a
  // "tab" event.
  h.attr("data-ev", "tab").start();
  h.open("div").attr("class", "z-tabs").start();
  const TabSheet* act = activePage();
  for (const TabSheet* p : pages()) {
    std::string cls = p == act ? "z-tab z-active" : "z-tab";
    h.open("button").attr("type", "button").attr("class", cls).attr("data-tab", p->id());
    // A header is hidden when either its tab visibility or the sheet's visibility is off, and
    // disabled when the sheet or the whole page control is.
    h.flag("hidden", !p->tabVisible() || !p->visible()).flag("disabled", !p->enabled() || !enabled()).start();
    h.text(displayCaption(p->caption())).end("button");
  }
  h.end("div");
  renderChildren(h);
  h.end("div");
}

void PageControl::dispatch(const Event& ev) {
  if (ev.type != "tab") {
    Control::dispatch(ev);
    return;
  }
  // An id that matches no page is ignored.
  std::string target = ev.param("_tab");
  for (TabSheet* p : pages()) {
    if (p->id() != target) continue;
    // A disabled or hidden tab cannot be chosen by the user.
    if (!p->enabled() || !p->tabVisible() || !p->visible()) return;
    if (activePage() == p) return;
    setActivePage(*p);
    fire(onChange);
    return;
  }
}

// ---------------------------------------------------------------- menus
static std::vector<MenuItem*> menuItemsOf(const Container& c) {
  // Collects only the MenuItem children, in order.
  std::vector<MenuItem*> out;
  for (Control* ch : c.children())
    if (auto* m = dynamic_cast<MenuItem*>(ch)) out.push_back(m);
  return out;
}

MenuItem::MenuItem(Container* parent, std::string name, std::string caption)
    : Container(parent, std::move(name)), caption_(std::move(caption)) {}
void MenuItem::setCaption(std::string c) { ZORV_SET(caption_, c) }
std::vector<MenuItem*> MenuItem::items() const { return menuItemsOf(*this); }

MenuItem& MenuItem::add(std::string name, std::string caption, std::function<void()> onClick) {
  // The item is made through the form, which owns it, and takes the click handler given.
  MenuItem& m = form().make<MenuItem>(*this, std::move(name), std::move(caption));
  m.onClick = std::move(onClick);
  return m;
}

void MenuItem::clear() {
  // Each sub-item is destroyed through the form, which removes it from this item's children.
  for (MenuItem* m : items()) form().destroyControl(*m);
  invalidate();
}

// Climbs past every MenuItem ancestor to the bar or popup, so a change to any item re-renders the
// whole menu; with no such owner it returns null.
Control* MenuItem::renderOwner() {
  Control* c = parent();
  while (c && dynamic_cast<MenuItem*>(c)) c = c->parent();
  return c;
}

void MenuItem::render(Html& h) const {
  auto subs = items();
  std::string cls = subs.empty() ? "z-mi" : "z-mi z-has-sub";
  openTag(h, "li", cls);
  // An item with sub-items is clicked too when it has a handler of its own.
  if (enabled() && (subs.empty() || onClick)) h.attr("data-ev", "click");
  h.start().open("span").start().text(displayCaption(caption_)).end("span");
  if (!subs.empty()) {
    h.open("ul").attr("class", "z-sub").start();
    for (auto* m : subs) m->render(h);
    h.end("ul");
  }
  h.end("li");
}

void MenuItem::dispatch(const Event& ev) {
  // A disabled parent disables what is below it.
  for (Control* c = parent(); c; c = c->parent())
    if (!c->enabled()) return;
  // After the handler, a click on an item in a popup menu closes that popup.
  Control::dispatch(ev);
  if (ev.type == "click")
    if (auto* popup = dynamic_cast<PopupMenu*>(renderOwner())) popup->closeUp();
}

MainMenu::MainMenu(Container* parent, std::string name) : Container(parent, std::move(name)) {}
std::vector<MenuItem*> MainMenu::items() const { return menuItemsOf(*this); }
MenuItem& MainMenu::add(std::string name, std::string caption, std::function<void()> onClick) {
  MenuItem& m = form().make<MenuItem>(*this, std::move(name), std::move(caption));
  m.onClick = std::move(onClick);
  return m;
}
void MainMenu::render(Html& h) const {
  openTag(h, "nav", "z-menubar");
  h.start().open("ul").start();
  for (auto* m : items()) m->render(h);
  h.end("ul").end("nav");
}

PopupMenu::PopupMenu(Container* parent, std::string name) : Container(parent, std::move(name)) {}
std::vector<MenuItem*> PopupMenu::items() const { return menuItemsOf(*this); }
MenuItem& PopupMenu::add(std::string name, std::string caption, std::function<void()> onClick) {
  MenuItem& m = form().make<MenuItem>(*this, std::move(name), std::move(caption));
  m.onClick = std::move(onClick);
  return m;
}
// Stores the position and opens the popup; the change shows with the next answer.
void PopupMenu::popup(int x, int y) {
  open_ = true;
  x_ = x;
  y_ = y;
  invalidate();
}
void PopupMenu::closeUp() {
  if (!open_) return;
  open_ = false;
  invalidate();
}
void PopupMenu::dispatch(const Event& ev) {
  // The browser has already closed the popup, so the flag is cleared without marking the control
  // dirty and no HTML is resent.
  if (ev.type == "closeup") {
    open_ = false;
    clearDirty();
  } else {
    Control::dispatch(ev);
  }
}
void PopupMenu::render(Html& h) const {
  openTag(h, "div", "z-popup");
  // The popup is placed by its stored position, both as style and as data-x and data-y.
  h.attr("style", "left:" + std::to_string(x_) + "px;top:" + std::to_string(y_) + "px;").attr("data-x", x_).attr("data-y", y_);
  if (!open_) h.flag("hidden");
  h.start().open("ul").start();
  for (auto* m : items()) m->render(h);
  h.end("ul").end("div");
}

// ---------------------------------------------------------------- Timer and others
Timer::Timer(Container* parent, std::string name, int intervalMs, bool enabled)
    : Control(parent, std::move(name)), interval_(intervalMs) {
  // Goes through setEnabled, so a timer created disabled invalidates and renders that way.
  setEnabled(enabled);
}
void Timer::setInterval(int ms) { ZORV_SET(interval_, ms) }
void Timer::render(Html& h) const {
  openTag(h, "span", "z-timer");
  h.attr("data-timer", interval_).flag("hidden", visible()).start().end("span");
}
void Timer::dispatch(const Event& ev) {
  // "timer" events fire onTimer; every other type goes to the base.
  if (ev.type == "timer")
    fire(onTimer);
  else
    Control::dispatch(ev);
}

HtmlFrame::HtmlFrame(Container* parent, std::string name, std::string html)
    : Control(parent, std::move(name)), html_(std::move(html)) {}
void HtmlFrame::setHtml(std::string t) {
  page_ = false;
  ZORV_SET(html_, t)
}
// Page content goes into an iframe sandboxed with scripts allowed, and this always invalidates,
// even for the same text.
void HtmlFrame::setPage(std::string page) {
  page_ = true;
  html_ = std::move(page);
  invalidate();
}
void HtmlFrame::render(Html& h) const {
  openTag(h, "div", "z-htmlframe");
  h.start();
  // In page mode the text becomes the iframe's srcdoc; otherwise it is inserted into the page as
  // raw HTML.
  if (page_)
    h.open("iframe").attr("class", "z-pageframe").attr("sandbox", "allow-scripts").attr("srcdoc", html_).start().end("iframe");
  else
    h.raw(html_);
  h.end("div");
}

Image::Image(Container* parent, std::string name) : Control(parent, std::move(name)) {}
void Image::setUrl(std::string url) { ZORV_SET(url_, url) }
void Image::setPicture(const std::string& bytes, std::string contentType) {
  // Only image types go into a data URL, so a picture cannot become a page.
  if (contentType.rfind("image/", 0) != 0 || contentType.find_first_of("\"'<> ;") != std::string::npos)
    contentType = "application/octet-stream";
  // The bytes become a Base64 data URL that render accepts when the type starts with "image/".
  setUrl("data:" + contentType + ";base64," + base64(bytes));
}
void Image::render(Html& h) const {
  openTag(h, "img", "z-image");
  // src is written only for data:image URLs, root-relative paths and http or https addresses; any
  // other URL gives an image without a source.
  bool safe = url_.rfind("data:image/", 0) == 0 || url_.rfind("/", 0) == 0 || url_.rfind("http://", 0) == 0 ||
              url_.rfind("https://", 0) == 0;
  h.attrIf(safe, "src", url_).attr("alt", "").start();
}

Upload::Upload(Container* parent, std::string name, std::string caption)
    : InputControl(parent, std::move(name)), caption_(std::move(caption)) {}
void Upload::render(Html& h) const {
  openField(h, "z-upload");
  h.open("label").attr("class", "z-btn").start().text(caption_);
  h.open("input").attr("type", "file").attr("id", inputId(*this)).attr("data-upload", id());
  h.attrIf(!accept.empty(), "accept", accept).flag("disabled", !enabled()).start();
  h.end("label");
  closeField(h);
}
void Upload::dispatch(const Event& ev) {
  if (ev.type != "upload") {
    InputControl::dispatch(ev);
    return;
  }
  // An upload event without files does nothing.
  if (!ev.files) return;
  for (auto& f : *ev.files) {
    // Only files posted under this control's id are taken.
    if (f.field != id()) continue;
    if (!targetFolder.empty()) {
      // The file is saved before onCompleted runs; a throw from saveUploadedFile stops the loop
      // for the remaining files.
      const std::filesystem::path saved = saveUploadedFile(targetFolder, f.fileName, f.content);
      if (onSaved) onSaved(saved);
    }
    if (onCompleted) onCompleted(f.fileName, f.content, f.contentType);
  }
}

std::filesystem::path saveUploadedFile(const std::filesystem::path& folder, const std::string& fileName,
                                       const std::string& bytes) {
  // Keeps only the part after the last '/' or '\', so "a/b\c.txt" becomes "c.txt".
  const auto slash = fileName.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  bool control = false;
  for (unsigned char c : base) control = control || c < 0x20 || c == 0x7f;
  // Refuses empty and dot names, control characters and names over 200 bytes.
  if (base.empty() || base == "." || base == ".." || control || base.size() > 200)
    throw std::runtime_error("The file name \"" + fileName + "\" cannot be used.");
  const std::filesystem::path target = folder / base;
  // The target must lie directly inside the folder.
  if (target.parent_path() != folder / "" && target.parent_path() != folder)
    throw std::runtime_error("The file name \"" + fileName + "\" cannot be used.");
  // An existing file of the same name is overwritten.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw std::runtime_error("The file \"" + base + "\" could not be stored.");
  return target;
}

ProgressBar::ProgressBar(Container* parent, std::string name) : Control(parent, std::move(name)) {}
void ProgressBar::setPosition(int p) { ZORV_SET(pos_, p) }
void ProgressBar::setText(std::string t) { ZORV_SET(text_, t) }
void ProgressBar::render(Html& h) const {
  int range = max - min;
  // min 0, max 200 and position 50 give 25%. Integer division truncates, the result is clamped to
  // 0..100, and a max not above min gives 0%.
  int pct = range <= 0 ? 0 : std::clamp((pos_ - min) * 100 / range, 0, 100);
  openTag(h, "div", "z-progress");
  h.attr("role", "progressbar").attr("aria-valuenow", pos_).start();
  h.open("div").attr("class", "z-bar").attr("style", "width:" + std::to_string(pct) + "%;").start().end("div");
  h.open("span").start().text(text_).end("span").end("div");
}

// Cells are stored row by row at index row * cols + col.
StringGrid::StringGrid(Container* parent, std::string name, int cols, int rows)
    : Control(parent, std::move(name)), cols_(cols), rows_(rows), cells_(static_cast<size_t>(cols * rows)) {}

void StringGrid::setColCount(int n) {
  // Rebuilds the vector because the row stride changes. Going from 2 to 3 columns moves cell (1,
  // r) from r*2+1 to r*3+1; new columns start empty, and columns past the new count are dropped.
  std::vector<std::string> next(static_cast<size_t>(n * rows_));
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < std::min(n, cols_); ++c) next[static_cast<size_t>(r * n + c)] = std::move(cells_[static_cast<size_t>(r * cols_ + c)]);
  cells_ = std::move(next);
  cols_ = n;
  invalidate();
}
void StringGrid::setRowCount(int n) {
  // Rows are stored one after another, so resizing at the end keeps the existing rows.
  cells_.resize(static_cast<size_t>(cols_ * n));
  rows_ = n;
  invalidate();
}
const std::string& StringGrid::cell(int col, int row) const {
  static const std::string empty;
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return empty;
  return cells_[static_cast<size_t>(row * cols_ + col)];
}
// Grows the grid to fit the cell; negative coordinates are ignored.
void StringGrid::setCell(int col, int row, std::string v) {
  if (col < 0 || row < 0) return;
  if (col >= cols_) setColCount(col + 1);
  if (row >= rows_) setRowCount(row + 1);
  cells_[static_cast<size_t>(row * cols_ + col)] = std::move(v);
  invalidate();
}
void StringGrid::setHeader(std::string t) { ZORV_SET(header_, t) }
void StringGrid::setEditable(bool e) { ZORV_SET(editable_, e) }

void StringGrid::setColumnTitle(int col, std::string title, Color color) {
  if (col < 0) return;
  // The title list grows as needed, and the columns in between get empty titles without a colour.
  if (static_cast<size_t>(col) >= titles_.size()) titles_.resize(static_cast<size_t>(col) + 1);
  titles_[static_cast<size_t>(col)] = {std::move(title), color};
  invalidate();
}
const std::string& StringGrid::columnTitle(int col) const {
  static const std::string empty;
  return col >= 0 && static_cast<size_t>(col) < titles_.size() ? titles_[static_cast<size_t>(col)].first : empty;
}
const Color& StringGrid::columnTitleColor(int col) const {
  static const Color none;
  return col >= 0 && static_cast<size_t>(col) < titles_.size() ? titles_[static_cast<size_t>(col)].second : none;
}

// Counts pages over the rows below the fixed ones: 1 fixed and 25 data rows with page size 10 give
// 3 pages. There is always at least 1 page.
int StringGrid::pageCount() const {
  const int data = std::max(0, rows_ - fixedRows);
  if (pageSize <= 0 || data == 0) return 1;
  return (data + pageSize - 1) / pageSize;
}

void StringGrid::setPage(int p) {
  p = std::clamp(p, 0, pageCount() - 1);
  if (p == page_) return;
  page_ = p;
  invalidate();
}

// Each button carries its target page in data-page. The first two are disabled on the first page,
// and the last two on the last page.
void renderPager(Html& h, int page, int pages, int rows) {
  h.open("div").attr("class", "z-pager").start();
  auto button = [&h](int target, const char* label, bool disabled) {
    h.open("button").attr("type", "button").attr("data-page", target).flag("disabled", disabled).start().text(label).end("button");
  };
  button(0, "\xC2\xAB", page == 0);
  button(page - 1, "\xE2\x80\xB9", page == 0);
  h.open("span").start().text("Page " + std::to_string(page + 1) + " of " + std::to_string(pages)).end("span");
  button(page + 1, "\xE2\x80\xBA", page >= pages - 1);
  button(pages - 1, "\xC2\xBB", page >= pages - 1);
  h.open("span").attr("class", "z-pager-info").start().text(std::to_string(rows) + " rows").end("span");
  h.end("div");
}

void StringGrid::render(Html& h) const {
  const int pages = pageCount();
  const bool paged = pageSize > 0 && pages > 1;
  // Clamped again, because rows may have shrunk since setPage.
  const int page = std::clamp(page_, 0, pages - 1);
  // A paged grid is the table and its pager inside one element of the control.
  if (paged) {
    openTag(h, "div", "z-sgrid-paged");
    h.attr("data-ev", "cell").start();
    h.open("table").attr("class", "z-sgrid");
  } else {
    openTag(h, "table", "z-sgrid");
    h.attr("data-ev", "cell");
  }
  h.start();
  if (!header_.empty()) h.open("caption").attr("class", "z-sgrid-header").start().text(header_).end("caption");
  if (!titles_.empty()) {
    h.open("thead").start().open("tr").start();
    for (int c = 0; c < cols_; ++c) {
      h.open("th").attr("class", "z-sgrid-title");
      if (columnTitleColor(c).set) h.attr("style", "color:" + columnTitleColor(c).css());
      h.start().text(columnTitle(c)).end("th");
    }
    h.end("tr").end("thead");
  }
  h.open("tbody").start();
  auto renderRow = [&](int r) {
    h.open("tr").attr("data-row", r);
    if (r < fixedRows) h.attr("class", "z-fixed");
    if (r == row_) h.attr("class", "z-current");
    h.start();
    for (int c = 0; c < cols_; ++c) {
      h.open("td").attr("data-col", c).start();
      // Fixed rows are always plain text, and an editable grid puts an input with its column in
      // data-edit into every other cell.
      if (editable_ && r >= fixedRows)
        h.open("input").attr("class", "z-sgrid-edit").attr("data-edit", c).attr("value", cell(c, r))
            .flag("disabled", !enabled()).start();
      else
        h.text(cell(c, r));
      h.end("td");
    }
    h.end("tr");
  };
  const int fixed = std::min(fixedRows, rows_);
  for (int r = 0; r < fixed; ++r) renderRow(r);
  // The fixed rows show on every page, followed by that page's slice: with 1 fixed row and page
  // size 10, page 2 shows rows 21 to 30.
  const int first = paged ? fixed + page * pageSize : fixed;
  const int last = paged ? std::min(rows_, first + pageSize) : rows_;
  for (int r = first; r < last; ++r) renderRow(r);
  h.end("tbody").end("table");
  if (paged) {
    // The pager's row count leaves out the fixed rows.
    renderPager(h, page, pages, rows_ - fixed);
    h.end("div");
  }
}

void StringGrid::dispatch(const Event& ev) {
  if (ev.type == "page") {
    setPage(ev.intParam("_page"));
    return;
  }
  if (ev.type == "setcell") {
    const int r = ev.intParam("_row", -1), c = ev.intParam("_col", -1);
    // Edits are taken only while the grid is editable and enabled, and only for cells inside its
    // data rows.
    if (!editable_ || !enabled() || r < fixedRows || r >= rows_ || c < 0 || c >= cols_) return;
    // The browser already shows the text: keep it without re-rendering the grid under the user.
    cells_[static_cast<size_t>(r * cols_ + c)] = ev.param("_value");
    if (onSetEditText) onSetEditText(c, r, cell(c, r));
    return;
  }
  if (ev.type != "cell") {
    Control::dispatch(ev);
    return;
  }
  int r = ev.intParam("_row", -1), c = ev.intParam("_col", -1);
  // Clicks on fixed rows or outside the grid are ignored. A valid click stores the current cell,
  // invalidates, and calls onSelectCell before onClick.
  if (r < fixedRows || r >= rows_ || c < 0 || c >= cols_) return;
  row_ = r;
  col_ = c;
  invalidate();
  if (onSelectCell) onSelectCell(c, r);
  fire(onClick);
}

#undef ZORV_SET

}  // namespace web
