// The common part of the warehouse layout editor and viewer: the tile-editor page of the static
// files folder in one frame that fills the form, for the employee's own location.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"

class TWareHouseFrameForm : public web::Form {
 public:
  // `captionStart` is "Warehouse Layout Editor - " or "Warehouse Viewer - "; `mode` is added to
  // the page's URL ("" for the editor).
  TWareHouseFrameForm(web::Session& s, std::string formName, std::string captionStart, std::string mode);

  data::Query dbWarehouseLocation;
  web::HtmlFrame& unhtmlfrm1 = make<web::HtmlFrame>("unhtmlfrm1");

  void UniFormAfterShow();
  std::string WareHouseLocation() const;
  std::string WareHouseLocationURL() const;

 private:
  std::string captionStart_, mode_;
  int id_ = 0, rows_ = 0, cols_ = 0, levels_ = 0;
  std::string name_;
};
