/*
 * Draws the action catalogue held by the Actions Maintenance form as a Mermaid flowchart in an
 * HTML frame, logging each step in a memo. DrawDiagram copies the rows of that form's open query
 * into WorkflowAction values and builds the graph text with buildWorkflowGraph. It then wraps the
 * text in a page at the scale taken from the size box. Redraw, the after-show event and a change
 * of the exceptions box all run DrawDiagram.
 */
#include "actions/visualize_form.h"

#include <cmath>

#include "actions/actions_form.h"
#include "actions/workflow_graph.h"

TUniFVisualize& UniFVisualize() { return web::formOf<TUniFVisualize>(); }

TUniFVisualize::TUniFVisualize(web::Session& s) : Form(s, "TUniFVisualize") {
  setCaption("Events Visualizer");
  setLayout(web::Layout::Column);
  setClientSize(1000, 700);
  UniPTop.setLayout(web::Layout::Row);
  UniSESize.setFieldLabel("Image Size");
  // The box allows 20 to 500, and workflowScale clamps again, so 20 gives a scale of 0.3 rather
  // than 0.2.
  UniSESize.setLimits(20, 500);
  // Hidden until a drawing has rows, since DrawDiagram shows it only when the graph drew actions.
  UniCBExceptions.setVisible(false);
  UniMemo1.setReadOnly(true);
  UniMemo1.setHeight(90);
  UniMemo1.setWidth(980);
  UniHTMLFrame1.setFlex(1);
  UniHTMLFrame1.setWidth(980);
  UniBRefresh.onClick = [this] { UniBRefreshClick(); };
  UniCBExceptions.onChange = [this] { DrawDiagram(); };
  onShow = [this] { UniFormShow(); };
  onAfterShow = [this] { UniBRefreshClick(); };
}

void TUniFVisualize::log(const std::string& line) { UniMemo1.addLine(line); }

void TUniFVisualize::UniFormShow() {
  UniMemo1.clear();
  log("Form loaded. Click \"Redraw\" to load the diagram.");
  UniHTMLFrame1.setHtml(
      "<div style=\"text-align:center;color:#888;font-size:20px;padding:100px\">Click \"Redraw\" to load the diagram</div>");
}

void TUniFVisualize::UniBRefreshClick() {
  log("Redraw button clicked - loading diagram");
  DrawDiagram();
  log("Redraw finished");
}

void TUniFVisualize::DrawDiagram() {
  // Cleared first, so the memo holds only the latest drawing's log.
  UniMemo1.clear();
  log("DrawDiagram STARTED at " + web::nowIso());
  const bool showExceptions = UniCBExceptions.checked();
  // The actions as the maintenance form holds them, edits not yet submitted included.
  std::vector<WorkflowAction> actions;
  // When the maintenance form is not open in this session or its query is closed, the list stays
  // empty and a placeholder node is drawn.
  if (TUniFActions* f = session().existingForm<TUniFActions>(); f && f->UniQActions.active()) {
    data::Query& q = f->UniQActions;
    q.disableControls();
    // A null column becomes an absent value, which the graph treats as no link.
    auto opt = [](const data::Value& v) -> std::optional<long long> {
      if (v.isNull()) return std::nullopt;
      return static_cast<long long>(v.asInt64());
    };
    // Rows are read by number through rowValue, from 1 to recordCount, with controls disabled
    // meanwhile; enableControls must follow.
    for (int r = 1; r <= q.recordCount(); ++r) {
      auto val = [&](const char* name) { return q.rowValue(r, q.field(name).index()); };
      actions.push_back({static_cast<long long>(val("ACTIONS_ID").asInt64()), val("A_NAME").asString(),
                         val("A_TYPE").asString(), opt(val("A_CANCELLS")), opt(val("A_STARTS")), opt(val("A_FROM")),
                         opt(val("indays"))});
    }
    q.enableControls();
  }
  const WorkflowGraph g = buildWorkflowGraph(actions, showExceptions);
  for (const auto& line : g.log) log(line);
  if (g.drewActions) UniCBExceptions.setVisible(true);
  const std::string source = workflowGraphSource(g);
  log("Graph source length: " + std::to_string(source.size()));
  // The size is rounded to a whole number before scaling; 150 gives "1.5".
  UniHTMLFrame1.setPage(workflowPage(source, workflowScale(static_cast<int>(std::lround(UniSESize.value())))));
  log("HTML assigned");
}
