// Forms, controls, dialogs and browser actions, driven through a test session exactly as posted
// browser events are run.
#include <gtest/gtest.h>

#include "tests/support/test_session.h"
#include "tests/web/test_forms.h"

using namespace webtest;
using testsupport::TestSession;
using testsupport::UserActionError;

namespace {

// Builds a session with the test module and TTestMain as its main form; params become the
// session's URL parameters, which urlParam reads back.
TestSession newSession(http::Params params = {}) {
  return TestSession(TestSession::with<TTestModule, TTestMain>(std::move(params)));
}

// Two sessions built side by side must hold separate form instances and separate main modules, and
// events in one leave the other untouched.
TEST(Forms, SessionsKeepTheirOwnFormsAndModule) {
  TestSession a(TestSession::with<TTestModule, TTestMain>({{"guid", "A"}}));
  TestSession b(TestSession::with<TTestModule, TTestMain>({{"guid", "B"}}));
  auto& fa = a.form<TTestMain>();
  auto& fb = b.form<TTestMain>();
  EXPECT_NE(&fa, &fb);
  a.type(fa.UniEName, "Ann");
  a.click(fa.btnGo);
  EXPECT_EQ(fa.UniLStatus.caption(), "Hello Ann");
  EXPECT_EQ(fb.UniLStatus.caption(), "");
  EXPECT_EQ(a.mainModule<TTestModule>().events, 1);
  EXPECT_EQ(b.mainModule<TTestModule>().events, 0);
  // The getters answer for the session whose event runs.
  std::string seen;
  // TestModule() and TestMain() resolve through the session whose run is active, so inside b.run
  // they give b's guid and b's still empty label.
  b.run([&] { seen = TestModule().guid + "/" + TestMain().UniLStatus.caption(); });
  EXPECT_EQ(seen, "B/");
}

// Events name their control by its id: only that exact text finds it, also among controls made
// and removed at run time.
TEST(Forms, ControlsAreFoundByTheirExactIds) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  auto& s = ts.session();
  // Lookup is by exact id text, and the form itself is found by its own id too.
  EXPECT_EQ(s.controlById(f.btnGo.id()), &f.btnGo);
  EXPECT_EQ(s.controlById(f.id()), &f);
  // num is the button's id without its first character; the bad list pairs it with other prefixes
  // and adds empty, padded, suffixed, negative and out-of-range ids, none of which may resolve.
  const std::string num = f.btnGo.id().substr(1);
  for (const std::string& bad : {"f" + num, "x" + num, std::string("c"), std::string(), f.btnGo.id() + "0x",
                                 " " + f.btnGo.id(), std::string("c-1"), std::string("c999999")})
    EXPECT_EQ(s.controlById(bad), nullptr) << "'" << bad << "'";

  web::Button* made = nullptr;
  // A control made at run time gets an id that resolves until destroyControl removes it; after
  // that the lookup gives nullptr.
  ts.run([&] { made = &f.make<web::Button>(f.UniPanelTop, "btnMade", "Made"); });
  const std::string madeId = made->id();
  EXPECT_EQ(s.controlById(madeId), made);
  ts.run([&] { f.destroyControl(*made); });
  EXPECT_EQ(s.controlById(madeId), nullptr);
  web::Button* later = nullptr;
  // A control made after a removal must still resolve, and older ids must keep resolving.
  ts.run([&] { later = &f.make<web::Button>("btnLater", "Later"); });
  EXPECT_EQ(s.controlById(later->id()), later);
  EXPECT_EQ(s.controlById(f.btnGo.id()), &f.btnGo);
}

// The global getters need a current session event; called from plain test code they throw
// logic_error.
TEST(Forms, GettersOutsideAnEventAreAnError) { EXPECT_THROW(TestMain(), std::logic_error); }

