/*
 * Defines the shared test module and forms. Their handlers record what happened in counters,
 * labels and a process-wide journal, which tests read after posting browser events. The module
 * reads its start parameters from the URL on create and throws during create when asked to. The
 * three accessors at the end reach the instances through the framework's formOf and mainModuleOf
 * lookups.
 */
#include "tests/web/test_forms.h"

#include <stdexcept>

namespace webtest {

Journal& journal() {
  // A function-local static gives one journal for the whole test process, so destroy handlers can
  // still be checked after their session is gone.
  static Journal j;
  return j;
}

TTestModule::TTestModule(web::Session& s) : MainModule(s) {
  onCreate = [this] {
    guid = session().urlParam("guid");
    signedIn = session().urlParam("login") == "1";
    // A start that fails the way a database that cannot be reached does.
    if (session().urlParam("fail") == "1")
      throw std::runtime_error("cannot connect to postgresql://sa@db.internal:5432/zorv (/srv/zorv/data/zorv.sqlite)");
  };
  onBeforeDestroy = [this] { journal().add("before-destroy " + guid); };
  onIdle = [this] { ++idles; };
}

TTestMain::TTestMain(web::Session& s) : Form(s, "TTestMain") {
  setCaption("Main");
  btnDisabled.setEnabled(false);
  btnDisabled.onClick = [this] { UniLStatus.setCaption("disabled button ran"); };
  UniEName.setFieldLabel("Name");
  UniESearch.onChange = [this] { ++searches; };
  // The two check boxes are kept opposite: each sets the other to the inverse of its own state.
  UniCBProduction.onChange = [this] { UniCBSandbox.setChecked(!UniCBProduction.checked()); };
  UniCBSandbox.onChange = [this] { UniCBProduction.setChecked(!UniCBSandbox.checked()); };
  UniDTPFrom.dateFormat = "MM/dd/yyyy";
  btnGo.onClick = [this] {
    // The count goes to the module, so a test can see that a form event reached it.
    ++TestModule().events;
    UniLStatus.setCaption("Hello " + UniEName.text());
  };
  Customer1.onClick = [this] { UniLStatus.setCaption("customer"); };
  onKeyDown = [this](int key, web::ShiftState shift) {
    // Only key code 118 is counted, and the Ctrl state of that key press is recorded.
    if (key == 118) {
      ++keyDowns;
      ctrlSeen = shift.ctrl;
    }
  };
  // The caption reports name and byte count; a three-byte "a.txt" shows "a.txt:3".
  UniUpload.onCompleted = [this](const std::string& name, const std::string& bytes, const std::string&) {
    UniLStatus.setCaption(name + ":" + std::to_string(bytes.size()));
  };
  onDestroy = [] { journal().add("main destroyed"); };
}

TTestDialog::TTestDialog(web::Session& s) : Form(s, "TTestDialog") {
  setCaption("Dialog");
  onCreate = [this] { ++creates; };
  // Reading the edit in the after-show handler shows what the edit held by the time the dialog was
  // shown.
  onAfterShow = [this] { seenInAfterShow = UniEGuid.text(); };
  btnOk.onClick = [this] { close(); };
}

TTestMain& TestMain() { return web::formOf<TTestMain>(); }
TTestDialog& TestDialog() { return web::formOf<TTestDialog>(); }
TTestModule& TestModule() { return web::mainModuleOf<TTestModule>(); }

}  // namespace webtest
