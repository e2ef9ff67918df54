// Warehouse Viewer: the tile-editor page for the employee's location, read-only.
#pragma once

#include "tools/warehouse_frame.h"

class TfrmWareHouseViewer : public TWareHouseFrameForm {
 public:
  explicit TfrmWareHouseViewer(web::Session& s)
      : TWareHouseFrameForm(s, "TfrmWareHouseViewer", "Warehouse Viewer - ", "&mode=viewer") {
    setCaption("Warehouse Viewer");
  }
};

TfrmWareHouseViewer& frmWareHouseViewer();