TEST(Forms, CreateRunsAgainAfterAFreeingCloseButNotAfterHide) {
  auto ts = newSession();
  TTestDialog* first = nullptr;
  ts.run([&] {
    first = &TestDialog();
    first->show();
  });
  EXPECT_EQ(first->creates, 1);
  // btnOk closes with the default close action, which frees the form, and closedForms records its
  // class name.
  ts.click(first->btnOk);   // close with the default action: free
  EXPECT_EQ(ts.closedForms(), std::vector<std::string>{"TTestDialog"});
  TTestDialog* second = nullptr;
  // Asking for TestDialog again after a freeing close builds a new instance, whose create handler
  // runs once and whose fields start empty.
  ts.run([&] { second = &TestDialog(); });
  EXPECT_EQ(second->creates, 1);   // a new instance, whose create handler ran
  EXPECT_EQ(second->UniEGuid.text(), "");

  // With CloseAction::Hide the close keeps the instance, so the getter returns the same object
  // together with the text set before closing.
  second->closeAction = web::CloseAction::Hide;
  ts.run([&] {
    second->UniEGuid.setText("kept");
    second->show();
    second->close();
  });
  ts.run([&] { EXPECT_EQ(&TestDialog(), second); });
  EXPECT_EQ(second->UniEGuid.text(), "kept");
}

TEST(Forms, AFormIsWrittenBeforeShowAndAfterShowSeesLaterWrites) {
  auto ts = newSession();
  std::vector<std::string> order;
  ts.run([&] {
    auto& d = TestDialog();
    d.onBeforeShow = [&] { order.push_back("before-show:" + d.UniEGuid.text()); };
    d.onShow = [&] { order.push_back("show"); };
    d.UniEGuid.setText("written before");
    // showModal returns at once; its callback is only stored, and it runs when the dialog closes,
    // as the order vector shows.
    d.showModal([&](web::ModalResult) { order.push_back("closed"); });
    order.push_back("showModal returned");
    d.UniEGuid.setText("written after");   // only after-show steps see this
  });
  auto& d = ts.form<TTestDialog>();
  EXPECT_EQ(order, (std::vector<std::string>{"before-show:written before", "show", "showModal returned"}));
  // The dialog's after-show step ran once the whole event had finished, so it read the later text.
  EXPECT_EQ(d.seenInAfterShow, "written after");
  EXPECT_TRUE(d.modal());
  // A modal form renders the z-mask class.
  EXPECT_NE(TestSession::html(d).find("z-mask"), std::string::npos);
  ts.click(d.btnOk);
  // Closing with btnOk runs the showModal callback, which comes last in the order.
  EXPECT_EQ(order.back(), "closed");
}

TEST(Controls, ValuesRoundTripFromTheBrowser) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  // Quotes, an ampersand and CRLF line breaks must come back unchanged through the posted values.
  ts.type(f.UniEName, "O'Brien & \"Sons\"");
  ts.type(f.UniMemo1, "line 1\r\nline 2");
  ts.choose(f.UniCBFilterBy, "Closed");
  ts.choose(f.UniRadioGroup1, 2);
  ts.choose(f.UNICCBGrade, {"AA", "B"});
  ts.choose(f.UniListBox, {1});
  // The date is posted as year-month-day, and text() gives it back as month/day/year.
  ts.type(f.UniDTPFrom, "2025-08-06");
  ts.type(f.UniNERights, "7");
  ts.check(f.UniCBSandbox, true);
  EXPECT_EQ(f.UniEName.text(), "O'Brien & \"Sons\"");
  EXPECT_EQ(f.UniMemo1.lines(), (std::vector<std::string>{"line 1", "line 2"}));
  // "Closed" is item 2 of the filter combo; the checked combo joins its choices with ';'.
  EXPECT_EQ(f.UniCBFilterBy.itemIndex(), 2);
  EXPECT_EQ(f.UniCBFilterBy.text(), "Closed");
  EXPECT_EQ(f.UniRadioGroup1.itemIndex(), 2);
  EXPECT_EQ(f.UNICCBGrade.text(), "AA;B");
  EXPECT_EQ(f.UniListBox.itemIndex(), 1);
  EXPECT_EQ(f.UniDTPFrom.text(), "08/06/2025");
  EXPECT_EQ(f.UniNERights.value(), 7);
  // The change handlers keep exactly one of the two boxes ticked.
  EXPECT_TRUE(f.UniCBSandbox.checked());
  EXPECT_FALSE(f.UniCBProduction.checked());
  ts.check(f.UniCBProduction, true);
  EXPECT_FALSE(f.UniCBSandbox.checked());
}

