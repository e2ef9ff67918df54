// Import from Excel Utility: a customer's workbook into stock. One sheet of an uploaded workbook
// is read into the grid, its columns are mapped onto item fields, the sheet is copied into an
// import table of the company's, and then, row by row, the user completes what a row lacks and
// books it as a template with its items ("Missing Pieces").
//
// The form is reached through the hub's and Maintain Stock's hidden "Import Worksheet" items.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// Holds the controls of the four tabs as reference members made at construction, the datasets that
// feed the data-aware controls, and the handlers that take a workbook from upload through column
// mapping and table creation to the row-by-row booking.
class TUniFormExcel : public web::Form {
 public:
  // Builds the form for one web session; every control below is made by its member initializer, in
  // declaration order, before the constructor body runs.
  explicit TUniFormExcel(web::Session& s);

  // ---- form fields
  std::vector<std::string> FieldNames;   // the import table's columns, from the last sheet read
  int SourceIndex = 0, ZORVIndex = 0;
  std::string CountField, NameField;     // import-table columns of the quantity and the name
  bool CreatingTable = false, CountSet = false;
  std::string BaseName;                  // of the last workbook read
  std::string ImportTable;               // the database's name of the table on show

  // The tabs are made with this page control as their parent, and each panel with its tab, so a
  // parent must stay declared above its children: members are initialized in declaration order,
  // and a child moved above its parent would be handed a reference to an object not yet built.
  web::PageControl& UniPageControl1 = make<web::PageControl>("UniPageControl1");
  web::TabSheet& UniTSCapture = make<web::TabSheet>(UniPageControl1, "UniTSCapture", "Capture Data");
  web::TabSheet& UniTSMapData = make<web::TabSheet>(UniPageControl1, "UniTSMapData", "Map Data");
  web::TabSheet& UniTSMissing = make<web::TabSheet>(UniPageControl1, "UniTSMissing", "Missing Pieces");
  // Missing Pieces works on the import table's rows, so a table must be created on this tab before
  // any row there can be booked.
  web::TabSheet& UniTSNewTable = make<web::TabSheet>(UniPageControl1, "UniTSNewTable", "Create Table");

  // ---- Capture Data
  web::Panel& UniPCaptureTop = make<web::Panel>(UniTSCapture, "UniPCaptureTop");
  web::Button& UniButton2 = make<web::Button>(UniPCaptureTop, "UniButton2", "Read Sheet");
  // Holds the sheet name, "Sheet1" until it is changed; UniButton2Click is the handler for the
  // Read Sheet button beside it.
  web::Edit& UniETabName = make<web::Edit>(UniPCaptureTop, "UniETabName", "Sheet1");
  // upCompleted receives an uploaded file as its name and its whole content held in a std::string
  // of bytes.
  web::Upload& UniBUpload = make<web::Upload>(UniPCaptureTop, "UniBUpload", "Select Worksheet");
  web::Label& UniLRowCount = make<web::Label>(UniPCaptureTop, "UniLRowCount", "No Datasource Selected");
  web::Panel& UniPDocs = make<web::Panel>(UniTSCapture, "UniPDocs");
  // Create Sheet and Create Doc Writer are handled by UniButton1Click and UniButton4Click,
  // declared below.
  web::Button& UniButton1 = make<web::Button>(UniPDocs, "UniButton1", "Create Sheet");
  web::Button& UniButton4 = make<web::Button>(UniPDocs, "UniButton4", "Create Doc Writer");
  web::Button& UniButton3 = make<web::Button>(UniPDocs, "UniButton3", "Close Sheet");
  web::Button& UniButton5 = make<web::Button>(UniPDocs, "UniButton5", "Close Doc");
  web::Button& UniButton6 = make<web::Button>(UniPDocs, "UniButton6", "Read Doc");
  web::StringGrid& UniStringGrid1 = make<web::StringGrid>(UniTSCapture, "UniStringGrid1", 0, 0);
  web::Memo& UniMemo1 = make<web::Memo>(UniTSCapture, "UniMemo1");

  // ---- Map Data
  web::Panel& UniPLists = make<web::Panel>(UniTSMapData, "UniPLists");
  // The first two lists answer double-clicks and the third a single click, through the handlers
  // named after each list below.
  web::ListBox& UniLBSource = make<web::ListBox>(UniPLists, "UniLBSource");
  web::ListBox& UniLBZorv = make<web::ListBox>(UniPLists, "UniLBZorv");
  web::ListBox& UniLBMapped = make<web::ListBox>(UniPLists, "UniLBMapped");
  web::Panel& UniPMap = make<web::Panel>(UniTSMapData, "UniPMap");
  // Both edits start as "Not Set" and sit on either side of the "Map To" label, as the two ends of
  // one mapping.
  web::Edit& UniEdit1 = make<web::Edit>(UniPMap, "UniEdit1", "Not Set");
  web::Label& UniLMapTo = make<web::Label>(UniPMap, "UniLMapTo", "Map To");
  web::Edit& UniEdit2 = make<web::Edit>(UniPMap, "UniEdit2", "Not Set");
  // When this is ticked, the mapping being made is the one that gives the quantity; CountField
  // holds that import-table column.
  web::CheckBox& UniCBQuantity = make<web::CheckBox>(UniPMap, "UniCBQuantity", "Indicates Quantity Value");
  web::Button& UniButton7 = make<web::Button>(UniPMap, "UniButton7", "Map Fields");
  web::Button& UniBRemove = make<web::Button>(UniPMap, "UniBRemove", "Remove Selected");
  web::Button& UniBDone = make<web::Button>(UniPMap, "UniBDone", "Done");

