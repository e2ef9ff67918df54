/*
 * Defines the editor and viewer accessors, each returning its form through web::formOf.
 */
#include "tools/warehouse_editor_form.h"
#include "tools/warehouse_viewer_form.h"

TWareHouseEditor& frmWareHouseEditor() { return web::formOf<TWareHouseEditor>(); }
TfrmWareHouseViewer& frmWareHouseViewer() { return web::formOf<TfrmWareHouseViewer>(); }
