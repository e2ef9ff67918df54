/*
 * Drives a web session in-process as a browser would. Each user action first checks through
 * requireReachable that the control could be reached on screen. It then posts the fields the page
 * would send (_c for the control id, _e for the event type, plus extras) to handleEvent under the
 * session's event lock. Every answer passes through record, which keeps the latest HTML and
 * accumulates client actions, downloads, pushes and shown or closed forms until clear(). Dialogs
 * are answered by the id of their still-unanswered action.
 */
#include "tests/support/test_session.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/web/floating_panel.h"
#include "platform/web/session_manager.h"

namespace testsupport {

using Kind = web::ClientAction::Kind;

TestSession::TestSession(TestSessionOptions opt) {
  web::SessionSetup setup;
  setup.startParams = std::move(opt.startParams);
  setup.cookies = std::move(opt.cookies);
  setup.baseUrl = opt.baseUrl;
  setup.title = "ZORV Lite";
  setup.mainModule = opt.mainModule;
  setup.mainForm = opt.mainForm;
  // A module or form given in the options wins; the registered ones only fill whatever was left
  // null.
  if (opt.useRegistered) {
    if (!setup.mainModule) setup.mainModule = web::registeredMainModule();
    if (!setup.mainForm) setup.mainForm = web::registeredMainForm();
  }
  session_ = std::make_shared<web::Session>(web::randomToken(16), web::randomToken(16), std::move(setup));
  web::EventResult page;
  {
    // Start-up and the first render happen under the event lock, so no other event can run while
    // the session is half started.
    std::lock_guard lock(session_->eventLock());
    session_->start();
    page = session_->renderPage();
  }
  // Outside the lock: a start-up form's after-show arrives as an event of its own.
  record(std::move(page));
}

TestSession::~TestSession() {
  // end() takes the same lock as every event, so it cannot interleave with one that is being
  // handled.
  std::lock_guard lock(session_->eventLock());
  session_->end();
}

void TestSession::record(web::EventResult r) {
  lastHtml_.swap(r.html);   // the previous answer is freed with `r`, however long it was
  for (auto& p : session_->takePushes()) pushes_.push_back(std::move(p));
  std::vector<std::string> afterShow;
  for (auto& a : r.actions) {
    if (a.kind == Kind::Download) {
      // The download key follows "&d=" in the URL: "...&d=abc" asks takeDownload for "abc". A URL
      // without that marker, or a key that yields nothing, adds no download.
      auto pos = a.url.find("&d=");
      if (pos != std::string::npos)
        if (auto d = session_->takeDownload(a.url.substr(pos + 3))) downloads_.push_back(std::move(*d));
    }
    // After-show events are only collected here and posted once this answer is fully recorded, so
    // the actions of the nested answer come after this one's.
    if (a.kind == Kind::AfterShow) afterShow.push_back(a.name);
    actions_.push_back(a);
  }
  shown_.insert(shown_.end(), r.shownForms.begin(), r.shownForms.end());
  closed_.insert(closed_.end(), r.closedForms.begin(), r.closedForms.end());
  // As the browser does once it has put a new form on the page.
  for (auto& formId : afterShow) {
    auto* f = dynamic_cast<web::Form*>(session_->controlById(formId));
    // Only forms still showing with an onAfterShow handler get the event. Because post records
    // again, after-shows chained from it are handled recursively within one call.
    if (f && f->showing() && f->onAfterShow) post({{"_c", formId}, {"_e", "aftershow"}});
  }
}

void TestSession::run(const std::function<void()>& fn) {
  web::EventResult r;
  {
    std::lock_guard lock(session_->eventLock());
    // fn runs under the event lock as if inside an event handler, and its result is recorded like
    // any posted event.
    r = session_->run(fn);
  }
  record(std::move(r));
}

void TestSession::post(http::Params fields, const std::vector<http::UploadedFile>& files) {
  web::EventResult r;
  {
    std::lock_guard lock(session_->eventLock());
    r = session_->handleEvent(fields, files, {});
  }
  record(std::move(r));
}

static bool formShowing(const web::Control& c) {
  const web::Control* root = &c;
  while (root->parent()) root = root->parent();
  // Relies on the topmost ancestor of every control being a Form; for a Form itself the loop stops
  // at once.
  return static_cast<const web::Form*>(root)->showing();
}

void TestSession::requireReachable(const web::Control& c, bool forInput) const {
  for (const web::Control* p = &c; p; p = p->parent()) {
    if (!p->visible()) throw UserActionError(c.name() + " is not visible");
    if (!p->enabled() && p->parent()) throw UserActionError(c.name() + " is disabled");
  }
  if (!c.enabled()) throw UserActionError(c.name() + " is disabled");
  if (!formShowing(c)) throw UserActionError(c.name() + " is on a form that is not shown");
  // A modal floating panel that shows masks the rest of its form.
  for (const web::Control* other : c.form().allControls()) {
    auto* panel = dynamic_cast<const web::FloatingPanel*>(other);
    if (!panel || !panel->modal()) continue;
    // A panel masks only when it and all its ancestors are visible and it is not the control or
    // one of its ancestors. For example, a button inside a shown modal panel passes, while a
    // button beside the panel throws "... is masked by ...".
    bool shown = true, inside = false;
    for (const web::Control* p = panel; p; p = p->parent()) shown = shown && p->visible();
    for (const web::Control* p = &c; p; p = p->parent()) inside = inside || p == panel;
    if (shown && !inside) throw UserActionError(c.name() + " is masked by " + panel->name());
  }
  if (forInput)
    if (auto* in = dynamic_cast<const web::InputControl*>(&c); in && in->readOnly())
      throw UserActionError(c.name() + " is read-only");
}

void TestSession::eventOn(web::Control& c, const std::string& type, http::Params extra) {
  extra.emplace("_c", c.id());
  extra.emplace("_e", type);
  post(std::move(extra));
}

// Posts the value as the browser would, with a change event when the control listens for one.
static void postValue(TestSession& ts, web::InputControl& c, std::vector<std::string> values) {
  http::Params fields;
  // Each value is added under the control's id, once per value, the way repeated form fields
  // arrive.
  for (auto& v : values) fields.emplace(c.id(), v);
  fields.emplace("_c", c.id());
  // Without a change listener the value is still posted, with an empty event name, so the
  // control's value is updated without firing a handler.
  fields.emplace("_e", c.listensFor("change") ? "change" : "");
  ts.post(std::move(fields));
}

void TestSession::type(web::Control& c, const std::string& text) {
  requireReachable(c, true);
  auto* in = dynamic_cast<web::InputControl*>(&c);
  // CheckBox and Upload are input controls that cannot take typed text; check() and upload()
  // handle them.
  if (!in || dynamic_cast<web::CheckBox*>(&c) || dynamic_cast<web::Upload*>(&c))
    throw UserActionError(c.name() + " takes no typed text");
  // A drop-down list accepts only its items, so typing is routed to choose, which throws for text
  // that is not listed.
  if (auto* combo = dynamic_cast<web::ComboBox*>(&c); combo && combo->style == web::ComboStyle::DropDownList)
    return choose(*combo, text);
  postValue(*this, *in, {text});
}

void TestSession::check(web::CheckBox& c, bool on) {
  requireReachable(c, true);
  // An unchecked box posts only "0"; a checked box posts "0" followed by "1".
  postValue(*this, c, on ? std::vector<std::string>{"0", "1"} : std::vector<std::string>{"0"});
}

void TestSession::choose(web::ComboBox& c, const std::string& item) {
  auto& items = c.items();
  auto it = std::find(items.begin(), items.end(), item);
  // Text that is not an item is accepted only by a DropDown combo, which posts it as typed; a
  // listed item goes through the index overload.
  if (it == items.end()) {
    if (c.style == web::ComboStyle::DropDown) {
      requireReachable(c, true);
      return postValue(*this, c, {item});
    }
    throw UserActionError(c.name() + " has no item \"" + item + "\"");
  }
  choose(c, static_cast<int>(it - items.begin()));
}

void TestSession::choose(web::ComboBox& c, int index) {
  requireReachable(c, true);
  if (index < 0 || index >= static_cast<int>(c.items().size())) throw UserActionError(c.name() + ": no such item");
  // A drop-down list posts the index and other combo styles post the item text. With items
  // {"A","B"} and index 1, that is "1" or "B".
  postValue(*this, c, {c.style == web::ComboStyle::DropDownList ? std::to_string(index) : c.items()[static_cast<size_t>(index)]});
}

void TestSession::choose(web::RadioGroup& c, int index) {
  requireReachable(c, true);
  if (index < 0 || index >= static_cast<int>(c.items.size())) throw UserActionError(c.name() + ": no such item");
  postValue(*this, c, {std::to_string(index)});
}

void TestSession::choose(web::ListBox& c, const std::vector<int>& indexes) {
  requireReachable(c, true);
  std::vector<std::string> v;
  // A multi-select box leads with an empty value, so even an empty index list still posts a field
  // for the control.
  if (c.multiSelect) v.push_back("");
  for (int i : indexes) v.push_back(std::to_string(i));
  postValue(*this, c, v);
}

void TestSession::choose(web::CheckComboBox& c, const std::vector<std::string>& items) {
  requireReachable(c, true);
  // The list always starts with "", followed by one index per item in the order given. With items
  // {"x","y","z"}, choosing {"z","x"} posts "", "2", "0".
  std::vector<std::string> v{""};
  for (auto& item : items) {
    auto it = std::find(c.items().begin(), c.items().end(), item);
    if (it == c.items().end()) throw UserActionError(c.name() + " has no item \"" + item + "\"");
    v.push_back(std::to_string(it - c.items().begin()));
  }
  postValue(*this, c, v);
}

void TestSession::click(web::Control& c) {
  requireReachable(c, false);
  // A click on a tab sheet becomes a tab selection event on its page control.
  if (auto* page = dynamic_cast<web::TabSheet*>(&c)) return selectTab(*page);
  eventOn(c, "click");
}

void TestSession::dblClick(web::Control& c) {
  requireReachable(c, false);
  eventOn(c, "dblclick");
}

void TestSession::rightClick(web::Control& c, int x, int y) {
  requireReachable(c, false);
  eventOn(c, "mousedown", {{"_button", "2"}, {"_x", std::to_string(x)}, {"_y", std::to_string(y)}});
}

void TestSession::enter(web::Control& c) {
  requireReachable(c, false);
  eventOn(c, "enter");
}

void TestSession::exit(web::Control& c) {
  requireReachable(c, false);
  eventOn(c, "exit");
}

void TestSession::selectTab(web::TabSheet& page) {
  auto& pc = page.pageControl();
  requireReachable(pc, false);
  // Beyond the page control being reachable, the sheet itself must be enabled, visible and have
  // its tab shown.
  if (!page.enabled() || !page.tabVisible() || !page.visible()) throw UserActionError(page.name() + " cannot be chosen");
  eventOn(pc, "tab", {{"_tab", page.id()}});
}

void TestSession::closeForm(web::Form& f) {
  if (!f.showing()) throw UserActionError(f.name() + " is not shown");
  eventOn(f, "close");
}

void TestSession::pressKey(int key, web::ShiftState shift) {
  web::Form* top = nullptr;
  for (web::Form* f : session_->forms())
    if (f->showing() && (!top || f->zOrder() > top->zOrder())) top = f;
  if (!top) throw UserActionError("no form is shown");
  auto& keys = session_->monitoredKeys;
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) return;   // the browser keeps it
  if (!top->onKeyDown) return;
  eventOn(*top, "keydown", {{"_key", std::to_string(key)}, {"_ctrl", shift.ctrl ? "1" : "0"},
                            {"_shift", shift.shift ? "1" : "0"}, {"_alt", shift.alt ? "1" : "0"}});
}

