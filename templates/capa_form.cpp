/*
 * Maintains the company's CAPA records. A stored procedure lists them, and a cached-update Capa
 * table, tied to the list by capa_id, holds the one being edited. Opening the detail tab opens the
 * table. Leaving the tab, or pressing Save, posts the row and applies it, then reruns the list
 * when a row was saved; a failed save keeps the user on the detail tab. Before each post,
 * UniTCapaDetailBeforePost refuses a session without a company and fills a new row's id, company,
 * date and closed flag. Clicking any HTML display opens one shared notes panel, bound to that
 * display's field.
 */
#include "templates/capa_form.h"

#include "platform/web/links.h"
#include "session/dates.h"
#include "session/main_module.h"

TUniFCAPA& UniFCAPA() { return web::formOf<TUniFCAPA>(); }

namespace {
int companyId() { return UniMainModule().UserRecord.Companyid; }
}  // namespace

TUniFCAPA::TUniFCAPA(web::Session& s) : Form(s, "TUniFCAPA") {
  setCaption("CAPA Maintenance");
  setClientSize(1000, 720);
  setLayout(web::Layout::Column);
  // All three datasets share the main module's connection.
  data::Connection* conn = &UniMainModule().uniconn;
  UniSPAllCAPA.name = "UniSPAllCAPA";
  UniSPAllCAPA.setConnection(conn);
  UniSPAllCAPA.setStoredProcName("UNIGUI_usp_fetch_capa");
  UniSPAllCAPA.prepare();
  UniTCapaDetail.name = "UniTCapaDetail";
  UniTCapaDetail.setConnection(conn);
  UniTCapaDetail.setTableName("Capa");
  UniTCapaDetail.keyFields = "capa_id";
  // Posts stay in the table's cache until SaveDetail or the navigator's ApplyUpdates sends them.
  UniTCapaDetail.cachedUpdates = true;
  // The detail follows the list: its rows are those whose capa_id matches the current list row.
  UniTCapaDetail.setMaster(&UniSPAllCAPA, "capa_id", "capa_id");
  UniTCapaDetail.beforePost = [this](data::Dataset&) { UniTCapaDetailBeforePost(); };
  UniQRespperson.name = "UniQRespperson";
  UniQRespperson.setConnection(conn);
  // Only the company's active people are offered in the five responsibility lookups.
  UniQRespperson.setSql(
      "Select Respperson_name, respperson_id, Company_id from respperson\n"
      "Where Company_id = :compid AND EMP_ID = 'Active'");

  UniPCCAPA.setFlex(1);
  UniDBGAllCAPA.setDataSource(&UniDSAllCAPA);
  UniDBGAllCAPA.setLoadMask("Loading data...");
  const std::pair<const char*, const char*> columns[] = {
      {"capa_id", "CAPA ID"}, {"checklist_name", "Checklist Name"}, {"capadate", "Date"}, {"closed", "Closed?"}};
  for (const auto& [field, title] : columns) UniDBGAllCAPA.addColumn(field, title);

  UniDBNavigator1.setDataSource(&UniDSCapaDetail);
  UniDBNavigator1.buttons = {web::NavButton::Insert, web::NavButton::Edit, web::NavButton::Post,
                             web::NavButton::Cancel, web::NavButton::ApplyUpdates, web::NavButton::CancelUpdates};
  for (web::Panel* p : {&UniPHead, &UniPFindings, &UniPCorrection, &UniPRootCause, &UniPSignOff, &UniPButtons})
    p->setLayout(web::Layout::Row);
  UniDBECapaName.setFieldLabel("CAPA Name");
  UniDBECapaName.setDataSource(&UniDSCapaDetail, "capa_title");
  UniDBECapaID.setFieldLabel("CAPA ID");
  UniDBECapaID.setDataSource(&UniDSCapaDetail, "capa_id");
  UniDBECapaID.setReadOnly(true);
  UniECapaFrom.setFieldLabel("CAPA From");
  UniECapaFrom.setReadOnly(true);
  UniDBEAuditor.setFieldLabel("Auditor");
  UniDBEAuditor.setDataSource(&UniDSCapaDetail, "auditor");
  UniDBCBAuditType.setFieldLabel("Audit Type");
  UniDBCBAuditType.setDataSource(&UniDSCapaDetail, "typeofaudit");
  UniDBCBActionItems.setFieldLabel("Have the Action Items been Assessed through the EHS Risk Assessment Process? ");
  UniDBCBActionItems.setDataSource(&UniDSCapaDetail, "actionitems");

  const std::pair<web::DBHtmlDisplay*, const char*> displays[] = {
      {&UniDBHTMLFinding, "statementoffinding"}, {&UniDBHTMLEvidence, "objectiveevidence"},
      {&UniDBHTMLCorrection, "correction"},      {&UniDBHTMLRootCause, "rootcause"},
      {&UniDBHTMLCorrective, "correctiveaction"}, {&UniDBHTMLVerified, "verified"}};
  for (const auto& [display, column] : displays) {
    display->setDataSource(&UniDSCapaDetail, column);
    display->setFlex(1);
    // The lambda keeps its own copy of the pointer for this iteration, so each display opens the
    // notes on its own field.
    display->onClick = [this, d = display] { HTMLDisplayClick(*d); };
  }
  const std::tuple<web::DBLookupComboBox*, const char*, const char*> people[] = {
      {&UniDBLCBCorrectionResp, "correctionresp", "By Employee"},
      {&UniDBLCBCorrectiveResp, "correctiveresp", "By Employee"},
      {&UniDBLCBCompleted, "completedresp", "Completed By"},
      {&UniDBLCBApproved, "approvedresp", "Approved By"},
      {&UniDBLCBVerified, "verifiedresp", "Verified By"}};
  for (const auto& [lookup, column, label] : people) {
    // Each lookup stores respperson_id in its CAPA column and shows the person's name.
    lookup->setListSource(&UniDSRespperson, "respperson_id", "respperson_name");
    lookup->setDataSource(&UniDSCapaDetail, column);
    lookup->setFieldLabel(label);
  }
  const std::pair<web::DBDatePicker*, const char*> dates[] = {
      {&UniDBDTCorrectionDate, "correctiondate"}, {&UniDBDTEffectiveDate, "correctioneffectivedate"},
      {&UniDBDTCompletedDate, "completeddate"},   {&UniDBDTApprovedDate, "approveddate"},
      {&UniDBDTVerifiedDate, "verifieddate"}};
  for (const auto& [picker, column] : dates) {
    picker->setDataSource(&UniDSCapaDetail, column);
    picker->setFieldLabel("On Date");
  }

  UniPNotes.setVisible(false);
  UniPNotes.setLayout(web::Layout::Column);
  UniPNotes.setWidth(640);
  // The popup starts on the finding field; HTMLDisplayClick rebinds it on every click.
  UniDBHTMLNotes.setDataSource(&UniDSCapaDetail, "statementoffinding");
  UniDBHTMLNotes.setHeight(320);

  UniPCCAPA.onChange = [this] { UniPCCAPAChange(); };
  UniBDone.onClick = [this] { UniBDoneClick(); };
  UniBGenCAPA.onClick = [this] { UniBGenCAPAClick(); };
  UniBSave.onClick = [this] { UniBSaveClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFCAPA::UniFormBeforeShow() {
  UniPCCAPA.setActivePage(UniTSList);
  UniSPAllCAPA.close();
  UniSPAllCAPA.paramByName("company_id").setAsInteger(companyId());
  // The list and the people lookup are both rerun for the current company on every show.
  UniSPAllCAPA.execProc();
  UniQRespperson.close();
  UniQRespperson.paramByName("compid").setAsInteger(companyId());
  UniQRespperson.open();
}

void TUniFCAPA::UniPCCAPAChange() {
  if (UniPCCAPA.activePage() == &UniTSDetail) {
    UniTCapaDetail.open();
    // "CAPA From" shows the current list row's checklist name, or empty when the list has no rows.
    UniECapaFrom.setText(UniSPAllCAPA.active() && !UniSPAllCAPA.isEmpty()
                             ? UniSPAllCAPA.field("checklist_name").asString()
                             : std::string());
    return;
  }
  // Leaving the detail saves what was typed there before the table closes.
  try {
    // If the save throws, the user is sent back to the detail tab and the table stays open with
    // the unsaved edits.
    SaveDetail();
  } catch (const std::exception& e) {
    UniPCCAPA.setActivePage(UniTSDetail);
    showMessage(std::string("The changes could not be saved: ") + e.what());
    return;
  }
  UniPNotes.hide();
  UniTCapaDetail.close();
}

void TUniFCAPA::SaveDetail() {
  if (!UniTCapaDetail.active()) return;
  // The insert state is read before post, because after post the table is no longer in Insert
  // state.
  const bool inserting = UniTCapaDetail.state() == data::DatasetState::Insert;
  // Post runs UniTCapaDetailBeforePost, whose exception stops the save here.
  UniTCapaDetail.post();
  // With no cached change, nothing is sent and the list is not rerun.
  if (!UniTCapaDetail.updatesPending()) return;
  UniTCapaDetail.applyUpdates();
  // For a new row this is the id held after applyUpdates, since the id was cleared before post.
  const data::Value saved = UniTCapaDetail.field("capa_id").value();
  // An edited row with no id skips the reload. An insert always reloads, and without an id it only
  // skips the locate.
  if (!inserting && saved.isNull()) return;
  // A new CAPA joins the list; the list then stands on the row just saved.
  UniSPAllCAPA.disableControls();
  UniSPAllCAPA.close();
  UniSPAllCAPA.execProc();
  if (!saved.isNull()) UniSPAllCAPA.locate("capa_id", saved);
  UniSPAllCAPA.enableControls();
}

void TUniFCAPA::UniTCapaDetailBeforePost() {
  // No session tenant, nothing written; a new row belongs to the tenant, gets its own id and today.
  if (companyId() <= 0) throw data::DatabaseError("Please log in first.");
  if (UniTCapaDetail.state() != data::DatasetState::Insert) return;
  // Clears any id so that only the database sets it.
  UniTCapaDetail.field("capa_id").clear();
  UniTCapaDetail.field("company_id").setAsInteger(companyId());
  // A new row gets today's date and "N" (not closed) unless the user already filled them.
  if (UniTCapaDetail.field("capa_date").isNull()) UniTCapaDetail.field("capa_date").setAsString(isoToday());
  if (UniTCapaDetail.field("closed").isNull()) UniTCapaDetail.field("closed").setAsString("N");
}

void TUniFCAPA::HTMLDisplayClick(web::DBHtmlDisplay& display) {
  // The notes panel edits the same field as the clicked display and takes its caption.
  UniDBHTMLNotes.setDataSource(&UniDSCapaDetail, display.link.fieldName());
  UniPNotes.setCaption(display.caption());
  UniPNotes.popup();
}

void TUniFCAPA::UniBDoneClick() { UniPNotes.hide(); }

void TUniFCAPA::UniBGenCAPAClick() {
  // With no list row, the id parameter is sent empty.
  const std::string id =
      UniSPAllCAPA.active() && !UniSPAllCAPA.isEmpty() ? UniSPAllCAPA.field("capa_id").asString() : std::string();
  session().openWindow(web::tenantUrl(UniMainModule().UserRecord.Database, "capaform.asp",
                                      {{"id", id}, {"cid", std::to_string(companyId())}}));
}

void TUniFCAPA::UniBSaveClick() {
  // If saving throws, close is not reached and the form stays open.
  SaveDetail();
  close();
}
