/*
 * Builds the six action dialogs. Each constructor passes its window to setUp for the caption, the
 * column layout, the 360 by 260 size and the close button, then styles one control.
 * MakeProductList makes the product box of the first four dialogs with three fixed entries.
 */
#include "finance/trading_dialogs.h"

namespace {

// A dialog window: caption, column layout, close button.
void setUp(web::Form& f, const char* caption) {
  f.setCaption(caption);
  f.setLayout(web::Layout::Column);
  f.setClientSize(360, 260);
  f.setBorderIcons(true);
}

}  // namespace

web::ComboBox& MakeProductList(web::Form& f, const char* name) {
  auto& c = f.make<web::ComboBox>(name, std::vector<std::string>{"Cindermint", "Ethereum", "USDT"});
  // Until a product is picked, the box shows its own control name as placeholder text.
  c.setEmptyText(name);
  return c;
}

TUnit3::TUnit3(web::Session& s) : Form(s, "TUnit3") {
  setUp(*this, "Buy");
  Estimatelabel.setFontColor(web::colors::Green);
}

TUniForm2::TUniForm2(web::Session& s) : Form(s, "TUniForm2") {
  setUp(*this, "Sell");
  Estimatelabel.setFontColor(web::colors::Green);
}

TUniForm5::TUniForm5(web::Session& s) : Form(s, "TUniForm5") { setUp(*this, "Swap"); }

TUniForm4::TUniForm4(web::Session& s) : Form(s, "TUniForm4") {
  setUp(*this, "Transfer");
  UniEdit2.setEmptyText("UniEdit2");
}

TUniForm6::TUniForm6(web::Session& s) : Form(s, "TUniForm6") {
  setUp(*this, "Deposit");
  PaymentMethodDeposit.setEmptyText("PaymentMethodDeposit");
}

TUniForm7::TUniForm7(web::Session& s) : Form(s, "TUniForm7") {
  setUp(*this, "Withdraw");
  RecevingMethodWithdraw.setEmptyText("RecevingMethodWithdraw");
}