TEST(Controls, ChangeHandlersRunOnTypingOnly) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  // Only UniESearch has a change handler, so these two typings count a single search.
  ts.type(f.UniESearch, "abc");
  ts.type(f.UniEName, "no handler");
  EXPECT_EQ(f.searches, 1);
}

// A list with only a close-up handler must still ask the browser for its change, or the choice
// would never reach the server.
TEST(Controls, CloseUpHandlersHearTheBrowsersChoice) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  // Reads the event names the combo asks the browser for from its data-ev attribute; 9 is the
  // length of data-ev=", so the substring starts right after the opening quote.
  auto wanted = [&] {
    std::string html = TestSession::html(f.UniCBFilterBy);
    auto at = html.find("data-ev=\"");
    return at == std::string::npos ? std::string() : html.substr(at + 9, html.find('"', at + 9) - at - 9);
  };
  EXPECT_EQ(wanted().find("change"), std::string::npos);
  int closeUps = 0;
  // Setting only onCloseUp is enough to add change to the events the combo asks for.
  f.UniCBFilterBy.onCloseUp = [&] { ++closeUps; };
  EXPECT_NE(wanted().find("change"), std::string::npos);
  ts.choose(f.UniCBFilterBy, "Open");
  EXPECT_EQ(closeUps, 1);
}

TEST(Controls, UnreachableControlsIgnoreForgedEvents) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  // The helper refuses to click a disabled button, just as a user could not.
  EXPECT_THROW(ts.click(f.btnDisabled), UserActionError);
  // A forged post for the disabled button, or for a control of a form not shown, does nothing.
  ts.post({{"_c", f.btnDisabled.id()}, {"_e", "click"}});
  EXPECT_EQ(f.UniLStatus.caption(), "");
  auto& d = ts.form<TTestDialog>();
  // The dialog exists but is not shown, so a change posted for its edit is dropped.
  ts.post({{"_c", d.UniEGuid.id()}, {"_e", "change"}, {d.UniEGuid.id(), "forged"}});
  EXPECT_EQ(d.UniEGuid.text(), "");
  f.UniEName.setReadOnly(true);
  // A page post carrying a value for a read-only edit leaves its text unchanged.
  ts.post({{"_c", "page"}, {f.UniEName.id(), "typed into read-only"}});
  EXPECT_EQ(f.UniEName.text(), "");
}

TEST(Controls, DisabledAndHiddenTabsCannotBeChosen) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  EXPECT_EQ(f.UniPC.activePage(), &f.UniTS1);
  ts.selectTab(f.UniTS2);
  EXPECT_EQ(f.UniPC.activePage(), &f.UniTS2);
  f.UniTS1.setEnabled(false);
  EXPECT_THROW(ts.selectTab(f.UniTS1), UserActionError);
  // A hand-posted tab event for the disabled page leaves the active page where it was.
  ts.post({{"_c", f.UniPC.id()}, {"_e", "tab"}, {"_tab", f.UniTS1.id()}});
  EXPECT_EQ(f.UniPC.activePage(), &f.UniTS2);
  f.UniTS1.setEnabled(true);
  f.UniTS1.setTabVisible(false);
  // A page hidden with setTabVisible cannot be selected either, and it renders with hidden.
  ts.post({{"_c", f.UniPC.id()}, {"_e", "tab"}, {"_tab", f.UniTS1.id()}});
  EXPECT_EQ(f.UniPC.activePage(), &f.UniTS2);
  EXPECT_NE(TestSession::html(f.UniPC).find("hidden"), std::string::npos);
}

