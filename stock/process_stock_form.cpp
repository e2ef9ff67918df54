#include "stock/process_stock_form.h"

TUniFormProcessStock& UniFormProcessStock() { return web::formOf<TUniFormProcessStock>(); }

TUniFormProcessStock::TUniFormProcessStock(web::Session& s) : Form(s, "TUniFormProcessStock") {
  setCaption("Maintain Stock");
  setMaximized(true);
  setLayout(web::Layout::Column);
  UniEMode.setReadOnly(true);
  UniEMode.setWidth(320);
  UniCBRole.setVisible(false);
}