void TestSession::pressKey(web::Control& c, int key, web::ShiftState shift) {
  requireReachable(c, false);
  const auto& keys = c.keys();
  // Key events for a control are posted only when it listens for "key" and lists that key;
  // otherwise the call quietly does nothing.
  if (!c.listensFor("key") || std::find(keys.begin(), keys.end(), key) == keys.end()) return;   // the browser keeps it
  eventOn(c, "key", {{"_key", std::to_string(key)}, {"_ctrl", shift.ctrl ? "1" : "0"},
                     {"_shift", shift.shift ? "1" : "0"}, {"_alt", shift.alt ? "1" : "0"}});
}

void TestSession::resizeScreen(int width, int height) {
  // A resize targets the pseudo-control "page", so no reachability check applies.
  post({{"_c", "page"}, {"_e", "resize"}, {"_w", std::to_string(width)}, {"_h", std::to_string(height)}});
}

void TestSession::tick(web::Timer& t) {
  // A timer needs no visibility, only to be enabled and on a form that is showing.
  if (!t.enabled()) throw UserActionError(t.name() + " is not enabled");
  if (!formShowing(t)) throw UserActionError(t.name() + " is on a form that is not shown");
  eventOn(t, "timer");
}

void TestSession::upload(web::Upload& u, const std::string& fileName, const std::string& bytes,
                         const std::string& contentType) {
  requireReachable(u, false);
  // The file goes under the control's id as its field name, alongside an upload event on the same
  // control.
  post({{"_c", u.id()}, {"_e", "upload"}}, {http::UploadedFile{u.id(), fileName, contentType, bytes}});
}