TEST(Controls, MenusPopupsAndRunTimeItems) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  ts.click(f.Customer1);
  EXPECT_EQ(f.UniLStatus.caption(), "customer");
  f.Customer1.setEnabled(false);
  EXPECT_THROW(ts.click(f.Customer1), UserActionError);

  // A right click opens the popup at the pointer; its sub-menu is built at run time.
  std::string picked;
  // The handler acts only on right clicks and builds the sub-menu each time it runs, before popup
  // places the menu at the pointer.
  f.UniLStatus.onMouseDown = [&](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b != web::MouseButton::Right) return;
    auto& sub = f.UniPopupMenu.add("Stores1", "Send to Store");
    // Each lambda copies its own store string, while picked is captured by reference so the test
    // can see the choice.
    for (std::string store : {"North", "South"}) sub.add("store" + store, store, [&picked, store] { picked = store; });
    f.UniPopupMenu.popup(x, y);
  };
  ts.rightClick(f.UniLStatus, 120, 80);
  EXPECT_TRUE(f.UniPopupMenu.open());
  EXPECT_NE(TestSession::html(f.UniPopupMenu).find("left:120px;top:80px;"), std::string::npos);
  // Run-time items are found by name through findControl.
  auto* south = dynamic_cast<web::MenuItem*>(f.findControl("storeSouth"));
  ASSERT_NE(south, nullptr);
  ts.click(*south);
  EXPECT_EQ(picked, "South");
  // Clicking an item also closes the popup.
  EXPECT_FALSE(f.UniPopupMenu.open());
}

TEST(Controls, KeysTimersUploadsAndResize) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  // Without a control the key goes to the form; only keys the form monitors reach its handler, so
  // one of the two presses counts.
  ts.pressKey(118, {.ctrl = true});
  ts.pressKey(65);   // not a monitored key: the browser keeps it
  EXPECT_EQ(f.keyDowns, 1);
  EXPECT_TRUE(f.ctrlSeen);

  int ticks = 0;
  f.UniTimerJob.onTimer = [&] { ++ticks; };
  ts.tick(f.UniTimerJob);
  f.UniTimerJob.setEnabled(false);
  // A disabled timer cannot tick, and the refused tick leaves the count at 1.
  EXPECT_THROW(ts.tick(f.UniTimerJob), UserActionError);
  EXPECT_EQ(ticks, 1);

  ts.upload(f.UniUpload, "stock.csv", "a,b\n1,2\n");
  // The upload handler of the test form writes name:size, and the CSV text is 8 bytes long.
  EXPECT_EQ(f.UniLStatus.caption(), "stock.csv:8");

  int w = 0;
  f.onScreenResize = [&](int width, int) { w = width; };
  ts.resizeScreen(1280, 720);
  EXPECT_EQ(w, 1280);
}

TEST(Controls, RunTimeControlsAppearWithTheirParent) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  ts.run([&] {
    auto& b = f.make<web::Button>(f.UniPanelTop, "btnMade", "Made at run time");
    b.onClick = [&f] { f.UniLStatus.setCaption("made"); };
  });
  // The answer to the run that made the button already carries its caption under its parent.
  EXPECT_NE(ts.lastAnswerHtml().find("Made at run time"), std::string::npos);
  ts.click(*f.findControl("btnMade"));
  EXPECT_EQ(f.UniLStatus.caption(), "made");
}

