// A browser session: its session module, its forms, and what the browser is to be sent.
//
// Every event of a session runs under the session's lock, with the session made current for the
// thread, so UniMainModule() and the form getters answer for it (see formOf, mainModuleOf).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/http/http.h"
#include "platform/web/form.h"

namespace web {

class Session;

// The per-session module; the program derives its own and registers it (registerMainModule).
class MainModule {
 public:
  explicit MainModule(Session& s) : session_(s) {}
  virtual ~MainModule() = default;
  Session& session() const { return session_; }
  // Whether a user has logged in to this session; sessions that never did are ended sooner and
  // are limited in number.
  virtual bool loggedIn() const { return false; }

  // The browser page title of the session; empty: the server module's.
  std::string title;

  // Create runs once the object exists (it may throw: the session then does not start);
  // before-destroy runs when the session ends, with the session still current. Idle runs after
  // the start and after each event, when the session waits for its browser: what it holds only
  // to be quick within an event (a database page cache) can go then.
  Handler<void()> onCreate, onBeforeDestroy, onIdle;

 private:
  Session& session_;
};

// What a handler asked the browser to do, in order.
struct ClientAction {
  enum class Kind {
    Message,     // text; id > 0 when a callback waits for OK
    Confirm,     // text, id: Yes / No
    Prompt,      // caption, text, value (default), id; name "yesnocancel" for those buttons
    Script,      // text: JavaScript
    OpenWindow,  // url, text: the script that opens it
    Download,    // name (file name), url
    Redirect,    // url
    SetCookie,   // name, value, path, days
    Mask,        // text
    Unmask,
    AfterShow,   // name: form id; the browser answers with the after-show event
  };
  explicit ClientAction(Kind k) : kind(k) {}
  Kind kind;
  std::string text, caption, value, url, name, path;
  int id = 0;
  int days = 0;
  bool httpOnly = false;
};

struct Download {
  std::string fileName, contentType, bytes;
};

struct Cookie {
  std::string path = "/";
  int days = 0;   // 0: until the browser closes; below 0: removed now
  bool httpOnly = false;   // hidden from page scripts (the server still reads it)
};

// How a session starts (the runtime fills it from GET /, a test session from its options).
struct SessionSetup {
  http::Params startParams;                    // the start URL's query parameters
  std::map<std::string, std::string> cookies;  // the browser's cookies
  std::string baseUrl;                         // "http://host:port/"
  std::string title;                           // page title
  std::function<std::unique_ptr<MainModule>(Session&)> mainModule;   // empty: a plain MainModule
  std::function<Form&(Session&)> mainForm;                            // the form shown first
};

// The browser's answer to one event, rendered.
struct EventResult {
  std::string html;                    // out-of-band fragments and the action list for htmx
  std::vector<ClientAction> actions;
  std::vector<std::string> shownForms, closedForms;   // form names, in order
};

// Raised when an event names a session that has ended.
class SessionEnded : public std::runtime_error {
 public:
  SessionEnded() : std::runtime_error("session ended") {}
};

class Session {
 public:
  Session(std::string token, std::string browserKey, SessionSetup setup);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The session whose event runs on this thread; nullptr outside events.
  static Session* current();

  const std::string& token() const { return token_; }            // per page, sent with every event
  const std::string& browserKey() const { return browserKey_; }  // the HttpOnly cookie's value
  // The tenant company the session is logged in to (0: none). Read from other threads (HTTP
  // requests outside sessions ask which tenants a browser is logged in to).
  int tenant() const { return tenant_.load(); }
  void setTenant(int companyId) { tenant_.store(companyId); }

  // ---- start-up and lifetime
  // Creates the session module (its create handler) and shows the main form. Throws what the
  // create handler throws.
  void start();
  // Ends the session: frees every form (destroy handlers), runs before-destroy, frees the module.
  void end();
  bool ended() const { return ended_; }
  std::chrono::steady_clock::time_point lastAccess() const;
  void touch();
  // Posts the edits left in the buffers of every open form's data-aware controls (before the
  // session's connection changes hands, as Change Login does). Failures are shown as messages
  // and their edits stay; returns whether everything was posted.
  bool postPendingEdits();
  // Asks the runtime to end this session after the running event.
  void terminate() { terminateRequested_ = true; }
  bool terminateRequested() const { return terminateRequested_; }

  // ---- the module and the forms
  MainModule& mainModule();
  template <class T>
  T& mainModuleAs() {
    auto* m = dynamic_cast<T*>(&mainModule());
    if (!m) throw std::logic_error("the session module is of another class");
    return *m;
  }
  // The session's instance of T, created (and its create handler run) when there is none.
  template <class T>
  T& form() {
    if (Form* f = findForm(typeid(T))) return static_cast<T&>(*f);
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    addForm(typeid(T), std::move(owned));
    return ref;
  }
  // A new instance of T on every call, for dialogs a session holds several of; it is freed when
  // closed and never returned by form<T>().
  template <class T>
  T& newForm() {
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    addForm(std::nullopt, std::move(owned));
    return ref;
  }
  template <class T>
  T* existingForm() {
    return static_cast<T*>(findForm(typeid(T)));
  }
  std::vector<Form*> forms() const;          // open (not freed) forms, in creation order
  Form* mainForm() const { return mainForm_; }

  // ---- start parameters and cookies
  const http::Params& startParams() const { return setup_.startParams; }
  std::string urlParam(std::string_view name) const;
  const std::string& baseUrl() const { return setup_.baseUrl; }
  std::string cookie(std::string_view name) const;
  void setCookie(std::string name, std::string value, Cookie opt = {});
  const std::string& title() const { return module_ && !module_->title.empty() ? module_->title : setup_.title; }
  // Whether the session module reports a logged-in user, as of the last event (any thread).
  bool loggedIn() const { return loggedIn_; }