  // ---- Missing Pieces
  web::Panel& UniPCurrent = make<web::Panel>(UniTSMissing, "UniPCurrent");
  web::Label& UniLCurrentRow = make<web::Label>(UniPCurrent, "UniLCurrentRow", "Current Import Row");
  // Data-aware edits for fields of the import row on show; any change in the first runs
  // UniDBEFirstFieldChange.
  web::DBEdit& UniDBEFirstField = make<web::DBEdit>(UniPCurrent, "UniDBEFirstField");
  web::DBEdit& UniDBESecondField = make<web::DBEdit>(UniPCurrent, "UniDBESecondField");
  web::DBEdit& UniDBEThirdField = make<web::DBEdit>(UniPCurrent, "UniDBEThirdField");
  web::Label& UniLIsTemplate = make<web::Label>(UniPCurrent, "UniLIsTemplate", "No Record Selected");
  web::Panel& UniPCatalogue = make<web::Panel>(UniTSMissing, "UniPCatalogue");
  web::DBLookupComboBox& UniDBComboCat = make<web::DBLookupComboBox>(UniPCatalogue, "UniDBComboCat");
  web::DBLookupComboBox& UniDBComboSubcat = make<web::DBLookupComboBox>(UniPCatalogue, "UniDBComboSubcat");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPCatalogue, "UniDBLCBTemplate");
  // Ticking or clearing it runs UniCBForceTemplateChange.
  web::CheckBox& UniCBForceTemplate = make<web::CheckBox>(UniPCatalogue, "UniCBForceTemplate", "Force Template");
  web::CheckBox& UniCBMap = make<web::CheckBox>(UniPCatalogue, "UniCBMap", "Map Template for Future Imports", true);
  web::Panel& UniPJob = make<web::Panel>(UniTSMissing, "UniPJob");
  web::Edit& UniECustomer = make<web::Edit>(UniPJob, "UniECustomer");
  web::Edit& UniEJobno = make<web::Edit>(UniPJob, "UniEJobno");
  web::DBLookupComboBox& UNiDBLCBLocation = make<web::DBLookupComboBox>(UniPJob, "UNiDBLCBLocation");
  web::ComboBox& UniCBDataStatus =
      make<web::ComboBox>(UniPJob, "UniCBDataStatus", std::vector<std::string>{"Non-Data", "Previously Sanitized"});
  // Ticking or clearing it runs UniCBCompoundedChange; UniECompoundName beside it holds the
  // compounded item's name.
  web::CheckBox& UniCBCompounded = make<web::CheckBox>(UniPJob, "UniCBCompounded", "Add into New Compounded Item");
  web::Edit& UniECompoundName = make<web::Edit>(UniPJob, "UniECompoundName");
  web::Panel& UniPR2 = make<web::Panel>(UniTSMissing, "UniPR2");
  web::DBLookupComboBox& UniDBLCBVerbage = make<web::DBLookupComboBox>(UniPR2, "UniDBLCBVerbage");
  web::DBLookupComboBox& UniDBLCBCondition = make<web::DBLookupComboBox>(UniPR2, "UniDBLCBCondition");
  web::DBLookupComboBox& UniDBLCBFunction = make<web::DBLookupComboBox>(UniPR2, "UniDBLCBFunction");
  web::Panel& UniPNumbers = make<web::Panel>(UniTSMissing, "UniPNumbers");
  // The six amounts are held as text in plain edits, not in data-aware ones, each starting at "0",
  // so nothing gives them a type until they are read.
  web::Edit& UniEQuantity = make<web::Edit>(UniPNumbers, "UniEQuantity", "0");
  web::Edit& UniEWeight = make<web::Edit>(UniPNumbers, "UniEWeight", "0");
  web::Edit& UniEPurchase = make<web::Edit>(UniPNumbers, "UniEPurchase", "0");
  web::Edit& UniEProcessCost = make<web::Edit>(UniPNumbers, "UniEProcessCost", "0");
  web::Edit& UniECarbon = make<web::Edit>(UniPNumbers, "UniECarbon", "0");
  web::Edit& UniETargetPrice = make<web::Edit>(UniPNumbers, "UniETargetPrice", "0");
  web::Panel& UniPDetails = make<web::Panel>(UniTSMissing, "UniPDetails");
  web::DBLookupComboBox& UniDBLCBUnits = make<web::DBLookupComboBox>(UniPDetails, "UniDBLCBUnits");
  web::DBLookupComboBox& UniDBLCBBarcode = make<web::DBLookupComboBox>(UniPDetails, "UniDBLCBBarcode");
  web::Edit& UniEDimensions = make<web::Edit>(UniPDetails, "UniEDimensions");
  web::Edit& UniETemplateName = make<web::Edit>(UniPDetails, "UniETemplateName");
  web::ComboBox& UniComboBox1 = make<web::ComboBox>(UniPDetails, "UniComboBox1", std::vector<std::string>{"Resale", "Scrap"});
  web::Panel& UniPFlags = make<web::Panel>(UniTSMissing, "UniPFlags");
  web::CheckBox& UniCBResale = make<web::CheckBox>(UniPFlags, "UniCBResale", "Resale as Default?");
  web::CheckBox& UniCBIncoming = make<web::CheckBox>(UniPFlags, "UniCBIncoming", "Incoming");
  web::CheckBox& UniCBOutgoing = make<web::CheckBox>(UniPFlags, "UniCBOutgoing", "Outgoing");
  web::Memo& UniMDescription = make<web::Memo>(UniTSMissing, "UniMDescription");
  // Handled by UniBAddClick, which books the current row.
  web::Button& UniBAdd = make<web::Button>(UniTSMissing, "UniBAdd", "Create Template and  Import");

  // ---- Create Table
  web::Panel& UniPCreate = make<web::Panel>(UniTSNewTable, "UniPCreate");
  web::Edit& UniEditTableName = make<web::Edit>(UniPCreate, "UniEditTableName");
  web::CheckBox& UniCBDropTable = make<web::CheckBox>(UniPCreate, "UniCBDropTable", "Drop Table if it Exists", true);
  web::Button& UniButtonCreate = make<web::Button>(UniPCreate, "UniButtonCreate", "Create and Populate Table");
  web::DBGrid& UniDBGImport = make<web::DBGrid>(UniTSNewTable, "UniDBGImport");

  // ---- datasets (session connection)
  data::Query UniQItem, UniQuery1;
  data::StoredProc UniSPDropTable;
  data::Query UniQCategory, UniQSubCat, UniQTemplate, UniQSCLocation, UniQR2Verbage, UniQR2Condition,
      UniQR2Function, UniQUOM, UniQBCLayout, UniQCheckTemplate, UniQTemplateValues;
  data::StoredProc UniSPGetJob, UniSTemplateExists, UniSPAddTemplatePlus;
  // Each data source wraps the query whose address it is given, one to one; the queries are
  // declared above, so each one is already built when its source is initialized.
  data::DataSource UniDSImport{&UniQuery1}, UniDSCategory{&UniQCategory}, UniDSSubCat{&UniQSubCat},
      UniDSTemplate{&UniQTemplate}, UniDSLocation{&UniQSCLocation}, UniDSR2Verbage{&UniQR2Verbage},
      UniDSR2Condition{&UniQR2Condition}, UniDSR2Function{&UniQR2Function}, UniDSUOM{&UniQUOM},
      UniDSBCLayout{&UniQBCLayout};

  // ---- handlers
  void UniFormCreate();
  void UniButton2Click();
  void upCompleted(const std::string& fileName, const std::string& bytes);
  void UniLBSourceDblClick();
  void UniLBZorvDblClick();
  void UniButton7Click();
  void UniLBMappedClick();
  void UniBRemoveClick();
  void UniBDoneClick();
  void UniButtonCreateClick();
  void CreateTableAndShowFirstRow();   // the button: the creation, then the first row's check
  void UniButton1Click();
  void UniButton4Click();
  // Named after UniQuery1, the query behind UniDSImport and so behind the import rows.
  void UniQuery1AfterScroll();
  void UniPageControl1Change();
  void UniEJobnoChange();
  void UniDBEFirstFieldChange();
  void UniCBForceTemplateChange();
  void UniCBCompoundedChange();
  void UniBAddClick();
  void SetValues();
  void ClearValues();
  void GetTempDataFieldNames(const std::vector<std::string>& names);

 private:
  // What is kept for one name: a result string and the category, subcategory and template ids, all
  // held as text.
  struct TemplateCheck {
    std::string resultstr;
    std::string categoryId, subcategoryId, templateId;
  };
  // The template check of a row's name, asked once per name until a row of it is imported.
  const TemplateCheck& checkTemplate(const std::string& name);
  std::string rowText(const std::string& column) const;   // a column of the import table's current row
  // Keyed by the exact name string, so names that differ only in case or spacing are checked
  // separately.
  std::map<std::string, TemplateCheck> templateChecks_;
};

TUniFormExcel& UniFormExcel();