void TestSession::ajax(web::Control& c, const std::string& name, const std::map<std::string, std::string>& params) {
  // The params become a JSON object string: {"a":"1"} is sent as _args {"a":"1"}. No reachability
  // check is made.
  nlohmann::json args = params;
  eventOn(c, "ajax", {{"_name", name}, {"_args", args.dump()}});
}

void TestSession::selectCell(web::StringGrid& g, int col, int row) {
  requireReachable(g, false);
  eventOn(g, "cell", {{"_col", std::to_string(col)}, {"_row", std::to_string(row)}});
}

// ---------------------------------------------------------------- grids
static void requireRow(const web::DBGrid& g, int recNo, bool onPage) {
  data::Dataset* ds = g.dataset();
  // recNo is 1-based. With pageSize > 0, the row's zero-based page is (recNo-1)/pageSize: pageSize
  // 20 puts recNo 21 on page 1, so page() must be 1.
  if (!ds || !ds->active() || recNo < 1 || recNo > ds->recordCount())
    throw UserActionError(g.name() + " has no row " + std::to_string(recNo));
  if (onPage && g.pageSize > 0 && (recNo - 1) / g.pageSize != g.page())
    throw UserActionError(g.name() + ": row " + std::to_string(recNo) + " is not on the page shown");
}

