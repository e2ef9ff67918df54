// CAPA Maintenance: the tenant's corrective and preventive actions, listed and edited one at a
// time. The checklists create them from their findings.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

// The form holds a list tab and a detail tab; each control below is created by make<> while the
// form is built, under the parent passed first.
class TUniFCAPA : public web::Form {
 public:
  explicit TUniFCAPA(web::Session& s);

  // ---- data
  data::StoredProc UniSPAllCAPA;
  data::Table UniTCapaDetail;
  data::Query UniQRespperson;
  // Each data source is declared after the dataset it points at, so that dataset already exists
  // when the source is built.
  data::DataSource UniDSAllCAPA{&UniSPAllCAPA};
  data::DataSource UniDSCapaDetail{&UniTCapaDetail, false};
  data::DataSource UniDSRespperson{&UniQRespperson};

  // Members are built in declaration order, so the page control must come before its tab sheets
  // and each panel before the controls made inside it; moving a parent below one of its children
  // breaks that.
  web::PageControl& UniPCCAPA = make<web::PageControl>("UniPCCAPA");
  web::TabSheet& UniTSList = make<web::TabSheet>(UniPCCAPA, "UniTSList", "View CAPA List");
  web::TabSheet& UniTSDetail = make<web::TabSheet>(UniPCCAPA, "UniTSDetail", "View CAPA Detail");

  // ---- list
  web::DBGrid& UniDBGAllCAPA = make<web::DBGrid>(UniTSList, "UniDBGAllCAPA");

  // ---- detail
  web::DBNavigator& UniDBNavigator1 = make<web::DBNavigator>(UniTSDetail, "UniDBNavigator1");
  web::Panel& UniPHead = make<web::Panel>(UniTSDetail, "UniPHead");
  web::DBEdit& UniDBECapaName = make<web::DBEdit>(UniPHead, "UniDBECapaName");
  web::DBEdit& UniDBECapaID = make<web::DBEdit>(UniPHead, "UniDBECapaID");
  // A plain edit, unlike its data-aware neighbours, so its text is not bound to a field of the
  // detail table.
  web::Edit& UniECapaFrom = make<web::Edit>(UniPHead, "UniECapaFrom");
  web::DBEdit& UniDBEAuditor = make<web::DBEdit>(UniPHead, "UniDBEAuditor");
  // Offers exactly these four audit types, in this order.
  web::DBComboBox& UniDBCBAuditType = make<web::DBComboBox>(
      UniPHead, "UniDBCBAuditType",
      std::vector<std::string>{"Inspection", "Internal Audit", "Compliance Audit", "3rd Party Audit"});
  web::Panel& UniPFindings = make<web::Panel>(UniTSDetail, "UniPFindings");
  web::DBHtmlDisplay& UniDBHTMLFinding = make<web::DBHtmlDisplay>(UniPFindings, "UniDBHTMLFinding", "Statement of Finding");
  web::DBHtmlDisplay& UniDBHTMLEvidence = make<web::DBHtmlDisplay>(UniPFindings, "UniDBHTMLEvidence", "Objective Evidence");
  web::Panel& UniPCorrection = make<web::Panel>(UniTSDetail, "UniPCorrection");
  web::DBHtmlDisplay& UniDBHTMLCorrection = make<web::DBHtmlDisplay>(UniPCorrection, "UniDBHTMLCorrection", "Correction");
  web::DBLookupComboBox& UniDBLCBCorrectionResp = make<web::DBLookupComboBox>(UniPCorrection, "UniDBLCBCorrectionResp");
  web::DBDatePicker& UniDBDTCorrectionDate = make<web::DBDatePicker>(UniPCorrection, "UniDBDTCorrectionDate");
  web::Panel& UniPRootCause = make<web::Panel>(UniTSDetail, "UniPRootCause");
  web::DBHtmlDisplay& UniDBHTMLRootCause = make<web::DBHtmlDisplay>(UniPRootCause, "UniDBHTMLRootCause", "Root Cause");
  web::DBHtmlDisplay& UniDBHTMLCorrective = make<web::DBHtmlDisplay>(
      UniPRootCause, "UniDBHTMLCorrective", "Corrective Action / Preventative Action");
  web::DBLookupComboBox& UniDBLCBCorrectiveResp = make<web::DBLookupComboBox>(UniPRootCause, "UniDBLCBCorrectiveResp");
  web::DBDatePicker& UniDBDTEffectiveDate = make<web::DBDatePicker>(UniPRootCause, "UniDBDTEffectiveDate");
  // Limits the action-items choice to the two entries Y and N.
  web::DBComboBox& UniDBCBActionItems =
      make<web::DBComboBox>(UniPRootCause, "UniDBCBActionItems", std::vector<std::string>{"Y", "N"});
  web::Panel& UniPSignOff = make<web::Panel>(UniTSDetail, "UniPSignOff");
  // Completion, approval and verification each pair a lookup combo with its own date picker in the
  // sign-off panel.
  web::DBLookupComboBox& UniDBLCBCompleted = make<web::DBLookupComboBox>(UniPSignOff, "UniDBLCBCompleted");
  web::DBDatePicker& UniDBDTCompletedDate = make<web::DBDatePicker>(UniPSignOff, "UniDBDTCompletedDate");
  web::DBLookupComboBox& UniDBLCBApproved = make<web::DBLookupComboBox>(UniPSignOff, "UniDBLCBApproved");
  web::DBDatePicker& UniDBDTApprovedDate = make<web::DBDatePicker>(UniPSignOff, "UniDBDTApprovedDate");
  web::DBHtmlDisplay& UniDBHTMLVerified =
      make<web::DBHtmlDisplay>(UniPSignOff, "UniDBHTMLVerified", "Objective Evidence Verified");
  web::DBLookupComboBox& UniDBLCBVerified = make<web::DBLookupComboBox>(UniPSignOff, "UniDBLCBVerified");
  web::DBDatePicker& UniDBDTVerifiedDate = make<web::DBDatePicker>(UniPSignOff, "UniDBDTVerifiedDate");
  web::Panel& UniPButtons = make<web::Panel>(UniTSDetail, "UniPButtons");
  web::Button& UniBGenCAPA = make<web::Button>(UniPButtons, "UniBGenCAPA", "Generate CAPA Form");
  web::Button& UniBSave = make<web::Button>(UniPButtons, "UniBSave", "Save and Close");

  // The notes panel floats over the detail tab and carries its own memo and the Done button that
  // goes with it.
  web::FloatingPanel& UniPNotes = make<web::FloatingPanel>(UniTSDetail, "UniPNotes");
  web::DBHtmlMemo& UniDBHTMLNotes = make<web::DBHtmlMemo>(UniPNotes, "UniDBHTMLNotes");
  web::Button& UniBDone = make<web::Button>(UniPNotes, "UniBDone", "Done");

  // ---- handlers
  void UniFormBeforeShow();
  void UniPCCAPAChange();
  // Takes the display that was clicked, so one handler can serve each of the HTML displays on the
  // detail tab.
  void HTMLDisplayClick(web::DBHtmlDisplay& display);
  void UniBDoneClick();
  void UniBGenCAPAClick();
  void UniBSaveClick();
  void UniTCapaDetailBeforePost();

 private:
  // Posts an edit in progress and writes the cached changes; the list shows the saved row.
  void SaveDetail();
};

TUniFCAPA& UniFCAPA();