TEST(Forms, AModalFormShowsAboveAStayOnTopForm) {
  auto ts = newSession();
  auto& main = ts.form<TTestMain>();
  auto& dialog = ts.form<TTestDialog>();
  // Reads the first z-index value from a form's render; 8 is the length of "z-index:".
  const auto z = [](const web::Form& f) {
    const std::string html = TestSession::html(f);
    const auto at = html.find("z-index:") + 8;
    return std::stoi(html.substr(at, html.find(';', at) - at));
  };
  ts.run([&] {
    main.setStayOnTop(true);
    // Even with main set to stay on top, the modal dialog must get a higher z-index.
    dialog.showModal();
  });
  EXPECT_GT(z(dialog), z(main));
  // Without a stay-on-top form a form opened from a modal one shows above it, as any later form.
  auto ts2 = newSession();
  auto& modal = ts2.form<TTestDialog>();
  auto& later = ts2.form<TTestMain>();
  // Each show is its own event, so the later form gets a higher z-index than the modal one.
  ts2.run([&] { modal.showModal(); });
  ts2.run([&] { later.show(); });
  EXPECT_GT(z(later), z(modal));
}

TEST(Dialogs, AnswersReachTheirCallbacks) {
  auto ts = newSession();
  std::vector<std::string> got;
  ts.run([&] {
    // confirm returns at once; the callback runs only when the test answers, and it may show a
    // message of its own.
    web::Session::current()->confirm("Confirm you wish to delete Item Barcode 123", [&](bool yes) {
      got.push_back(yes ? "yes" : "no");
      if (yes) web::showMessage("deleted");
    });
  });
  EXPECT_EQ(ts.confirmations(), std::vector<std::string>{"Confirm you wish to delete Item Barcode 123"});
  EXPECT_TRUE(ts.dialogOpen());
  ts.answer(true);
  EXPECT_EQ(got, std::vector<std::string>{"yes"});
  EXPECT_EQ(ts.lastMessage(), "deleted");
  // The dialog closed with the first answer, so a second answer is refused.
  EXPECT_THROW(ts.answer(true), UserActionError);   // answered once only

  ts.run([&] {
    web::Session::current()->prompt("Rename", "New name:", "old", [&](bool ok, const std::string& v) {
      got.push_back(ok ? "ok:" + v : "cancel");
    });
  });
  // answerPrompt passes true with the typed value to the callback, and cancelPrompt passes false.
  ts.answerPrompt("fresh");
  ts.run([&] { web::Session::current()->prompt("Rename", "New name:", "", [&](bool ok, const std::string&) { got.push_back(ok ? "ok" : "cancel"); }); });
  ts.cancelPrompt();
  EXPECT_EQ(got, (std::vector<std::string>{"yes", "ok:fresh", "cancel"}));
}

TEST(Dialogs, AYesNoCancelPromptTellsWhichButton) {
  auto ts = newSession();
  std::vector<std::string> got;
  auto ask = [&] {
    ts.run([&] {
      web::Session::current()->promptYesNoCancel("Confirm", "Clock in to job ", "1002",
                                                 [&](web::ModalResult b, const std::string& v) {
        got.push_back(std::string(b == web::ModalResult::Yes ? "yes" : b == web::ModalResult::No ? "no" : "cancel") +
                      ":" + v);
      });
    });
  };
  // Each round opens a new prompt and answers it with one of its three buttons.
  for (auto b : {web::ModalResult::Yes, web::ModalResult::No, web::ModalResult::Cancel}) {
    ask();
    ts.answerPrompt(b, "1002");
  }
  // An answer the prompt has no button for counts as Cancel.
  ask();
  // Ok is not among this prompt's buttons and is reported as Cancel, with the typed value still
  // passed on.
  ts.answerPrompt(web::ModalResult::Ok, "x");
  EXPECT_EQ(got, (std::vector<std::string>{"yes:1002", "no:1002", "cancel:1002", "cancel:x"}));
  EXPECT_FALSE(ts.dialogOpen());
  // The browser is told to offer the three buttons.
  ask();
  EXPECT_NE(ts.lastAnswerHtml().find("yesnocancel"), std::string::npos);
}

