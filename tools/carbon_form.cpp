/*
 * Drives the carbon calculator form. Opening it fills the template fields. The send button either
 * shows the company's newest stored calculation for the template or starts a four-scenario AI run.
 * A 2-second timer polls that run, fills each scenario's memo as its answer lands, and stores the
 * whole set through a stored procedure once all four succeeded. The form holds one run in run_.
 * Starting a new send, closing or destroying the form discards the old one, while failure or
 * storing empties run_, so a later tick finds nothing. UOM, Desc and APIKey are copied when a run
 * starts; the stored description is OriginalName, taken after the form is shown.
 */
#include "tools/carbon_form.h"

#include <optional>

#include "server/settings.h"
#include "session/char_count.h"
#include "session/main_module.h"

namespace {

using carbon::Scenario;

// The tick looks at the scenarios in this order; the last finished one decides the bar.
struct BarStep {
  // The scenario whose finished result moves the bar.
  Scenario scenario;
  // Bar position this step sets, out of 100.
  int position;
  const char* text;
};
// Array order, not the positions, decides which finished scenario the bar shows. For example, with
// High and Low done, High writes 35 and then Low writes 75, so the bar ends at 75 with "Low Value
// Complete". Recycled is listed first, so its 95 stays only while none of the other three is
// finished.
constexpr BarStep kBarSteps[] = {{Scenario::Recycled, 95, "Recycled Value Complete"},
                                 {Scenario::High, 35, "High Value Complete"},
                                 {Scenario::Medium, 55, "Medium Value Complete"},
                                 {Scenario::Low, 75, "Low Value Complete"}};

// Strips leading and trailing spaces, tabs, CR and LF, and gives an empty string for empty or
// all-blank input. For example, "  42\n" has b = 2 and its last non-blank at 3, so the result is
// substr(2, 2) = "42".
std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

// The session's single instance of this form, obtained through web::formOf.
TUniCarbonForm& UniCarbonForm() { return web::formOf<TUniCarbonForm>(); }

// Builds the layout and prepares the lookup of stored calculations. That lookup orders newest
// first with ties broken by the higher id, so first() is the latest row. It also declares the
// stored procedure's parameters, which AddCalctoable fills by name, and wires the handlers last.
TUniCarbonForm::TUniCarbonForm(web::Session& s)
    : Form(s, "TUniCarbonForm"),
      UniQExisting(&UniMainModule().uniconn,
                   "SELECT * FROM carbon_calculation WHERE itemtemplate_id = :template AND company_id = :company "
                   "ORDER BY created_on DESC, carbon_calculation_id DESC"),
      UniSPAddCarbon(&UniMainModule().uniconn) {
  setCaption("Carbon Footprint Calculator");
  closeAction = web::CloseAction::Hide;
  setClientSize(760, 560);
  setLayout(web::Layout::Column);
  UniPageControl1.setFlex(1);
  UniTSInputs.setLayout(web::Layout::Column);
  UniEType.setFieldLabel("Item Type");
  UniEditUOM.setFieldLabel("UOM:");
  UniEditItemTemplateID.setFieldLabel("ItemTemplate ID:");
  UniEditDesc.setFieldLabel("Template Name");
  UniEditAPIKey.setFieldLabel("API Key:");
  // The configured key is used while this stays empty; it is never sent to the browser.
  UniEditAPIKey.setPasswordChar('*');
  UniEditAPIKey.setEmptyText("The server's configured key");
  // The bar and the stored-footprint edit stay hidden until a send shows them.
  UniProgressBar1.setVisible(false);
  UniProgressBar1.setPosition(1);
  UniProgressBar1.setText("Sending to AI");
  UniLFootprint.setVisible(false);
  UniEFootprint.setVisible(false);
  UniEFootprint.setReadOnly(true);
  // The scenario memos only display answers or stored explanations, so they are read-only and
  // share the tab's height.
  for (web::Memo* m : {&UniMemoHighCalc, &UniMemoMedCalc, &UniMemoLowCalc, &UniMemoRecycleCalc}) {
    m->setReadOnly(true);
    m->setFlex(1);
  }
  for (web::TabSheet* t : {&UniTSHigh, &UniTSMedium, &UniTSLow, &UniTSRecycle}) t->setLayout(web::Layout::Column);

  // The parameter names declared here must match the ones AddCalctoable sets by name, including
  // "medval" beside "midval_calc"; uom is declared with size 10 and description with size 100.
  UniSPAddCarbon.name = "UniSPAddCarbon";
  UniSPAddCarbon.setStoredProcName("Windows_add_carbon_calculation");
  auto& p = UniSPAddCarbon.params();
  p.add("uom", data::FieldType::String, 10);
  p.add("itemtemplate_id", data::FieldType::Integer);
  p.add("description", data::FieldType::String, 100);
  for (const char* v : {"highval", "medval", "lowval", "recycleval"}) p.add(v, data::FieldType::Float);
  for (const char* v : {"highval_calc", "midval_calc", "lowval_calc", "recycleval_calc"}) p.add(v, data::FieldType::Memo);
  p.add("carbon_output", data::FieldType::Float);
  p.add("company_id", data::FieldType::Integer);

  UniButtonSend.onClick = [this] { UniButtonSendClick(); };
  UniTimer1.onTimer = [this] { UniTimer1Timer(); };
  onAfterShow = [this] { UniFormAfterShow(); };
  // Closing hides the form (closeAction) rather than destroying it, so the run must be cancelled
  // here as well as in the destructor.
  onClose = [this](web::CloseAction&) { discardRun(); };
}

TUniCarbonForm::~TUniCarbonForm() { discardRun(); }

// Cancelling sets the run's abort flag, which askAi hands to the HTTP transfers. The tasks own
// shared copies of the run, so resetting run_ only drops the form's reference. The timer is
// stopped so a tick does not find a run the form no longer holds.
void TUniCarbonForm::discardRun() {
  if (run_) run_->cancel();   // its tasks end at once and keep the run alive until then
  run_.reset();
  UniTimer1.setEnabled(false);
}

// Maps a scenario to its tab's memo; the trailing return only covers values outside the enum.
web::Memo& TUniCarbonForm::memoOf(Scenario s) {
  switch (s) {
    case Scenario::High: return UniMemoHighCalc;
    case Scenario::Medium: return UniMemoMedCalc;
    case Scenario::Low: return UniMemoLowCalc;
    case Scenario::Recycled: return UniMemoRecycleCalc;
  }
  return UniMemoHighCalc;
}

void TUniCarbonForm::openFor(int templateId, const std::string& templateName, bool modal) {
  // The name goes into the description edit, where UniFormAfterShow takes it as OriginalName.
  UniEditDesc.setText(templateName);
  UniEditItemTemplateID.setText(std::to_string(templateId));
  if (modal) showModal();
  else show();
}

// Runs after the form is shown, so OriginalName is whatever the description edit held at that
// moment.
void TUniCarbonForm::UniFormAfterShow() {
  OriginalName = UniEditDesc.text();
  // Type and unit are the opened template's own.
  UniEType.setText({});
  // An id that is no whole number leaves the type blank and the unit as it was.
  const std::optional<long long> id = wholeNumber(UniEditItemTemplateID.text());
  if (!id) return;
  // The company filter means a template of another company yields no row, leaving the type empty.
  const auto rows = UniMainModule().uniconn.select(
      "SELECT category_type, uom FROM itemtemplate WHERE itemtemplate_id = :id AND company_id = :company",
      {{"id", data::Value(*id)}, {"company", data::Value(UniMainModule().UserRecord.Companyid)}});
  if (rows.rows.empty()) return;
  UniEType.setText(rows.rows[0][0].asString());
  // A null or empty unit keeps the edit's current text, which starts as "KG".
  if (!rows.rows[0][1].isNull() && !rows.rows[0][1].asString().empty()) UniEditUOM.setText(rows.rows[0][1].asString());
}

// Each click first cancels any previous run and clears the four memos. It then checks that the
// template id belongs to the user's company before looking for stored results or asking the AI.
void TUniCarbonForm::UniButtonSendClick() {
  discardRun();
  for (Scenario s : carbon::kScenarios) memoOf(s).clear();
  const int company = UniMainModule().UserRecord.Companyid;
  const std::optional<long long> id = wholeNumber(trimmed(UniEditItemTemplateID.text()));
  // Text that does not parse, is zero or negative, or exceeds the int range becomes 0. For
  // example, "3000000000" gives 0, so ours is false and the message below is shown.
  ItemTemplateID = id && *id > 0 && *id <= 2147483647 ? static_cast<int>(*id) : 0;
  const bool ours = ItemTemplateID > 0 &&
                    !UniMainModule().uniconn.select(
                        "SELECT 1 FROM itemtemplate WHERE itemtemplate_id = :id AND company_id = :company",
                        {{"id", data::Value(ItemTemplateID)}, {"company", data::Value(company)}}).rows.empty();
  if (!ours) {
    web::showMessage("Item template \"" + UniEditItemTemplateID.text() + "\" is not one of your company's templates.");
    return;
  }

  // The query is reopened with fresh parameters on each click. With a stored calculation and
  // Recalculate unticked, the newest row is displayed and no request is made.
  UniQExisting.close();
  UniQExisting.paramByName("template").setAsInteger(ItemTemplateID);
  UniQExisting.paramByName("company").setAsInteger(company);
  UniQExisting.open();
  if (UniQExisting.recordCount() >= 1 && !UniCBRecalculate.checked()) {
    UniQExisting.first();   // the newest
    UniMemoHighCalc.setText(UniQExisting.field("highval_calc").asString());
    UniMemoMedCalc.setText(UniQExisting.field("midval_calc").asString());
    UniMemoLowCalc.setText(UniQExisting.field("lowval_calc").asString());
    UniMemoRecycleCalc.setText(UniQExisting.field("recycleval_calc").asString());
    UniEFootprint.setText(UniQExisting.field("carbon_footprint").asString());
    UniLFootprint.setVisible(true);
    UniEFootprint.setVisible(true);
    return;
  }
  UniLFootprint.setVisible(false);
  UniEFootprint.setVisible(false);
  UOM = UniEditUOM.text();
  Desc = UniEditDesc.text();
  const ServerSettings& settings = serverSettings();
  // An empty key edit falls back to the server's configured key.
  APIKey = UniEditAPIKey.text().empty() ? settings.aiKey : UniEditAPIKey.text();
  // These checks come after the stored-calculation path, so a blank description or missing key
  // still lets a stored result be shown.
  if (trimmed(Desc).empty()) {
    web::showMessage("Please enter the description to send to the AI.");
    return;
  }
  if (APIKey.empty()) {
    web::showMessage("Please enter your Grok API Key.");
    return;
  }
  if (settings.aiUrl.empty()) {
    web::showMessage("No AI service is configured on this server.");
    return;
  }
  // runNumber_ counts run starts. startCarbonRun launches all four requests and returns at once,
  // and from here the timer takes over.
  run_ = carbon::startCarbonRun(++runNumber_, {settings.aiUrl, APIKey, aiTimeout}, UOM, Desc);
  UniTimer1.setEnabled(true);
  UniProgressBar1.setText("Sent to AI");
  UniProgressBar1.setPosition(2);
  UniProgressBar1.setVisible(true);
}

// Each tick first nudges the bar by 5, capped at 100; finished scenarios then overwrite position
// and text, as kBarSteps describes.
void TUniCarbonForm::UniTimer1Timer() {
  if (!run_) {
    UniTimer1.setEnabled(false);
    return;
  }
  UniProgressBar1.setPosition(std::min(UniProgressBar1.position() + 5, 100));
  for (const BarStep& step : kBarSteps) {
    const carbon::ScenarioResult& r = run_->result(step.scenario);
    // The acquire load pairs with the task's release store, so a slot's strings are complete once
    // done is seen true.
    if (!r.done.load(std::memory_order_acquire)) continue;
    UniProgressBar1.setPosition(step.position);
    UniProgressBar1.setText(step.text);
    web::Memo& memo = memoOf(step.scenario);
    // A memo is filled once: later ticks see its text and skip it. A reply with no text shows the
    // error instead.
    if (memo.text().empty()) memo.setText(r.answer.empty() ? r.error : r.answer);
  }
  if (!run_->allDone()) return;
  UniTimer1.setEnabled(false);
  // A single failed scenario keeps the whole set from being stored; each failure adds a line such
  // as "High: <error>".
  std::string failures;
  for (Scenario s : carbon::kScenarios) {
    const carbon::ScenarioResult& r = run_->result(s);
    if (!r.ok) failures += std::string("\n") + carbon::scenarioName(s) + ": " + r.error;
  }
  if (!failures.empty()) {
    // Dropping the run means nothing is stored for it, and the next click starts afresh.
    run_.reset();
    UniProgressBar1.setText("Carbon Evaluation Failed");
    web::showMessage("Nothing was stored. These scenarios have no estimate:" + failures);
    return;
  }
  AddCalctoable();
}

// Fills the stored procedure from the finished run and executes it; the timer calls it once all
// four scenarios are ok.
void TUniCarbonForm::AddCalctoable() {
  const std::shared_ptr<carbon::CarbonRun> run = std::move(run_);   // stored once, whatever happens
  UniTimer1.setEnabled(false);
  // A second call finds run_ already moved out and returns without storing again.
  if (!run) return;
  auto& p = UniSPAddCarbon.params();
  p.byName("uom").setAsString(UOM);
  p.byName("itemtemplate_id").setAsInteger(ItemTemplateID);
  // The stored description is OriginalName, not Desc, so editing the description only changes what
  // the AI is asked.
  p.byName("description").setAsString(OriginalName);
  const std::pair<const char*, Scenario> values[] = {{"highval", Scenario::High}, {"medval", Scenario::Medium},
                                                     {"lowval", Scenario::Low}, {"recycleval", Scenario::Recycled}};
  const std::pair<const char*, Scenario> calcs[] = {{"highval_calc", Scenario::High}, {"midval_calc", Scenario::Medium},
                                                    {"lowval_calc", Scenario::Low}, {"recycleval_calc", Scenario::Recycled}};
  // The values are the integers parsed after "Value: ", passed as floats.
  for (const auto& [name, s] : values) p.byName(name).setAsFloat(static_cast<double>(run->result(s).value));
  // The calc texts are what follows "Explanation: " in each answer, or the whole answer when that
  // marker is absent.
  for (const auto& [name, s] : calcs) p.byName(name).setAsString(run->result(s).explanation);
  p.byName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPAddCarbon.execProc();
  UniProgressBar1.setPosition(100);
  UniProgressBar1.setText("Carbon Evauation Complete");
  web::showMessage("Calculations completed and data inserted into ZORV.");
}
