// A browser session without a browser: drives forms as a user would and records what the
// browser would have been sent.
//
//   testsupport::TestSession ts;                       // registered session module and main form
//   auto& login = ts.form<TUniFormLogin>();
//   ts.type(login.UniEUserName, "ann@example.com");
//   ts.click(login.btnLogin);
//   EXPECT_EQ(ts.lastMessage(), "Login failed, please retry");
//
// Every user action is one event of the session, run exactly as a posted browser event is: the
// session is current, handler errors become messages, closed forms are freed, and after-show
// handlers of newly shown forms run as the browser would trigger them. A control the user could
// not reach (disabled, hidden, on a form not shown, read-only) makes the action throw.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/web/application.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

namespace testsupport {

struct TestSessionOptions {
  http::Params startParams;                     // the start URL's query parameters
  std::map<std::string, std::string> cookies;   // cookies the browser already holds
  std::string baseUrl = "http://localhost:8070/";
  web::MainModuleFactory mainModule;            // empty: the registered one
  web::MainFormGetter mainForm;                 // empty: the registered one
  bool useRegistered = true;                    // false: empty ones stay empty
};

// The user cannot do what was asked (control disabled, hidden, ...), or no dialog is open.
class UserActionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TestSession {
 public:
  explicit TestSession(TestSessionOptions opt = {});
  ~TestSession();   // ends the session: before-destroy and destroy handlers run
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  // A session with the given module and main form classes.
  template <class Module, class MainForm>
  static TestSessionOptions with(http::Params startParams = {}) {
    TestSessionOptions o;
    o.startParams = std::move(startParams);
    o.mainModule = [](web::Session& s) { return std::make_unique<Module>(s); };
    o.mainForm = [](web::Session& s) -> web::Form& { return s.form<MainForm>(); };
    return o;
  }

  web::Session& session() { return *session_; }

  // The session's instance of a form, created as its getter would.
  template <class T>
  T& form() {
    T* out = nullptr;
    run([&] { out = &session_->form<T>(); });
    return *out;
  }
  template <class T>
  T& mainModule() {
    return session_->mainModuleAs<T>();
  }
  // Runs code as an event of the session (calling a handler or a getter directly).
  void run(const std::function<void()>& fn);

  // ---- what a user does; each is one event
  void type(web::Control& c, const std::string& text);   // edits, memos, DropDown combos, pickers (ISO)
  void check(web::CheckBox& c, bool on = true);
  void choose(web::ComboBox& c, const std::string& item);
  void choose(web::ComboBox& c, int index);
  void choose(web::RadioGroup& c, int index);
  void choose(web::ListBox& c, const std::vector<int>& indexes);
  void choose(web::CheckComboBox& c, const std::vector<std::string>& items);
  void click(web::Control& c);              // buttons, menu items, labels, panels...
  void dblClick(web::Control& c);
  void rightClick(web::Control& c, int x = 10, int y = 10);
  void enter(web::Control& c);              // focus arrives
  void exit(web::Control& c);               // focus leaves
  void selectTab(web::TabSheet& page);
  void closeForm(web::Form& f);             // the window's close button
  void pressKey(int key, web::ShiftState shift = {});   // to the top-most shown form
  // A key pressed while the control has the focus; only keys the control takes reach the server.
  void pressKey(web::Control& c, int key, web::ShiftState shift = {});
  void resizeScreen(int width, int height);
  void tick(web::Timer& t);
  void upload(web::Upload& u, const std::string& fileName, const std::string& bytes,
              const std::string& contentType = "application/octet-stream");
  void ajax(web::Control& c, const std::string& name, const std::map<std::string, std::string>& params = {});
  void selectCell(web::StringGrid& g, int col, int row);
  // Data grids: rows by record number (1-based, across pages), columns by index.
  void cellClick(web::DBGrid& g, int recNo, int col = 0);
  void dblClick(web::DBGrid& g, int recNo, int col = 0);
  void titleClick(web::DBGrid& g, int col, bool shift = false);
  void dragColumnEdge(web::DBGrid& g, int col, int width);   // the width the browser reports
  void dragColumn(web::DBGrid& g, int col, int ontoCol);      // a title dropped on another
  void clickButton(web::DBGrid& g, int recNo, int col);   // a button column's button on that row
  void rightClick(web::DBGrid& g, int recNo, int col, int x, int y);
  void tickRow(web::DBGrid& g, int recNo, bool on = true);
  void tickAll(web::DBGrid& g, bool on = true);
  void goToPage(web::DBGrid& g, int page);   // 0-based
  void editCell(web::DBGrid& g, int recNo, int col, const std::string& value);   // check boxes: "1" / "0"
  void choose(web::DBLookupComboBox& c, const std::string& key);
  void click(web::DBNavigator& n, web::NavButton b);
  // Any event by hand: `fields` as the browser would post them ("_c", "_e", values).
  void post(http::Params fields, const std::vector<http::UploadedFile>& files = {});

  // ---- dialogs: the oldest one still open
  void answer(bool yes);                     // Yes / No of a confirmation
  void answerPrompt(const std::string& value);
  void cancelPrompt();
  // A button of a prompt (Yes, No, Cancel of a Yes/No/Cancel prompt; Ok, Cancel of another).
  void answerPrompt(web::ModalResult button, const std::string& value = {});
  void closeMessage();                       // OK of a message box whose caller waits for it
  bool dialogOpen() const;

  // ---- what the browser was sent (since the start or the last clear())
  const std::vector<web::ClientAction>& actions() const { return actions_; }
  std::vector<std::string> messages() const;
  std::string lastMessage() const;          // "" when none
  std::vector<std::string> confirmations() const;
  std::vector<std::string> scripts() const;  // run-script actions, including window openings
  std::vector<std::string> openedUrls() const;
  std::vector<web::Download> downloads() const { return downloads_; }
  std::vector<std::string> redirects() const;
  std::map<std::string, std::string> cookiesSet() const;
  std::vector<std::string> masks() const;
  const std::vector<std::string>& shownForms() const { return shown_; }    // form names, in order
  const std::vector<std::string>& closedForms() const { return closed_; }
  // Fragments pushed while handlers ran (synchronize), in order.
  const std::vector<std::string>& pushes() const { return pushes_; }
  const std::string& lastAnswerHtml() const { return lastHtml_; }
  void clear();

  // The HTML a control renders now.
  static std::string html(const web::Control& c);
  // The unescaped value of the first attribute of that name a control renders ("" when none).
  static std::string attribute(const web::Control& c, const std::string& name);

 private:
  void record(web::EventResult r);
  void eventOn(web::Control& c, const std::string& type, http::Params extra = {});
  void requireReachable(const web::Control& c, bool forInput) const;
  int openDialog(web::ClientAction::Kind kind) const;
  void answerDialog(web::ClientAction::Kind kind, http::Params fields);

  std::shared_ptr<web::Session> session_;
  std::vector<web::ClientAction> actions_;
  std::vector<web::Download> downloads_;
  std::vector<std::string> shown_, closed_, pushes_;
  std::vector<int> answered_;
  std::string lastHtml_;
  int depth_ = 0;
};

}  // namespace testsupport