TEST(Keys, AControlGetsOnlyTheKeysItTakes) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  std::vector<std::string> got;
  f.UniEName.onKey = [&](int key, web::ShiftState s) {
    got.push_back(std::to_string(key) + (s.ctrl ? "+ctrl" : "") + ":" + f.UniEName.text());
  };
  // setKeys lists the codes a control takes; they are rendered into data-keys, so the browser
  // posts only those.
  f.UniEName.setKeys({13});
  f.UniListBox.onKey = [&](int key, web::ShiftState) { got.push_back("list " + std::to_string(key)); };
  f.UniListBox.setKeys({46});
  EXPECT_NE(TestSession::html(f.UniEName).find("data-keys=\"13\""), std::string::npos);
  // The key event carries what was typed before it.
  ts.post({{f.UniEName.id(), "abc"}, {"_c", f.UniEName.id()}, {"_e", "key"}, {"_key", "13"}, {"_ctrl", "1"}});
  ts.pressKey(f.UniEName, 65);   // not taken: the browser keeps it
  ts.pressKey(f.UniListBox, 46);
  // The list takes only its own code, so this press is dropped.
  ts.pressKey(f.UniListBox, 13);
  // A key the control does not take is ignored even when posted by hand.
  ts.post({{"_c", f.UniListBox.id()}, {"_e", "key"}, {"_key", "65"}});
  EXPECT_EQ(got, (std::vector<std::string>{"13+ctrl:abc", "list 46"}));
  // A control without keys asks for none.
  EXPECT_EQ(TestSession::html(f.UniESearch).find("data-keys"), std::string::npos);
}

TEST(Dialogs, AHandlerErrorBecomesAMessage) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  // The handler's exception is caught by the event run, and its text becomes the session's last
  // message.
  f.btnGo.onClick = [] { throw std::runtime_error("'12x' is not a valid integer value"); };
  ts.click(f.btnGo);
  EXPECT_EQ(ts.lastMessage(), "'12x' is not a valid integer value");
}

TEST(BrowserActions, DownloadsScriptsLinksCookiesAndRedirects) {
  // guid and form are passed as URL parameters.
  TestSession ts(TestSession::with<TTestModule, TTestMain>({{"guid", "g-1"}, {"form", "UniFormStatus"}}));
  ts.run([&] {
    auto& s = *web::Session::current();
    EXPECT_EQ(s.urlParam("form"), "UniFormStatus");
    s.download("Stock Export.xlsx", std::string("PK\x03\x04\x00\xff", 6));
    s.runScript("zorv.el('x').scrollIntoView();");
    // The quote in this URL must be escaped inside the generated window.open script; the
    // javascript: URL still yields a script, but without that scheme.
    s.openWindow("https://demo.zorv.example/item.php?barcode=a'b");
    s.openWindow("javascript:alert(1)");
    // The cookie is recorded in cookiesSet and can be read back with cookie() in a later event.
    s.setCookie("_loginname", "ann@example.com", {.path = "/", .days = 365});
    s.redirect("https://sso.example/as/authorization.oauth2?x=1");
    // redirect refuses a javascript: URL by throwing invalid_argument, so only the first redirect
    // is recorded.
    EXPECT_THROW(s.redirect("javascript:alert(1)"), std::invalid_argument);
  });
  ASSERT_EQ(ts.downloads().size(), 1u);
  EXPECT_EQ(ts.downloads()[0].fileName, "Stock Export.xlsx");
  EXPECT_EQ(ts.downloads()[0].bytes, std::string("PK\x03\x04\x00\xff", 6));
  auto scripts = ts.scripts();
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], "zorv.el('x').scrollIntoView();");
  EXPECT_NE(scripts[1].find("window.open("), std::string::npos);
  EXPECT_EQ(scripts[1].find("a'b"), std::string::npos);   // the quote cannot end the string
  EXPECT_EQ(scripts[2].find("javascript:"), std::string::npos);
  EXPECT_EQ(ts.cookiesSet().at("_loginname"), "ann@example.com");
  EXPECT_EQ(ts.redirects().size(), 1u);
  ts.run([&] { EXPECT_EQ(web::Session::current()->cookie("_loginname"), "ann@example.com"); });
}

