// A form that exercises the framework end to end in a real browser. Registered only by the
// --test-forms option of the browser tests, never in the program's menus.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// A modal dialog opened by the check form's "Open dialog" button. It receives the current name in
// UniEValue and closes with ModalResult::Ok through btnClose.
class TFrameworkCheckDialog : public web::Form {
 public:
  explicit TFrameworkCheckDialog(web::Session& s);
  web::Label& UniLInfo = make<web::Label>("UniLInfo", "A modal form");
  web::Edit& UniEValue = make<web::Edit>("UniEValue");
  web::Button& btnClose = make<web::Button>("btnClose", "Close");
};

// The check form itself. Controls are created in declaration order, each with its parent given as
// the first argument where there is one.
class TFrameworkCheckForm : public web::Form {
 public:
  explicit TFrameworkCheckForm(web::Session& s);

  web::MainMenu& UniMainMenu = make<web::MainMenu>("UniMainMenu");
  web::MenuItem& mnuTools = make<web::MenuItem>(UniMainMenu, "mnuTools", "&Tools");
  // Nested under mnuTools, which sits under the main menu.
  web::MenuItem& mnuAbout = make<web::MenuItem>(mnuTools, "mnuAbout", "About...");
  web::Panel& UniPanelTop = make<web::Panel>("UniPanelTop");
  web::Edit& UniEName = make<web::Edit>(UniPanelTop, "UniEName");
  web::Button& btnGreet = make<web::Button>(UniPanelTop, "btnGreet", "Greet");
  web::Button& btnDelete = make<web::Button>(UniPanelTop, "btnDelete", "Delete");
  web::Button& btnDownload = make<web::Button>(UniPanelTop, "btnDownload", "Download");
  web::Button& btnModal = make<web::Button>(UniPanelTop, "btnModal", "Open dialog");
  web::Button& btnProgress = make<web::Button>(UniPanelTop, "btnProgress", "Long work");
  web::Upload& UniUpload = make<web::Upload>(UniPanelTop, "UniUpload", "Upload");
  web::Label& UniLResult = make<web::Label>("UniLResult");
  // Starts checked while Sandbox starts unchecked; the constructor's handlers keep the two
  // opposite.
  web::CheckBox& UniCBProduction = make<web::CheckBox>("UniCBProduction", "Production", true);
  web::CheckBox& UniCBSandbox = make<web::CheckBox>("UniCBSandbox", "Sandbox", false);
  web::ComboBox& UniCBGrade = make<web::ComboBox>("UniCBGrade", std::vector<std::string>{"A++", "A", "B"});
  web::DatePicker& UniDTPFrom = make<web::DatePicker>("UniDTPFrom");
  web::ProgressBar& UniProgress = make<web::ProgressBar>("UniProgress");
  web::PageControl& UniPC = make<web::PageControl>("UniPC");
  web::TabSheet& UniTSOne = make<web::TabSheet>(UniPC, "UniTSOne", "First page");
  web::TabSheet& UniTSTwo = make<web::TabSheet>(UniPC, "UniTSTwo", "Second page");
  web::Label& UniLPageTwo = make<web::Label>(UniTSTwo, "UniLPageTwo", "Contents of the second page");
  // On the first tab; a right-click here opens UniPopupMenu.
  web::Label& UniLPopupHere = make<web::Label>(UniTSOne, "UniLPopupHere", "Right-click here");
  web::PopupMenu& UniPopupMenu = make<web::PopupMenu>("UniPopupMenu");
  // Declared before UniDSItems, which takes its address, so the table is constructed first.
  data::MemTable UniMTItems;
  data::DataSource UniDSItems{&UniMTItems};
  // Bound to UniDSItems in the constructor, and reads the 40 rows placed in UniMTItems.
  web::DBGrid& UniDBGItems = make<web::DBGrid>(UniTSTwo, "UniDBGItems");
  web::Label& UniLSelection = make<web::Label>(UniTSTwo, "UniLSelection", "Selected: 0");
  // Both items are children of UniPopupMenu, so they appear only in the right-click menu.
  web::MenuItem& popRename = make<web::MenuItem>(UniPopupMenu, "popRename", "Rename...");
  web::MenuItem& popChoose = make<web::MenuItem>(UniPopupMenu, "popChoose", "Choose...");
  // A group box the user can lock: nothing inside it may take clicks or keys while it is.
  web::CheckBox& UniCBLock = make<web::CheckBox>("UniCBLock", "Lock group");
  // The edit, button and label parented here are what UniCBLock's handler disables together
  // through setEnabled on this box.
  web::GroupBox& UniGBLocked = make<web::GroupBox>("UniGBLocked", "Lockable group");
  web::Edit& UniEInside = make<web::Edit>(UniGBLocked, "UniEInside");
  web::Button& btnInside = make<web::Button>(UniGBLocked, "btnInside", "Inside");
  web::Label& UniLInside = make<web::Label>(UniGBLocked, "UniLInside", "Inside clicks: 0");
  // Counts btnInside clicks for UniLInside.
  int insideClicks = 0;
};
