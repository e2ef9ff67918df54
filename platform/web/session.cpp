/*
 * Runs one browser session: it owns the session module, the forms and a registry of controls
 * sorted by id number, and turns each browser post into an htmx answer. handleEvent filters resent
 * sequence numbers, copies posted values into controls and dispatches the event. run() then frees
 * closed forms and renders out-of-band fragments for new, changed and vanished forms, followed by
 * a hidden #zact element carrying the queued client actions as JSON. A thread-local pointer, set
 * by CurrentSession guards, makes the session current while its code runs. Dialog callbacks wait
 * in maps keyed by a shared counter until the browser answers through the "dlg" target, and
 * synchronize() queues partial renders for waitPushes on the event stream.
 */
#include "platform/web/session.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/data/connection.h"
#include "platform/web/links.h"
#include "platform/web/session_manager.h"

namespace web {

namespace {
// The session whose code runs on this thread; guards save and restore it, so nested guards unwind
// to the outer session.
thread_local Session* tlsCurrent = nullptr;
// Both the number of remembered event sequence numbers and the window below the highest one within
// which a resend still counts as new.
constexpr size_t kRecentEvents = 64;

// Adds hx-swap-oob to the root element of a rendered control.
std::string withOob(const std::string& html) {
  // Inserts after the tag name, found as the first space or '>': "<div id=x>" has end 4 and
  // becomes "<div hx-swap-oob=\"true\" id=x>". Text not starting with '<' comes back unchanged.
  size_t end = html.find_first_of(" >");
  if (html.empty() || html[0] != '<' || end == std::string::npos) return html;
  return html.substr(0, end) + " hx-swap-oob=\"true\"" + html.substr(end);
}

// Accepts absolute http(s) URLs and site paths with one leading slash; "//host/x"
// (protocol-relative), "javascript:..." and bare relative names like "a.html" are refused.
bool urlAllowed(const std::string& url) {
  // rfind from position 0 matches only at the start, so this is a prefix test.
  auto starts = [&url](const char* p) { return url.rfind(p, 0) == 0; };
  return starts("https://") || starts("http://") || (starts("/") && !starts("//"));
}
}  // namespace

Session* Session::current() { return tlsCurrent; }

// Keeps the previously current session so the destructor can put it back.
CurrentSession::CurrentSession(Session* s) : prev_(tlsCurrent) { tlsCurrent = s; }
CurrentSession::~CurrentSession() {
  tlsCurrent = prev_;
  // Between events no statement of the session stays open: a partly read dataset carries on from
  // where it was when next asked for rows.
  if (!prev_) data::Connection::releaseThreadCursors();
}

// For code that needs a session; calling it outside a guard is a logic error, not a null.
Session& currentSession() {
  if (!tlsCurrent) throw std::logic_error("no session is running on this thread");
  return *tlsCurrent;
}

// Both helpers forward to the current session and throw outside an event.
void showMessage(std::string text) { currentSession().showMessage(std::move(text)); }
void messageDlg(std::string text, std::function<void(bool yes)> onAnswer) {
  currentSession().confirm(std::move(text), std::move(onAnswer));
}

// cookies_ starts as the browser's cookies at start-up; each event later merges newer browser
// values over it.
Session::Session(std::string token, std::string browserKey, SessionSetup setup)
    : token_(std::move(token)), browserKey_(std::move(browserKey)), setup_(std::move(setup)),
      lastAccess_(std::chrono::steady_clock::now()) {
  cookies_ = setup_.cookies;
}

// Graveyard forms are unbound first, then the open ones.
Session::~Session() {
  // Data-aware controls let go of datasets while every dataset still exists.
  for (auto& f : graveyard_) f->unbindAll();
  for (auto& f : forms_) f->unbindAll();
  // Forms are then destroyed newest first by popping from the back.
  graveyard_.clear();
  while (!forms_.empty()) forms_.pop_back();
}

// accessMu_ guards lastAccess_ so it can be read from a thread other than the one running events.
std::chrono::steady_clock::time_point Session::lastAccess() const {
  std::lock_guard lock(accessMu_);
  return lastAccess_;
}

void Session::touch() {
  std::lock_guard lock(accessMu_);
  lastAccess_ = std::chrono::steady_clock::now();
}

// One counter serves every prefix, so 'c' after 11 gives "c12" and the next 'f' gives "f13";
// numbers never repeat, which the sorted control registry relies on.
std::string Session::nextId(char prefix) { return std::string(1, prefix) + std::to_string(++idCounter_); }
namespace {

// The number of an element id ("c12" -> 12, "f3" -> 3); -1 for text that is none.
long idNumber(std::string_view id) {
  // The first character is skipped as the prefix. "c12" gives 12, while "c" (too short), "c12x"
  // (trailing text), "c-3" (negative) and "dlg" give -1.
  long n = -1;
  if (id.size() < 2) return -1;
  auto [end, ec] = std::from_chars(id.data() + 1, id.data() + id.size(), n);
  return ec == std::errc() && end == id.data() + id.size() && n >= 0 ? n : -1;
}

}  // namespace

// The controls by their ids' numbers, ascending: one counter numbers every control and form in the
// order they are made, so a new one goes at the end.
std::vector<Control*>::const_iterator Session::controlSlot(long number) const {
  // Binary search over controls_, which must stay ascending by id number.
  return std::lower_bound(controls_.begin(), controls_.end(), number,
                          [](const Control* c, long n) { return idNumber(c->id()) < n; });
}

// A control whose number is already registered replaces that entry; otherwise it is inserted in
// order, e.g. numbers 3, 7, 9 plus 8 becomes 3, 7, 8, 9.
void Session::registerControl(Control* c) {
  const long n = idNumber(c->id());
  // Turns the const iterator from controlSlot into a mutable one at the same offset.
  auto at = controls_.begin() + (controlSlot(n) - controls_.cbegin());
  if (at != controls_.end() && idNumber((*at)->id()) == n) *at = c;
  else controls_.insert(at, c);
}
void Session::unregisterControl(Control* c) {
  auto at = controlSlot(idNumber(c->id()));
  // Erases only when the slot still holds this very pointer, so a control that was replaced under
  // its number leaves its successor registered.
  if (at != controls_.cend() && *at == c) controls_.erase(at);
}
// The whole id string must match, not only the number, so "f12" does not find the control "c12";
// special targets like "page" give -1 and return nullptr.
Control* Session::controlById(const std::string& id) const {
  const long n = idNumber(id);
  if (n < 0) return nullptr;
  auto at = controlSlot(n);
  return at != controls_.cend() && (*at)->id() == id ? *at : nullptr;
}

// ---------------------------------------------------------------- lifetime
void Session::start() {
  CurrentSession cs(this);
  // Without a module factory the session runs with a plain MainModule.
  module_ = setup_.mainModule ? setup_.mainModule(*this) : std::make_unique<MainModule>(*this);
  if (module_->onCreate) module_->onCreate();
  if (setup_.mainForm) {
    Form& f = setup_.mainForm(*this);
    mainForm_ = &f;
    // The main form is shown without border icons.
    f.setBorderIcons(false);
    f.show();
  }
  // Forms freed while starting are moved to the graveyard before the first render.
  freeClosedForms();
  loggedIn_ = module_->loggedIn();
  started_ = true;
  idle();
}

// Runs after start() and after every event; anything it throws is swallowed.
void Session::idle() {
  if (!module_ || !module_->onIdle) return;
  try {
    module_->onIdle();
  } catch (...) {
    // Only memory was to be given back; the session goes on as it is.
  }
}

bool Session::postPendingEdits() {
  // Each failure text becomes a queued message; an empty list means every edit was posted.
  auto failures = web::postPendingEdits(forms());
  for (auto& m : failures) showMessage(std::move(m));
  return failures.empty();
}

// A second call returns at once. The order is: post edits, before-destroy, form destroy handlers,
// drop references, free forms and module, then mark ended.
void Session::end() {
  if (ended_) return;
  CurrentSession cs(this);
  // What the user typed and left in an edit buffer (a time-out, a closed browser) is saved
  // before anything is torn down. Nobody is left to see a failure: the server log keeps it.
  try {
    for (auto& m : web::postPendingEdits(forms())) std::cerr << "ending session: " << m << std::endl;
  } catch (...) {
  }
  if (module_ && module_->onBeforeDestroy) {
    try {
      module_->onBeforeDestroy();
    } catch (...) {
      // The session ends regardless; nobody is left to show the message to.
    }
  }
  // Forms are unbound and destroyed newest first; every handler's exceptions are ignored so the
  // teardown always finishes.
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    Form& f = **it;
    f.unbindAll();
    try {
      if (f.onDestroy) f.onDestroy();
    } catch (...) {
    }
  }
  // These hold raw form pointers and are cleared before the forms they point to are freed.
  byType_.clear();
  inBrowser_.clear();
  mainForm_ = nullptr;
  for (auto& f : graveyard_) f->unbindAll();
  graveyard_.clear();
  while (!forms_.empty()) forms_.pop_back();
  module_.reset();
  {
    // ended_ is set under pushMu_ because waitPushes checks it under that lock; the notify then
    // wakes any stream waiter so it returns instead of sleeping out its timeout.
    std::lock_guard lock(pushMu_);
    ended_ = true;
  }
  pushCv_.notify_all();
  std::lock_guard lock(accessMu_);
  downloads_.clear();
}

