// Warehouse Layout Editor: the tile-editor page for the employee's location.
#pragma once

#include "tools/warehouse_frame.h"

class TWareHouseEditor : public TWareHouseFrameForm {
 public:
  explicit TWareHouseEditor(web::Session& s) : TWareHouseFrameForm(s, "TWareHouseEditor", "Warehouse Layout Editor - ", "") {
    setCaption("Warehouse Layout Editor");
  }
};

TWareHouseEditor& frmWareHouseEditor();
