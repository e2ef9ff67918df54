/*
 * Lists an employee's favourite item templates, or a company shared vault's, as rows of check box,
 * weight, tare, piece count and comments, and books the ticked rows as stock under one job number.
 * Row 0 of FRows is the fixed design row on UniPTop, and the rest are built at run time from
 * UniQFavourites, each row carrying its template id. Creation builds the shared-vault menu,
 * showing opens the favourites and builds the rows, and after showing the job box is focused. A
 * tare picker writes the chosen container's weight into the edit whose button opened it. Submit
 * checks audit weight, job and comment length, then calls UniSPAddStock once per ticked row inside
 * one transaction.
 */
#include "templates/vault_form.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>

#include "platform/web/links.h"
#include "session/char_count.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"

TUniFVault& UniFVault() { return web::formOf<TUniFVault>(); }

namespace {

const web::Color kRowColour = web::rgb(227, 227, 227);     // the 3-D light colour
const web::Color kButtonFace = web::rgb(240, 240, 240);
const web::Color kLabelBlue = web::rgb(0, 0, 255);
const web::Color kJobFound = web::rgb(0, 128, 0);
const web::Color kJobUnknown = web::rgb(255, 0, 0);
// This width is shared by the design row's name field and every run-time row's name edit, so the
// columns line up.
constexpr int kNameWidth = 200;
// What the item procedure's description parameter takes.
constexpr size_t kCommentChars = 500;

// The text as a number; 0 when it is none (letters, empty).
double numberOrZero(const std::string& text) { return data::decimalNumber(text).value_or(0); }

// A whole number that fits an integer parameter; 0 when the text is none.
int wholeOrZero(const std::string& text) {
  const auto n = data::wholeNumber(text);
  // A number above the int range gives 0 rather than wrapping, so "3000000000" becomes 0 and is
  // then treated as no job.
  return n && *n <= std::numeric_limits<int>::max() ? static_cast<int>(*n) : 0;
}

// "YYYY-MM-DD" from the start of a date or date-and-time text; "" when it is no calendar day.
std::string calendarDay(const std::string& text) {
  int y = 0, m = 0, d = 0;
  // Only the first ten characters are read. Text shorter than ten characters, or text that does
  // not split into three numbers, gives "".
  if (text.size() < 10 || std::sscanf(text.substr(0, 10).c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return {};
  // The table allows 29 days in February. The next check lowers this to 28 when the year is not a
  // leap year, so day 29 of month 2 passes only in leap years.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // Years before 1900 are rejected. The year 1900 itself is divisible by 100 but not by 400, so it
  // is not a leap year.
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > (m == 2 && !leap ? 28 : days[m - 1])) return {};
  return text.substr(0, 10);
}

}  // namespace

// All five data sets run on the main module's connection. The two procedures are called by name.
TUniFVault::TUniFVault(web::Session& s)
    : Form(s, "TUniFVault"),
      UniQFavourites(&UniMainModule().uniconn),
      UniQShared(&UniMainModule().uniconn),
      UniQTareWeights(&UniMainModule().uniconn),
      UniSPGetCustFromJob(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_for_job;1"),
      UniSPAddStock(&UniMainModule().uniconn, "UNIGUI_add_multipleitem_from_vault;1") {
  setCaption("Template Vault");
  setWidth(1120);
  setLayout(web::Layout::Column);
  UniPBottom.setLayout(web::Layout::Row);
  UniPRows.setLayout(web::Layout::Column);
  UniPTop.setLayout(web::Layout::Row);

  // The shared vaults and favourites stay within the session's company.
  UniQFavourites.setSql("select template_vault_id,v.itemtemplate_id,itemtemplate_name,\n"
                        "Vault_name,v.respperson_id from template_vault v,itemtemplate t\n"
                        "where v.itemtemplate_id = t.itemtemplate_id \n"
                        "and v.respperson_id = :resperson and v.company_id = :compid order by template_vault_id");
  // The company id is set on every open. The person is set by the caller before opening, and it
  // selects whose favourites appear.
  UniQFavourites.beforeOpen = [this](data::Dataset&) {
    UniQFavourites.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  UniQShared.setSql("Select distinct vault_name, respperson_id, shared from template_vault \n"
                    "where company_id = :compid AND shared = 'y'");
  UniQTareWeights.setSql("select * from container_tare where company_id = :compid order by tareweight desc");
  UniSPGetCustFromJob.params().add("jobno", data::FieldType::Integer);
  UniSPGetCustFromJob.params().add("company_id", data::FieldType::Integer);
  // The itemdesc size of 500 matches kCommentChars. The stockadded_on size of 10 fits the
  // "MM-dd-yyyy" text built in SubmitSelectedPanels.
  for (auto [n, t, sz] : {std::tuple{"jobno", data::FieldType::Integer, 0}, {"respperson_id", data::FieldType::Integer, 0},
                          {"itemtemplate_id", data::FieldType::Integer, 0}, {"weight", data::FieldType::Float, 0},
                          {"TareWt", data::FieldType::Float, 0}, {"itemdesc", data::FieldType::String, 500},
                          {"piececount", data::FieldType::Integer, 0}, {"stockadded_on", data::FieldType::String, 10},
                          {"parent_item_barcode", data::FieldType::String, 20}, {"last_item", data::FieldType::String, 1},
                          {"guid", data::FieldType::String, 40}})
    UniSPAddStock.params().add(n, t, sz);

  // ---- header
  UniLParent.setFontColor(kJobUnknown);
  UniEParent.setFieldLabel("Auditing Barcode");
  UniEParent.setEmptyText("Not Auditing");
  UniEParentWeight.setFieldLabel("Weight of Parent");
  UniEParentWeight.setEmptyText("Not Auditing");
  // Whether this edit is enabled is what marks audit mode. The submit check and the parent barcode
  // sent with each row both read it.
  UniEParentWeight.setEnabled(false);
  UniDTPDate.setFieldLabel("Added Date");
  UniDTPDate.dateFormat = "MM/dd/yyyy";
  UniEJobno.setFieldLabel("Job #");
  UniEJobno.setEmptyText("Enter Job #");
  UniEJobno.setInputType(web::InputType::Number);
  UniEJobno.onChange = [this] { UniEJobnoChange(); };
  UniEAdded.setFieldLabel("Added so Far");
  UniEAdded.setEnabled(false);
  UniBSubmit.onClick = [this] { UniBSubmitClick(); };

  // ---- design row
  UniDSFavourites.autoEdit = false;
  UniDBETemplate.setDataSource(&UniDSFavourites, "itemtemplate_name");
  UniDBETemplate.setReadOnly(true);
  UniDBETemplate.setColor(kButtonFace);
  UniDBETemplate.setWidth(kNameWidth);
  for (auto* l : {&UniLTemplate, &UniLWeight, &UniLPiece, &UniLComments}) l->setFontColor(kLabelBlue);

  // ---- tare picker
  UniDBGTare.setDataSource(&UniDSTareWeights);
  UniDBGTare.setTitle("Select Container");
  UniDBGTare.addColumn("container_name", "Container/Tare Name");
  UniDBGTare.addColumn("tareweight", "Tare");
  UniDBGTare.onDblClick = [this] { UniDBGTareDblClick(); };
  // The tare panel stays hidden until SelectTareClick pops it up.
  UniPTare.setVisible(false);
  UniPTare.setDraggable(false);
  UniBCloseTare.onClick = [this] { UniPTare.setVisible(false); };

  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
  onAfterShow = [this] { UniFormAfterShow(); };
}

TRowControls TUniFVault::wireRow(web::Panel& panel, web::CheckBox& check, web::Edit& weight, web::Edit& piece,
                                 web::Edit& comments, web::Edit& tare, web::Button& container, int itemTemplateId) {
  // The tare edit fills two slots of the row.
  TRowControls row{&panel, &check, &weight, &piece, &comments, &tare, &container, itemTemplateId, &tare};
  panel.setLayout(web::Layout::Row);
  panel.setColor(kRowColour);
  comments.setMaxLength(static_cast<int>(kCommentChars));
  // Short numbers leave the room to the template's name and the comments.
  for (web::Edit* e : {&weight, &tare, &piece}) e->setWidth(80);
  comments.setWidth(180);
  // Each container button captures its own row's tare edit, so the picker writes into that row and
  // not into another.
  container.onClick = [this, &tare] { SelectTareClick(tare); };
  // The row is looked up by panel pointer when clicked rather than captured, because FRows is a
  // vector and its elements move when push_back reallocates.
  panel.onMouseDown = [this, &panel](web::MouseButton, web::ShiftState, int, int) {
    for (auto& r : FRows)
      if (r.Panel == &panel) PanelMouseDown(r);
  };
  return row;
}

void TUniFVault::UniFormCreate() {
  // This is set here, so every later open of the tare query carries the session's company.
  UniQTareWeights.beforeOpen = [this](data::Dataset&) {
    UniQTareWeights.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  // One entry per shared vault of the company; each remembers whose vault it opens, so that two
  // vaults of the same name still open their own.
  UniQShared.close();
  UniQShared.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniQShared.open();
  int n = 0;
  // Vaults with an empty name are skipped, and n numbers only the kept ones, so the item names run
  // SharedVault1, SharedVault2 and so on without gaps.
  for (UniQShared.first(); !UniQShared.eof(); UniQShared.next()) {
    const std::string name = UniQShared.field("vault_name").asString();
    if (name.empty()) continue;
    const int resp = UniQShared.field("respperson_id").asInteger();
    // The person id and name are copied into the handler, so each menu item still opens its own
    // vault after the query is closed.
    SharedVaults1.add("SharedVault" + std::to_string(++n), name, [this, resp, name] {
      SharedVault = name;
      RefreshVault(resp, name);
    });
  }
  UniQShared.close();
}

void TUniFVault::UniFormBeforeShow() {
  const auto& rec = UniMainModule().UserRecord;
  setCaption("Template Vault for " + rec.FullName);
  UniEJobno.setWidth(120);
  UniDTPDate.setValue(web::todayIso());
  UniQFavourites.close();
  UniQFavourites.paramByName("resperson").setAsInteger(rec.RespID);
  UniQFavourites.open();
  UniQFavourites.first();
  // startRows must run first, so the design row is FRows[0] before CreateRowPanels appends to it.
  startRows();
  CreateRowPanels();
}

void TUniFVault::startRows() {
  FRows.clear();
  // With no favourites, the design row gets template id 0.
  const int first = UniQFavourites.isEmpty() ? 0 : UniQFavourites.field("itemtemplate_id").asInteger();
  FRows.push_back(wireRow(UniPTop, UniCheckBox1, UniEdit1, UniEdit3, UniEdit2, UniETare, UniBContainer, first));
  // Ctrl+F7 opens the vault of an employee who has no favourites yet: no row to book then.
  UniPTop.setVisible(first != 0);
}

void TUniFVault::CreateRowPanels() {
  // When the query is closed, no rows are built and job and date are left as they are.
  if (!UniQFavourites.active()) return;
  // The rows stack below the design row in favourites order, as wide as the form.
  UniQFavourites.first();
  // The first record is skipped because the design row already shows it. The loop starts with
  // next() for that reason.
  for (UniQFavourites.next(); !UniQFavourites.eof(); UniQFavourites.next()) {
    // The names use rowSerial_, which removeRunTimeRows does not reset, so controls built after a
    // refresh get names distinct from the destroyed ones.
    const std::string n = std::to_string(++rowSerial_);
    auto& panel = make<web::Panel>(UniPRows, "UniPRow" + n);
    auto& check = make<web::CheckBox>(panel, "UniCBRow" + n, "Selected");
    make<web::Label>(panel, "UniLTemplateRow" + n, "Template").setFontColor(kLabelBlue);
    auto& name = make<web::Edit>(panel, "UniETemplateRow" + n, UniQFavourites.field("itemtemplate_name").asString());
    name.setReadOnly(true);
    name.setColor(kButtonFace);
    name.setWidth(kNameWidth);
    make<web::Label>(panel, "UniLWeightRow" + n, "Weight").setFontColor(kLabelBlue);
    auto& weight = make<web::Edit>(panel, "UniEWeightRow" + n);
    auto& tare = make<web::Edit>(panel, "UniETareRow" + n, "0");
    auto& container = make<web::Button>(panel, "UniBContainerRow" + n, "Select Tare");
    make<web::Label>(panel, "UniLPieceRow" + n, "Piece Count").setFontColor(kLabelBlue);
    // The piece count starts at 1, and the tare starts at 0.
    auto& piece = make<web::Edit>(panel, "UniEPieceRow" + n, "1");
    make<web::Label>(panel, "UniLCommentsRow" + n, "Comments").setFontColor(kLabelBlue);
    auto& comments = make<web::Edit>(panel, "UniECommentsRow" + n);
    FRows.push_back(wireRow(panel, check, weight, piece, comments, tare, container,
                            UniQFavourites.field("itemtemplate_id").asInteger()));
  }
  UniQFavourites.first();

  // Job and date of Maintain Stock's current row; without one (or with a date that is none) the
  // job stays empty and the date is today.
  std::string job, day;
  // The stock form may not exist, or its grid may be closed or empty. In each of those cases the
  // job stays empty and the date falls back to today.
  if (auto* stock = session().existingForm<TUniFormProcessStock>();
      stock && stock->UniSPGrid.active() && !stock->UniSPGrid.isEmpty()) {
    if (auto* f = stock->UniSPGrid.findField("jobnumber")) job = f->asString();
    if (auto* f = stock->UniSPGrid.findField("stkdate")) day = calendarDay(f->asString());
  }
  UniEJobno.setText(job);
  UniDTPDate.setValue(day.empty() ? web::todayIso() : day);
}

void TUniFVault::removeRunTimeRows() {
  // This pointer is cleared first, because it may point at a tare edit about to be destroyed.
  FLastClickedTare = nullptr;
  for (size_t i = 1; i < FRows.size(); ++i) destroyControl(*FRows[i].Panel);
  // Only the design row remains. min keeps an already empty list empty instead of growing it.
  FRows.resize(std::min<size_t>(FRows.size(), 1));
}

void TUniFVault::UniFormAfterShow() {
  // A parent barcode means audit mode, so the job is kept and shown green.
  if (!UniEParent.text().empty()) {
    UniEJobno.setFontColor(kJobFound);
    return;
  }
  UniEJobno.clear();
  focus(UniEJobno);
  UniEJobno.setFontColor(kJobUnknown);
}

void TUniFVault::focus(web::Control& c) {
  // The script focuses the first input inside the control's element, or the element itself when it
  // has none.
  runScript("(function(e){ if (e) { var i = e.querySelector('input,select,textarea') || e; i.focus(); } })(" +
            c.jsName() + ");");
}

void TUniFVault::RefreshVault(int RespID, const std::string& VaultName) {
  UniQFavourites.close();
  UniQFavourites.paramByName("resperson").setAsInteger(RespID);
  UniQFavourites.open();
  // An empty vault leaves the current rows and caption untouched.
  if (UniQFavourites.isEmpty()) {
    showMessage("No templates found for this vault.");
    return;
  }
  removeRunTimeRows();
  UniQFavourites.first();
  // startRows rewires the design row if FRows holds nothing.
  if (FRows.empty()) startRows();
  // The design row is reused for the new vault's first template.
  FRows[0].ItemTemplateID = UniQFavourites.field("itemtemplate_id").asInteger();
  UniPTop.setVisible(true);
  CreateRowPanels();
  setCaption("Template Vault for " + (VaultName.empty() ? UniMainModule().UserRecord.FullName : VaultName));
}

void TUniFVault::DynamicMenuItemClick(const std::string& caption) {
  for (auto* item : SharedVaults1.items())
    if (item->caption() == caption && item->onClick) {
      item->onClick();
      return;
    }
}

void TUniFVault::PanelMouseDown(TRowControls& row) { row.CheckBox->setChecked(true); }

int TUniFVault::CheckedPanelCount() const {
  int n = 0;
  for (const auto& r : FRows)
    if (r.CheckBox->checked()) ++n;
  return n;
}

double TUniFVault::CalculateTotalWeight() const {
  double total = 0;
  for (const auto& r : FRows)
    if (r.CheckBox->checked()) total += numberOrZero(r.EdtWeight->text());
  return total;
}

void TUniFVault::SelectTareClick(web::Edit& tare) {
  FLastClickedTare = &tare;
  UniQTareWeights.close();
  // The query is reopened on each click, so the list reflects current container tares.
  UniQTareWeights.open();
  UniPTare.popup();
  UniPTare.bringToFront();
}

void TUniFVault::UniDBGTareDblClick() {
  // Nothing happens without a row that opened the picker or without a selected container.
  if (!FLastClickedTare || !UniQTareWeights.active() || UniQTareWeights.isEmpty()) return;
  FLastClickedTare->setText(data::formatFloat(UniQTareWeights.field("tareweight").asFloat()));
  UniPTare.setVisible(false);
}

void TUniFVault::UniEJobnoChange() {
  const std::string text = UniEJobno.text();
  // Texts of up to three characters trigger no lookup. For example, "123" is skipped and "1234" is
  // looked up.
  if (charCount(text) <= 3) return;
  UniEJobno.setFontColor(kJobUnknown);
  // A text that is no job number looks nothing up; it stays red.
  const auto job = data::wholeNumber(text);
  if (!job || *job > std::numeric_limits<int>::max()) return;
  UniSPGetCustFromJob.close();
  UniSPGetCustFromJob.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPGetCustFromJob.paramByName("jobno").setAsInteger(*job);
  UniSPGetCustFromJob.execProc();
  // The job turns green only when the procedure returns a row for it.
  if (UniSPGetCustFromJob.active() && !UniSPGetCustFromJob.isEmpty()) UniEJobno.setFontColor(kJobFound);
  UniSPGetCustFromJob.close();
}

void TUniFVault::UniBSubmitClick() {
  // Audit mode: the new items together may not weigh more than the parent handed over.
  if (UniEParentWeight.enabled()) {
    const double total = CalculateTotalWeight();
    // For example, ticked weights of 7 and 5.5 total 12.5. Against a parent weight of 10 this is
    // refused, and 12.5 is shown in UniEAdded.
    if (total > numberOrZero(UniEParentWeight.text())) {
      showMessage("You are trying to add more weight than in the item being audited");
      UniEAdded.setEnabled(true);
      UniEAdded.setText(data::formatFloat(total));
      return;
    }
  }
  SubmitSelectedPanels();
}

void TUniFVault::SubmitSelectedPanels() {
  // count falls by one for each ticked row. With three ticked rows it reaches 2, 1 and then 0, so
  // only the third row is sent with last_item "T".
  int count = CheckedPanelCount();
  const int job = wholeOrZero(UniEJobno.text());
  const std::string day = web::formatDateTime(UniDTPDate.date(), "MM-dd-yyyy");
  // A missing or non-numeric job gives 0 from wholeOrZero and stops the submit here.
  if (job == 0) {
    showMessage("Please enter a valid Job #");
    return;
  }
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].CheckBox->checked() && charCount(FRows[i].EdtComments->text()) > kCommentChars) {
      // i + 1 numbers the rows from 1, with the design row as row 1.
      showMessage("The comments of row " + std::to_string(i + 1) + " take at most " + std::to_string(kCommentChars) +
                  " characters.");
      return;
    }
  if (UniCBBarcodes.checked()) {
    auto& sp = UniMainModule().UniSPGetGUID;
    sp.execProc();
    // The GUID comes from the main module's procedure output and is sent with every row of this
    // submit. Without barcodes it is empty.
    Guid = sp.paramByName("Guidout").asString();
  } else {
    Guid.clear();
  }
  // The parent barcode is sent only in audit mode.
  const std::string parent = UniEParentWeight.enabled() ? UniEParent.text() : std::string();
  // The ticked rows are booked together: a row that fails books none of them, so the user can
  // correct it and submit the same rows again.
  try {
    data::Transaction tx(UniMainModule().uniconn);
    for (const auto& r : FRows) {
      if (!r.CheckBox->checked()) continue;
      --count;
      UniSPAddStock.paramByName("jobno").setAsInteger(job);
      UniSPAddStock.paramByName("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
      UniSPAddStock.paramByName("itemtemplate_id").setAsInteger(r.ItemTemplateID);
      UniSPAddStock.paramByName("weight").setAsFloat(numberOrZero(r.EdtWeight->text()));
      UniSPAddStock.paramByName("TareWt").setAsFloat(numberOrZero(r.EdtTare->text()));
      UniSPAddStock.paramByName("itemdesc").setAsString(r.EdtComments->text());
      UniSPAddStock.paramByName("piececount").setAsInteger(wholeOrZero(r.EdtPiece->text()));
      UniSPAddStock.paramByName("stockadded_on").setAsString(day);
      UniSPAddStock.paramByName("parent_item_barcode").setAsString(parent);
      UniSPAddStock.paramByName("last_item").setAsString(count == 0 ? "T" : "F");
      UniSPAddStock.paramByName("guid").setAsString(Guid);
      UniSPAddStock.execProc();
    }
    tx.commit();
  } catch (const std::exception& e) {
    showMessage(std::string("Error adding item: ") + e.what());
    return;
  }
  showMessage("Selected items submitted successfully!");
  // Barcodes are printed only after a successful commit, using the same GUID that was sent with
  // the rows.
  if (UniCBBarcodes.checked()) PrintBarcodes(Guid);
  close();
}

void TUniFVault::PrintBarcodes(const std::string& guid) {
  // The key joins the GUID and the company id with "|".
  const std::string key = guid + "|" + std::to_string(UniMainModule().UserRecord.Companyid);
  session().openWindow(web::centralUrl("redirbarcodeprintwin.asp", {{"guid", key}}));
}
