/*
 * Keeps a panel floating over its form, starting hidden, with setters for modal, draggable and
 * collapsible that re-render only when a value changes. render wraps the panel in a host div, adds
 * a mask when modal, and adds a title bar when there is a caption or a drag or fold feature.
 * wantedEvents asks the browser for "moved" and "collapse" only while dragging or folding is on.
 * dispatch turns those events into a stored position or a toggled fold and passes every other
 * event to Panel.
 */
#include "platform/web/floating_panel.h"

#include <algorithm>

namespace web {

FloatingPanel::FloatingPanel(Container* parent, std::string name, std::string caption)
    : Panel(parent, std::move(name), std::move(caption)) {
  setFloating(true);
  // Hidden at first, so nothing shows until the program calls popup() or setVisible(true).
  setVisible(false);
}

void FloatingPanel::setModal(bool m) {
  if (modal_ == m) return;
  modal_ = m;
  invalidate();
}

void FloatingPanel::setDraggable(bool d) {
  if (draggable_ == d) return;
  draggable_ = d;
  invalidate();
}

void FloatingPanel::setCollapsible(bool c) {
  if (collapsible_ == c) return;
  collapsible_ = c;
  // setCollapsed refuses changes once folding is off, so the panel is unfolded here or it would
  // stay folded with no button.
  if (!c) collapsed_ = false;
  invalidate();
}

void FloatingPanel::setCollapsed(bool c) {
  // Only a real change re-renders and runs onCollapse or onExpand, and these run after
  // invalidate().
  if (!collapsible_ || collapsed_ == c) return;
  collapsed_ = c;
  invalidate();
  if (c && onCollapse) onCollapse();
  if (!c && onExpand) onExpand();
}

std::string FloatingPanel::wantedEvents() const {
  std::string ev = Panel::wantedEvents();
  if (draggable_) ev += ev.empty() ? "moved" : " moved";
  if (collapsible_) ev += ev.empty() ? "collapse" : " collapse";
  return ev;
}

// The host element covers the form (modal) or takes no room; the geometry belongs to the panel.
void FloatingPanel::addStyle(Style&) const {}

void FloatingPanel::render(Html& h) const {
  openTag(h, "div", modal_ ? "z-floathost z-fmodal" : "z-floathost");
  h.start();
  if (modal_) h.raw("<div class=\"z-mask z-fmask\"></div>");
  std::string cls = "z-panel z-floating z-fpanel ";
  cls += layoutClass();
  // A panel with no position (0,0) gets the centring class, and so does one dragged to exactly
  // 0,0.
  if (left() == 0 && top() == 0) cls += " z-fcenter";
  Style s;
  // The geometry goes on the inner panel div, because this class's addStyle override writes
  // nothing on the host.
  Panel::addStyle(s);
  h.open("div").attr("class", cls);
  if (!s.empty()) h.attr("style", s.str());
  h.start();
  if (!caption().empty() || draggable_ || collapsible_) {
    h.open("div").attr("class", draggable_ ? "z-panel-title z-fdrag" : "z-panel-title").start().text(caption());
    if (collapsible_)
      h.open("button").attr("type", "button").attr("class", "z-fcollapse").attr("data-collapse", "1")
          .attr("title", collapsed_ ? "Expand" : "Collapse").start().text(collapsed_ ? "+" : "\u2212").end("button");
    h.end("div");
  }
  if (!collapsed_) renderChildren(h);
  h.end("div");
  h.end("div");
}

void FloatingPanel::dispatch(const Event& ev) {
  if (ev.type == "moved") {
    // A "moved" event that arrives while dragging is off changes nothing.
    if (!draggable_) return;
    // Kept inside sensible bounds whatever a request says.
    setLeft(std::clamp(ev.intParam("_left"), 0, 10000));
    setTop(std::clamp(ev.intParam("_top"), 0, 10000));
  } else if (ev.type == "collapse") {
    setCollapsed(!collapsed_);
  } else {
    Panel::dispatch(ev);
  }
}

}  // namespace web
