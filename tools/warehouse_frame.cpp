/*
 * Shows the tile-editor page for the logged-in employee's warehouse location. The constructor
 * prepares a query on SCLocation filtered by location and company. After each showing,
 * UniFormAfterShow reruns that query for the user's location and stores the grid size, level count
 * and name. It then builds the caption and the iframe URL from those stored values, so both must
 * come after them.
 */
#include "tools/warehouse_frame.h"

#include "platform/web/html.h"
#include "platform/web/server_module.h"
#include "session/main_module.h"

TWareHouseFrameForm::TWareHouseFrameForm(web::Session& s, std::string formName, std::string captionStart,
                                         std::string mode)
    : Form(s, std::move(formName)), captionStart_(std::move(captionStart)), mode_(std::move(mode)) {
  setMaximized(true);
  setLayout(web::Layout::Column);
  unhtmlfrm1.setFlex(1);
  dbWarehouseLocation.name = "dbWarehouseLocation";
  dbWarehouseLocation.setConnection(&UniMainModule().uniconn);
  // The employee's location of the session's own tenant.
  dbWarehouseLocation.setSql("select * from SCLocation where sclocation_id = :sclocation_id and company_id = :compid");
  onAfterShow = [this] { UniFormAfterShow(); };
}

void TWareHouseFrameForm::UniFormAfterShow() {
  const TFUserRecord& user = UniMainModule().UserRecord;
  id_ = user.SClocation;
  dbWarehouseLocation.close();
  dbWarehouseLocation.paramByName("sclocation_id").setAsInteger(id_);
  dbWarehouseLocation.paramByName("compid").setAsInteger(user.Companyid);
  dbWarehouseLocation.open();
  auto number = [&](const char* f) {
    const data::Value& v = dbWarehouseLocation.field(f).value();
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
  };
  // With no row for that location and company, the sizes become 0 and the name empty, and the page
  // is still loaded with those values.
  if (!dbWarehouseLocation.isEmpty()) {
    cols_ = number("totalcolumns");
    rows_ = number("totalrows");
    levels_ = number("warehouse_levels");
    name_ = dbWarehouseLocation.field("SCLOCATION_NAME").asString();
  } else {
    cols_ = rows_ = levels_ = 0;
    name_.clear();
  }
  dbWarehouseLocation.close();
  setCaption(WareHouseLocation());
  // The URL is escaped because it sits inside an attribute; its & separators become &amp;, which
  // the browser reads back as &.
  unhtmlfrm1.setHtml("<iframe src=\"" + web::escapeHtml(WareHouseLocationURL()) +
                     "\" style=\"width:100%;height:100%;border:none;\"></iframe>");
}

std::string TWareHouseFrameForm::WareHouseLocation() const {
  return captionStart_ + name_ + " - Location: " + std::to_string(id_);
}

std::string TWareHouseFrameForm::WareHouseLocationURL() const {
  std::string files = "/files/";
  try {
    files = web::serverModule().filesFolderUrl();
  } catch (const std::logic_error&) {
    // No server module (a session driven without one): the standard folder.
  }
  // The folder text is joined as is, so it must end with a slash. For example, folder /files/,
  // location 7, 10 rows, 20 columns and 3 levels in the viewer give
  // /files/tile-editor/index.html?sclocation_id=7&rows=10&cols=20&levels=3&mode=viewer.
  return files + "tile-editor/index.html?sclocation_id=" + std::to_string(id_) + "&rows=" + std::to_string(rows_) +
         "&cols=" + std::to_string(cols_) + "&levels=" + std::to_string(levels_) + mode_;
}
