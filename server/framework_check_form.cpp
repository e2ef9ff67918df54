/*
 * Builds a check form and a modal dialog that exercise the web framework's controls. The
 * constructor sets captions and layout and fills an in-memory table with 40 items for a paged grid
 * with check-box selection. It then wires each button, menu item, check box, upload and grid event
 * to a handler, and most handlers report their outcome in UniLResult. Message, prompt and modal
 * dialogs hand their results to lambdas instead of returning them.
 */
#include "server/framework_check_form.h"

#include <chrono>
#include <string>
#include <thread>

TFrameworkCheckDialog::TFrameworkCheckDialog(web::Session& s) : Form(s, "TFrameworkCheckDialog") {
  setCaption("Check dialog");
  setClientSize(360, 160);
  setLayout(web::Layout::Column);
  // Closing through btnClose gives ModalResult::Ok, which the opening form's callback reads as
  // "Dialog closed".
  btnClose.modalResult = web::ModalResult::Ok;
}

TFrameworkCheckForm::TFrameworkCheckForm(web::Session& s) : Form(s, "TFrameworkCheckForm") {
  setCaption("Framework check");
  setMaximized(true);
  setLayout(web::Layout::Column);
  UniPanelTop.setLayout(web::Layout::Row);
  UniEName.setFieldLabel("Name");
  UniEName.setEmptyText("Your name");
  UniDTPFrom.dateFormat = "MM/dd/yyyy";
  // The value is set in ISO form, while the picker displays it as month/day/year.
  UniDTPFrom.setValue("2025-08-06");
  UniDTPFrom.setFieldLabel("Added From");
  UniCBGrade.setFieldLabel("Grade");
  UniProgress.setWidth(240);

  btnGreet.onClick = [this] {
    UniLResult.setCaption("Hello " + UniEName.text() + ", from " + UniDTPFrom.text());
    showMessage("Greetings sent to " + UniEName.text());
  };
  btnDelete.onClick = [this] {
    messageDlg("Confirm you wish to delete Item Barcode " + UniEName.text(), [this](bool yes) {
      UniLResult.setCaption(yes ? "Deleted" : "Kept");
    });
  };
  btnDownload.onClick = [this] { session().download("check.txt", "bytes from memory\n", "text/plain"); };
  btnModal.onClick = [this] {
    // formOf returns the dialog instance for this form, and the name is copied into it before it
    // is shown.
    auto& d = web::formOf<TFrameworkCheckDialog>();
    d.UniEValue.setText(UniEName.text());
    d.showModal([this](web::ModalResult r) { UniLResult.setCaption(r == web::ModalResult::Ok ? "Dialog closed" : "Dialog cancelled"); });
  };
  btnProgress.onClick = [this] {
    // Five steps set positions 20, 40, 60, 80 and 100 and call synchronize after each one, then
    // pause 150 ms, so the handler takes about 750 ms before it reports completion.
    for (int i = 1; i <= 5; ++i) {
      UniProgress.setPosition(i * 20);
      UniProgress.setText("Step " + std::to_string(i) + " of 5");
      session().synchronize();
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    UniLResult.setCaption("Long work done");
  };
  UniUpload.onCompleted = [this](const std::string& name, const std::string& bytes, const std::string&) {
    UniLResult.setCaption("Received " + name + " (" + std::to_string(bytes.size()) + " bytes)");
  };
  // Each box's handler sets the other box to the opposite state, which keeps exactly one of
  // Production and Sandbox checked, matching their initial true and false.
  UniCBProduction.onChange = [this] { UniCBSandbox.setChecked(!UniCBProduction.checked()); };
  UniCBSandbox.onChange = [this] { UniCBProduction.setChecked(!UniCBSandbox.checked()); };
  mnuAbout.onClick = [this] { showMessage("ZORV Lite framework check"); };
  UniLPopupHere.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    // Only the right button opens the popup, at the pointer coordinates passed in.
    if (b == web::MouseButton::Right) UniPopupMenu.popup(x, y);
  };
  UniMTItems.addFieldDef("item_id", data::FieldType::Integer);
  UniMTItems.addFieldDef("item_name", data::FieldType::String, 40);
  data::RowSet rows;
  // Forty rows of id and name: with pageSize 15 the grid shows pages of 15, 15 and 10.
  for (int i = 1; i <= 40; ++i) rows.rows.push_back({data::Value(i), data::Value("Item " + std::to_string(i))});
  UniMTItems.setRows(rows);
  UniMTItems.open();
  UniDBGItems.setDataSource(&UniDSItems);
  UniDBGItems.checkBoxSelect = true;
  UniDBGItems.pageSize = 15;
  UniDBGItems.addColumn("item_id", "Item #");
  UniDBGItems.addColumn("item_name", "Item Name").link = true;
  UniDBGItems.onSelectionChange = [this] {
    std::string ids;
    for (auto b : UniDBGItems.selectedBookmarks()) {
      // Moving to each bookmark changes the table's current row, so after the handler it rests on
      // the last selected item.
      UniMTItems.gotoBookmark(b);
      ids += " " + UniMTItems.field("item_id").asString();
    }
    UniLSelection.setCaption("Selected:" + ids);
  };
  UniDBGItems.onCellClick = [this](int) { UniLResult.setCaption("Clicked " + UniMTItems.field("item_name").asString()); };
  UniEInside.setFieldLabel("Inside text");
  UniCBLock.onChange = [this] { UniGBLocked.setEnabled(!UniCBLock.checked()); };
  // Pre-increment: the first click shows 1.
  btnInside.onClick = [this] { UniLInside.setCaption("Inside clicks: " + std::to_string(++insideClicks)); };
  popRename.onClick = [this] {
    prompt("Rename", "New name:", UniEName.text(), [this](bool ok, const std::string& v) {
      if (ok) UniEName.setText(v);
    });
  };
  popChoose.onClick = [this] {
    promptYesNoCancel("Choose", "Keep the name?", UniEName.text(), [this](web::ModalResult b, const std::string& v) {
      // Any result other than Yes or No is shown as Cancel.
      const char* button = b == web::ModalResult::Yes ? "Yes" : b == web::ModalResult::No ? "No" : "Cancel";
      UniLResult.setCaption(std::string("Chose ") + button + " with " + v);
    });
  };
}
