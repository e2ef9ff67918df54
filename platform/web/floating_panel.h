// A panel that floats over its form: shown and hidden by the program, optionally modal (the rest
// of the form is masked and takes no input while it shows), optionally dragged by its title and
// optionally folded down to its title. A drag reports the new position, so the panel stays where
// the user put it when it is drawn again. A collapsible panel shows a button in its title that
// folds it to the title bar (its controls keep their values) and opens it again.
#pragma once

#include <functional>
#include <string>

#include "platform/web/controls.h"

namespace web {

class FloatingPanel : public Panel {
 public:
  FloatingPanel(Container* parent, std::string name, std::string caption = {});

  bool modal() const { return modal_; }
  void setModal(bool m);
  bool draggable() const { return draggable_; }
  void setDraggable(bool d);
  // Shows the panel; without a position of its own it is centred over the form.
  void popup() { setVisible(true); }

  bool collapsible() const { return collapsible_; }
  void setCollapsible(bool c);
  bool collapsed() const { return collapsed_; }
  // Folds or opens the panel; onExpand / onCollapse run when the state changes.
  void setCollapsed(bool c);
  Handler<void()> onExpand, onCollapse;

  void render(Html& h) const override;
  void dispatch(const Event& ev) override;

 protected:
  std::string wantedEvents() const override;
  void addStyle(Style& s) const override;

 private:
  bool modal_ = true, draggable_ = true, collapsible_ = false, collapsed_ = false;
};

}  // namespace web