void TestSession::cellClick(web::DBGrid& g, int recNo, int col) {
  requireReachable(g, false);
  requireRow(g, recNo, true);
  eventOn(g, "cell", {{"_row", std::to_string(recNo)}, {"_col", std::to_string(col)}});
}

void TestSession::dblClick(web::DBGrid& g, int recNo, int col) {
  requireReachable(g, false);
  requireRow(g, recNo, true);
  eventOn(g, "dblcell", {{"_row", std::to_string(recNo)}, {"_col", std::to_string(col)}});
}

void TestSession::clickButton(web::DBGrid& g, int recNo, int col) {
  requireReachable(g, false);
  requireRow(g, recNo, true);
  if (!g.buttonShown(recNo, col)) throw UserActionError(g.name() + ": row " + std::to_string(recNo) + " shows no button in column " + std::to_string(col));
  eventOn(g, "gridbtn", {{"_row", std::to_string(recNo)}, {"_col", std::to_string(col)}});
}

void TestSession::titleClick(web::DBGrid& g, int col, bool shift) {
  requireReachable(g, false);
  eventOn(g, "title", {{"_col", std::to_string(col)}, {"_shift", shift ? "1" : "0"}});
}

void TestSession::dragColumnEdge(web::DBGrid& g, int col, int width) {
  requireReachable(g, false);
  if (!g.resizableColumns) throw UserActionError("the grid's columns cannot be resized");
  eventOn(g, "colwidth", {{"_col", std::to_string(col)}, {"_w", std::to_string(width)}});
}

