// Events Visualizer: the action catalogue of Actions Maintenance (its rows as they stand) drawn as
// a flowchart in the browser.
#pragma once

#include "platform/web/controls.h"
#include "platform/web/session.h"

class TUniFVisualize : public web::Form {
 public:
  explicit TUniFVisualize(web::Session& s);

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::NumberEdit& UniSESize = make<web::NumberEdit>(UniPTop, "UniSESize", 100);
  web::CheckBox& UniCBExceptions = make<web::CheckBox>(UniPTop, "UniCBExceptions", "Show Exceptions", true);
  web::Button& UniBRefresh = make<web::Button>(UniPTop, "UniBRefresh", "Redraw");
  web::Memo& UniMemo1 = make<web::Memo>("UniMemo1");
  web::HtmlFrame& UniHTMLFrame1 = make<web::HtmlFrame>("UniHTMLFrame1");

  void DrawDiagram();
  void UniFormShow();
  void UniBRefreshClick();

 private:
  void log(const std::string& line);
};

TUniFVisualize& UniFVisualize();
