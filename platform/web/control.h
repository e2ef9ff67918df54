// The base of every control: identity, common properties, events, and the hooks the runtime uses
// to render a control and to feed it what the browser sent.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/handler.h"
#include "platform/http/http.h"
#include "platform/web/html.h"

namespace data {
class Dataset;
}

namespace web {

using data::Handler;

class Container;
class Form;
class Session;

enum class MouseButton { Left, Right, Middle };

struct ShiftState {
  bool ctrl = false, shift = false, alt = false;
};

// One browser event: its type ("click", "change", "cell", ...) and the request's fields. Fields
// of the event itself start with "_" (_x, _y, _row, _col, _key, _value, ...).
struct Event {
  std::string type;
  const http::Params* fields = nullptr;
  const std::vector<http::UploadedFile>* files = nullptr;

  std::string param(std::string_view name) const;
  int intParam(std::string_view name, int def = 0) const;
  bool boolParam(std::string_view name) const;
};

class Control {
 public:
  // Registers with the parent and the session; the form owns the object (Form::make).
  Control(Container* parent, std::string name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  // The element id in the page, unique within the session ("c12").
  const std::string& id() const { return id_; }
  Container* parent() const { return parent_; }
  Form& form() const;
  Session& session() const { return *session_; }

  bool visible() const { return visible_; }
  void setVisible(bool v);
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Whether the user can reach the control: it and every container around it are enabled and
  // visible, on a form that is shown. Events and posted values of other controls are refused.
  bool usable() const;
  const std::string& hint() const;
  void setHint(std::string h);
  // The browser covers the control with this text while an event of its form takes longer than
  // a moment (a grid loading its rows); a hidden control with a load mask shows for that time.
  const std::string& loadMask() const;
  void setLoadMask(std::string text);

  // Geometry in pixels; 0 leaves the size to the layout. Left/Top position the control inside
  // its parent (floating panels, popup positions).
  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void setLeft(int v);
  void setTop(int v);
  void setWidth(int v);
  void setHeight(int v);
  // Share of the free space in a row or column layout (0: natural size).
  void setFlex(int f);
  int flex() const { return flex_; }

  const Color& fontColor() const { return fontColor_; }
  void setFontColor(Color c);
  const Color& color() const { return color_; }
  void setColor(Color c);
  void setBold(bool b);
  void bringToFront();
  void sendToBack();

  // A script expression for this control's element, for scripts the program sends.
  std::string jsName() const;
  // Whether the browser reports events of this type for the control (it has a handler for them).
  bool listensFor(std::string_view type) const;

  // Handlers; a control tells the browser only about the events it has handlers for.
  Handler<void()> onClick, onDblClick, onEnter, onExit;
  Handler<void(MouseButton, ShiftState, int x, int y)> onMouseDown;
  // A named event sent by a script: zorv.ajaxRequest(<jsName>, "name", {key: value}).
  Handler<void(const std::string& name, const std::map<std::string, std::string>& params)> onAjaxEvent;
  // Key presses the control takes itself (key codes: 13 Enter, 46 Delete, ...). The browser
  // consumes these keys while the control has the focus and reports each press to onKey, with
  // the values of the form's inputs; every other key behaves as usual.
  Handler<void(int key, ShiftState)> onKey;
  const std::vector<int>& keys() const;
  void setKeys(std::vector<int> keys);

  // Marks the control so the next answer to the browser carries its new HTML.
  void invalidate();
  bool dirty() const { return dirty_; }
  void clearDirty() { dirty_ = false; }

  // ---- for the runtime and derived controls
  virtual void render(Html& h) const = 0;
  // The values the browser posted under this control's id (several for multi-selections).
  virtual void applyPosted(const std::vector<std::string>& values) {}
  // Whether this control has inputs whose values the browser posts.
  virtual bool postsValue() const { return false; }
  // Handles one browser event; the default covers click, dblclick, enter, exit, mousedown, ajax.
  virtual void dispatch(const Event& ev);
  // Menu items and similar parts re-render through their owner.
  virtual Control* renderOwner() { return nullptr; }
  virtual bool isContainer() const { return false; }
  // Called by the form before it is freed (data-aware controls unhook from their datasets).
  virtual void unbind() {}
  // The dataset a data-aware control writes into (its edits are posted when the form closes).
  virtual data::Dataset* boundDataset() const { return nullptr; }
  // Controls that are not part of the page's layout (timers) ignore their containers' state.
  virtual bool followsContainers() const { return true; }

 protected:
  // Writes the start tag with id, classes, style, title, hidden and the wanted events; the
  // caller continues with its own attributes and h.start().
  void openTag(Html& h, std::string_view tag, std::string_view cls) const;
  // Events this control asks the browser for ("click dblclick ...").
  virtual std::string wantedEvents() const;
  virtual void addStyle(Style& s) const;
  // Fires `fn` if set, as handlers are optional everywhere.
  static void fire(const std::function<void()>& fn) {
    if (fn) fn();
  }

 private:
  friend class Container;
  friend class Form;
  std::string name_, id_;
  Container* parent_ = nullptr;
  Session* session_ = nullptr;
  bool visible_ = true, enabled_ = true, bold_ = false, dirty_ = true;
  // What few controls set (a hint, a load mask, keys taken), made when first set.
  struct Extras;
  std::unique_ptr<Extras> extras_;
  Extras& extras();
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0, flex_ = 0, z_ = 0;
  Color fontColor_, color_;

 protected:
  // Forms are their own root: constructed with the session instead of a parent.
  Control(Session& s, std::string name);
};

enum class Layout { Flow, Row, Column };

// A control holding others, in order.
class Container : public Control {
 public:
  Container(Container* parent, std::string name) : Control(parent, std::move(name)) {}
  const std::vector<Control*>& children() const { return children_; }
  void setLayout(Layout l);
  Layout layout() const { return layout_; }
  bool isContainer() const override { return true; }

 protected:
  Container(Session& s, std::string name) : Control(s, std::move(name)) {}
  void renderChildren(Html& h) const;
  // Puts `child` where `at` stands among the children (the others keep their order).
  void moveChild(Control& child, Control& at);
  void addStyle(Style& s) const override;
  const char* layoutClass() const;

 private:
  friend class Control;
  std::vector<Control*> children_;
  Layout layout_ = Layout::Flow;
};

}  // namespace web
