/*
 * Holds a form's controls in owned_ in creation order, together with its window state. Showing,
 * hiding and freeing are reported to the session, which also hands out the stacking order. close
 * first posts or cancels the pending dataset edits, then runs the close handler, applies the close
 * action and calls the modal callback once. render turns the stacking order and stay-on-top into a
 * z-index. dispatch maps the browser's close, aftershow, keydown and resize events to the
 * handlers.
 */
#include "platform/web/form.h"

#include <algorithm>
#include <stdexcept>

#include "platform/data/dataset.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/session.h"

namespace web {

Form::Form(Session& s, std::string name) : Container(s, std::move(name)) {}

Form::~Form() {
  // Children go before their parents, so each can leave its parent's list.
  while (!owned_.empty()) owned_.pop_back();
}

static bool isInside(const Control* c, const Control* ancestor) {
  // A control counts as inside itself, so the target is removed along with its descendants.
  for (; c; c = c->parent())
    if (c == ancestor) return true;
  return false;
}

void Form::destroyControl(Control& target) {
  // The parent is re-rendered so the removed control leaves the page.
  if (target.parent()) target.parent()->invalidate();
  // Going backwards keeps erasing from shifting unvisited indexes and removes children, which come
  // later, before their ancestors; for a target at 2 with a child at 5, 5 goes first.
  for (size_t i = owned_.size(); i-- > 0;) {
    if (!isInside(owned_[i].get(), &target)) continue;
    owned_[i]->unbind();
    owned_.erase(owned_.begin() + static_cast<long>(i));
  }
}

Control* Form::findControl(std::string_view name) const {
  // With duplicate names the control made first wins.
  for (auto& c : owned_)
    if (c->name() == name) return c.get();
  return nullptr;
}

void Form::setCaption(std::string c) {
  if (caption_ == c) return;
  caption_ = std::move(c);
  invalidate();
}

void Form::setMaximized(bool m) {
  if (maximized_ == m) return;
  maximized_ = m;
  invalidate();
}

void Form::setStayOnTop(bool s) {
  if (stayOnTop_ == s) return;
  stayOnTop_ = s;
  invalidate();
}

void Form::setBorderIcons(bool closeButton) {
  if (closeButton_ == closeButton) return;
  closeButton_ = closeButton;
  invalidate();
}

void Form::doShow(bool modal) {
  if (freed_) throw std::logic_error("form " + name() + " has been freed");
  if (showing_) {
    // Showing a shown form brings it to the front.
    order_ = session().nextOrder();
    invalidate();
    return;
  }
  modal_ = modal;
  // Cleared so the result of an earlier showing is not reported again.
  modalResult_ = ModalResult::None;
  // A modal form opened over a stay-on-top form must be answerable: it is lifted above it, and so
  // is what it opens in turn while it shows.
  lifted_ = false;
  for (Form* f : session().forms())
    if (f != this && f->showing_ && ((modal && f->stayOnTop_) || (f->lifted_ && f->modal_))) lifted_ = true;
  fire(onBeforeShow);
  // Set after onBeforeShow, so that handler still sees the form as not showing.
  showing_ = true;
  order_ = session().nextOrder();
  session().formShown(*this);
  fire(onShow);
}

void Form::show() { doShow(false); }

void Form::showModal(std::function<void(ModalResult)> onResult) {
  // Stored before doShow; when the form already shows, the new callback replaces the old one and
  // the form is only brought to the front.
  onModalResult_ = std::move(onResult);
  doShow(true);
}

void Form::hide() {
  if (!showing_) return;
  showing_ = false;
  session().formHidden(*this);
}

std::vector<std::string> postPendingEdits(const std::vector<Form*>& forms) {
  // A dataset shared by several controls or forms is posted once.
  std::vector<data::Dataset*> seen;
  std::vector<std::string> failures;
  for (Form* f : forms) {
    // These forms are skipped entirely, so their edits are neither posted nor reported.
    if (f->cancelEditsOnClose) continue;
    for (auto& c : f->owned_) {
      data::Dataset* ds = c->boundDataset();
      if (!ds || std::find(seen.begin(), seen.end(), ds) != seen.end()) continue;
      seen.push_back(ds);
      if (std::string msg = postPendingEdit(*ds); !msg.empty()) failures.push_back(std::move(msg));
    }
  }
  return failures;
}

std::vector<std::string> Form::postPendingEdits() { return web::postPendingEdits({this}); }

void Form::close() {
  // Closing a freed form does nothing.
  if (freed_) return;
  if (cancelEditsOnClose) {
    for (auto& c : owned_)
      if (data::Dataset* ds = c->boundDataset();
          ds && (ds->state() == data::DatasetState::Edit || ds->state() == data::DatasetState::Insert))
        ds->cancel();
  } else if (auto failures = postPendingEdits(); !failures.empty()) {
    // The close handler does not run and the form stays open, showing each failure message.
    for (auto& m : failures) session().showMessage(std::move(m));
    return;
  }
  // A copy lets the handler change this close's action without touching closeAction.
  CloseAction action = closeAction;
  if (onClose) onClose(action);
  if (action == CloseAction::None) return;
  // Taken before hide() clears showing_.
  bool wasModal = modal_ && showing_;
  hide();
  if (action == CloseAction::Free) {
    freed_ = true;
    session().formFreed(*this);
  }
  if (wasModal && onModalResult_) {
    // The callback is taken out and cleared before it runs, so it runs once and may show the form
    // modally again with a new callback.
    auto cb = std::move(onModalResult_);
    onModalResult_ = nullptr;
    cb(modalResult_);
  }
}

void Form::setModalResult(ModalResult r) {
  modalResult_ = r;
  // None only records the value, and a hidden form is not closed.
  if (r != ModalResult::None && showing_) close();
}

void Form::showMessage(std::string text) { session().showMessage(std::move(text)); }

void Form::messageDlg(std::string text, std::function<void(bool yes)> onAnswer) {
  session().confirm(std::move(text), std::move(onAnswer));
}

void Form::promptYesNoCancel(std::string caption, std::string text, std::string defaultValue,
                             std::function<void(ModalResult button, const std::string& value)> onAnswer) {
  session().promptYesNoCancel(std::move(caption), std::move(text), std::move(defaultValue), std::move(onAnswer));
}

void Form::prompt(std::string caption, std::string text, std::string defaultValue,
                  std::function<void(bool ok, const std::string& value)> onAnswer) {
  session().prompt(std::move(caption), std::move(text), std::move(defaultValue), std::move(onAnswer));
}

void Form::runScript(std::string js) { session().runScript(std::move(js)); }

std::vector<Control*> Form::allControls() const {
  std::vector<Control*> out;
  out.reserve(owned_.size());
  for (auto& c : owned_) out.push_back(c.get());
  return out;
}

void Form::unbindAll() {
  for (auto& c : owned_) c->unbind();
}

std::string Form::wantedEvents() const {
  std::string ev;
  auto add = [&ev](const char* e) { ev += ev.empty() ? e : std::string(" ") + e; };
  if (onAfterShow) add("aftershow");
  if (onKeyDown) add("keydown");
  if (onScreenResize) add("resize");
  return ev;
}

void Form::render(Html& h) const {
  h.open("div").attr("id", id());
  std::string cls = "z-c z-form";
  if (modal_) cls += " z-modal";
  h.attr("class", cls).attr("data-form", name()).attr("data-ev", wantedEvents());
  // Example: order 3 gives 10 + 6 = 16, and stay-on-top or lifted makes it 100016.
  int z = 10 + order_ * 2 + (stayOnTop_ || lifted_ ? 100000 : 0);
  h.attr("style", "z-index:" + std::to_string(z) + ";");
  if (!visible()) h.flag("hidden");
  if (!enabled()) h.flag("inert");
  h.start();
  if (modal_) h.raw("<div class=\"z-mask\"></div>");
  Style s;
  // A maximized window ignores its size and position.
  if (!maximized_) {
    if (width() > 0) s.px("width", width());
    if (height() > 0) s.px("height", height());
    if (left() != 0 || top() != 0) {
      s.px("left", left());
      s.px("top", top());
      // Set only when the program or a drag gave a position; otherwise the window keeps its
      // default placement.
      s.raw("transform:none;");
    }
  }
  s.color("background-color", color());
  h.open("div").attr("class", maximized_ ? "z-win z-max" : "z-win");
  if (!s.empty()) h.attr("style", s.str());
  h.start();
  h.open("div").attr("class", "z-title").start();
  h.open("span").attr("class", "z-caption").start().text(caption_).end("span");
  if (closeButton_) h.raw("<button type=\"button\" class=\"z-close\" data-close=\"1\" title=\"Close\">&times;</button>");
  h.end("div");
  const char* layoutCls = layout() == Layout::Row ? "z-body z-row" : layout() == Layout::Column ? "z-body z-col" : "z-body z-flow";
  h.open("div").attr("class", layoutCls).start();
  renderChildren(h);
  h.end("div").end("div").end("div");
}

void Form::dispatch(const Event& ev) {
  if (ev.type == "close") {
    // The close button goes through close(), so pending edits are posted and the close handler can
    // still keep the form open.
    close();
  } else if (ev.type == "aftershow") {
    fire(onAfterShow);
  } else if (ev.type == "keydown") {
    if (onKeyDown)
      onKeyDown(ev.intParam("_key"), ShiftState{ev.boolParam("_ctrl"), ev.boolParam("_shift"), ev.boolParam("_alt")});
  } else if (ev.type == "resize") {
    if (onScreenResize) onScreenResize(ev.intParam("_w"), ev.intParam("_h"));
  } else {
    Control::dispatch(ev);
  }
}

}  // namespace web
