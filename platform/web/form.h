// Forms: one instance per session, fetched through a getter, created on first use and usable
// (controls written, datasets opened) before it is shown.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/control.h"

namespace web {

enum class CloseAction { None, Hide, Free };
enum class ModalResult { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, Close };

class Form;

// Posts the pending edits of the forms' data-aware controls, each dataset once; returns the
// messages of the posts that failed (their edits stay in the buffer).
std::vector<std::string> postPendingEdits(const std::vector<Form*>& forms);

class Form : public Container {
 public:
  Form(Session& s, std::string name);
  ~Form() override;

  // ---- building: the form owns every control made here (also at run time)
  template <class T, class... A>
  T& make(std::string name, A&&... args) {
    return adopt(std::make_unique<T>(static_cast<Container*>(this), std::move(name), std::forward<A>(args)...));
  }
  template <class T, class... A>
  T& make(Container& parent, std::string name, A&&... args) {
    return adopt(std::make_unique<T>(&parent, std::move(name), std::forward<A>(args)...));
  }
  // Removes a control made at run time, with everything inside it.
  void destroyControl(Control& c);
  // A control by its name; nullptr when none.
  Control* findControl(std::string_view name) const;

  // ---- properties
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  bool maximized() const { return maximized_; }
  void setMaximized(bool m);
  bool stayOnTop() const { return stayOnTop_; }
  void setStayOnTop(bool s);
  // Whether the window has its close button (the session's first form has none by default).
  void setBorderIcons(bool closeButton);
  void setClientSize(int w, int h) {
    setWidth(w);
    setHeight(h);
  }
  CloseAction closeAction = CloseAction::Free;
  // Set on a form whose own buttons save: closing it (or ending the session) cancels the edits
  // pending in its datasets instead of posting them.
  bool cancelEditsOnClose = false;
  ModalResult modalResult() const { return modalResult_; }
  // Closes a modal form with the result (buttons with a modal result do this).
  void setModalResult(ModalResult r);

  // ---- showing
  // Runs before-show now, then show; after-show runs once the browser has shown the form.
  void show();
  // As show(), and masks the rest of the page. Returns at once; `onResult` runs when the form
  // closes, with its modal result.
  void showModal(std::function<void(ModalResult)> onResult = {});
  void hide();
  // Close handler, then hide or free by the close action. A freed form is destroyed after the
  // running event; the getter creates a new one from then on.
  // A pending edit of the form's data-aware controls is posted first; when that fails the user
  // sees why, the edit stays and the form stays open.
  void close();
  // Posts the edits and inserts the form's data-aware controls left in their datasets' buffers.
  // Returns the messages of the posts that failed (their edits stay in the buffer).
  std::vector<std::string> postPendingEdits();
  bool showing() const { return showing_; }
  bool modal() const { return modal_; }

  // ---- handlers (the form's create handler runs after construction, through its getter)
  Handler<void()> onCreate, onBeforeShow, onShow, onAfterShow, onDestroy;
  Handler<void(CloseAction&)> onClose;
  Handler<void(int key, ShiftState)> onKeyDown;
  Handler<void(int width, int height)> onScreenResize;

  // ---- dialogs and browser actions of the session, for handlers
  void showMessage(std::string text);
  void messageDlg(std::string text, std::function<void(bool yes)> onAnswer);   // Yes / No
  void prompt(std::string caption, std::string text, std::string defaultValue,
              std::function<void(bool ok, const std::string& value)> onAnswer);
  void promptYesNoCancel(std::string caption, std::string text, std::string defaultValue,
                         std::function<void(ModalResult button, const std::string& value)> onAnswer);
  void runScript(std::string js);

  // ---- for the runtime
  void render(Html& h) const override;
  void dispatch(const Event& ev) override;
  std::vector<Control*> allControls() const;
  bool freed() const { return freed_; }
  bool createdRan = false;
  void unbindAll();
  int zOrder() const { return order_; }

 protected:
  std::string wantedEvents() const override;

 private:
  friend class Session;
  friend std::vector<std::string> postPendingEdits(const std::vector<Form*>& forms);
  template <class T>
  T& adopt(std::unique_ptr<T> c) {
    T& ref = *c;
    owned_.push_back(std::move(c));
    return ref;
  }
  void doShow(bool modal);

  std::vector<std::unique_ptr<Control>> owned_;
  std::string caption_;
  bool maximized_ = false, stayOnTop_ = false, closeButton_ = true;
  bool showing_ = false, modal_ = false, freed_ = false, lifted_ = false;
  int order_ = 0;
  ModalResult modalResult_ = ModalResult::None;
  Handler<void(ModalResult)> onModalResult_;
};

}  // namespace web