// Throws before start() has made the module and after end() has released it.
MainModule& Session::mainModule() {
  if (!module_) throw std::logic_error("the session has no session module");
  return *module_;
}

// ---------------------------------------------------------------- forms
Form* Session::findForm(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

void Session::addForm(std::optional<std::type_index> t, std::unique_ptr<Form> f) {
  // The form is registered before its create handler runs, so form<T>() called from inside
  // onCreate finds this instance instead of creating another.
  Form* raw = f.get();
  forms_.push_back(std::move(f));
  if (t) byType_[*t] = raw;
  if (raw->onCreate && !raw->createdRan) {
    raw->createdRan = true;
    try {
      raw->onCreate();
    } catch (...) {
      // A throwing create handler removes the form again (type entry, bindings, ownership) and
      // passes the exception on.
      if (t) byType_.erase(*t);
      raw->unbindAll();
      forms_.pop_back();
      throw;
    }
  }
  raw->createdRan = true;
}

// Freed forms are left out even while they still sit in forms_ awaiting freeClosedForms.
std::vector<Form*> Session::forms() const {
  std::vector<Form*> out;
  for (auto& f : forms_)
    if (!f->freed()) out.push_back(f.get());
  return out;
}

void Session::formShown(Form& f) {
  // Names gathered here reach the event's answer as shownForms; run() clears them at each event's
  // start.
  shownNow_.push_back(f.name());
}

void Session::formHidden(Form& f) {
  closedNow_.push_back(f.name());
}

// Dropping the type entry makes the next form<T>() create a fresh instance; mainForm() becomes
// null if this was the main form.
void Session::formFreed(Form& f) {
  for (auto it = byType_.begin(); it != byType_.end(); ++it)
    if (it->second == &f) {
      byType_.erase(it);
      break;
    }
  if (mainForm_ == &f) mainForm_ = nullptr;
}

void Session::freeClosedForms() {
  // The index advances only past kept forms, since erase shifts the next form into slot i.
  for (size_t i = 0; i < forms_.size();) {
    if (!forms_[i]->freed()) {
      ++i;
      continue;
    }
    std::unique_ptr<Form> f = std::move(forms_[i]);
    // Freed forms are parked in graveyard_ instead of being destroyed, so the objects outlive the
    // rest of the event; run() clears the graveyard after rendering.
    forms_.erase(forms_.begin() + static_cast<long>(i));
    f->unbindAll();
    if (f->onDestroy) {
      try {
        f->onDestroy();
      } catch (const std::exception& e) {
        // Only std::exception from a destroy handler is turned into a message.
        showMessage(e.what());
      }
    }
    graveyard_.push_back(std::move(f));
  }
}

// ---------------------------------------------------------------- cookies and parameters
std::string Session::urlParam(std::string_view name) const {
  // A missing parameter reads as an empty string, indistinguishable from one given empty.
  auto it = setup_.startParams.find(std::string(name));
  return it == setup_.startParams.end() ? std::string() : it->second;
}

std::string Session::cookie(std::string_view name) const {
  auto it = cookies_.find(std::string(name));
  return it == cookies_.end() ? std::string() : it->second;
}

void Session::setCookie(std::string name, std::string value, Cookie opt) {
  // The local copy changes at once, so cookie() returns the new value within the same event; the
  // queued action is skipped by renderActions.
  cookies_[name] = value;
  ClientAction a{ClientAction::Kind::SetCookie};
  a.name = std::move(name);
  a.value = std::move(value);
  a.path = opt.path;
  a.days = opt.days;
  a.httpOnly = opt.httpOnly;
  actions_.push_back(std::move(a));
}

// ---------------------------------------------------------------- actions
void Session::showMessage(std::string text, std::function<void()> onClosed) {
  ClientAction a{ClientAction::Kind::Message};
  a.text = std::move(text);
  // An id is allocated only when a callback waits; id 0 tells the browser no answer is expected.
  if (onClosed) {
    a.id = ++dialogCounter_;
    messageCallbacks_[a.id] = std::move(onClosed);
  }
  actions_.push_back(std::move(a));
}

void Session::confirm(std::string text, std::function<void(bool yes)> onAnswer) {
  ClientAction a{ClientAction::Kind::Confirm};
  a.text = std::move(text);
  // The callback waits in confirms_ under this id until answerDialog receives the browser's reply.
  a.id = ++dialogCounter_;
  confirms_[a.id] = std::move(onAnswer);
  actions_.push_back(std::move(a));
}

void Session::prompt(std::string caption, std::string text, std::string defaultValue,
                     std::function<void(bool ok, const std::string& value)> onAnswer) {
  ClientAction a{ClientAction::Kind::Prompt};
  a.caption = std::move(caption);
  a.text = std::move(text);
  a.value = std::move(defaultValue);
  a.id = ++dialogCounter_;
  // Adapts the callback to the common prompt signature: only the answer "ok" counts as confirmed.
  prompts_[a.id] = [cb = std::move(onAnswer)](const std::string& answer, const std::string& value) {
    if (cb) cb(answer == "ok", value);
  };
  actions_.push_back(std::move(a));
}

void Session::promptYesNoCancel(std::string caption, std::string text, std::string defaultValue,
                                std::function<void(ModalResult button, const std::string& value)> onAnswer) {
  ClientAction a{ClientAction::Kind::Prompt};
  a.caption = std::move(caption);
  a.text = std::move(text);
  a.value = std::move(defaultValue);
  // This name makes renderActions add a "buttons" field to the prompt.
  a.name = "yesnocancel";
  a.id = ++dialogCounter_;
  // Anything but Yes or No (a dialog closed some other way) counts as Cancel.
  prompts_[a.id] = [cb = std::move(onAnswer)](const std::string& answer, const std::string& value) {
    if (cb) cb(answer == "yes" ? ModalResult::Yes : answer == "no" ? ModalResult::No : ModalResult::Cancel, value);
  };
  actions_.push_back(std::move(a));
}

void Session::showMask(std::string text) {
  ClientAction a{ClientAction::Kind::Mask};
  a.text = std::move(text);
  actions_.push_back(std::move(a));
}

void Session::hideMask() { actions_.push_back(ClientAction{ClientAction::Kind::Unmask}); }

void Session::runScript(std::string js) {
  ClientAction a{ClientAction::Kind::Script};
  a.text = std::move(js);
  actions_.push_back(std::move(a));
}

void Session::openWindow(const std::string& url) {
  ClientAction a{ClientAction::Kind::OpenWindow};
  a.url = url;
  // The URL is kept, but the browser receives only the script, rendered as a script action.
  a.text = openUrlScript(url);
  actions_.push_back(std::move(a));
}

void Session::download(std::string fileName, std::string bytes, std::string contentType) {
  // The random id is the only key to the bytes; the URL also carries the session token.
  std::string id = randomToken(16);
  ClientAction a{ClientAction::Kind::Download};
  a.name = fileName;
  a.url = "/download?s=" + token_ + "&d=" + id;
  {
    std::lock_guard lock(accessMu_);
    // Stored under accessMu_ because takeDownload is called by the request that fetches the file.
    // With a limit of 16, a 17th unfetched file evicts the oldest.
    downloads_[id] = Download{std::move(fileName), std::move(contentType), std::move(bytes)};
    downloadOrder_.push_back(id);
    // Files not fetched are dropped once newer ones pile up.
    while (downloadOrder_.size() > 16) {
      downloads_.erase(downloadOrder_.front());
      downloadOrder_.pop_front();
    }
  }
  actions_.push_back(std::move(a));
}

// A file can be fetched once: it is removed on the first take and a repeat gets nullopt.
std::optional<Download> Session::takeDownload(const std::string& id) {
  std::lock_guard lock(accessMu_);
  auto it = downloads_.find(id);
  if (it == downloads_.end()) return std::nullopt;
  Download d = std::move(it->second);
  downloads_.erase(it);
  downloadOrder_.erase(std::remove(downloadOrder_.begin(), downloadOrder_.end(), id), downloadOrder_.end());
  return d;
}

void Session::redirect(std::string url) {
  // The address is checked before anything is queued, so a refused redirect leaves no action.
  if (!urlAllowed(url)) throw std::invalid_argument("refused redirect to a non-web address");
  ClientAction a{ClientAction::Kind::Redirect};
  a.url = std::move(url);
  actions_.push_back(std::move(a));
}

void Session::synchronize() {
  // Without commit, dirty flags stay set and new forms are skipped, so the event's final answer
  // still carries these controls.
  std::string html = renderChanges(false);
  if (html.empty()) return;
  {
    std::lock_guard lock(pushMu_);
    pushes_.push_back(std::move(html));
    while (pushes_.size() > 256) pushes_.pop_front();
  }
  pushCv_.notify_all();
}

std::vector<std::string> Session::waitPushes(std::chrono::milliseconds timeout) {
  std::unique_lock lock(pushMu_);
  // Returns on a push, on the session's end or on timeout, then drains everything queued; the
  // result can be empty.
  pushCv_.wait_for(lock, timeout, [this] { return !pushes_.empty() || ended_; });
  std::vector<std::string> out(pushes_.begin(), pushes_.end());
  pushes_.clear();
  return out;
}

// A zero timeout just drains what is already queued.
std::vector<std::string> Session::takePushes() { return waitPushes(std::chrono::milliseconds(0)); }

// ---------------------------------------------------------------- events
void Session::answerDialog(const Event& ev) {
  // Ids come from one counter, so at most one of the three maps holds a given id; an unknown id is
  // ignored.
  int id = ev.intParam("_dlg");
  std::string answer = ev.param("_answer");
  if (auto it = confirms_.find(id); it != confirms_.end()) {
    // The callback is removed before it runs, so a second answer with the same id does nothing and
    // a callback may open new dialogs.
    auto cb = std::move(it->second);
    confirms_.erase(it);
    if (cb) cb(answer == "yes");
  } else if (auto pit = prompts_.find(id); pit != prompts_.end()) {
    auto cb = std::move(pit->second);
    prompts_.erase(pit);
    if (cb) cb(answer, ev.param("_value"));
  } else if (auto mit = messageCallbacks_.find(id); mit != messageCallbacks_.end()) {
    auto cb = std::move(mit->second);
    messageCallbacks_.erase(mit);
    if (cb) cb();
  }
}

void Session::runEvent(const std::string& target, const Event& ev) {
  if (target == "dlg") {
    answerDialog(ev);
    return;
  }
  if (target == "page") {
    // The new width and height reach every showing form that has a resize handler.
    if (ev.type == "resize")
      for (Form* f : forms())
        if (f->showing() && f->onScreenResize) f->onScreenResize(ev.intParam("_w"), ev.intParam("_h"));
    return;
  }
  Control* c = controlById(target);
  // Events of controls the user cannot reach (gone, hidden, disabled, inside a disabled or hidden
  // container) are stale or forged.
  if (!c || !c->usable()) return;
  c->dispatch(ev);
}

// A non-numeric _seq reads as 0, which always runs and is never recorded.
EventResult Session::handleEvent(const http::Params& fields, const std::vector<http::UploadedFile>& files,
                                 const std::map<std::string, std::string>& cookies) {
  long seq = 0;
  if (auto it = fields.find("_seq"); it != fields.end()) {
    try {
      seq = std::stol(it->second);
    } catch (const std::exception&) {
      seq = 0;
    }
    // A resend may arrive after later events (the browser sends again what failed on a broken
    // connection): a number not yet run still runs; one run already, or far older, does not.
    bool seen = std::find(recentSeqs_.begin(), recentSeqs_.end(), seq) != recentSeqs_.end();
    // With maxSeq_ 100, seq 30 is refused as old (30 + 64 <= 100), while an unseen 99 still runs.
    if (seq > 0 && (seen || seq + static_cast<long>(kRecentEvents) <= maxSeq_)) {
      if (ended_) throw SessionEnded();
      touch();
      // Only a resend of the very last event gets its answer again; older repeats get an empty
      // result.
      return seq == lastSeq_ ? lastAnswer_ : EventResult{};
    }
  }
  // Cookies the browser now sends overwrite the session's copies before any handler reads them.
  for (auto& [k, v] : cookies) cookies_[k] = v;
  EventResult r = run([&] {
    // Values the browser holds for controls it shows; the rest of the post is the event itself.
    for (auto it = fields.begin(); it != fields.end();) {
      // Each name's values are gathered together, so a multi-valued field reaches applyPosted as
      // one list; names beginning with '_' describe the event and are skipped.
      auto range = fields.equal_range(it->first);
      if (!it->first.empty() && it->first[0] != '_') {
        Control* c = controlById(it->first);
        if (c && c->postsValue() && c->usable()) {
          std::vector<std::string> values;
          for (auto v = range.first; v != range.second; ++v) values.push_back(v->second);
          try {
            c->applyPosted(values);
          } catch (const std::exception& e) {
            // A value the control rejects becomes a message, and the remaining fields and the
            // event still run.
            showMessage(e.what());
          }
        }
      }
      it = range.second;
    }
    Event ev;
    auto typeIt = fields.find("_e");
    ev.type = typeIt == fields.end() ? std::string() : typeIt->second;
    // The event points into the caller's fields and files, which stay valid only for this call.
    ev.fields = &fields;
    ev.files = &files;
    auto targetIt = fields.find("_c");
    // A post without _c only applies values and runs no handler.
    if (targetIt != fields.end()) runEvent(targetIt->second, ev);
  });
  if (seq > 0) {
    // Only numbered events that ran are recorded; the window keeps the last 64.
    recentSeqs_.push_back(seq);
    if (recentSeqs_.size() > kRecentEvents) recentSeqs_.pop_front();
    lastSeq_ = seq;
    maxSeq_ = std::max(maxSeq_, seq);
    lastAnswer_ = r;
  }
  return r;
}

EventResult Session::run(const std::function<void()>& fn) {
  // Refuses to run after end(), so a late post cannot touch a torn-down session.
  if (ended_) throw SessionEnded();
  CurrentSession cs(this);
  touch();
  // Each event begins with empty queues for actions and shown or closed form names.
  actions_.clear();
  shownNow_.clear();
  closedNow_.clear();
  try {
    fn();
  } catch (const std::exception& e) {
    // The framework's default for an error nobody caught: the user sees its message.
    showMessage(e.what());
  }
  // Forms closed by the handler are freed before rendering, so the browser is told to delete them
  // in this answer.
  freeClosedForms();
  loggedIn_ = module_ && module_->loggedIn();

  EventResult r;
  // Changes render before actions because rendering newly shown forms queues AfterShow actions.
  r.html = renderChanges(true);
  r.html += renderActions();
  r.actions = std::move(actions_);
  actions_.clear();
  r.shownForms = std::move(shownNow_);
  r.closedForms = std::move(closedNow_);
  shownNow_.clear();
  closedNow_.clear();
  // Forms freed during the event are destroyed only once the answer is built.
  graveyard_.clear();
  idle();
  return r;
}

// ---------------------------------------------------------------- rendering
static void collectDirty(Control* c, std::vector<Control*>& out) {
  if (c->dirty()) {
    out.push_back(c);
    return;
  }
  if (c->isContainer())
    for (Control* ch : static_cast<Container*>(c)->children()) collectDirty(ch, out);
}

static void clearDirtyTree(Control* c) {
  c->clearDirty();
  if (c->isContainer())
    for (Control* ch : static_cast<Container*>(c)->children()) clearDirtyTree(ch);
}

// With commit, forms no longer showing are deleted, new forms appended and dirty flags cleared;
// without it, only dirty controls of forms the browser already holds are rendered.
std::string Session::renderChanges(bool commit) {
  std::string out;
  std::vector<Form*> showing;
  for (auto& f : forms_)
    if (f->showing() && !f->freed()) showing.push_back(f.get());
  // Ascending z-order appends new forms in their stacking order.
  std::sort(showing.begin(), showing.end(), [](Form* a, Form* b) { return a->zOrder() < b->zOrder(); });

  if (commit) {
    // Forms the browser holds that are gone or hidden.
    std::vector<Form*> keep;
    for (Form* f : inBrowser_) {
      if (std::find(showing.begin(), showing.end(), f) != showing.end()) {
        keep.push_back(f);
      } else {
        // An empty out-of-band element with this id and swap "delete" removes the form from the
        // page.
        out += "<div id=\"" + f->id() + "\" hx-swap-oob=\"delete\"></div>";
      }
    }
    inBrowser_ = keep;
  }
  for (Form* f : showing) {
    bool inBrowser = std::find(inBrowser_.begin(), inBrowser_.end(), f) != inBrowser_.end();
    if (!inBrowser) {
      if (!commit) continue;   // a form opening mid-event appears with the event's answer
      Html h;
      f->render(h);
      // New forms go to the end of the #zforms container.
      out += "<div hx-swap-oob=\"beforeend:#zforms\">" + h.str() + "</div>";
      inBrowser_.push_back(f);
      clearDirtyTree(f);
      ClientAction a{ClientAction::Kind::AfterShow};
      a.name = f->id();
      actions_.push_back(std::move(a));
      continue;
    }
    std::vector<Control*> dirty;
    collectDirty(f, dirty);
    for (Control* c : dirty) {
      Control* target = c;
      Html h;
      target->render(h);
      out += withOob(h.str());
      if (commit) clearDirtyTree(target);
    }
  }
  return out;
}

// Actions go in the data-a attribute of a hidden #zact element; data-seq grows with each list so
// every answer carries a distinct element.
std::string Session::renderActions() {
  if (actions_.empty()) return {};
  nlohmann::json list = nlohmann::json::array();
  for (auto& a : actions_) {
    nlohmann::json j;
    switch (a.kind) {
      case ClientAction::Kind::Message: j = {{"t", "message"}, {"text", a.text}, {"id", a.id}}; break;
      case ClientAction::Kind::Confirm: j = {{"t", "confirm"}, {"text", a.text}, {"id", a.id}}; break;
      case ClientAction::Kind::Prompt:
        j = {{"t", "prompt"}, {"caption", a.caption}, {"text", a.text}, {"value", a.value}, {"id", a.id}};
        if (!a.name.empty()) j["buttons"] = a.name;
        break;
      case ClientAction::Kind::Script: j = {{"t", "script"}, {"js", a.text}}; break;
      case ClientAction::Kind::OpenWindow: j = {{"t", "script"}, {"js", a.text}}; break;
      case ClientAction::Kind::Download: j = {{"t", "download"}, {"url", a.url}, {"name", a.name}}; break;
      case ClientAction::Kind::Redirect: j = {{"t", "redirect"}, {"url", a.url}}; break;
      // If only cookie actions were queued, the list stays empty and nothing is rendered.
      case ClientAction::Kind::SetCookie: continue;   // sent as Set-Cookie headers
      case ClientAction::Kind::Mask: j = {{"t", "mask"}, {"text", a.text}}; break;
      case ClientAction::Kind::Unmask: j = {{"t", "unmask"}}; break;
      case ClientAction::Kind::AfterShow: j = {{"t", "aftershow"}, {"form", a.name}}; break;
    }
    list.push_back(std::move(j));
  }
  if (list.empty()) return {};
  Html h;
  h.open("div").attr("id", "zact").attr("hx-swap-oob", "true").attr("data-seq", ++actionSeq_)
      .attr("data-a", list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).flag("hidden").start().end("div");
  return h.str();
}

EventResult Session::renderPage() {
  CurrentSession cs(this);
  // Its fragments are discarded: it is called only so every showing form enters inBrowser_ and
  // queues its AfterShow action, and the forms are rendered again straight into the body below.
  renderChanges(true);
  // The first answer is the page itself: the forms go straight into it.
  std::string body;
  std::vector<Form*> showing = inBrowser_;
  for (Form* f : showing) {
    Html h;
    f->render(h);
    body += h.str();
    clearDirtyTree(f);
  }
  EventResult r;
  std::string acts = renderActions();
  // The page always holds the action element, so later answers have one to replace.
  if (acts.empty()) acts = "<div id=\"zact\" data-seq=\"0\" hidden></div>";
  r.html = "<div id=\"zforms\">" + body + "</div>" + acts;
  r.actions = std::move(actions_);
  actions_.clear();
  r.shownForms = std::move(shownNow_);
  shownNow_.clear();
  return r;
}

}  // namespace web