void TestSession::dragColumn(web::DBGrid& g, int col, int ontoCol) {
  requireReachable(g, false);
  if (!g.movableColumns) throw UserActionError("the grid's columns cannot be moved");
  eventOn(g, "colmove", {{"_col", std::to_string(col)}, {"_to", std::to_string(ontoCol)}});
}

void TestSession::rightClick(web::DBGrid& g, int recNo, int col, int x, int y) {
  requireReachable(g, false);
  requireRow(g, recNo, true);
  eventOn(g, "ctx", {{"_row", std::to_string(recNo)}, {"_col", std::to_string(col)}, {"_x", std::to_string(x)}, {"_y", std::to_string(y)}});
}

void TestSession::tickRow(web::DBGrid& g, int recNo, bool on) {
  requireReachable(g, false);
  if (!g.checkBoxSelect) throw UserActionError(g.name() + " has no tick column");
  requireRow(g, recNo, true);
  eventOn(g, "tick", {{"_row", std::to_string(recNo)}, {"_on", on ? "1" : "0"}});
}

void TestSession::tickAll(web::DBGrid& g, bool on) {
  requireReachable(g, false);
  if (!g.checkBoxSelect) throw UserActionError(g.name() + " has no tick column");
  eventOn(g, "tick", {{"_row", "all"}, {"_on", on ? "1" : "0"}});
}

void TestSession::goToPage(web::DBGrid& g, int page) {
  requireReachable(g, false);
  // Pages are zero-based, so the valid range is 0 to pageCount()-1.
  if (page < 0 || page >= g.pageCount()) throw UserActionError(g.name() + " has no page " + std::to_string(page));
  eventOn(g, "page", {{"_page", std::to_string(page)}});
}

void TestSession::editCell(web::DBGrid& g, int recNo, int col, const std::string& value) {
  requireReachable(g, false);
  requireRow(g, recNo, true);
  if (!g.editing) throw UserActionError(g.name() + " is not editable");
  eventOn(g, "setcell", {{"_row", std::to_string(recNo)}, {"_col", std::to_string(col)}, {"_value", value}});
}

void TestSession::choose(web::DBLookupComboBox& c, const std::string& key) {
  requireReachable(c, true);
  postValue(*this, c, {key});
}

void TestSession::click(web::DBNavigator& n, web::NavButton b) {
  requireReachable(n, false);
  eventOn(n, "nav", {{"_nav", std::to_string(static_cast<int>(b))}});
}

// ---------------------------------------------------------------- dialogs
int TestSession::openDialog(Kind kind) const {
  // Returns the id of the earliest recorded dialog of that kind with a positive id that has not
  // been answered yet; 0 means none, so dialogs without a positive id can never be answered.
  for (auto& a : actions_)
    if (a.kind == kind && a.id > 0 && std::find(answered_.begin(), answered_.end(), a.id) == answered_.end()) return a.id;
  return 0;
}

bool TestSession::dialogOpen() const {
  return openDialog(Kind::Confirm) || openDialog(Kind::Prompt) || openDialog(Kind::Message);
}

void TestSession::answerDialog(Kind kind, http::Params fields) {
  int id = openDialog(kind);
  if (!id) throw UserActionError("no such dialog is open");
  // The id is marked before posting, so a dialog raised while this answer is handled is the one
  // the next call finds.
  answered_.push_back(id);
  fields.emplace("_c", "dlg");
  fields.emplace("_e", "answer");
  fields.emplace("_dlg", std::to_string(id));
  post(std::move(fields));
}

