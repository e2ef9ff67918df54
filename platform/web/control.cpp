/*
 * Implements the common base of every control. It covers event field lookup, rarely set properties
 * held in a lazily made block, registration with the session and the parent, dirty tracking, and
 * the start tag each control writes. A control joins its session and its parent's child list when
 * it is constructed, and leaves both when it is destroyed. The setters change a field only when
 * the value differs and then call invalidate, which marks the control and any render owner dirty.
 * openTag turns geometry, colours, state and wanted events into attributes, and dispatch maps
 * browser event types onto the optional handlers.
 */
#include "platform/web/control.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/session.h"

namespace web {

// A missing field list and a missing name both give an empty string, so callers cannot tell an
// absent field from an empty one.
std::string Event::param(std::string_view name) const {
  if (!fields) return {};
  auto it = fields->find(std::string(name));
  return it == fields->end() ? std::string() : it->second;
}

// Empty or unparsable text gives def. std::stoi reads only leading digits, so "12px" gives 12 and
// "px" gives def.
int Event::intParam(std::string_view name, int def) const {
  std::string v = param(name);
  if (v.empty()) return def;
  try {
    return std::stoi(v);
  } catch (...) {
    return def;
  }
}

// Only "1" and "true" count as true; every other text, "on" and "TRUE" included, is false.
bool Event::boolParam(std::string_view name) const {
  std::string v = param(name);
  return v == "1" || v == "true";
}

struct Control::Extras {
  std::string hint, loadMask;
  std::vector<int> keys;
};

namespace {
const std::string kNoText;
const std::vector<int> kNoKeys;
}  // namespace

// The block is made on first write only. The const getters below fall back to shared empty
// statics, so reading a property never allocates.
Control::Extras& Control::extras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

const std::string& Control::hint() const { return extras_ ? extras_->hint : kNoText; }
const std::string& Control::loadMask() const { return extras_ ? extras_->loadMask : kNoText; }
const std::vector<int>& Control::keys() const { return extras_ ? extras_->keys : kNoKeys; }

// The parent is dereferenced at once, so it must not be null. Ids come from the session with the
// prefix 'c', which keeps them unique within the session.
Control::Control(Container* parent, std::string name)
    : name_(std::move(name)), parent_(parent), session_(&parent->session()) {
  id_ = session_->nextId('c');
  session_->registerControl(this);
  parent_->children_.push_back(this);
  // A control made at run time appears through its parent's new HTML.
  parent_->invalidate();
}

// Roots take the prefix 'f' and have no parent, so the destructor skips the child-list step for
// them.
Control::Control(Session& s, std::string name) : name_(std::move(name)), session_(&s) {
  id_ = s.nextId('f');
  s.registerControl(this);
}

// Removing the pointer from the parent's children keeps renderChildren from reaching a freed
// control.
Control::~Control() {
  session_->unregisterControl(this);
  if (parent_) {
    auto& ch = parent_->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
  }
}

// Walks up to the parentless root and casts it to Form. This holds only if every root was built
// through the Session constructor, as forms are.
Form& Control::form() const {
  const Control* c = this;
  while (c->parent_) c = c->parent_;
  return *const_cast<Form*>(static_cast<const Form*>(c));
}

// Controls whose followsContainers is false, such as timers, skip the enabled and visible checks
// of their containers but still need a shown form.
bool Control::usable() const {
  if (!enabled_ || !visible_) return false;
  const Control* root = this;
  for (; root->parent_; root = root->parent_)
    if (followsContainers() && (!root->parent_->enabled_ || !root->parent_->visible_)) return false;
  return static_cast<const Form*>(root)->showing();
}

// The render owner is marked first and then this control. A menu item, for example, makes its menu
// re-render as a whole.
void Control::invalidate() {
  if (Control* owner = renderOwner()) owner->invalidate();
  dirty_ = true;
}

// Shared body of the plain setters: an equal value returns at once, and any other value is
// assigned and then invalidates.
#define ZORV_SETTER(field, value) \
  if (field == value) return;     \
  field = value;                  \
  invalidate();

void Control::setVisible(bool v) { ZORV_SETTER(visible_, v) }
// When the enabled state changes, a TabSheet also invalidates its parent, because the page control
// draws the tab's header.
void Control::setEnabled(bool e) {
  ZORV_SETTER(enabled_, e)
  // A tab's header is drawn by its page control.
  if (parent_ && dynamic_cast<TabSheet*>(this)) parent_->invalidate();
}
void Control::setLeft(int v) { ZORV_SETTER(left_, v) }
void Control::setTop(int v) { ZORV_SETTER(top_, v) }
void Control::setWidth(int v) { ZORV_SETTER(width_, v) }
void Control::setHeight(int v) { ZORV_SETTER(height_, v) }
void Control::setFlex(int f) { ZORV_SETTER(flex_, f) }
void Control::setFontColor(Color c) { ZORV_SETTER(fontColor_, c) }
void Control::setColor(Color c) { ZORV_SETTER(color_, c) }
void Control::setBold(bool b) { ZORV_SETTER(bold_, b) }
#undef ZORV_SETTER

// Compares with the getter first, so setting an empty hint on a control without extras allocates
// nothing.
void Control::setHint(std::string h) {
  if (hint() == h) return;
  extras().hint = std::move(h);
  invalidate();
}

void Control::setLoadMask(std::string text) {
  if (loadMask() == text) return;
  extras().loadMask = std::move(text);
  invalidate();
}

void Control::setKeys(std::vector<int> keys) {
  if (this->keys() == keys) return;
  extras().keys = std::move(keys);
  invalidate();
}

// Each call takes a new order number from the session, so the control raised last stacks highest.
void Control::bringToFront() {
  z_ = session_->nextOrder();
  invalidate();
}

// -1 marks "at the back"; addStyle writes it as z-index 0.
void Control::sendToBack() {
  z_ = -1;
  invalidate();
}

std::string Control::jsName() const { return "zorv.el('" + id_ + "')"; }

bool Control::listensFor(std::string_view type) const {
  // Padding with spaces makes the search match whole words, so "click" is not found inside
  // "dblclick".
  std::string ev = " " + wantedEvents() + " ";
  return ev.find(" " + std::string(type) + " ") != std::string::npos;
}

std::string Control::wantedEvents() const {
  std::string ev;
  auto add = [&ev](const char* e) {
    if (!ev.empty()) ev += ' ';
    ev += e;
  };
  if (onClick) add("click");
  if (onDblClick) add("dblclick");
  if (onEnter) add("enter");
  if (onExit) add("exit");
  if (onMouseDown) add("mousedown");
  // Key events are requested only with both a handler and at least one key code, which is the same
  // condition openTag uses for data-keys.
  if (onKey && !keys().empty()) add("key");
  return ev;
}

void Control::addStyle(Style& s) const {
  if (width_ > 0) s.px("width", width_);
  if (height_ > 0) s.px("height", height_);
  // Left and top are written together. A control at left 10 and top 0 still gets top:0px, so both
  // coordinates are set.
  if (left_ != 0 || top_ != 0) {
    s.px("left", left_);
    s.px("top", top_);
  }
  if (flex_ > 0) s.raw("flex:" + std::to_string(flex_) + " 1 0;");
  // z_ 3 gives z-index:103, -1 gives 0, and 0 writes nothing, which leaves the stacking to the
  // page.
  if (z_ != 0) s.raw("z-index:" + std::to_string(z_ < 0 ? 0 : 100 + z_) + ";");
  s.color("color", fontColor_);
  s.color("background-color", color_);
  if (bold_) s.raw("font-weight:bold;");
}

void Control::openTag(Html& h, std::string_view tag, std::string_view cls) const {
  h.open(tag).attr("id", id_);
  std::string classes = "z-c ";
  classes += cls;
  if (!enabled_) classes += " z-disabled";
  h.attr("class", classes);
  Style s;
  addStyle(s);
  if (!s.empty()) h.attr("style", s.str());
  if (!hint().empty()) h.attr("title", hint());
  if (!loadMask().empty()) h.attr("data-loadmask", loadMask());
  if (!visible_) h.flag("hidden");
  // Nothing inside a disabled container takes clicks, keys or the focus.
  if (!enabled_ && isContainer()) h.flag("inert");
  // A disabled control requests no events at all, although its handlers stay set.
  std::string ev = enabled_ ? wantedEvents() : std::string();
  if (!ev.empty()) h.attr("data-ev", ev);
  if (onKey && !keys().empty()) {
    std::string list;
    for (int k : keys()) list += (list.empty() ? "" : " ") + std::to_string(k);
    h.attr("data-keys", list);
  }
}

// Event types not listed here are ignored.
void Control::dispatch(const Event& ev) {
  if (ev.type == "click") {
    fire(onClick);
  } else if (ev.type == "dblclick") {
    fire(onDblClick);
  } else if (ev.type == "enter") {
    fire(onEnter);
  } else if (ev.type == "exit") {
    fire(onExit);
  } else if (ev.type == "mousedown") {
    if (onMouseDown) {
      int b = ev.intParam("_button");
      // The browser's button numbers 1 and 2 map to Middle and Right; 0, a missing value and any
      // other number give Left.
      MouseButton button = b == 2 ? MouseButton::Right : b == 1 ? MouseButton::Middle : MouseButton::Left;
      onMouseDown(button, ShiftState{ev.boolParam("_ctrl"), ev.boolParam("_shift"), ev.boolParam("_alt")},
                  ev.intParam("_x"), ev.intParam("_y"));
    }
  } else if (ev.type == "key") {
    const int key = ev.intParam("_key");
    // Keys outside the control's list are dropped, even if the browser sends them.
    if (onKey && std::find(keys().begin(), keys().end(), key) != keys().end())
      onKey(key, ShiftState{ev.boolParam("_ctrl"), ev.boolParam("_shift"), ev.boolParam("_alt")});
  } else if (ev.type == "ajax") {
    if (onAjaxEvent) {
      std::map<std::string, std::string> params;
      // Non-string values are passed as their JSON text, so 5 becomes "5" and true becomes "true".
      // Bad or non-object JSON gives an empty map, and the handler still runs.
      auto args = nlohmann::json::parse(ev.param("_args"), nullptr, false);
      if (args.is_object())
        for (auto& [k, v] : args.items()) params[k] = v.is_string() ? v.get<std::string>() : v.dump();
      onAjaxEvent(ev.param("_name"), params);
    }
  }
}

void Container::setLayout(Layout l) {
  if (layout_ == l) return;
  layout_ = l;
  invalidate();
}

void Container::addStyle(Style& s) const {
  Control::addStyle(s);
}

const char* Container::layoutClass() const {
  return layout_ == Layout::Row ? "z-row" : layout_ == Layout::Column ? "z-col" : "z-flow";
}

// The target index is taken before the erase. In [a,b,c,d], moving b to d's place gives [a,c,d,b],
// and moving d to b's place gives [a,d,b,c]. Missing controls, or a child moved onto itself,
// change nothing.
void Container::moveChild(Control& child, Control& at) {
  const auto from = std::find(children_.begin(), children_.end(), &child);
  const auto to = std::find(children_.begin(), children_.end(), &at);
  if (from == children_.end() || to == children_.end() || from == to) return;
  const auto target = to - children_.begin();
  children_.erase(from);
  children_.insert(children_.begin() + target, &child);
  invalidate();
}

void Container::renderChildren(Html& h) const {
  for (const Control* c : children_) c->render(h);
}

}  // namespace web
