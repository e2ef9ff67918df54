// Small forms and a session module for the framework's own tests.
#pragma once

#include <string>
#include <vector>

#include "platform/web/controls.h"
#include "platform/web/session.h"

namespace webtest {

// Counts what happened to the session, for tests that look after a session has gone.
struct Journal {
  // Entries are kept in the order they were added.
  std::vector<std::string> lines;
  void add(std::string s) { lines.push_back(std::move(s)); }
};
Journal& journal();

class TTestModule : public web::MainModule {
 public:
  explicit TTestModule(web::Session& s);
  // Logged-in status comes only from the start URL, through signedIn.
  bool loggedIn() const override { return signedIn; }
  std::string guid;   // the start URL's "guid"
  bool signedIn = false;   // the start URL's "login=1"
  // Incremented by the main form's btnGo click handler.
  int events = 0;
  int idles = 0;      // times the session went idle (after its start and each event)
};

class TTestMain : public web::Form {
 public:
  explicit TTestMain(web::Session& s);

  // Controls passed a parent as their first argument (the panel, page control or menu) are placed
  // under that control.
  web::Panel& UniPanelTop = make<web::Panel>("UniPanelTop");
  web::Edit& UniEName = make<web::Edit>(UniPanelTop, "UniEName");
  web::Edit& UniESearch = make<web::Edit>(UniPanelTop, "UniESearch");
  web::Memo& UniMemo1 = make<web::Memo>("UniMemo1");
  // The two boxes start opposite, matching the handlers that keep them opposite.
  web::CheckBox& UniCBProduction = make<web::CheckBox>("UniCBProduction", "Production", true);
  web::CheckBox& UniCBSandbox = make<web::CheckBox>("UniCBSandbox", "Sandbox", false);
  web::ComboBox& UniCBFilterBy = make<web::ComboBox>("UniCBFilterBy", std::vector<std::string>{"All", "Open", "Closed"});
  web::RadioGroup& UniRadioGroup1 = make<web::RadioGroup>("UniRadioGroup1", "Kind", std::vector<std::string>{"A", "B", "C"});
  web::CheckComboBox& UNICCBGrade = make<web::CheckComboBox>("UNICCBGrade", std::vector<std::string>{"AA", "A", "B", "C"});
  web::ListBox& UniListBox = make<web::ListBox>("UniListBox", std::vector<std::string>{"x", "y", "z"});
  web::DatePicker& UniDTPFrom = make<web::DatePicker>("UniDTPFrom");
  web::NumberEdit& UniNERights = make<web::NumberEdit>("UniNERights", 1);
  web::Label& UniLStatus = make<web::Label>("UniLStatus");
  web::Button& btnGo = make<web::Button>("btnGo", "Go");
  web::Button& btnDisabled = make<web::Button>("btnDisabled", "Never");
  web::PageControl& UniPC = make<web::PageControl>("UniPC");
  web::TabSheet& UniTS1 = make<web::TabSheet>(UniPC, "UniTS1", "One");
  web::TabSheet& UniTS2 = make<web::TabSheet>(UniPC, "UniTS2", "Two");
  web::MainMenu& UniMainMenu = make<web::MainMenu>("UniMainMenu");
  web::MenuItem& Customer1 = make<web::MenuItem>(UniMainMenu, "Customer1", "&Customer");
  web::PopupMenu& UniPopupMenu = make<web::PopupMenu>("UniPopupMenu");
  web::Timer& UniTimerJob = make<web::Timer>("UniTimerJob", 10000, true);
  web::Upload& UniUpload = make<web::Upload>("UniUpload");
  web::ProgressBar& UniProgress = make<web::ProgressBar>("UniProgress");

  // Read by tests: searches counts onChange of the search edit; keyDowns and ctrlSeen come from
  // the form's key handler.
  int searches = 0;
  int keyDowns = 0;
  bool ctrlSeen = false;
};

class TTestDialog : public web::Form {
 public:
  explicit TTestDialog(web::Session& s);
  web::Edit& UniEGuid = make<web::Edit>("UniEGuid");
  web::Button& btnOk = make<web::Button>("btnOk", "OK");
  int creates = 0;   // per instance: the create handler runs once per opening
  // The guid edit's text as read by the after-show handler.
  std::string seenInAfterShow;
};

// Each accessor looks the instance up through the framework, by type.
TTestMain& TestMain();
TTestDialog& TestDialog();
TTestModule& TestModule();

}  // namespace webtest