TEST(BrowserActions, SynchronizePushesProgressWhileTheHandlerRuns) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  f.btnGo.onClick = [&f] {
    for (int i = 1; i <= 3; ++i) {
      // Positions 33, 66 and 99 are percentages; each synchronize pushes the current state, giving
      // three pushes, the last with width:99%.
      f.UniProgress.setPosition(i * 33);
      f.UniProgress.setText("step " + std::to_string(i));
      f.session().synchronize();
    }
  };
  ts.click(f.btnGo);
  ASSERT_EQ(ts.pushes().size(), 3u);
  EXPECT_NE(ts.pushes()[0].find("step 1"), std::string::npos);
  EXPECT_NE(ts.pushes()[2].find("width:99%"), std::string::npos);
  // The final answer carries the end state too, in case the stream was not connected.
  EXPECT_NE(ts.lastAnswerHtml().find("step 3"), std::string::npos);
}

TEST(Rendering, HostileTextShowsAsText) {
  auto ts = newSession();
  auto& f = ts.form<TTestMain>();
  // The string mixes a script tag, a quote that would close an attribute, and an img tag with an
  // error handler.
  const std::string evil = "<script>alert('x')</script>\"><img src=x onerror=alert(1)>";
  ts.run([&] {
    f.UniLStatus.setCaption(evil);
    f.UniEName.setText(evil);
    f.UniMemo1.setText(evil);
    f.UniCBFilterBy.setItems({evil});
    f.setCaption(evil);
    f.UniEName.setHint(evil);
  });
  const std::string& html = ts.lastAnswerHtml();
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  // Expected escaping: the characters < > ' and " become &lt; &gt; &#39; and &quot;.
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&quot;&gt;&lt;img"), std::string::npos);
  ts.run([&] { web::showMessage(evil); });
  // Messages travel as data and are shown with textContent by the browser.
  EXPECT_EQ(ts.lastMessage(), evil);
  EXPECT_EQ(ts.lastAnswerHtml().find("<script>"), std::string::npos);
}

// A session gives back what it keeps only for speed once it waits for its browser: after its start
// and after every event, also one whose handler failed; a failing idle handler changes no answer.
TEST(Lifetime, TheSessionGoesIdleAfterItsStartAndEachEvent) {
  TestSession ts = newSession();
  auto& m = ts.mainModule<TTestModule>();
  auto& f = ts.form<TTestMain>();   // an event of its own
  // The session start already went idle at least once; each later event adds exactly one.
  const int started = m.idles;
  EXPECT_GE(started, 1);
  ts.click(f.btnGo);
  EXPECT_EQ(m.idles, started + 1);
  // A failing handler still counts as an event and ends with an idle run.
  ts.run([] { throw std::runtime_error("handler failed"); });
  EXPECT_EQ(ts.lastMessage(), "handler failed");
  EXPECT_EQ(m.idles, started + 2);
  // A throwing idle handler must add no message and change no answer; clear drops the earlier
  // messages first.
  m.onIdle = [] { throw std::runtime_error("idle failed"); };
  ts.clear();
  ts.type(f.UniEName, "Ann");
  ts.click(f.btnGo);
  EXPECT_EQ(f.UniLStatus.caption(), "Hello Ann");
  EXPECT_TRUE(ts.messages().empty());
}

TEST(Lifetime, EndingTheSessionRunsBeforeDestroyThenFreesForms) {
  // journal() keeps lines across sessions, so it is cleared and this session lives and dies in its
  // own scope.
  journal().lines.clear();
  {
    TestSession ts(TestSession::with<TTestModule, TTestMain>({{"guid", "bye"}}));
  }
  // Leaving the scope ends the session: the module's before-destroy, which logs the guid, runs
  // before the main form is freed.
  EXPECT_EQ(journal().lines, (std::vector<std::string>{"before-destroy bye", "main destroyed"}));
}

}  // namespace