  // ---- dialogs and browser actions (queued; the browser gets them with the event's answer)
  void showMessage(std::string text, std::function<void()> onClosed = {});
  void confirm(std::string text, std::function<void(bool yes)> onAnswer);
  void prompt(std::string caption, std::string text, std::string defaultValue,
              std::function<void(bool ok, const std::string& value)> onAnswer);
  // A prompt with the buttons Yes, No and Cancel: the callback learns the button pressed
  // (ModalResult::Yes, No or Cancel) and the text in the box.
  void promptYesNoCancel(std::string caption, std::string text, std::string defaultValue,
                         std::function<void(ModalResult button, const std::string& value)> onAnswer);
  void showMask(std::string text);
  void hideMask();
  void runScript(std::string js);
  void openWindow(const std::string& url);   // a new browser window on the URL (web schemes only)
  void download(std::string fileName, std::string bytes, std::string contentType = {});
  void redirect(std::string url);
  // Sends the controls changed so far to the browser now, over the session's event stream,
  // while the handler goes on (progress of long work).
  void synchronize();

  // ---- for the runtime and the test session
  // Runs one browser event: copies posted values into the controls, calls the handler, and
  // renders the answer. The caller holds eventLock(). An event numbered (`_seq`, counted per
  // page) whose number has run already is a resend: it runs nothing and gets the answer of the
  // last event again when it was that one, an empty answer otherwise.
  EventResult handleEvent(const http::Params& fields, const std::vector<http::UploadedFile>& files = {},
                          const std::map<std::string, std::string>& cookies = {});
  // Runs code as an event of this session (session current, errors shown as messages, closed
  // forms freed, the answer rendered). The caller holds eventLock().
  EventResult run(const std::function<void()>& fn);
  // The forms shown so far and the actions queued since start(), for the page of GET /.
  EventResult renderPage();
  std::mutex& eventLock() { return eventMu_; }
  Control* controlById(const std::string& id) const;
  // Event stream: waits up to `timeout` for pushed fragments.
  std::vector<std::string> waitPushes(std::chrono::milliseconds timeout);
  std::vector<std::string> takePushes();   // without waiting (tests)
  std::optional<Download> takeDownload(const std::string& id);
  std::vector<int> monitoredKeys{118};    // keys the browser sends to the server (F7)
  int pendingDialogs() const { return static_cast<int>(confirms_.size() + prompts_.size() + messageCallbacks_.size()); }
  // What the running event has queued so far.
  const std::vector<ClientAction>& queuedActions() const { return actions_; }

  // Used by controls and forms.
  std::string nextId(char prefix);
  void registerControl(Control* c);
  void unregisterControl(Control* c);
  int nextOrder() { return ++order_; }
  void formShown(Form& f);
  void formHidden(Form& f);
  void formFreed(Form& f);

 private:
  Form* findForm(std::type_index t) const;
  void addForm(std::optional<std::type_index> t, std::unique_ptr<Form> f);
  void freeClosedForms();
  std::vector<Control*>::const_iterator controlSlot(long number) const;
  void idle();
  std::string renderChanges(bool commit);
  std::string renderActions();
  void runEvent(const std::string& target, const Event& ev);
  void answerDialog(const Event& ev);

  std::string token_, browserKey_;
  std::atomic<int> tenant_{0};
  SessionSetup setup_;
  std::unique_ptr<MainModule> module_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::unordered_map<std::type_index, Form*> byType_;
  std::vector<std::unique_ptr<Form>> graveyard_;
  std::vector<Control*> controls_;   // sorted by the numbers of their ids
  Form* mainForm_ = nullptr;
  std::mutex eventMu_;
  mutable std::mutex accessMu_;
  std::chrono::steady_clock::time_point lastAccess_;
  bool ended_ = false, started_ = false, terminateRequested_ = false;
  int idCounter_ = 0, order_ = 0, dialogCounter_ = 0;

  std::map<std::string, std::string> cookies_;
  std::vector<ClientAction> actions_;
  std::vector<std::string> shownNow_, closedNow_;
  std::vector<Form*> inBrowser_;   // forms whose HTML the browser holds
  std::map<int, std::function<void(bool)>> confirms_;
  // By the answer the browser sends ("ok", "cancel", "yes", "no") and the text in the box.
  std::map<int, std::function<void(const std::string&, const std::string&)>> prompts_;
  std::map<int, std::function<void()>> messageCallbacks_;
  std::map<std::string, Download> downloads_;
  std::deque<std::string> downloadOrder_;

  std::deque<long> recentSeqs_;   // numbers of the events run lately, oldest first
  long lastSeq_ = 0, maxSeq_ = 0;
  EventResult lastAnswer_;
  std::atomic<bool> loggedIn_{false};

  std::mutex pushMu_;
  std::condition_variable pushCv_;
  std::deque<std::string> pushes_;
  int actionSeq_ = 0;
};

// Makes a session current for this thread for the guard's lifetime.
class CurrentSession {
 public:
  explicit CurrentSession(Session* s);
  ~CurrentSession();

 private:
  Session* prev_;
};

// The running session; throws std::logic_error outside a session's event.
Session& currentSession();

// For getters: `TUniFormLogin& UniFormLogin() { return web::formOf<TUniFormLogin>(); }`
template <class T>
T& formOf() {
  return currentSession().form<T>();
}
template <class T>
T& mainModuleOf() {
  return currentSession().mainModuleAs<T>();
}

// Dialogs and actions on the running session, for code that is not a form's member.
void showMessage(std::string text);
void messageDlg(std::string text, std::function<void(bool yes)> onAnswer);

}  // namespace web