void TestSession::answer(bool yes) { answerDialog(Kind::Confirm, {{"_answer", yes ? "yes" : "no"}}); }
void TestSession::answerPrompt(const std::string& value) { answerDialog(Kind::Prompt, {{"_answer", "ok"}, {"_value", value}}); }
void TestSession::cancelPrompt() { answerDialog(Kind::Prompt, {{"_answer", "cancel"}}); }
void TestSession::answerPrompt(web::ModalResult button, const std::string& value) {
  using R = web::ModalResult;
  // Yes, No and Ok map to their words, and every other result is sent as "cancel".
  const char* answer = button == R::Yes ? "yes" : button == R::No ? "no" : button == R::Ok ? "ok" : "cancel";
  answerDialog(Kind::Prompt, {{"_answer", answer}, {"_value", value}});
}
void TestSession::closeMessage() { answerDialog(Kind::Message, {{"_answer", "ok"}}); }

// ---------------------------------------------------------------- records
static std::vector<std::string> texts(const std::vector<web::ClientAction>& actions, Kind kind,
                                      std::string web::ClientAction::*field) {
  std::vector<std::string> out;
  for (auto& a : actions)
    if (a.kind == kind) out.push_back(a.*field);
  return out;
}

std::vector<std::string> TestSession::messages() const { return texts(actions_, Kind::Message, &web::ClientAction::text); }
std::string TestSession::lastMessage() const {
  auto m = messages();
  return m.empty() ? std::string() : m.back();
}
std::vector<std::string> TestSession::confirmations() const { return texts(actions_, Kind::Confirm, &web::ClientAction::text); }
std::vector<std::string> TestSession::openedUrls() const { return texts(actions_, Kind::OpenWindow, &web::ClientAction::url); }
std::vector<std::string> TestSession::redirects() const { return texts(actions_, Kind::Redirect, &web::ClientAction::url); }
std::vector<std::string> TestSession::masks() const { return texts(actions_, Kind::Mask, &web::ClientAction::text); }

std::vector<std::string> TestSession::scripts() const {
  std::vector<std::string> out;
  for (auto& a : actions_)
    if (a.kind == Kind::Script || a.kind == Kind::OpenWindow) out.push_back(a.text);
  return out;
}

std::map<std::string, std::string> TestSession::cookiesSet() const {
  std::map<std::string, std::string> out;
  for (auto& a : actions_)
    if (a.kind == Kind::SetCookie) out[a.name] = a.value;
  return out;
}

void TestSession::clear() {
  // Open dialogs stay answerable: only the answered ones are forgotten with the rest.
  std::vector<web::ClientAction> open;
  // answered_ itself is kept, so ids answered before the clear stay excluded from openDialog.
  for (auto& a : actions_)
    if ((a.kind == Kind::Confirm || a.kind == Kind::Prompt || a.kind == Kind::Message) && a.id > 0 &&
        std::find(answered_.begin(), answered_.end(), a.id) == answered_.end())
      open.push_back(a);
  actions_ = std::move(open);
  downloads_.clear();
  shown_.clear();
  closed_.clear();
  pushes_.clear();
}

std::string TestSession::html(const web::Control& c) {
  web::Html h;
  // Renders just this control into a fresh Html buffer, independent of lastHtml_.
  c.render(h);
  return h.str();
}

std::string TestSession::attribute(const web::Control& c, const std::string& name) {
  const std::string page = html(c);
  // The first ` name="` in the control's markup wins, and it may belong to a nested element. The
  // value is decoded for &quot;, &lt;, &gt; and &#39;; any other entity becomes "&", so
  // a&lt;b&amp;c reads as a<b&c.
  const std::string lead = " " + name + "=\"";
  size_t p = page.find(lead);
  if (p == std::string::npos) return {};
  p += lead.size();
  const std::string attr = page.substr(p, page.find('"', p) - p);
  std::string text;
  for (size_t i = 0; i < attr.size(); ++i) {
    if (attr[i] != '&') {
      text += attr[i];
      continue;
    }
    size_t semi = attr.find(';', i);
    std::string ent = attr.substr(i, semi - i + 1);
    text += ent == "&quot;" ? "\"" : ent == "&lt;" ? "<" : ent == "&gt;" ? ">" : ent == "&#39;" ? "'" : "&";
    i = semi;
  }
  return text;
}

}  // namespace testsupport
